/*
 * Keeps menus in place as tabs, sheets and window sizes change: scroll positions go back to the
 * top, widgets move between parents on bus messages, containers fill the height left by the bars,
 * and panels follow a scroll view beside them. The components get tabs, bus and store through
 * provider functions that may yield null, and they ask again at the time of use. Menu containers
 * share their bar heights and last settled geometry in static members, so a change noticed by one
 * affects the others. OnDestroy undoes subscriptions and filters that live outside the component.
 */
#include "shell/ui/MenuLayout.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

#include "core/logging/IDebugLogger.h"
#include "core/services/DeviceSpecificSettingsController.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/SceneObject.h"
#include "model/files/ProjectInfoRepository.h"
#include "shell/MenuItemManager.h"
#include "shell/ui/TabButtonController.h"
#include "shell/ui/UiControls.h"

namespace qzr::shell {

void MenuScrollPositionResetter::Start() {
    // Without a provider, or when it yields null, nothing is subscribed and OnDestroy has nothing
    // to undo.
    if (TabButtonController* tabs = _tabs ? _tabs() : nullptr) {
        _token = tabs->OnTabChanged.Subscribe([this](const TabChangedEventArgs&) {
            if (_view) {
                _view->verticalScrollBar()->setValue(_view->verticalScrollBar()->minimum());
            }
        });
        _subscribed = tabs;
    }
}

void MenuScrollPositionResetter::OnDestroy() {
    // Only while the bar subscribed to is still the window's: one gone with its window took the
    // subscription along.
    if (_subscribed != nullptr && _tabs && _tabs() == _subscribed) {
        _subscribed->OnTabChanged.Unsubscribe(_token);
    }
    _subscribed = nullptr;
}

void MenuObjectSwitcher::Start() {
    // Place inserts the objects one after another at the same position, which reverses them once
    // more. A, B, C becomes C, B, A here, and inserting each at index 0 ends in A, B, C again.
    std::reverse(ObjectsToMove.begin(), ObjectsToMove.end());
    if (!ObjectsToMove.empty() && ObjectsToMove.front()) {
        // The parent of the front object after the reversal, which is the last one listed, serves
        // as the home of all objects. They are expected to start under the same parent.
        _defaultParent = ObjectsToMove.front()->parentWidget();
    }
    _started = true;
    FollowBus();
}

void MenuObjectSwitcher::Update() {
    FollowBus();
}

// Runs on each update because the provider may return a different bus later. An unchanged bus is
// left at once, so the handlers are registered once per bus; a null bus is remembered too, so the
// next real one counts as new.
void MenuObjectSwitcher::FollowBus() {
    core::MessageManager* bus = _messages ? _messages() : nullptr;
    if (bus == _bus || !_started) {
        return;
    }
    _bus = bus;
    if (bus == nullptr) {
        return;
    }
    for (std::size_t i = 0; i < targetParents.size(); ++i) {
        bus->Register<bool>(
            targetParents[i].MenuType, lifetimeToken(),
            [this, i](const bool& on, const core::MessageInfo&) { OnChange(targetParents[i], on); });
    }
}

void MenuObjectSwitcher::Place(QWidget* object, QWidget* parent, const MessageTypeToParent& rule) {
    auto* layout = qobject_cast<QBoxLayout*>(parent->layout());
    // Without a box layout there is no order to keep, so the widget just changes its parent.
    if (layout == nullptr) {
        object->setParent(parent);
        return;
    }
    // Taken out first, so that count() below leaves the object out when it already sits in this
    // layout.
    layout->removeWidget(object);
    if (rule.SetAsFirstSibling) {
        layout->insertWidget(0, object);
    } else if (rule.SetAsLastSibling || rule.AtIndex == 0) {
        layout->addWidget(object);
    } else {
        layout->insertWidget(std::min(rule.AtIndex, layout->count()), object);
    }
}

void MenuObjectSwitcher::OnChange(const MessageTypeToParent& target, bool setActive) {
    // A message that arrives while the switcher is inactive is dropped, not kept for later.
    if (!isActiveAndEnabled() || !target.ObjectParent) {
        return;
    }
    auto* tabs = qobject_cast<QTabWidget*>(target.ObjectParent.data());
    for (const QPointer<QWidget>& object : ObjectsToMove) {
        if (!object) {
            continue;
        }
        if (setActive) {
            if (tabs != nullptr) {
                tabs->addTab(object, object->objectName());
            } else {
                Place(object, target.ObjectParent, target);
            }
        } else if (_defaultParent) {
            if (tabs != nullptr) {
                // indexOf gives -1 for an object that is not a page here, for instance when an off
                // message comes without an earlier on.
                const int index = tabs->indexOf(object);
                if (index >= 0) {
                    tabs->removeTab(index);
                }
            }
            // The same rule also picks the position under the default parent.
            Place(object, _defaultParent, target);
            // Qt hides a widget when its parent changes, and a tab page that was not current is
            // hidden as well, so it has to be shown explicitly.
            object->show();
        }
    }
}

// Closes the toggle on two occasions: a tab change, and a visibility change of any menu item. The
// data of both events is ignored.
void MenuToggleTabChangeListener::Start() {
    if (TabButtonController* tabs = _tabs ? _tabs() : nullptr) {
        _tabToken = tabs->OnTabChanged.Subscribe([this](const TabChangedEventArgs&) { CloseToggle(); });
        _tabSubscribed = tabs;
    }
    core::InitializationObserver::Observe<MenuItemManager>(
        [this](MenuItemManager* manager) {
            _manager = manager;
            _menuToken = manager->OnMenuItemVisibilityChange.Subscribe(
                [this, alive = lifetimeToken()](const MenuItemActivationData&) {
                    if (!alive.expired()) {
                        CloseToggle();
                    }
                });
        },
        lifetimeToken());
}

void MenuToggleTabChangeListener::CloseToggle() {
    if (_toggle != nullptr && _toggle->IsOn()) {
        _toggle->SetIsOn(false);
    }
}

void MenuToggleTabChangeListener::OnDestroy() {
    if (_tabSubscribed != nullptr && _tabs && _tabs() == _tabSubscribed) {
        _tabSubscribed->OnTabChanged.Unsubscribe(_tabToken);
    }
    _tabSubscribed = nullptr;
    // Compares the pointers without reading through _manager, which may be stale when the locator
    // returns another manager or none.
    if (_manager != nullptr && core::InstanceLocator::Resolve<MenuItemManager>() == _manager) {
        _manager->OnMenuItemVisibilityChange.Unsubscribe(_menuToken);
    }
    _manager = nullptr;
}

namespace {

QPointer<QWidget>& TreeBarWidget() {
    // The QPointer turns null when the bar is destroyed, so callers of MenuTreeBar must check for
    // null but do not get a dangling pointer.
    static QPointer<QWidget> treeBar;
    return treeBar;
}

}  // namespace

void SetMenuTreeBar(QWidget* treeBar) {
    TreeBarWidget() = treeBar;
}

QWidget* MenuTreeBar() {
    return TreeBarWidget().data();
}

// --- Menu containers -------------------------------------------------------------------------------------

void MenuContainerResizeListener::ResetSharedHeights() {
    // These values are shared by all containers. The empty size is invalid in Qt's sense, which
    // makes ResizeHeight fall back to the container's own width and position.
    s_tabMenuHeight = 0;
    s_treeViewHeight = 0;
    s_storedPosition = {};
    s_storedSize = {};
}

void MenuContainerResizeListener::Start() {
    // The first frame lays the window out; the container starts following one frame later.
    _framesToStart = 1;
}

void MenuContainerResizeListener::Update() {
    if (!_started) {
        // With the counter at 1, the first update sees 1 and returns, and the second sees 0 and
        // starts.
        if (_framesToStart-- > 0) {
            return;
        }
        _started = true;
        _guiToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
            [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& e) { OnGuiStateChanged(e); },
            lifetimeToken());
        // Recorded before the first ResizeHeight, which reads the stored width and position for
        // these containers.
        if (NotifyRightAnchorListeners && _container) {
            s_storedPosition = _container->pos();
            s_storedSize = _container->size();
        }
        _scalingToken = core::DeviceSpecificSettingsController::OnUIScalingChanged().Subscribe(
            [this, alive = lifetimeToken()](float) {
                if (!alive.expired() && isActiveAndEnabled()) {
                    _endResizeIn = 1;
                }
            });
        if (_container && _container->parentWidget() != nullptr) {
            _watchedParent = _container->parentWidget();
            _watchedParent->installEventFilter(this);
        }
        core::InitializationObserver::Observe<core::GuiStateHandler>(
            [this](core::GuiStateHandler*) {
                OnEndResize();
                ResizeHeight();
            },
            lifetimeToken());
        // Where the store already exists, the geometry is published and applied at once.
        // OnEndResize comes first because it refreshes the stored values that ResizeHeight uses.
        if (core::GuiStateHandler::IsInitialized()) {
            OnEndResize();
            ResizeHeight();
        }
    }
    // Set to 1, the counter drops to 0 in the next update and fires in the one after, then rests
    // at -1. Another resize in between sets it back to 1, so a running drag publishes when it
    // pauses.
    if (_endResizeIn >= 0 && _endResizeIn-- == 0) {
        OnEndResize();
    }
}

void MenuContainerResizeListener::OnEnable() {
    // Resizes of the parent are ignored while the component is inactive, so enabling it catches up
    // on them.
    ResizeHeight();
}

void MenuContainerResizeListener::OnDestroy() {
    // The tokens are taken in the delayed start within Update, so a container destroyed earlier
    // has none to give back.
    if (_started) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_guiToken);
        core::DeviceSpecificSettingsController::OnUIScalingChanged().Unsubscribe(_scalingToken);
    }
    if (_watchedParent) {
        _watchedParent->removeEventFilter(this);
    }
}

bool MenuContainerResizeListener::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _watchedParent && event->type() == QEvent::Resize && isActiveAndEnabled()) {
        // The window changed size: the anchor is published again one frame later, once it is laid out.
        _endResizeIn = 1;
        ResizeHeight();
    }
    // The event is only observed; returning false lets the parent handle its own resize.
    return false;
}

void MenuContainerResizeListener::ResizeHeight() {
    if (!_container || _container->parentWidget() == nullptr) {
        return;
    }
    int width = _container->width();
    int x = _container->x();
    // Containers that publish the right anchor keep the last settled width and position instead of
    // whatever the layout shows at this moment.
    if (NotifyRightAnchorListeners && core::GuiStateHandler::IsInitialized() && s_storedSize.isValid()) {
        width = s_storedSize.width();
        x = s_storedPosition.x();
    }
    const int parentHeight = _container->parentWidget()->height();
    const int top = static_cast<int>(s_treeViewHeight);
    // In a parent 900 high, with a tab menu of 60 and a tree bar of 40, the container starts at 40
    // and is 800 high. The lower bound keeps a very small window from giving a negative height.
    const int height = std::max(0, parentHeight - static_cast<int>(s_tabMenuHeight + s_treeViewHeight));
    _container->setGeometry(x, top, width, height);
}

void MenuContainerResizeListener::OnEndResize() {
    if (!NotifyRightAnchorListeners || !_container || _container->parentWidget() == nullptr ||
        !core::GuiStateHandler::IsInitialized()) {
        return;
    }
    s_storedPosition = _container->pos();
    s_storedSize = _container->size();
    // The container's left edge as an offset from its parent's right edge (negative inside the parent).
    const float anchor = static_cast<float>(s_storedPosition.x() - _container->parentWidget()->width());
    if (core::GuiStateHandler* store = _guiState ? _guiState() : nullptr) {
        store->Set(core::ConfigKey::RightMenuAnchorX, anchor);
    }
}

void MenuContainerResizeListener::OnGuiStateChanged(const core::GuiStateChangedEventArgs& e) {
    if (e.Key == core::ConfigKey::ProjectTreeVisible) {
        QWidget* treeBar = MenuTreeBar();
        if (treeBar == nullptr) {
            return;
        }
        // The bar takes up room while the project tree is hidden, so a visible tree gives 0. A
        // removed value counts as hidden.
        s_treeViewHeight =
            e.HasNewValue() && e.GetNewValue<bool>() ? 0.0F : static_cast<float>(treeBar->height());
    } else if (e.Key == core::ConfigKey::TabMenuShown) {
        TabButtonController* tabs = _tabs ? _tabs() : nullptr;
        // Needs both the shown flag and an existing target; otherwise no room is kept for the tab
        // menu.
        s_tabMenuHeight =
            e.HasNewValue() && e.GetNewValue<bool>() && tabs != nullptr && tabs->Target != nullptr
                ? static_cast<float>(tabs->Target->height())
                : 0.0F;
    } else {
        return;
    }
    ResizeHeight();
}

// --- Panels beside a scroll view -------------------------------------------------------------------------

void PanelScrollEventListener::Start() {
    _guiToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& e) {
            if (e.Key != core::ConfigKey::ProjectTreeVisible) {
                return;
            }
            QWidget* treeBar = MenuTreeBar();
            // An event that repeats the old value must not shift the panel's parent a second time,
            // since the shift is relative.
            if (treeBar == nullptr || e.OldValue == e.NewValue) {
                return;
            }
            if (!_panel || !_panel->isVisible()) {
                _treeBarOffset = 0;
                return;
            }
            const float height = static_cast<float>(treeBar->height());
            // The tree becoming visible means the bar goes. For a bar 40 high this gives +40, and
            // ApplyTreeBarOffset moves a parent at y 100 to 60; hiding the tree gives -40 and
            // moves it back to 100.
            _treeBarOffset = e.HasNewValue() && e.GetNewValue<bool>() ? height : -height;
            ApplyTreeBarOffset();
        },
        lifetimeToken());
    _initialised = true;
}

void PanelScrollEventListener::OnEnable() {
    if (!_scrollView || !_panel) {
        return;
    }
    // The panel is the context object and may outlive this component, hence the token check. The
    // connection is kept so that OnDisable can drop it; otherwise enabling again would connect
    // twice.
    _scrollConnection = QObject::connect(
        _scrollView->verticalScrollBar(), &QScrollBar::valueChanged, _panel, [this, alive = lifetimeToken()] {
            if (alive.expired()) {
                return;
            }
            if (_panel && !_panel->isVisible()) {
                QWidget* parent = _panel->parentWidget();
                QWidget* grandParent = parent != nullptr ? parent->parentWidget() : nullptr;
                core::Logger().Log(
                    "<color=blue><b>PanelScrollEventListener</b></color>: " +
                    (grandParent != nullptr ? grandParent->objectName() : QString()).toStdString());
            }
            SetPosition();
        });
    // Taken together as the baseline for SetPosition. With the panel at 50 and the content at -20,
    // scrolling the content to -70 puts the panel at 50 - 70 + 20 = 0.
    _enableOffset = ContentY();
    _panelY = _panel->y();
    SetPosition();
}

void PanelScrollEventListener::OnDisable() {
    QObject::disconnect(_scrollConnection);
}

void PanelScrollEventListener::OnDestroy() {
    QObject::disconnect(_scrollConnection);
    if (_initialised) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_guiToken);
    }
}

// Scrolling down makes the result smaller in both branches: a content widget moves to a negative
// y, and for other views the bar's value is negated, so 70 becomes -70.
int PanelScrollEventListener::ContentY() const {
    if (!_scrollView) {
        return 0;
    }
    if (auto* area = qobject_cast<QScrollArea*>(_scrollView.data());
        area != nullptr && area->widget() != nullptr) {
        return area->widget()->y();
    }
    return -_scrollView->verticalScrollBar()->value();
}

void PanelScrollEventListener::SetPosition() {
    if (_panel) {
        _panel->move(_panel->x(), _panelY + ContentY() - _enableOffset);
    }
}

void PanelScrollEventListener::ApplyTreeBarOffset() {
    if (_treeBarOffset == 0) {
        return;
    }
    if (QWidget* parent = _panel ? _panel->parentWidget() : nullptr) {
        // Up by the bar's height when it goes, down when it comes.
        parent->move(parent->x(), parent->y() - static_cast<int>(_treeBarOffset));
    }
    // Cleared once applied, because the move is relative and zero marks that nothing is pending.
    _treeBarOffset = 0;
}

// --- List entries ----------------------------------------------------------------------------------------

ListEntry::ListEntry(QWidget* parent)
    : QWidget(parent),
      SelectButton(new QPushButton(this)),
      RenameButton(new QPushButton(this)),
      DeleteButton(new QPushButton(this)),
      TextElement(new QLabel(SelectButton)) {
    SelectButton->setObjectName("SelectButton");
    RenameButton->setObjectName("RenameButton");
    DeleteButton->setObjectName("DeleteButton");
    TextElement->setObjectName("Text");
    // A name containing markup is shown letter by letter instead of being rendered.
    TextElement->setTextFormat(Qt::PlainText);
    // The label sits in a layout inside the button and stands in for the button's own text. Both
    // are Qt children and are deleted with the entry.
    auto* text = new QHBoxLayout(SelectButton);
    text->setContentsMargins(6, 0, 6, 0);
    text->addWidget(TextElement);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // The stretch of 1 gives the select button the width the other two leave over.
    row->addWidget(SelectButton, 1);
    row->addWidget(RenameButton);
    row->addWidget(DeleteButton);
}

// Meant to be called once per entry: a second call would connect the buttons again and run each
// handler twice per click. UpdateText changes the text without that effect.
void ListEntry::Init(const QString& text) {
    TextElement->setText(text);
    QObject::connect(RenameButton, &QPushButton::clicked, this, [this] { OnRenameButtonClick(); });
    QObject::connect(DeleteButton, &QPushButton::clicked, this, [this] { OnDeleteButtonClick(); });
    QObject::connect(SelectButton, &QPushButton::clicked, this, [this] { OnSelect(); });
    // Hidden and shown once, the text is laid out anew.
    TextElement->hide();
    TextElement->show();
}

void ListEntry::UpdateText(const QString& text) {
    TextElement->setText(text);
}

void DownloadableActiveSetter::Start() {
    const model::ProjectInfoRepository* repository = _projectInfo ? _projectInfo() : nullptr;
    if (repository != nullptr && repository->ProjectInfo()) {
        // Decided once, at start: allowed downloads show the object, or hide it when Inverted is
        // set. Without project information its state is left as it was.
        sceneObject().SetActive(repository->ProjectInfo()->AllowDownload != Inverted);
    }
}

}  // namespace qzr::shell
