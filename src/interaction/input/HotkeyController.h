#pragma once

// The one service through which keyboard shortcuts are bound: a key (optionally with Ctrl), the tabs in
// which it is active and a menu command or an action. The latest binding of a key wins until it is removed,
// so a mode can take a key over and give it back. Registrations and removals are queued and applied at
// the end of a frame (one removal per frame). Register hands back the binding, and that binding is what
// its owner removes: removing "the highest-priority match" would take another owner's binding of the same
// key away.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/scene/Component.h"
#include "interaction/input/UiIds.h"

namespace qzr::interaction {

class HotkeyController final : public engine::Component {
public:
    class Hotkey {
    public:
        Hotkey(UIID identifier, std::function<void()> executeAction, engine::KeyCode keyDown,
               std::vector<TabViewType> allowedTabs, bool modifierControl, int priority);

        int Priority;
        engine::KeyCode KeyDown;
        bool ModifierControl;
        UIID Identifier;

        bool IsValid() const;
        // Whether its key went down this frame, with Ctrl if it needs it, in one of its tabs (any tab
        // when the tab in front is not known).
        bool IsPressed(std::optional<TabViewType> selectedTab);
        // Runs its action, then its menu command through the executor.
        void Execute(const std::function<void(UIID)>& executor) const;
        // The identifier's number, "|" and the key's number.
        std::string ToString() const;

    private:
        std::function<void()> _executeAction;
        bool _initiatedErrorLogged = false;
        std::vector<TabViewType> _allowedTabs;
    };
    using HotkeyHandle = std::shared_ptr<Hotkey>;

    HotkeyController();
    ~HotkeyController() override;

    // Where menu commands go, which tab is selected (none before there are tabs) and whether a text field
    // has the keyboard focus; whoever installs the controller sets them.
    void SetCommandExecutor(std::function<void(UIID)> executor);
    void SetSelectedTab(std::function<std::optional<TabViewType>()> selectedTab);
    void SetTextInputFocused(std::function<bool()> focused);
    void ExecuteCommand(UIID identifier) const;

    HotkeyHandle Register(UIID identifier, engine::KeyCode keyCode, std::vector<TabViewType> allowedTabs = {},
                          bool modifierControl = false);
    HotkeyHandle Register(std::function<void()> executeAction, engine::KeyCode keyCode,
                          std::vector<TabViewType> allowedTabs = {}, bool modifierControl = false);
    HotkeyHandle Register(HotkeyHandle hotkey);
    int GetHotkeyPriority(engine::KeyCode keyCode, bool modifierControl) const;
    // Queues the removal of this binding (nothing when it is not active or queued).
    void DeRegister(const HotkeyHandle& hotkey);
    void MinimizeApp();

    const std::vector<HotkeyHandle>& ActiveHotkeys() const { return _hotkeys; }

protected:
    void Update() override;

private:
    std::function<void(UIID)> _executor;
    std::function<std::optional<TabViewType>()> _selectedTab;
    std::function<bool()> _textInputFocused;
    std::vector<HotkeyHandle> _keysToExecute;
    std::vector<HotkeyHandle> _hotkeys;
    std::deque<HotkeyHandle> _toRegister;
    std::deque<HotkeyHandle> _toDeRegister;
};

}  // namespace qzr::interaction
