#pragma once

// Components that keep the menus in shape as their surroundings change: scrolled menus return to the top
// on a tab change, groups of menu widgets move into another container (or into its tabs) while a feature
// mode is on, open menu toggles close on a tab change, and elements show only where the package may be
// downloaded. Menus in the window's layouts follow the tab strip and the tree bar through the layout;
// containers laid over a canvas follow them through MenuContainerResizeListener, and panels beside a
// scroll view follow its content through PanelScrollEventListener. ListEntry is the base of list entries
// with select, rename and delete buttons.

#include <QAbstractScrollArea>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/messages/MessageManager.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/Component.h"
#include "shell/ModelSources.h"

namespace qzr::model {
class ProjectInfoRepository;
}

namespace qzr::shell {

class UiToggle;
class MenuItemManager;
class TabButtonController;

// The window's tab bar (none until it is made).
using TabsSource = std::function<TabButtonController*()>;

// Scrolls its menu back to the top whenever the tab changes.
class MenuScrollPositionResetter : public engine::Component {
public:
    MenuScrollPositionResetter(QAbstractScrollArea* view, TabsSource tabs)
        : _view(view), _tabs(std::move(tabs)) {}

protected:
    void Start() override;
    void OnDestroy() override;

private:
    QPointer<QAbstractScrollArea> _view;
    TabsSource _tabs;
    TabButtonController* _subscribed = nullptr;
    std::uint64_t _token = 0;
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
    // `messages` answers the bus of the open model, whose mode messages the switcher follows.
    explicit MenuObjectSwitcher(MessagesSource messages) : _messages(std::move(messages)) {}

    std::vector<QPointer<QWidget>> ObjectsToMove;
    std::vector<MessageTypeToParent> targetParents;

    void OnChange(const MessageTypeToParent& target, bool setActive);

protected:
    void Start() override;
    void Update() override;

private:
    void FollowBus();
    static void Place(QWidget* object, QWidget* parent, const MessageTypeToParent& rule);

    MessagesSource _messages;
    QPointer<QWidget> _defaultParent;
    core::MessageManager* _bus = nullptr;
    bool _started = false;
};

// Switches its toggle off on every tab change and every change of the hidden menu items.
class MenuToggleTabChangeListener : public engine::Component {
public:
    MenuToggleTabChangeListener(UiToggle* toggle, TabsSource tabs)
        : _toggle(toggle), _tabs(std::move(tabs)) {}

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void CloseToggle();

    UiToggle* _toggle;
    TabsSource _tabs;
    std::uint64_t _tabToken = 0;
    TabButtonController* _tabSubscribed = nullptr;
    MenuItemManager* _manager = nullptr;
    std::uint64_t _menuToken = 0;
};

// The tree bar of the window, once it is there: the menu containers keep clear of it.
void SetMenuTreeBar(QWidget* treeBar);
QWidget* MenuTreeBar();

// Keeps a menu container laid over its parent clear of the tab strip and the tree bar: while the tab strip
// shows, the container is that much shorter; while the tree bar shows, it starts below it and is that much
// shorter again. The heights are shared by every container. A container that notifies the right anchor
// publishes its left edge, from the parent's right edge, as the GUI state key RightMenuAnchorX for the
// aids that sit left of it; it does so again after every resize of the window or change of the interface
// scale.
class MenuContainerResizeListener : public engine::Component, public QObject {
public:
    // `guiState` takes the published anchor; `tabs` is the window's tab bar, whose strip's height the
    // container keeps clear of.
    MenuContainerResizeListener(QWidget* container, GuiStateSource guiState, TabsSource tabs)
        : _container(container), _guiState(std::move(guiState)), _tabs(std::move(tabs)) {}
    bool NotifyRightAnchorListeners = false;

    void ResizeHeight();
    void OnEndResize();
    static float TabMenuHeight() { return s_tabMenuHeight; }
    static float TreeViewHeight() { return s_treeViewHeight; }
    // Back to no tab strip and no tree bar (tests).
    static void ResetSharedHeights();

protected:
    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDestroy() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnGuiStateChanged(const core::GuiStateChangedEventArgs& e);

    static inline float s_tabMenuHeight = 0;
    static inline float s_treeViewHeight = 0;
    static inline QPoint s_storedPosition;
    static inline QSize s_storedSize;

    QPointer<QWidget> _container;
    GuiStateSource _guiState;
    TabsSource _tabs;
    QPointer<QWidget> _watchedParent;
    int _framesToStart = 1;
    bool _started = false;
    int _endResizeIn = -1;
    std::uint64_t _guiToken = 0;
    std::uint64_t _scalingToken = 0;
};

// Keeps a panel in step with the content of a scroll view, as if it were part of it: the panel moves by
// as much as the content has scrolled since the listener was enabled. When the tree bar comes or goes
// while the panel shows, the panel's parent moves by the bar's height.
class PanelScrollEventListener : public engine::Component {
public:
    PanelScrollEventListener(QWidget* panel, QAbstractScrollArea* scrollView)
        : _panel(panel), _scrollView(scrollView) {}

    void SetPosition();
    void ApplyTreeBarOffset();
    float TreeBarOffset() const { return _treeBarOffset; }

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    int ContentY() const;

    QPointer<QWidget> _panel;
    QPointer<QAbstractScrollArea> _scrollView;
    QMetaObject::Connection _scrollConnection;
    int _enableOffset = 0;
    int _panelY = 0;
    float _treeBarOffset = 0;
    bool _initialised = false;
    std::uint64_t _guiToken = 0;
};

// An entry of a list with its select, rename and delete buttons and its text. Init sets the text and
// connects the buttons to the entry's three operations.
class ListEntry : public QWidget {
public:
    explicit ListEntry(QWidget* parent = nullptr);

    QPushButton* SelectButton = nullptr;
    QPushButton* RenameButton = nullptr;
    QPushButton* DeleteButton = nullptr;
    QLabel* TextElement = nullptr;

    void Init(const QString& text);
    void UpdateText(const QString& text);

protected:
    virtual void OnRenameButtonClick() = 0;
    virtual void OnDeleteButtonClick() = 0;
    virtual void OnSelect() = 0;
};

// Shows its element exactly when the package may be downloaded (or, Inverted, when it may not).
class DownloadableActiveSetter : public engine::Component {
public:
    // `projectInfo` answers the open package's project information.
    explicit DownloadableActiveSetter(std::function<const model::ProjectInfoRepository*()> projectInfo)
        : _projectInfo(std::move(projectInfo)) {}

    bool Inverted = false;

protected:
    void Start() override;

private:
    std::function<const model::ProjectInfoRepository*()> _projectInfo;
};

}  // namespace qzr::shell
