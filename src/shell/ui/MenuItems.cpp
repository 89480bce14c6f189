/*
 * Decides which menu elements are shown and which can be used, from the command table, the menu
 * item manager, the GUI state store and the selections. The activators and setters subscribe in
 * Awake or Start, turn an event into a verdict and, flight mode aside, join it with the verdicts
 * of their siblings on the same scene object. Activators end in SetActive, interactable setters in
 * setEnabled plus a tinted icon. OnDestroy ends the subscriptions; a source that may be gone by
 * then is first compared with the current one.
 */
#include "shell/ui/MenuItems.h"

#include <algorithm>

#include "core/logging/IDebugLogger.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Utf8.h"
#include "engine/scene/SceneObject.h"
#include "shell/UIMapping.h"
#include "shell/ui/BoundControls.h"
#include "shell/ui/UiControls.h"
#include "shell/ui/UndoRedoButtons.h"

namespace qzr::shell {

using interaction::UIID;

namespace {

// The AND of the other activators on the object.
bool OthersAllow(const engine::SceneObject& object, const IMenuItemActivator* self) {
    // The asking activator is left out because its caller supplies its verdict separately. An
    // object without other activators passes.
    for (const IMenuItemActivator* other : object.GetComponents<IMenuItemActivator>()) {
        if (other != self && !other->IsVisible()) {
            return false;
        }
    }
    return true;
}

// Shows the object when this activator hid it and now allows it; hides it when it is shown and not allowed.
void ApplyOwnVerdict(engine::SceneObject& object, bool allowed, bool& hidItself) {
    // The flag records who hid the object. A refusal that finds the object already inactive leaves
    // the flag alone, so a later approval from that activator does not show something it never hid
    // itself.
    if (allowed && hidItself) {
        object.SetActive(true);
        hidItself = false;
    } else if (!allowed && object.activeSelf()) {
        object.SetActive(false);
        hidItself = true;
    }
}

// Name of the dynamic property that carries the original icon on the button, where all setters of
// that button can find it.
constexpr const char* kUntintedIcon = "qzrUntintedIcon";

struct SheetSelection {
    std::function<int()> count;
    core::Event<>* changed = nullptr;
};

// Built on first use and shared by all P&ID setters. Until SetSheetSelection is called, count is
// empty and changed is null.
SheetSelection& Sheets() {
    static SheetSelection selection;
    return selection;
}

}  // namespace

QWidget* MenuWidget(const engine::SceneObject& object) {
    if (const auto* item = object.GetComponent<WidgetComponent>()) {
        return item->widget();
    }
    return nullptr;
}

// Inside the class UIID names the member, so the type has to be written with its namespace.
MenuItem::MenuItem(QWidget* widget, interaction::UIID id) : UIID(id) {
    SetWidget(widget, false);
}

void MenuItem::SetVisible(bool show) {
    sceneObject().SetActive(show);
}

ButtonCommand::ButtonCommand(QAbstractButton* button, interaction::UIID id, CommandTable& commands)
    : MenuItem(button, id), _commands(commands) {}

void ButtonCommand::Start() {
    if (auto* button = qobject_cast<QAbstractButton*>(widget())) {
        // The button is the context object, so the connection ends with it. The token covers the
        // opposite case: a button that outlives this component must not reach _commands through a
        // dead this.
        QObject::connect(button, &QAbstractButton::clicked, button, [this, alive = lifetimeToken()] {
            if (!alive.expired()) {
                _commands.Execute(UIID);
            }
        });
    }
}

void MenuItemActivator::Awake() {
    core::InitializationObserver::Observe<MenuItemManager>(
        [this](MenuItemManager* manager) { Attach(manager); }, lifetimeToken());
}

// Applies the manager's present state first, then follows its changes; without the first step an
// element hidden from the outset would stay visible until the next change event.
void MenuItemActivator::Attach(MenuItemManager* manager) {
    _manager = manager;
    if (manager->IsHidden(Id)) {
        HideOnAttach();
    }
    // The manager may outlive this component without the locator knowing it any more.
    _token = manager->OnMenuItemVisibilityChange.Subscribe(
        [this, alive = lifetimeToken()](const MenuItemActivationData& data) {
            if (!alive.expired() && _manager != nullptr && _manager->IsAffectedByChangeEvent(data.Id, Id)) {
                SetActiveState(data.Active);
            }
        });
}

// Hiding needs no consent from the other activators, so they are not asked. The flag is set just
// when this call did the hiding, which lets SetActiveState show the element again later.
void MenuItemActivator::HideOnAttach() {
    if (sceneObject().activeSelf()) {
        sceneObject().SetActive(false);
        _hasChangedActiveState = true;
    }
}

// Asks the locator rather than _manager, so the answer is false while no manager is registered.
// Siblings see that answer through OthersAllow and keep the element hidden as well.
bool MenuItemActivator::IsVisible() const {
    const auto* manager = core::InstanceLocator::Resolve<MenuItemManager>();
    return manager != nullptr && !manager->IsHidden(Id);
}

void MenuItemActivator::SetActiveState(bool newValue) {
    ApplyOwnVerdict(sceneObject(), newValue && OthersAllow(sceneObject(), this), _hasChangedActiveState);
}

std::string MenuItemActivator::ToString() const {
    return "MenuItemActivator " + UiidName(Id) + " = " + (IsVisible() ? "True" : "False");
}

void MenuItemActivator::OnDestroy() {
    // The stored pointer is compared before it is used: if the locator no longer returns this
    // manager, the object behind _manager may be gone. A subscription left behind that way is
    // silenced by the expired token.
    if (_manager != nullptr && core::InstanceLocator::Resolve<MenuItemManager>() == _manager) {
        _manager->OnMenuItemVisibilityChange.Unsubscribe(_token);
    }
    _manager = nullptr;
}

bool CommandActivator::IsVisible() const {
    return _commands.Offers(Id);
}

void CommandActivator::SetActiveState(bool newValue) {
    ApplyOwnVerdict(sceneObject(), newValue && OthersAllow(sceneObject(), this), _hasChangedActiveState);
}

void CommandActivator::Awake() {
    if (!IsVisible() && sceneObject().activeSelf()) {
        sceneObject().SetActive(false);
        _hasChangedActiveState = true;
    }
    _token = _commands.OnCommandsChanged().Subscribe([this, alive = lifetimeToken()](UIID changed) {
        // UIID::All announces a change that concerns all commands, so it passes whatever Id is.
        if (!alive.expired() && (changed == Id || changed == UIID::All)) {
            SetActiveState(IsVisible());
        }
    });
}

void CommandActivator::OnDestroy() {
    // The table is held by reference and used here without a check, so it must outlive this
    // component.
    _commands.OnCommandsChanged().Unsubscribe(_token);
}

bool KeyCondition::ValueFromState() const {
    // Before the store is initialised the result is false, even for an inverse condition.
    // Afterwards a true key gives true, or false when Inverse is set.
    return core::GuiStateHandler::IsInitialized() && core::GuiStateHandler::Is(Key) != Inverse;
}

std::string KeyCondition::ToString() const {
    return std::string("ConfigKey:") + (Inverse ? "!" : "") + std::string(core::ToString(Key));
}

void ConfigKeyActiveSetter::Awake() {
    _token = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& e) {
            if (ActiveCondition.Matches(e)) {
                SetActiveState(ActiveCondition.Value(e));
            }
        },
        lifetimeToken());
    // Covers a store that already holds the key: without this the element would keep its current
    // visibility until the key next changed.
    if (core::GuiStateHandler::IsInitialized()) {
        SetActiveState(ActiveCondition.ValueFromState());
    }
}

bool ConfigKeyActiveSetter::IsVisible() const {
    return core::GuiStateHandler::IsInitialized() && ActiveCondition.ValueFromState();
}

void ConfigKeyActiveSetter::SetActiveState(bool newValue) {
    // Writes the active flag directly in both directions and keeps no record of who hid the
    // object, unlike the activators that go through ApplyOwnVerdict.
    sceneObject().SetActive(newValue && OthersAllow(sceneObject(), this));
}

std::string ConfigKeyActiveSetter::ToString() const {
    return ActiveCondition.ToString() + " = " + (IsVisible() ? "True" : "False");
}

void ConfigKeyActiveSetter::OnDestroy() {
    core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_token);
}

bool SetTargetInteractable(engine::SceneObject& object) {
    // Starting from true means an object without setters is enabled. One refusal is enough to
    // disable it: true, false, true gives false.
    bool interactable = true;
    for (const IInteractableSetter* setter : object.GetComponents<IInteractableSetter>()) {
        interactable = interactable && setter->InteractableState();
    }
    if (QWidget* target = MenuWidget(object)) {
        target->setEnabled(interactable);
    }
    return interactable;
}

void InteractableImage::Attach(QWidget* target) {
    // A button assigned beforehand is kept. A null target or one that is not a button leaves
    // TargetImage empty, and Show then does nothing.
    if (!TargetImage) {
        TargetImage = qobject_cast<QAbstractButton*>(target);
    }
    if (!TargetImage) {
        return;
    }
    // Several setters may tint one icon: each starts from the picture the button had before any of them.
    const QVariant kept = TargetImage->property(kUntintedIcon);
    if (kept.isValid()) {
        _picture = kept.value<QIcon>();
    } else {
        _picture = TargetImage->icon();
        // Must happen before Show replaces the button's icon, or the next setter to attach would
        // take a tinted picture for the original.
        TargetImage->setProperty(kUntintedIcon, QVariant::fromValue(_picture));
    }
}

void InteractableImage::Show(bool interactable) {
    // _shown starts empty and an empty optional equals neither true nor false, so the first
    // verdict is painted whichever it is; repeats are skipped.
    if (!TargetImage || _picture.isNull() || _shown == interactable) {
        return;
    }
    _shown = interactable;
    const math::types::Color32 c = interactable ? RegularColor : DisabledColor;
    // Tints the kept picture and not the icon now on the button, so switching back and forth does
    // not pile one tint on another.
    TargetImage->setIcon(TintedIcon(_picture, QColor(c.r, c.g, c.b, c.a), TargetImage->iconSize()));
}

void GuiConfigKeyListener::Start() {
    if (!Target) {
        Target = MenuWidget(sceneObject());
    }
    // A missing target is logged but does not stop the start: the subscription is still made, and
    // ShowInteractable checks Target before using it.
    if (!Target) {
        core::Logger().LogError("TargtImage not set for " + sceneObject().name());
    }
    Image.Attach(Target);
    _token = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& e) { OnGuiStateChanged(e); },
        lifetimeToken());
    _listening = true;
}

void GuiConfigKeyListener::OnDestroy() {
    if (_listening) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_token);
        // Cleared so that a token is given back once; a component destroyed before Start has no
        // token to return.
        _listening = false;
    }
}

// The same AND as the free function of this name, but applied to Target, which may have been set
// to a widget other than the object's own.
void GuiConfigKeyListener::SetTargetInteractable() {
    bool interactable = true;
    for (const IInteractableSetter* setter : sceneObject().GetComponents<IInteractableSetter>()) {
        interactable = interactable && setter->InteractableState();
    }
    ShowInteractable(interactable);
}

void GuiConfigKeyListener::ShowInteractable(bool interactable) {
    if (Target) {
        Target->setEnabled(interactable);
    }
    Image.Show(interactable);
}

void ConfigKeyInteractableSetter::Start() {
    // The base must run first, because it sets the Target and the Image that RecalculateConditions
    // writes to.
    GuiConfigKeyListener::Start();
    // With an uninitialised store the conditions would read as false and disable the element, so
    // the first verdict then waits for a change event.
    if (core::GuiStateHandler::IsInitialized()) {
        RecalculateConditions();
    }
}

void ConfigKeyInteractableSetter::OnGuiStateChanged(const core::GuiStateChangedEventArgs& e) {
    const bool mine =
        std::any_of(Keys.begin(), Keys.end(), [&e](const KeyCondition& k) { return k.Key == e.Key; });
    if (mine && e.NewValue.Is<bool>()) {
        RecalculateConditions();
    }
}

void ConfigKeyInteractableSetter::RecalculateConditions() {
    // Reads all keys afresh from the store, since the event carries just one of them. With A and
    // an inverse B, A true and B false gives true; B turning true gives false. An empty list gives
    // true.
    _state = std::all_of(Keys.begin(), Keys.end(), [](const KeyCondition& k) { return k.ValueFromState(); });
    SetTargetInteractable();
}

void FlightModeChangeListener::OnGuiStateChanged(const core::GuiStateChangedEventArgs& e) {
    if (e.Key == core::ConfigKey::FlightMode) {
        ShowInteractable(core::Utf8::EqualsIgnoreCase(e.GetNewValue<std::string>(), "orbit"));
    }
}

void ExtendedInteractableSetter::Awake() {
    if (QWidget* target = MenuWidget(sceneObject())) {
        // Starts from the widget's present flag, so the comparison in SetInteractableState is made
        // against what the element really shows.
        _state = target->isEnabled();
        Image.Attach(target);
    } else {
        core::Logger().LogError("No target set!");
    }
}

void ExtendedInteractableSetter::SetInteractableState(bool value) {
    if (value == _state) {
        return;
    }
    // Must be stored before the call below, which reads it back through InteractableState. The
    // icon follows the joint verdict, which can be false although value is true.
    _state = value;
    Image.Show(SetTargetInteractable(sceneObject()));
}

// With two objects selected Any holds, while ExactlyOne and None do not. A value outside the enum
// gives false.
bool SelectionInteractableSetter::Rule(int count) const {
    switch (ActiveOn) {
        case Type::Any:
            return count > 0;
        case Type::ExactlyOne:
            return count == 1;
        case Type::None:
            return count == 0;
    }
    return false;
}

void SelectionInteractableSetter::SetInteractable(int count) {
    SetInteractableState(Rule(count));
}

void SelectionInteractableSetter::Start() {
    if (interaction::Selection* selection = _selected.Get()) {
        _selection =
            selection->SubscribeSelectionChanged([this](const interaction::SelectionChangedEventArgs& e) {
                SetInteractable(static_cast<int>(e.SelectedObjects.size()));
            });
    }
    _listening = true;
}

int SelectionInteractableSetter::SelectedCount() const {
    const interaction::Selection* selection = _selected.Get();
    return selection != nullptr ? selection->SelectedObjectsCount() : 0;
}

void SelectionInteractableSetter::OnEnable() {
    // Start only subscribes, so the verdict for what is already selected comes from here.
    SetInteractable(SelectedCount());
}

void SelectionAndToggleInteractableSetter::SetInteractable(int count) {
    // With ExactlyOne and nothing selected, a toggle that is on keeps the element usable; once it
    // is off, Rule(0) disables it.
    SetInteractableState((Toggle && Toggle->IsOn()) || Rule(count));
}

void SelectionAndToggleInteractableSetter::OnToggleChanged(bool) {
    SetInteractable(SelectedCount());
}

void SelectionAndToggleInteractableSetter::Start() {
    SelectionInteractableSetter::Start();
    if (Toggle) {
        _toggleToken = Toggle->OnValueChanged().Subscribe([this](const bool& on) { OnToggleChanged(on); });
    }
}

void SelectionAndToggleInteractableSetter::OnDestroy() {
    if (Toggle) {
        Toggle->OnValueChanged().Unsubscribe(_toggleToken);
    }
    SelectionInteractableSetter::OnDestroy();
}

void SelectionInteractableSetter::OnDestroy() {
    if (_listening) {
        _selection.Reset();
        _listening = false;
    }
}

void SelectionInteractablePidSetter::SetSheetSelection(std::function<int()> count, core::Event<>* changed) {
    // Replaces both parts together. Setters that have already started stay with the event they
    // took in Start, so this has to be called before them.
    Sheets() = SheetSelection{std::move(count), changed};
}

int SelectionInteractablePidSetter::SheetSelectionCount() {
    return Sheets().count ? Sheets().count() : 0;
}

void SelectionInteractablePidSetter::SetInteractable(int count) {
    SetInteractableState(Rule(count));
    _lastCount = count;
}

void SelectionInteractablePidSetter::Start() {
    _event = Sheets().changed;
    if (_event != nullptr) {
        _token = _event->Subscribe([this] { SetInteractable(SheetSelectionCount()); });
    }
}

void SelectionInteractablePidSetter::OnEnable() {
    // The base version would count the 3D selection, which is null for this class and would give
    // 0.
    SetInteractable(SheetSelectionCount());
}

void SelectionInteractablePidSetter::OnDestroy() {
    // The event belongs to whoever reported it. If another has been reported since, the old one
    // may no longer exist and is not touched.
    if (_event != nullptr && _event == Sheets().changed) {
        _event->Unsubscribe(_token);
    }
    _event = nullptr;
}

void GuiConfigKeyEventTrigger::Start() {
    _token = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& e) {
            if (e.Key != ConfigKey || !OnStringValueChanged) {
                return;
            }
            // With conversion on, a value of another type is passed on as text and a removed value
            // as an empty string; with it off, anything but a string is dropped.
            if (AutoConvertTypes) {
                OnStringValueChanged(e.NewValue.HasValue() ? e.NewValue.ToString() : std::string());
            } else if (e.NewValue.Is<std::string>()) {
                OnStringValueChanged(*e.NewValue.AsString());
            }
        },
        lifetimeToken());
    _listening = true;
}

void GuiConfigKeyEventTrigger::OnDestroy() {
    if (_listening) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_token);
        _listening = false;
    }
}

}  // namespace qzr::shell
