#pragma once

// The tab bar of the main screen: the permanent 3D tab and the tabs the user opened, with the events the
// rest of the program follows. Switches and closes run their vetoable events' handlers one after another,
// one step per frame, and then apply or drop the change.

#include <QColor>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/jobs/Routine.h"
#include "core/messages/Event.h"
#include "engine/scene/Component.h"
#include "shell/TabInfo.h"
#include "shell/ui/WidgetComponent.h"

class QHBoxLayout;
class QPushButton;
class QToolButton;

namespace qzr::platform {
class IMessageBoxService;
}

namespace qzr::shell {

class TabButtonController;

// One tab button: its label and close button, and the tab it stands for.
class TabButtonBehaviour : public WidgetComponent {
public:
    static constexpr const char* TemplatePath = "Prefabs/UI/TabButton";

    TabButtonBehaviour();

    TabInfo TabIdentifier;
    TabButtonController* Controller = nullptr;
    QPushButton* TabButton = nullptr;
    QWidget* CloseButtonContainer = nullptr;
    QColor NormalColor{0xd8, 0xdc, 0xe0};
    QColor DisabledColor{0x4a, 0x90, 0xd9};
    bool Renamable = false;

    const std::string& TabName() const { return TabIdentifier.TabName; }
    shell::TabViewType ViewType() const { return TabIdentifier.TabViewType; }
    std::string Text() const;
    void SetText(const std::string& text);
    bool Interactable() const;
    void SetInteractable(bool value);
    bool Closeable() const;
    void SetCloseable(bool value);
    // The colour the button's face is tinted with.
    void Tint(const QColor& color);
    QColor tint() const { return _tint; }

    void OnSelect();
    void OnClose();

private:
    QColor _tint;
};

struct TabChangingEventArgs {
    TabButtonBehaviour* OldValue = nullptr;
    TabButtonBehaviour* NewValue = nullptr;
    bool Abort = false;
};
struct TabChangedEventArgs {
    TabButtonBehaviour* NewValue = nullptr;
    TabButtonBehaviour* OldValue = nullptr;
};
struct TabClosingEventArgs {
    TabButtonBehaviour* Tab = nullptr;
    bool Abort = false;
};
struct TabClosedEventArgs {
    TabButtonBehaviour* Tab = nullptr;
};

// An event whose handlers each return a step routine; a handler may veto through the arguments.
template <typename Args>
class AsyncTabEvent {
public:
    using Handler = std::function<core::Routine(Args&)>;
    using Token = std::uint64_t;

    Token Subscribe(Handler handler) {
        _handlers.push_back({++_next, std::make_shared<Handler>(std::move(handler))});
        return _next;
    }
    bool Unsubscribe(Token token) {
        return std::erase_if(_handlers, [token](const auto& h) { return h.first == token; }) > 0;
    }
    std::vector<std::shared_ptr<Handler>> Handlers() const {
        std::vector<std::shared_ptr<Handler>> handlers;
        for (const auto& h : _handlers) {
            handlers.push_back(h.second);
        }
        return handlers;
    }
    std::size_t Count() const { return _handlers.size(); }

private:
    std::vector<std::pair<Token, std::shared_ptr<Handler>>> _handlers;
    Token _next = 0;
};

class TabButtonController : public engine::Component {
public:
    using FinishedAction = std::function<void(bool active)>;

    // The tab buttons are made under `target`, the strip's widget, or under `row` inside it when given
    // (the row of a scrolling strip); the strip shows while there are tabs. A refused rename is told in
    // `boxes`.
    TabButtonController(QWidget* target, platform::IMessageBoxService& boxes, QWidget* row = nullptr);
    ~TabButtonController() override;

    static TabButtonController* Instance();
    static bool IsInitialised() { return Instance() != nullptr; }
    static TabInfo RootNodeTab() { return TabInfo(TabViewType::Root, "3D"); }

    QWidget* Target;

    TabButtonBehaviour* ActiveTab() const { return _selected; }
    bool IsActiveTab(TabViewType kind) const;
    bool Is3DActive() const;
    bool IsTabPanelVisible() const;
    std::vector<TabInfo> OpenTabs() const;
    bool IsTabOpen(const TabInfo& info) const;

    // An open tab, or the 3D tab, is an invalid-operation error.
    void AddTab(const TabInfo& info, bool switchTo, bool renamable);
    void SwitchTo(const TabInfo& info) { SwitchTo(info, false, {}, false); }
    void SwitchTo(const TabInfo& info, bool triggeredByClick) { SwitchTo(info, false, {}, triggeredByClick); }
    void SwitchTo(const TabInfo& info, FinishedAction finishedAction) {
        SwitchTo(info, false, std::move(finishedAction), false);
    }
    void SwitchTo(const TabInfo& info, bool force, FinishedAction finishedAction, bool triggeredByClick);
    void SwitchTo3DTab() { SwitchTo(RootNodeTab()); }
    void CloseTab(const TabInfo& info);
    bool ChangeTabName(const TabInfo& info, const std::string& newName);

    // The button of an open tab (or of the 3D tab), or null.
    TabButtonBehaviour* Find(const TabInfo& info) const;

    AsyncTabEvent<TabChangingEventArgs> OnTabChanging;
    core::Event<const TabChangedEventArgs&> OnTabChanged;
    core::Event<TabButtonBehaviour*> OnTabSecondSelect;
    AsyncTabEvent<TabClosingEventArgs> OnTabClosing;
    core::Event<const TabClosedEventArgs&> OnTabClosed;

    // Runs the handlers one after another, each stepped to its end one frame per step, then `finished`.
    // A handler that fails ends the run: `failed` is called instead.
    template <typename Args>
    static core::Routine RunAsyncEvent(
        std::vector<std::shared_ptr<typename AsyncTabEvent<Args>::Handler>> handlers,
        std::shared_ptr<Args> args, std::function<void()> finished, std::function<void()> failed);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    TabButtonBehaviour* CreateTabObject(const TabInfo& info, bool closable, bool isRoot, bool renamable);
    void RefreshTabPanelState();
    std::optional<std::size_t> SlotOf(const TabInfo& info) const;
    void Remove(std::size_t slot);

    platform::IMessageBoxService& _boxes;
    QWidget* _row;
    TabButtonBehaviour* _3DNode = nullptr;
    TabButtonBehaviour* _selected = nullptr;
    // The open tabs by slot: a tab added after removals takes the most recently freed slot, and the
    // table enumerates by slot.
    std::vector<std::optional<std::pair<TabInfo, TabButtonBehaviour*>>> _openTabs;
    std::vector<std::size_t> _freeSlots;
    // Tabs whose close is under way: a second close of one of them does nothing.
    std::set<TabButtonBehaviour*> _closing;
    std::uint64_t _guiStateToken = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

namespace detail {
void LogTabEventFailed(const char* what);
}  // namespace detail

template <typename Args>
core::Routine TabButtonController::RunAsyncEvent(
    std::vector<std::shared_ptr<typename AsyncTabEvent<Args>::Handler>> handlers, std::shared_ptr<Args> args,
    std::function<void()> finished, std::function<void()> failed) {
    for (const auto& handler : handlers) {
        bool more = false;
        bool ok = true;
        core::Routine steps;
        try {
            steps = (*handler)(*args);
            more = steps && steps.Step();
        } catch (const std::exception& error) {
            detail::LogTabEventFailed(error.what());
            ok = false;
        }
        while (ok && more) {
            co_yield nullptr;
            try {
                more = steps.Step();
            } catch (const std::exception& error) {
                detail::LogTabEventFailed(error.what());
                ok = false;
            }
        }
        if (!ok) {
            if (failed) {
                failed();
            }
            co_return;
        }
    }
    finished();
}

}  // namespace qzr::shell
