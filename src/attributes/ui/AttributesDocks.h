#pragma once

// The attributes panels in docks of their own beside the 3D view: the attributes of the selected objects
// (shown), the custom attributes panel (hidden until the side menu's ShowCustomAttributePanel asks for it),
// and the attribute info pop-up over the view. The window places the docks it is handed; the P&ID sheets'
// attributes dock is made the same way by its own library (CreateAttributesDock).

#include <functional>
#include <memory>
#include <string>

#include "model/files/AttributeSource.h"
#include "platform/access/RequestPath.h"

class QDockWidget;
class QWidget;

namespace qzr::interaction {
class CameraFittingController;
class IMainCameraInterface;
class Selection;
}  // namespace qzr::interaction

namespace qzr::shell {
class CommandTable;
}

namespace qzr::attributes {

class AttributesPanel;
class CustomAttributesPanel;
using model::AttributeSource;

// What the window hands the docks.
struct AttributesDockServices {
    // Asks the user for a file to open (`save` false) or to save to, of the extensions joined by "|",
    // offering `suggestedName` when it is not empty; `chosen` hears the path once one was picked, never on a
    // cancel.
    std::function<void(bool save, const std::string& extensions, const std::string& suggestedName,
                       std::function<void(const std::string& path)> chosen)>
        ChooseFile;
    // The same, where a remote browser client in control answers with its own dialog: `forClient` then gets
    // its file (an upload, or the file to send it) instead of `chosen` a path.
    std::function<void(bool save, const std::string& extensions, const std::string& suggestedName,
                       std::function<void(const std::string& path)> chosen,
                       std::function<void(platform::RequestPath)> forClient)>
        ChooseFileOrClient;
    // Titles `dock` with the text of `term` in the user's language, and again after each change of it.
    std::function<void(QDockWidget& dock, const char* term)> BindTitle;
    // The main camera (or none), which the panels' link templates and the info pop-ups read; it outlives the
    // docks.
    interaction::IMainCameraInterface* MainCamera = nullptr;
    // The 3D view's camera fitting (or none), which fits the objects a panel's row or link leads to.
    interaction::CameraFittingController* Fitting = nullptr;
};

// An attributes panel of `source` in a movable, closable dock of `window` named `name` and titled by `term`.
// The panel asks for its links files through the chooser and selects in `selection` (which the 3D panel
// follows); its own texts follow a change of language.
struct AttributesDock {
    QDockWidget* Dock = nullptr;
    AttributesPanel* Panel = nullptr;
};
AttributesDock CreateAttributesDock(QWidget& window, AttributeSource source,
                                    interaction::Selection& selection, const char* name, const char* term,
                                    const AttributesDockServices& services);

// What `InstallAttributesPanels` made: the attributes dock "AttributesDock" and the custom attributes dock
// "CustomAttributesDock" (hidden), for the window to place, with their panels. It withdraws the command
// ShowCustomAttributePanel when it goes; the docks and the pop-up go with the window and the view.
class AttributesPanelsInstallation {
public:
    AttributesPanelsInstallation(QWidget& window, QWidget& view, interaction::Selection& selection,
                                 const AttributesDockServices& services, shell::CommandTable& commands);
    ~AttributesPanelsInstallation();
    AttributesPanelsInstallation(const AttributesPanelsInstallation&) = delete;
    AttributesPanelsInstallation& operator=(const AttributesPanelsInstallation&) = delete;

    QDockWidget& Dock() const { return *_attributes.Dock; }
    AttributesPanel& Panel() const { return *_attributes.Panel; }
    QDockWidget& CustomDock() const { return *_customDock; }
    CustomAttributesPanel& CustomPanel() const { return *_customPanel; }
    // Connects the custom attributes panel to the services of the open model, then shows and raises its dock.
    void ShowCustom() const;

private:
    shell::CommandTable& _commands;
    AttributesDock _attributes;
    QDockWidget* _customDock;
    CustomAttributesPanel* _customPanel;
};

// Creates the two docks over `window` and the attribute info pop-up over the 3D view `view`, and serves the
// command that opens the custom attributes panel as a row of `commands`. They follow `selection` (the
// rig's); both outlive them.
std::unique_ptr<AttributesPanelsInstallation> InstallAttributesPanels(QWidget& window, QWidget& view,
                                                                      interaction::Selection& selection,
                                                                      const AttributesDockServices& services,
                                                                      shell::CommandTable& commands);

}  // namespace qzr::attributes
