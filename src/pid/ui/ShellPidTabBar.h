#pragma once

// The shell's tab bar as the P&ID viewer uses it: P&ID tabs by drawing, its changes and closes; and the
// shell's message boxes for the viewer's errors and questions.

#include <cstdint>

#include "attributes/search/SearchManagers.h"
#include "pid/controller/SorviPidSeams.h"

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
    std::uint64_t _changed = 0;
    std::uint64_t _closed = 0;
};

class ShellPidMessageBoxes final : public ISorviPidMessageBoxes {
public:
    void ShowError(const std::string& text) override;
    void AskYesNo(const std::string& text, const std::string& title,
                  std::function<void(bool yes)> answered) override;
    void AskText(const std::string& text, const std::string& title, const std::string& initial,
                 std::function<void(const std::string& answer)> answered) override;
};

}  // namespace qzr::pid
