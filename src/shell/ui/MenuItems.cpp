#include "shell/ui/MenuItems.h"

#include <algorithm>

#include "core/logging/IDebugLogger.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Utf8.h"
#include "engine/scene/SceneObject.h"
#include "shell/MenuCommands.h"
#include "shell/UIMapping.h"
#include "shell/ui/BoundControls.h"

namespace qzr::shell {

using interaction::UIID;

namespace {

// The AND of the other activators on the object.
bool OthersAllow(const engine::SceneObject& object, const IMenuItemActivator* self) {
    for (const IMenuItemActivator* other : object.GetComponents<IMenuItemActivator>()) {
        if (other != self && !other->IsVisible()) {
            return false;
        }
    }
    return true;
}

// Shows the object when this activator hid it and now allows it; hides it when it is shown and not allowed.
void ApplyOwnVerdict(engine::SceneObject& object, bool allowed, bool& hidItself) {
    if (allowed && hidItself) {
        object.SetActive(true);
        hidItself = false;
    } else if (!allowed && object.activeSelf()) {
        object.SetActive(false);
        hidItself = true;
    }
}

struct SheetSelection {
    std::function<int()> count;
    core::Event<>* changed = nullptr;
};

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

MenuItem::MenuItem(QWidget* widget, interaction::UIID id) : UIID(id) {
    SetWidget(widget, false);
}

void MenuItem::SetVisible(bool show) {
    sceneObject().SetActive(show);
}

ButtonCommand::ButtonCommand(QAbstractButton* button, interaction::UIID id) : MenuItem(button, id) {}

void ButtonCommand::Execute(interaction::UIID id) {
    MenuCommands::Execute(id);
}

void ButtonCommand::Start() {
    if (auto* button = qobject_cast<QAbstractButton*>(widget())) {
        QObject::connect(button, &QAbstractButton::clicked, button, [id = UIID, alive = lifetimeToken()] {
            if (!alive.expired()) {
                Execute(id);
            }
        });
    }
}

void MenuItemActivator::Awake() {
    core::InitializationObserver::Observe<MenuItemManager>(
        [this](MenuItemManager* manager) { Attach(manager); }, lifetimeToken());
}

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

void MenuItemActivator::HideOnAttach() {
    if (sceneObject().activeSelf()) {
        sceneObject().SetActive(false);
        _hasChangedActiveState = true;
    }
}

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
    if (_manager != nullptr && core::InstanceLocator::Resolve<MenuItemManager>() == _manager) {
        _manager->OnMenuItemVisibilityChange.Unsubscribe(_token);
    }
    _manager = nullptr;
}

bool CommandActivator::IsVisible() const {
    return MenuCommands::Has(Id) || ToggleCommand::HasCommand(Id);
}

void CommandActivator::SetActiveState(bool newValue) {
    ApplyOwnVerdict(sceneObject(), newValue && OthersAllow(sceneObject(), this), _hasChangedActiveState);
}

void CommandActivator::Awake() {
    if (!IsVisible() && sceneObject().activeSelf()) {
        sceneObject().SetActive(false);
        _hasChangedActiveState = true;
    }
    _token = MenuCommands::OnCommandsChanged().Subscribe([this, alive = lifetimeToken()](UIID changed) {
        if (!alive.expired() && (changed == Id || changed == UIID::All)) {
            SetActiveState(IsVisible());
        }
    });
}

void CommandActivator::OnDestroy() {
    MenuCommands::OnCommandsChanged().Unsubscribe(_token);
}

bool KeyCondition::ValueFromState() const {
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
    if (core::GuiStateHandler::IsInitialized()) {
        SetActiveState(ActiveCondition.ValueFromState());
    }
}

bool ConfigKeyActiveSetter::IsVisible() const {
    return core::GuiStateHandler::IsInitialized() && ActiveCondition.ValueFromState();
}

void ConfigKeyActiveSetter::SetActiveState(bool newValue) {
    sceneObject().SetActive(newValue && OthersAllow(sceneObject(), this));
}

std::string ConfigKeyActiveSetter::ToString() const {
    return ActiveCondition.ToString() + " = " + (IsVisible() ? "True" : "False");
}

void ConfigKeyActiveSetter::OnDestroy() {
    core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_token);
}

void SetTargetInteractable(engine::SceneObject& object) {
    bool interactable = true;
    for (const IInteractableSetter* setter : object.GetComponents<IInteractableSetter>()) {
        interactable = interactable && setter->InteractableState();
    }
    if (QWidget* target = MenuWidget(object)) {
        target->setEnabled(interactable);
    }
}

void ConfigKeyInteractableSetter::Start() {
    if (MenuWidget(sceneObject()) == nullptr) {
        core::Logger().LogError("TargtImage not set for " + sceneObject().name());
    }
    _token = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& e) {
            const bool mine =
                std::any_of(Keys.begin(), Keys.end(), [&e](const KeyCondition& k) { return k.Key == e.Key; });
            if (mine && e.NewValue.Is<bool>()) {
                RecalculateConditions();
            }
        },
        lifetimeToken());
    _listening = true;
    if (core::GuiStateHandler::IsInitialized()) {
        RecalculateConditions();
    }
}

void ConfigKeyInteractableSetter::RecalculateConditions() {
    _state = std::all_of(Keys.begin(), Keys.end(), [](const KeyCondition& k) { return k.ValueFromState(); });
    SetTargetInteractable(sceneObject());
}

void ConfigKeyInteractableSetter::OnDestroy() {
    if (_listening) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_token);
        _listening = false;
    }
}

void FlightModeChangeListener::Start() {
    _token = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& e) {
            if (e.Key == core::ConfigKey::FlightMode) {
                Apply(e.GetNewValue<std::string>());
            }
        },
        lifetimeToken());
    _listening = true;
}

void FlightModeChangeListener::Apply(const std::string& mode) {
    if (QWidget* target = MenuWidget(sceneObject())) {
        target->setEnabled(core::Utf8::EqualsIgnoreCase(mode, "orbit"));
    }
}

void FlightModeChangeListener::OnDestroy() {
    if (_listening) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_token);
        _listening = false;
    }
}

void ExtendedInteractableSetter::Awake() {
    if (QWidget* target = MenuWidget(sceneObject())) {
        _state = target->isEnabled();
    } else {
        core::Logger().LogError("No target set!");
    }
}

void ExtendedInteractableSetter::SetInteractableState(bool value) {
    if (value == _state) {
        return;
    }
    _state = value;
    SetTargetInteractable(sceneObject());
}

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

void SelectionInteractableSetter::OnEnable() {
    const interaction::Selection* selection = _selected.Get();
    SetInteractable(selection != nullptr ? selection->SelectedObjectsCount() : 0);
}

void SelectionInteractableSetter::OnDestroy() {
    if (_listening) {
        _selection.Reset();
        _listening = false;
    }
}

void SelectionInteractablePidSetter::SetSheetSelection(std::function<int()> count, core::Event<>* changed) {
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
    SetInteractable(SheetSelectionCount());
}

void SelectionInteractablePidSetter::OnDestroy() {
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
