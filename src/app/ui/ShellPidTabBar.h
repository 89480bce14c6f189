#pragma once

// The shell's tab bar as the P&ID viewer uses it: P&ID tabs by drawing, its changes and closes.

#include <cstdint>

#include "attributes/search/SearchManagers.h"
#include "pid/controller/SorviPidSeams.h"

namespace qzr::shell {
class TabButtonController;
struct TabInfo;
}  // namespace qzr::shell

namespace qzr::app {

// Also the way the search managers bring the 3D view to the front.
class ShellPidTabBar final : public pid::ISorviPidTabBar, public attributes::IThreeDTabSwitcher {
public:
    explicit ShellPidTabBar(shell::TabButtonController& tabs);
    ~ShellPidTabBar() override;

    void AddTab(const std::shared_ptr<pid::DrawingElement>& drawing, bool switchTo) override;
    void SwitchTo(const std::shared_ptr<pid::DrawingElement>& drawing) override;
    void SwitchTo3DTab() override;
    void CloseTab(const std::shared_ptr<pid::DrawingElement>& drawing) override;
    pid::PidTab ActiveTab() const override;

    // Makes the bar for the shell's tab controller and announces it once that controller has started.
    static void Install();

private:
    shell::TabButtonController& _tabs;
    std::uint64_t _changed = 0;
    std::uint64_t _closed = 0;
};

}  // namespace qzr::app
