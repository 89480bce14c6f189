#pragma once

// Components that keep the menus in shape as their surroundings change: scrolled menus return to the top
// on a tab change, groups of menu widgets move into another container (or into its tabs) while a feature
// mode is on, open menu toggles close on a tab change, and elements show only where the package may be
// downloaded. The side menu's heights follow the tab strip and the tree bar through the window's layout.

#include <QAbstractScrollArea>
#include <QPointer>
#include <QTabWidget>
#include <QWidget>

#include <cstdint>
#include <vector>

#include "core/messages/MessageManager.h"
#include "engine/scene/Component.h"

namespace qzr::shell {

class UiToggle;
class MenuItemManager;

// Scrolls its menu back to the top whenever the tab changes.
class MenuScrollPositionResetter : public engine::Component {
public:
    explicit MenuScrollPositionResetter(QAbstractScrollArea* view) : _view(view) {}

protected:
    void Start() override;
    void OnDestroy() override;

private:
    QPointer<QAbstractScrollArea> _view;
    std::uint64_t _token = 0;
    bool _subscribed = false;
};

// Where the widgets go while a mode message says true.
struct MessageTypeToParent {
    core::MessageType MenuType = core::MessageType::BeforeLoadSettings;
    QPointer<QWidget> ObjectParent;
    bool SetAsFirstSibling = false;
    bool SetAsLastSibling = false;
    int AtIndex = 0;
};

// Moves widgets into another container while a mode is on, and back under the parent they had when the
// component started when it is off. A container that is a tab widget gets one tab per moved widget,
// named after it, after its own tabs.
class MenuObjectSwitcher : public engine::Component {
public:
    std::vector<QPointer<QWidget>> ObjectsToMove;
    std::vector<MessageTypeToParent> targetParents;

    void OnChange(const MessageTypeToParent& target, bool setActive);

protected:
    void Start() override;
    void Update() override;

private:
    void FollowBus();
    static void Place(QWidget* object, QWidget* parent, const MessageTypeToParent& rule);

    QPointer<QWidget> _defaultParent;
    core::MessageManager* _bus = nullptr;
    bool _started = false;
};

// Switches its toggle off on every tab change and every change of the hidden menu items.
class MenuToggleTabChangeListener : public engine::Component {
public:
    explicit MenuToggleTabChangeListener(UiToggle* toggle) : _toggle(toggle) {}

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void CloseToggle();

    UiToggle* _toggle;
    std::uint64_t _tabToken = 0;
    bool _tabSubscribed = false;
    MenuItemManager* _manager = nullptr;
    std::uint64_t _menuToken = 0;
};

// Shows its element exactly when the package may be downloaded (or, Inverted, when it may not).
class DownloadableActiveSetter : public engine::Component {
public:
    bool Inverted = false;

protected:
    void Start() override;
};

}  // namespace qzr::shell
