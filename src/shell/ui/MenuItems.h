#pragma once

// The menu elements and the small components beside them that decide whether an element is shown and
// whether it can be used. Each element is a scene object holding its widget (MenuItem): hiding the object
// hides the widget. Several activators on one object are combined by AND, and so are several
// interactable setters. Every command button runs its element's command through the command table it is
// handed.

#include <QAbstractButton>
#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/messages/Event.h"
#include "core/state/ConfigKey.h"
#include "core/state/GuiStateHandler.h"
#include "interaction/input/UiIds.h"
#include "interaction/selection/Selection.h"
#include "math/types/Color32.h"
#include "shell/CommandTable.h"
#include "shell/MenuItemManager.h"
#include "shell/ui/UiControls.h"
#include "shell/ui/WidgetComponent.h"

namespace qzr::shell {

class IMenuItem {
public:
    virtual ~IMenuItem() = default;
    virtual void SetVisible(bool show) = 0;
};

// A menu element: its identifier and its widget, shown while its object is active.
class MenuItem : public WidgetComponent, public IMenuItem {
public:
    MenuItem(QWidget* widget, interaction::UIID id);
    interaction::UIID UIID = interaction::UIID::Undefined;

    void SetVisible(bool show) override;
};

// A button whose click runs its element's command.
class ButtonCommand : public MenuItem {
public:
    // Its click runs the row of `id` in `commands`.
    ButtonCommand(QAbstractButton* button, interaction::UIID id, CommandTable& commands);

protected:
    void Start() override;

private:
    CommandTable& _commands;
};

// Hides its element while the configuration's hidden menu items name it (or a parent it depends on).
class MenuItemActivator : public engine::Component, public IMenuItemActivator {
public:
    explicit MenuItemActivator(interaction::UIID id) : Id(id) {}
    interaction::UIID Id = interaction::UIID::Undefined;

    bool IsVisible() const override;
    void SetActiveState(bool newValue) override;
    std::string ToString() const;

protected:
    void Awake() override;
    void OnDestroy() override;
    // The manager hides this element from the start.
    virtual void HideOnAttach();

private:
    void Attach(MenuItemManager* manager);

    MenuItemManager* _manager = nullptr;
    std::uint64_t _token = 0;
    bool _hasChangedActiveState = false;
};

// Hides its element while no service of this program runs its command: a menu never offers a button
// that would do nothing. Follows the commands as services register and withdraw them.
class CommandActivator : public engine::Component, public IMenuItemActivator {
public:
    // Follows the row and the toggle command of `id` in `commands`.
    CommandActivator(interaction::UIID id, CommandTable& commands) : Id(id), _commands(commands) {}
    interaction::UIID Id = interaction::UIID::Undefined;

    bool IsVisible() const override;
    void SetActiveState(bool newValue) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    CommandTable& _commands;
    std::uint64_t _token = 0;
    bool _hasChangedActiveState = false;
};

struct KeyCondition {
    core::ConfigKey Key = core::ConfigKey::Unknown;
    bool Inverse = false;

    bool ValueFromState() const;
    bool Value(bool value) const { return value != Inverse; }
    bool Value(const core::GuiStateChangedEventArgs& e) const { return Value(e.GetNewValue<bool>()); }
    bool Matches(const core::GuiStateChangedEventArgs& e) const { return e.Key == Key; }
    std::string ToString() const;
};

// Shows its element exactly while a boolean key holds (with the other activators' consent).
class ConfigKeyActiveSetter : public engine::Component, public IMenuItemActivator {
public:
    explicit ConfigKeyActiveSetter(KeyCondition condition) : ActiveCondition(condition) {}
    KeyCondition ActiveCondition;

    bool IsVisible() const override;
    void SetActiveState(bool newValue) override;
    std::string ToString() const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::uint64_t _token = 0;
};

class IInteractableSetter {
public:
    virtual ~IInteractableSetter() = default;
    virtual bool InteractableState() const = 0;
};

// The AND of every interactable setter on the object becomes the element's enabled flag, and is returned.
bool SetTargetInteractable(engine::SceneObject& object);

// The picture of a setter's element: the icon of its button, tinted with the regular colour while the
// element can be used and with the disabled colour while it cannot. The regular colour is the icon's own
// (white: no tint) unless the layout gives another.
class InteractableImage {
public:
    QPointer<QAbstractButton> TargetImage;
    math::types::Color32 DisabledColor{128, 128, 128, 64};
    math::types::Color32 RegularColor{255, 255, 255, 255};

    // Takes the button's icon as the untinted picture (none without an icon).
    void Attach(QWidget* target);
    void Show(bool interactable);

private:
    QIcon _picture;
    std::optional<bool> _shown;
};

// The base of the menu components that set their element's usability from the GUI state: the element's
// widget is the target, and its icon shows the verdict (InteractableImage). It listens to the store
// from Start until it is destroyed.
class GuiConfigKeyListener : public engine::Component {
public:
    QPointer<QWidget> Target;
    InteractableImage Image;

    // The AND of every interactable setter on the object becomes the target's enabled flag and picks the
    // image's colour.
    void SetTargetInteractable();

protected:
    void Start() override;
    void OnDestroy() override;
    virtual void OnGuiStateChanged(const core::GuiStateChangedEventArgs& e) { (void)e; }
    // Sets the target's enabled flag and the image's colour to `interactable`.
    void ShowInteractable(bool interactable);

private:
    std::uint64_t _token = 0;
    bool _listening = false;
};

// Lets its element be used only while every key condition holds.
class ConfigKeyInteractableSetter : public GuiConfigKeyListener, public IInteractableSetter {
public:
    explicit ConfigKeyInteractableSetter(std::vector<KeyCondition> keys) : Keys(std::move(keys)) {}
    std::vector<KeyCondition> Keys;

    bool InteractableState() const override { return _state; }
    void RecalculateConditions();

protected:
    void Start() override;
    void OnGuiStateChanged(const core::GuiStateChangedEventArgs& e) override;

private:
    bool _state = true;
};

// Lets its element be used only in the orbit flight mode; the other setters on the object are not asked.
class FlightModeChangeListener : public GuiConfigKeyListener {
protected:
    void OnGuiStateChanged(const core::GuiStateChangedEventArgs& e) override;
};

// Lets its element be used by the size of a selection.
class ExtendedInteractableSetter : public engine::Component, public IInteractableSetter {
public:
    InteractableImage Image;

    bool InteractableState() const override { return _state; }
    void SetInteractableState(bool value);

protected:
    void Awake() override;

private:
    bool _state = true;
};

class SelectionInteractableSetter : public ExtendedInteractableSetter {
public:
    enum class Type : std::int32_t { Any = 0, ExactlyOne = 1, None = 2 };
    // Follows `selection`, the 3D view's (none: as if nothing were selected).
    SelectionInteractableSetter(Type activeOn, interaction::Selection* selection)
        : ActiveOn(activeOn), _selected(selection) {}
    Type ActiveOn = Type::Any;

    virtual void SetInteractable(int count);
    // How many objects the followed selection holds (0 without one).
    int SelectedCount() const;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;
    bool Rule(int count) const;

private:
    interaction::SelectionHandle _selected;
    interaction::SelectionSubscription _selection;
    bool _listening = false;
};

// The selection rule, or usable while its toggle is on (a switch that can always be switched off again).
class SelectionAndToggleInteractableSetter : public SelectionInteractableSetter {
public:
    // `toggle` lives on the element; `selection` as for the selection rule.
    SelectionAndToggleInteractableSetter(Type activeOn, interaction::Selection* selection, UiToggle* toggle)
        : SelectionInteractableSetter(activeOn, selection), Toggle(toggle) {}
    QPointer<UiToggle> Toggle;

    void SetInteractable(int count) override;
    virtual void OnToggleChanged(bool on);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    std::uint64_t _toggleToken = 0;
};

// The same rule over the selection of the current P&ID sheet, which the P&ID viewer reports through
// SetSheetSelection.
class SelectionInteractablePidSetter : public SelectionInteractableSetter {
public:
    explicit SelectionInteractablePidSetter(Type activeOn) : SelectionInteractableSetter(activeOn, nullptr) {}

    // How many elements of the current sheet are selected, and the event raised when that changes.
    static void SetSheetSelection(std::function<int()> count, core::Event<>* changed);
    static int SheetSelectionCount();

    void SetInteractable(int count) override;

protected:
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    core::Event<>* _event = nullptr;
    std::uint64_t _token = 0;
    int _lastCount = 0;
};

// Raises the text of a key's value each time it changes.
class GuiConfigKeyEventTrigger : public engine::Component {
public:
    GuiConfigKeyEventTrigger(core::ConfigKey key, std::function<void(const std::string&)> onChanged)
        : ConfigKey(key), OnStringValueChanged(std::move(onChanged)) {}
    core::ConfigKey ConfigKey;
    std::function<void(const std::string&)> OnStringValueChanged;
    bool AutoConvertTypes = true;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    std::uint64_t _token = 0;
    bool _listening = false;
};

// The widget of a menu element's object, or null.
QWidget* MenuWidget(const engine::SceneObject& object);

}  // namespace qzr::shell
