#pragma once

// The shell's tab bar as the P&ID viewer uses it: P&ID tabs by drawing, its changes and closes; and the
// shell's message boxes for the viewer's errors and questions.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "attributes/search/SearchManagers.h"
#include "engine/scene/Ref.h"
#include "pid/controller/SorviPidSeams.h"

namespace qzr::platform {
class IMessageBoxService;
}
namespace qzr::shell {
class TabButtonController;
struct TabInfo;
}  // namespace qzr::shell

namespace qzr::pid {

// Also the tab bar of PDF drawings and documents, and the way the search managers bring the 3D view to the
// front.
class ShellPidTabBar final : public ISorviPidTabBar,
                             public IPdfTabBar,
                             public attributes::IThreeDTabSwitcher {
public:
    explicit ShellPidTabBar(shell::TabButtonController& tabs);
    ~ShellPidTabBar() override;

    void AddTab(const std::shared_ptr<DrawingElement>& drawing, bool switchTo) override;
    void SwitchTo(const std::shared_ptr<DrawingElement>& drawing) override;
    void SwitchTo3DTab() override;
    void CloseTab(const std::shared_ptr<DrawingElement>& drawing) override;
    PidTab ActiveTab() const override;

    void AddTab(const PdfTab& tab, bool switchTo) override;
    void SwitchTo(const PdfTab& tab) override;
    std::optional<PdfTab> ActivePdfTab() const override;

private:
    shell::TabButtonController& _tabs;
    // Empty once the shell's tabs have gone (their subscriptions with them).
    engine::Ref<shell::TabButtonController> _tabsAlive;
    std::uint64_t _changed = 0;
    std::uint64_t _closed = 0;
};

// The viewer's questions and errors in the program's message boxes, asked for each box (none: nothing is
// shown and nothing answered).
class ShellPidMessageBoxes final : public ISorviPidMessageBoxes {
public:
    using BoxesSource = std::function<platform::IMessageBoxService*()>;
    explicit ShellPidMessageBoxes(BoxesSource boxes) : _boxes(std::move(boxes)) {}

    void ShowError(const std::string& text) override;
    void AskYesNo(const std::string& text, const std::string& title,
                  std::function<void(bool yes)> answered) override;
    void AskText(const std::string& text, const std::string& title, const std::string& initial,
                 std::function<void(const std::string& answer)> answered) override;

private:
    platform::IMessageBoxService* Boxes() const { return _boxes ? _boxes() : nullptr; }

    BoxesSource _boxes;
};

}  // namespace qzr::pid
