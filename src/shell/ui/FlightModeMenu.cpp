/*
 * Builds the two sets of flight-mode controls from one table: a top-menu button with a pop-up, and
 * separate buttons for the side menu. Each entry gets a Qt button and a scene object with a
 * FlightModeToggleCommand, and the commands of both menus meet in the GUI state key FlightMode: a
 * click writes it, and its change event updates the entries. VR entries also follow VrAvailable
 * for as long as their widget exists. Both functions read place.Services while building, so it
 * must be set beforehand.
 */
#include "shell/ui/FlightModeMenu.h"

#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include <string>

#include "core/state/GuiStateHandler.h"
#include "core/text/Utf8.h"
#include "shell/ui/FlightModeToggleCommand.h"
#include "shell/ui/MainMenu.h"
#include "shell/ui/ShellInstaller.h"
#include "shell/ui/UiControls.h"

namespace qzr::shell::menu {

namespace {

// Name does double duty: FlightModeCaption compares it with the stored mode, and the object names
// end in it. TooltipTerm and Tooltip go together into the text lookup.
struct FlightMode {
    FlightModeToggleCommand::ToggleGroupType Type;
    const char* Name;
    const char* Caption;
    const char* TooltipTerm;
    const char* Tooltip;
};

// Both menus list the modes in this order. Each Name has to equal, letter case aside, the mode
// that FlightModeToggleCommand writes for the same Type; otherwise FlightModeCaption finds no
// entry and shows the raw value.
constexpr FlightMode kFlightModes[] = {
    {FlightModeToggleCommand::ToggleGroupType::Orbit, "orbit", "Orbit", "LeftMenu/CameraMode/TT_OrbitMode",
     "Orbit about the model"},
    {FlightModeToggleCommand::ToggleGroupType::FreeFlight, "FreeFlight", "Free flight",
     "LeftMenu/CameraMode/TT_FlightMode", "Fly freely through the model"},
    {FlightModeToggleCommand::ToggleGroupType::Walk, "walk", "Walk", "LeftMenu/CameraMode/TT_WalkMode",
     "Walk through the model, behind the focused avatar"},
    {FlightModeToggleCommand::ToggleGroupType::Vr, "vr", "VR", "LeftMenu/CameraMode/TT_VrMode", "VR mode"},
};

// The VR entry can be chosen only while VR can be used on this device (the GUI state VrAvailable).
void FollowVrAvailability(const FlightMode& mode, QWidget* entry, const GuiStateSource& guiState) {
    if (mode.Type != FlightModeToggleCommand::ToggleGroupType::Vr) {
        return;
    }
    // The event below is static and can outlive the entry, so the handler keeps a QPointer, which
    // turns null once Qt deletes the widget.
    QPointer<QWidget> widget(entry);
    const core::GuiStateHandler* store = guiState();
    // Without a store the entry starts disabled and waits for the first change event.
    entry->setEnabled(store != nullptr && store->GetValue<bool>(core::ConfigKey::VrAvailable));
    const auto token = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [widget](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& e) {
            if (e.Key == core::ConfigKey::VrAvailable && widget) {
                widget->setEnabled(e.GetNewValue<bool>());
            }
        });
    // Captures the token alone, because the entry is already being destroyed when this runs.
    // Without it, each menu built would leave a subscription behind.
    QObject::connect(entry, &QObject::destroyed,
                     [token] { core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(token); });
}

// A stored "WALK" matches the Name "walk" and yields the caption for "Walk"; a mode that is not in
// the table comes back unchanged.
QString FlightModeCaption(const std::string& mode) {
    for (const FlightMode& m : kFlightModes) {
        if (core::Utf8::EqualsIgnoreCase(mode, m.Name)) {
            return Caption(QString::fromUtf8(m.Caption));
        }
    }
    return QString::fromStdString(mode);
}

}  // namespace

engine::SceneObject* AddFlightModeChoice(const Place& place) {
    QToolButton* button =
        NewButton(place, "CameraModes", "Orbit",
                  MenuTip("LeftMenu/CameraMode/TT_ChooseCameraMode", "Choose how the camera moves"));
    button->setCheckable(true);
    // Qt clips a child widget to its parent, so the pop-up is parented to the menu's widget and
    // not to the button.
    auto* popup = new QWidget(place.Widget);
    popup->setObjectName("FlightModePopup");
    popup->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(2, 2, 2, 2);
    engine::SceneObject* object = engine::SceneObject::Create(place.Prefix + "CameraModes", place.Object);
    object->AddComponent<MenuItem>(button, UIID::CameraModes);
    object->AddComponent<MenuItemActivator>(UIID::CameraModes);
    // Has to exist before the loop: each entry's command receives this pointer and calls
    // SelectAndClose on it when its mode is chosen.
    auto* choice = object->AddComponent<ShowToggleGroupButton>(button, popup);
    for (const FlightMode& mode : kFlightModes) {
        auto* option = new QToolButton(popup);
        option->setObjectName(QString::fromStdString(place.Prefix + "FlightMode_" + mode.Name));
        option->setText(Caption(QString::fromUtf8(mode.Caption)));
        option->setToolTip(QString::fromStdString(MenuText(mode.TooltipTerm, mode.Tooltip)));
        layout->addWidget(option);
        FollowVrAvailability(mode, option, place.Services->GuiState);
        engine::SceneObject::Create(place.Prefix + "FlightMode_" + mode.Name, object)
            ->AddComponent<FlightModeToggleCommand>(new UiToggle(option), mode.Type, choice,
                                                    Caption(QString::fromUtf8(mode.Caption)),
                                                    place.Services->GuiState);
    }
    // After a change of language the button names the mode the camera is in (not the first one).
    BindTerms(button, [button, guiState = place.Services->GuiState] {
        // The mode is read when the callback runs, not when the menu is built. With no store or an
        // empty mode the button's text is left alone.
        if (core::GuiStateHandler* store = guiState()) {
            if (const auto mode = store->GetValue<std::string>(core::ConfigKey::FlightMode); !mode.empty()) {
                button->setText(FlightModeCaption(mode));
            }
        }
    });
    return object;
}

void AddFlightModeButtons(const Place& place) {
    for (const FlightMode& mode : kFlightModes) {
        QToolButton* button =
            NewButton(place, std::string("FlightMode_") + mode.Name, QString::fromUtf8(mode.Caption),
                      MenuTip(mode.TooltipTerm, mode.Tooltip));
        FollowVrAvailability(mode, button, place.Services->GuiState);
        engine::SceneObject* object =
            engine::SceneObject::Create(place.Prefix + "FlightMode_" + mode.Name, place.Object);
        // The buttons all carry the same id, CameraModes, which the top menu's button uses too.
        object->AddComponent<MenuItem>(button, UIID::CameraModes);
        object->AddComponent<MenuItemActivator>(UIID::CameraModes);
        // There is no pop-up to close here, so the command gets null and an empty caption, and
        // choosing a mode just writes the key.
        object->AddComponent<FlightModeToggleCommand>(new UiToggle(button), mode.Type, nullptr, QString(),
                                                      place.Services->GuiState);
    }
}

}  // namespace qzr::shell::menu
