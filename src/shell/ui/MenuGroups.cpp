/*
 * Runs the expanding, collapsing and mode switching of the side menus and the top bar. On start,
 * groups and sub-panel buttons register with the nearest controller above them in the scene tree
 * and unregister when destroyed. A widget group that changes state reports to that controller,
 * which passes the change to its registered entries; opening a pop-up goes through CloseAllMenus
 * instead. View-mode changes arrive as GUI state events, and activators turn them into visibility
 * flags kept apart from the expanded flags. Several handlers store their new state before
 * announcing it, so that an announcement coming back finds nothing left to change.
 */
#include "shell/ui/MenuGroups.h"

#include <QScreen>

#include <algorithm>

#include "core/jobs/Routine.h"
#include "core/logging/IDebugLogger.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/SceneObject.h"
#include "shell/UIMapping.h"
#include "shell/ui/UiControls.h"
#include "shell/ui/WidgetComponent.h"

namespace qzr::shell {

namespace {

// The search begins at the object itself, so a controller on the same object wins over one further
// up. Returns null when the chain of parents ends without one, and callers then work without a
// controller.
MenuGroupsController* ControllerAbove(const engine::SceneObject& object) {
    for (const engine::SceneObject* o = &object; o != nullptr; o = o->parent()) {
        if (auto* controller = o->GetComponent<MenuGroupsController>()) {
            return controller;
        }
    }
    return nullptr;
}

// Walks up from `inner` to the root. An object counts as containing itself.
bool Contains(const engine::SceneObject& outer, const engine::SceneObject& inner) {
    for (const engine::SceneObject* o = &inner; o != nullptr; o = o->parent()) {
        if (o == &outer) {
            return true;
        }
    }
    return false;
}

// Switches off the first checked header toggle of the group: the group's own way of closing.
void SwitchOffFirstToggle(AbstractMenuGroup& group) {
    if (auto* widgetGroup = dynamic_cast<WidgetMenuGroup*>(&group)) {
        widgetGroup->SetState(false);
    }
}

// The token is copied into the coroutine frame and outlives the suspension, while `button` is a
// bare pointer. It must therefore not be touched after the yield until the token shows that the
// component still exists.
core::Routine CloseNextFrame(ShowSubPanelButton* button, core::OwnerToken alive) {
    co_yield nullptr;
    if (!alive.expired()) {
        button->SetState(false);
        if (button->Button && button->Button->isCheckable()) {
            // The check mark is brought into line with the closed panel without telling listeners
            // of the button's toggled signal.
            const QSignalBlocker silent(button->Button);
            button->Button->setChecked(false);
        }
    }
}

}  // namespace

// Keeps the pointer without owning it, so an entry has to unregister before it is destroyed.
// Registering twice has no effect; a duplicate would receive each change twice.
void MenuGroupsController::RegisterMenuGroup(IMenuGroup* group) {
    if (std::find(_groups.begin(), _groups.end(), group) == _groups.end()) {
        _groups.push_back(group);
    }
}

void MenuGroupsController::UnregisterMenuGroup(IMenuGroup* group) {
    std::erase(_groups, group);
}

void MenuGroupsController::OnMenuGroupChange(IMenuGroupType type, bool val) {
    // The bar is expanded before the groups are told, so that a group is not opened inside a
    // collapsed bar. Collapsing a group leaves the bar as it is.
    if (val && TopMenuController != nullptr && !TopMenuController->IsExpanded()) {
        TopMenuController->OnExpandButtonClick();
    }
    // Loops over a copy, because a callback may register or unregister an entry and so invalidate
    // iterators into `_groups`. The group that reported the change is in the list too and
    // recognises itself by its type.
    const std::vector<IMenuGroup*> groups = _groups;
    for (IMenuGroup* group : groups) {
        group->OnMenuGroupChange(type, val);
    }
}

void MenuGroupsController::CloseAllMenus(IMenuGroup* incoming) {
    const std::vector<IMenuGroup*> groups = _groups;
    auto* incomingGroup = dynamic_cast<AbstractMenuGroup*>(incoming);
    auto* incomingButton = dynamic_cast<ShowSubPanelButton*>(incoming);
    for (IMenuGroup* entry : groups) {
        if (auto* group = dynamic_cast<AbstractMenuGroup*>(entry)) {
            if (incomingGroup == nullptr) {
                return;
            }
            // A group whose scene object contains the incoming one stays open, since closing it
            // would close the menu the new panel was opened from. Sticky is not consulted here: it
            // protects against the accordion, not against an opening pop-up.
            if (group != incomingGroup && group->IsExpanded() &&
                !Contains(group->sceneObject(), incomingGroup->sceneObject())) {
                SwitchOffFirstToggle(*group);
            }
        } else if (auto* button = dynamic_cast<ShowSubPanelButton*>(entry)) {
            // When a group is opening, button panels are closed without a visibility check. When
            // another button is opening, it is spared itself and only visible pop-ups are closed.
            if (incomingButton == nullptr) {
                button->ClosePopup();
            } else if (button != incomingButton && button->Popup && button->Popup->isVisible()) {
                button->ClosePopup();
            }
        }
    }
}

// Closes expanded widget groups, sticky ones included, and leaves the pop-ups of sub-panel buttons
// alone.
void MenuGroupsController::CloseAllMenus() {
    const std::vector<IMenuGroup*> groups = _groups;
    for (IMenuGroup* entry : groups) {
        if (auto* group = dynamic_cast<AbstractMenuGroup*>(entry); group != nullptr && group->IsExpanded()) {
            SwitchOffFirstToggle(*group);
        }
    }
}

// Reacts to expansions of other types only. Groups sharing a type therefore do not collapse each
// other, and the collapse triggered here is itself reported with `val` false, which ends the
// recursion.
void AbstractMenuGroup::OnMenuGroupChange(IMenuGroupType type, bool val) {
    if (type != Type && val && !Sticky) {
        SetIsExpanded(false);
    }
}

void AbstractMenuGroup::Start() {
    // A controller assigned before the start is kept; the tree is searched only when none was set.
    if (Controller == nullptr) {
        Controller = ControllerAbove(sceneObject());
    }
    if (Controller != nullptr) {
        Controller->RegisterMenuGroup(this);
    }
    // The call is virtual and runs the full state change of the derived group. A group with
    // OpenAtStartup set thus already collapses the non-sticky groups of other types registered
    // before it. An Undefined group stays registered but gets no startup state.
    if (Type != IMenuGroupType::Undefined) {
        SetIsExpanded(OpenAtStartup);
    } else {
        core::Logger().LogWarning("Unhandled menu group type Undefined");
    }
}

void AbstractMenuGroup::OnDestroy() {
    if (Controller != nullptr) {
        Controller->UnregisterMenuGroup(this);
    }
}

WidgetMenuGroup::WidgetMenuGroup(QAbstractButton* header, QWidget* content)
    : Header(header), Content(content) {
    if (header != nullptr) {
        header->setCheckable(true);
        // The header is the connection's context, so the connection ends with the header. The
        // token covers the opposite case, a header that outlives this component. A click has
        // already flipped the check mark by now; UpdateVisibilityStates then sets it from
        // `_expanded`.
        QObject::connect(header, &QAbstractButton::clicked, header, [this, alive = lifetimeToken()] {
            if (!alive.expired()) {
                ToggleState();
            }
        });
    }
}

void WidgetMenuGroup::Start() {
    AbstractMenuGroup::Start();
    _allowResize = AllowResizeInitialValue;
    // The base start may already have updated the widgets, but with the resize flag from before
    // the line above, and for an Undefined type it did not update them at all.
    UpdateVisibilityStates();
}

void WidgetMenuGroup::SetAllowResize(bool value) {
    _allowResize = value;
    UpdateVisibilityStates();
}

// Changes only the mode flag. A group expanded while its mode is inactive remembers that and shows
// its content once the mode returns.
void WidgetMenuGroup::HandleActivationChanged(bool active) {
    _modeActivated = active;
    UpdateVisibilityStates();
}

void WidgetMenuGroup::SetState(bool expanded) {
    // The flag is set before the controller is told, so that code running during the broadcast
    // already sees the new state.
    _expanded = expanded;
    if (Controller != nullptr) {
        Controller->OnMenuGroupChange(Type, expanded);
    }
    UpdateVisibilityStates();
}

// Derives the state of the widgets from the mode, expanded and resize flags, so it can be called
// again at no risk to those flags. Expanded in an inactive mode gives `shown` false: header,
// slider and content are hidden, though the header stays checked.
void WidgetMenuGroup::UpdateVisibilityStates() {
    const bool shown = IsVisible() && IsExpanded();
    // The group's elements are the scene objects below it, hidden with its content.
    if (Header) {
        const QSignalBlocker silent(Header);
        Header->setChecked(IsExpanded());
        Header->setVisible(IsVisible());
    }
    if (CollapsedHeader) {
        CollapsedHeader->setVisible(IsVisible() && !IsExpanded());
    }
    if (PanelSlider) {
        PanelSlider->setVisible(shown && _allowResize);
    }
    // Asks whether the content would show if its parent did. Plain isVisible() would answer false
    // whenever an ancestor is hidden and so could not tell the content's own setting.
    if (Content && Content->isVisibleTo(Content->parentWidget()) != shown) {
        Content->setVisible(shown);
    }
    if (shown && FocusOn) {
        FocusOn->setFocus();
    }
}

ConfigWidgetMenuGroup::ConfigWidgetMenuGroup(QAbstractButton* header, QWidget* content, interaction::UIID id)
    : WidgetMenuGroup(header, content), UIID(id) {}

void ConfigWidgetMenuGroup::Start() {
    // The base start runs before the subscription and goes through the overridden SetState, so a
    // group with a defined type writes its startup state into the key instead of reading the key.
    WidgetMenuGroup::Start();
    _token = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& e) {
            if (e.Key == UIMapping::Get(UIID)) {
                // Comparing with Inverse flips the value when Inverse is set: key true gives true
                // != true, so the group collapses; key false expands it. SetState applies the same
                // comparison when writing, which makes the two directions match.
                const bool expanded = e.GetNewValue<bool>() != Inverse;
                // Stops the loop between group and key: a change event caused by this group's own
                // write carries the state it already has.
                if (expanded != IsExpanded()) {
                    SetState(expanded);
                }
            }
        },
        lifetimeToken());
    _listening = true;
}

void ConfigWidgetMenuGroup::SetState(bool expanded) {
    // Must come before the key is written, because the subscriber compares the incoming value with
    // the state stored here.
    WidgetMenuGroup::SetState(expanded);
    UIMapping::SetValue(UIID, expanded != Inverse);
}

void ConfigWidgetMenuGroup::OnDestroy() {
    // `_token` means something only after Start has subscribed, so a component destroyed earlier
    // skips this.
    if (_listening) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_token);
        _listening = false;
    }
    WidgetMenuGroup::OnDestroy();
}

WidgetMenuControlButton::WidgetMenuControlButton(QAbstractButton* button, WidgetMenuGroup* group)
    : MenuGroup(group) {
    QObject::connect(button, &QAbstractButton::clicked, button, [this, alive = lifetimeToken()] {
        if (alive.expired() || MenuGroup == nullptr) {
            return;
        }
        MenuGroup->ToggleState();
        // Runs after the toggle, so this field takes the focus even if the group has just given it
        // to its own FocusOn. It also happens when the click closed the group.
        if (FocusOn) {
            FocusOn->setFocus();
        }
    });
}

void SubPanelMenuGroup::Start() {
    if (!RootCanvas) {
        RootCanvas = ScreenCanvasWidget();
    }
    // The original parent has to be noted before the base start, which may open the group and move
    // the pop-up onto the canvas.
    if (Popup) {
        _home = Popup->parentWidget();
    }
    AbstractMenuGroup::Start();
}

void SubPanelMenuGroup::SetIsExpanded(bool value) {
    _expanded = value;
    if (!Popup) {
        return;
    }
    if (value) {
        // Onto the screen canvas where it stands, over everything else.
        if (RootCanvas && Popup->parentWidget() != RootCanvas) {
            // The position is taken before setParent, which resets it and hides the widget. With
            // the pop-up at global (300, 120) and the canvas origin at (100, 20), it lands at
            // (200, 100) on the canvas and stays in place on screen.
            const QPoint at = RootCanvas->mapFromGlobal(Popup->mapToGlobal(QPoint(0, 0)));
            Popup->setParent(RootCanvas);
            Popup->move(at);
        }
        if (Controller != nullptr) {
            Controller->CloseAllMenus(this);
        }
    } else if (_home && Popup->parentWidget() != _home) {
        const QPoint at = _home->mapFromGlobal(Popup->mapToGlobal(QPoint(0, 0)));
        Popup->setParent(_home);
        // Back in its home the pop-up keeps its horizontal place but goes to the top edge.
        Popup->move(at.x(), 0);
    }
    // Needed even after a mere change of parent, since setParent leaves the widget hidden.
    Popup->setVisible(value);
    if (value) {
        Popup->raise();
    }
}

// OnExpand is called from here alone; a collapse by the controller or the startup state does not
// reach it.
void SubPanelMenuGroup::ToggleOpenClosePopup() {
    SetIsExpanded(!IsExpanded());
    if (OnExpand) {
        OnExpand(IsExpanded());
    }
}

ShowSubPanelButton::ShowSubPanelButton(QAbstractButton* button, QWidget* popup)
    : Button(button), Popup(popup) {
    if (button != nullptr) {
        QObject::connect(button, &QAbstractButton::clicked, button, [this, alive = lifetimeToken()] {
            if (!alive.expired()) {
                OnPanelButtonClick();
            }
        });
    }
}

void ShowSubPanelButton::Start() {
    _controller = ControllerAbove(sceneObject());
    if (_controller != nullptr) {
        _controller->RegisterMenuGroup(this);
    }
    if (!RootCanvas) {
        RootCanvas = ScreenCanvasWidget();
    }
    if (Popup) {
        Popup->hide();
    }
}

void ShowSubPanelButton::OnPanelButtonClick() {
    // Goes by what is on screen, not by `_expanded`, so a pop-up that was hidden some other way
    // opens again on the first click.
    SetState(!(Popup && Popup->isVisible()));
}

void ShowSubPanelButton::SetState(bool open) {
    _expanded = open;
    if (!Popup) {
        return;
    }
    if (open) {
        // Lifted onto the screen canvas beside the button, so that it lies over the view.
        if (RootCanvas && Button) {
            // Starts from the button's top right corner; a positive OffsetY moves the pop-up up.
            // If that corner is at (160, 60) on the canvas and OffsetY is 10, the pop-up goes to
            // (160, 50). The fraction of OffsetY is cut off.
            const QPoint at = RootCanvas->mapFromGlobal(Button->mapToGlobal(QPoint(Button->width(), 0)));
            Popup->setParent(RootCanvas);
            Popup->adjustSize();
            Popup->move(at.x(), at.y() - static_cast<int>(OffsetY));
        }
        if (_controller != nullptr) {
            _controller->CloseAllMenus(this);
        } else if (Button && Button->parentWidget()) {
            // Without a controller to ask, the neighbouring scene objects are searched for open
            // panels. This button's own object is among them, hence the comparison with `this`.
            for (engine::SceneObject* sibling : sceneObject().parent()
                                                    ? sceneObject().parent()->children()
                                                    : std::vector<engine::SceneObject*>{}) {
                for (auto* other : sibling->GetComponentsInChildren<ShowSubPanelButton>()) {
                    if (other != this && other->Popup && other->Popup->isVisible()) {
                        other->ClosePopup();
                    }
                }
            }
        }
        Popup->show();
        Popup->raise();
    } else {
        Popup->hide();
    }
}

void ShowSubPanelButton::ClosePopup() {
    // A close still waiting is dropped first, so repeated calls leave one pending close, not
    // several.
    core::ExecutionController::StopRoutine(_closing);
    _closing = core::ExecutionController::StartRoutine(CloseNextFrame(this, lifetimeToken()));
}

void ShowSubPanelButton::OnDisable() {
    if (Popup && Popup->isVisible()) {
        ClosePopup();
    }
}

void ShowSubPanelButton::OnDestroy() {
    // The pending close refers to this component and is stopped before the rest is taken down.
    core::ExecutionController::StopRoutine(_closing);
    if (_controller != nullptr) {
        _controller->UnregisterMenuGroup(this);
    }
    if (Popup) {
        Popup->hide();
        // Opening may have made the canvas the pop-up's parent, so it would not go away with the
        // menu's own widgets and has to be deleted here.
        Popup->deleteLater();
    }
}

void ShowToggleGroupButton::Start() {
    ShowSubPanelButton::Start();
    if (Button) {
        // The button's text at startup is what an empty caption brings back later.
        _fallback = Button->text();
    }
    SetState(false);
}

void ShowToggleGroupButton::SelectAndClose(const QString& caption) {
    if (Button) {
        Button->setText(caption.isEmpty() ? _fallback : caption);
        const QSignalBlocker silent(Button);
        Button->setChecked(false);
    }
    // Closes at once, unlike ClosePopup, which waits a frame.
    SetState(false);
}

TopMenuButtonController::TopMenuButtonController(QWidget* topMenu, QAbstractButton* expandButton,
                                                 QAbstractButton* collapseButton, GuiStateSource guiState)
    : TopMenu(topMenu),
      ExpandButton(expandButton),
      CollapseButton(collapseButton),
      _guiState(std::move(guiState)) {
    const auto connect = [this](QAbstractButton* button, bool expand) {
        if (button != nullptr) {
            QObject::connect(button, &QAbstractButton::clicked, button,
                             [this, expand, alive = lifetimeToken()] {
                                 if (!alive.expired()) {
                                     SetIsExpanded(expand);
                                 }
                             });
        }
    };
    connect(expandButton, true);
    connect(collapseButton, false);
}

void TopMenuButtonController::Start() {
    _token = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& e) {
            // Unknown means that no key is bound. Without the second test, an event carrying
            // Unknown would be taken for this bar's own.
            if (e.Key == VisibilityKey && VisibilityKey != core::ConfigKey::Unknown) {
                SetIsExpanded(e.GetNewValue<bool>());
            }
        },
        lifetimeToken());
    _listening = true;
    // Set to the opposite on purpose: SetIsExpanded returns early on an unchanged value, and with
    // both defaults true it would neither write the key nor update the widgets.
    _expanded = !InitialMenuState;
    SetIsExpanded(InitialMenuState);
}

void TopMenuButtonController::OnDestroy() {
    if (_listening) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_token);
        _listening = false;
    }
}

void TopMenuButtonController::SetIsExpanded(bool value) {
    if (value == _expanded) {
        return;
    }
    // Stored before the key is written, so a change event from that write stops at the comparison
    // above.
    _expanded = value;
    // The store is fetched at each use and may be null; the bar then still changes, only without
    // recording it.
    if (core::GuiStateHandler* store = _guiState();
        store != nullptr && VisibilityKey != core::ConfigKey::Unknown) {
        store->Set(VisibilityKey, value);
    }
    UpdateVisibility();
}

void TopMenuButtonController::SetVisibleByMenuActivator(bool value) {
    if (value != _visibleByMenuActivator) {
        _visibleByMenuActivator = value;
        UpdateVisibility();
    }
}

void TopMenuButtonController::SetVisibleByModeActivator(bool value) {
    if (value != _visibleByModeActivator) {
        _visibleByModeActivator = value;
        UpdateVisibility();
    }
}

void TopMenuButtonController::UpdateVisibility() {
    // The bar fits when it asks for less width than its screen has.
    bool fits = false;
    if (TopMenu) {
        const QScreen* screen = TopMenu->screen();
        // Takes the larger of the layout's minimum and the explicitly set one. A hint of 1800 and
        // a set minimum of 1500 need 1800, which fits a screen 1920 wide; a need of exactly 1920
        // does not fit.
        const int needed = TopMenu->minimumSizeHint().expandedTo(TopMenu->minimumSize()).width();
        fits = screen != nullptr && needed < screen->geometry().width();
    }
    // Either activator can veto the whole bar, both buttons included. Otherwise exactly one of the
    // two buttons is due: collapse while the bar shows, expand while it does not.
    const bool allowed = _visibleByMenuActivator && _visibleByModeActivator;
    const bool shown = _expanded && fits;
    if (TopMenu) {
        TopMenu->setVisible(allowed && shown);
    }
    if (CollapseButton) {
        CollapseButton->setVisible(allowed && shown);
    }
    if (ExpandButton) {
        ExpandButton->setVisible(allowed && !shown);
    }
}

void TopMenuButtonActivator::SetActiveState(bool newValue) {
    if (Controller != nullptr) {
        Controller->SetVisibleByMenuActivator(newValue);
    }
}

void TopMenuButtonActivator::HideOnAttach() {
    SetActiveState(false);
}

ModeObjectActivator::ModeObjectActivator(const std::vector<core::ModeType>& activeIn, GuiStateSource guiState,
                                         IModeActivatorTarget* target)
    : Target(target), _guiState(std::move(guiState)) {
    using core::ModeType;
    // Only the modes looked up below have a flag. Another mode in `activeIn`, such as Help, leaves
    // no trace, and OnChange treats it as inactive.
    const auto in = [&activeIn](ModeType mode) {
        return std::find(activeIn.begin(), activeIn.end(), mode) != activeIn.end();
    };
    ThreeD = in(ModeType::Default3DViewer);
    SorviPid = in(ModeType::SorviPidMode);
    SketchMode = in(ModeType::SketchMode);
    DocumentMode = in(ModeType::DocumentMode);
    DrawingMode = in(ModeType::DrawingMode);
    Screenshot = in(ModeType::Screenshot);
    Photo = in(ModeType::Photo);
    Drawing = in(ModeType::DrawingSvg);
}

void ModeObjectActivator::Awake() {
    core::ModeType mode = core::ModeType::Default3DViewer;
    if (const core::GuiStateHandler* store = _guiState()) {
        mode = store->GetValue<core::ModeType>(core::ConfigKey::Mode);
    }
    // Applies the current mode directly, since the subscription reports only later changes.
    // Without a store the 3D viewer mode is assumed.
    OnChange(mode);
    _token = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& e) {
            if (e.Key == core::ConfigKey::Mode) {
                OnChange(e.GetNewValue<core::ModeType>());
            }
        },
        lifetimeToken());
}

void ModeObjectActivator::OnChange(core::ModeType mode) {
    bool flag = false;
    switch (mode) {
        case core::ModeType::Default3DViewer:
            flag = ThreeD;
            break;
        case core::ModeType::SketchMode:
            flag = SketchMode;
            break;
        case core::ModeType::DocumentMode:
            flag = DocumentMode;
            break;
        case core::ModeType::SorviPidMode:
            flag = SorviPid;
            break;
        case core::ModeType::DrawingMode:
            flag = DrawingMode;
            break;
        case core::ModeType::Screenshot:
            flag = Screenshot;
            break;
        case core::ModeType::Photo:
            flag = Photo;
            break;
        case core::ModeType::DrawingSvg:
            flag = Drawing;
            break;
        default:
            flag = false;
            break;
    }
    if (Target != nullptr) {
        Target->HandleActivationChanged(flag);
    } else {
        // This may switch off the activator's own object. The subscription is kept until
        // OnDestroy, so that a later mode event can switch the object on again.
        sceneObject().SetActive(flag);
    }
}

void ModeObjectActivator::OnDestroy() {
    core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_token);
}

void MenuSwitcher::Start() {
    core::ModeType mode = core::ModeType::Default3DViewer;
    if (const core::GuiStateHandler* store = _guiState()) {
        mode = store->GetValue<core::ModeType>(core::ConfigKey::Mode);
    }
    SwitchMenu(mode);
    _token = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& e) {
            if (e.Key == core::ConfigKey::Mode) {
                SwitchMenu(e.GetNewValue<core::ModeType>());
            }
        },
        lifetimeToken());
}

// Sets each assigned menu on or off from the mode alone. Going from DocumentMode to DrawingMode
// keeps PdfMenu active, as both belong to it; a mode matched by no line switches all the menus
// off.
void MenuSwitcher::SwitchMenu(core::ModeType mode) {
    using core::ModeType;
    const auto show = [](engine::SceneObject* menu, bool on) {
        if (menu != nullptr) {
            menu->SetActive(on);
        }
    };
    show(Default3DViewer, mode == ModeType::Default3DViewer);
    show(SketchMenu, mode == ModeType::SketchMode);
    show(PdfMenu, mode == ModeType::DocumentMode || mode == ModeType::DrawingMode ||
                      mode == ModeType::Screenshot || mode == ModeType::Help || mode == ModeType::Photo ||
                      mode == ModeType::DrawingSvg);
    show(SorviPidMenu, mode == ModeType::SorviPidMode);
    show(WorkflowsMenu, mode == ModeType::WorkflowsMode);
}

void MenuSwitcher::OnDestroy() {
    core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_token);
}

}  // namespace qzr::shell
