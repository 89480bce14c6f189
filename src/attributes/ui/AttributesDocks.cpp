/*
 * Builds the docks of the attributes panels, wires them to what the window provides and serves the
 * command that shows the custom one. Both docks come from CreateDock; the attributes dock gets its
 * panel in CreateAttributesDock, the custom one in the constructor of the installation. Docks,
 * panels and pop-up are handed to Qt parents, so the installation only keeps pointers and undoes
 * nothing but its command.
 */
#include "attributes/ui/AttributesDocks.h"

#include <QDockWidget>

#include <memory>
#include <utility>

#include "attributes/ui/AttributeInfoPopup.h"
#include "attributes/ui/AttributesPanel.h"
#include "attributes/ui/AttributesUiInstaller.h"
#include "attributes/ui/CustomAttributesPanel.h"
#include "interaction/input/UiIds.h"
#include "shell/CommandTable.h"
#include "shell/ui/ScrollViews.h"
#include "shell/ui/TermBinding.h"

namespace qzr::attributes {

namespace {

// The object name is what QMainWindow stores a dock's place under, so changing it loses saved
// layouts. Without BindTitle the dock stays untitled.
QDockWidget* CreateDock(QWidget& window, const char* name, const char* term,
                        const AttributesDockServices& services) {
    auto* dock = new QDockWidget(&window);
    dock->setObjectName(name);
    if (services.BindTitle) {
        services.BindTitle(*dock, term);
    }
    // DockWidgetFloatable is left out, so the dock can be moved and closed but not torn off into a
    // window of its own.
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
    return dock;
}

}  // namespace

AttributesDock CreateAttributesDock(QWidget& window, AttributeSource source,
                                    interaction::Selection& selection, const char* name, const char* term,
                                    const AttributesDockServices& services) {
    AttributesDock made;
    made.Dock = CreateDock(window, name, term, services);
    made.Panel = new AttributesPanel(source, selection, services.MainCamera, services.Fitting,
                                     OpenModelAttributesPanelServices(),
                                     OpenModelCustomAttributeServices().Edits, made.Dock);
    // The panel's chooser has no parameter for a suggested name, so this adapter passes an empty
    // one on.
    if (services.ChooseFile) {
        made.Panel->SetFileChooser(
            [choose = services.ChooseFile](bool save, const std::string& extension,
                                           std::function<void(const std::string&)> chosen) {
                choose(save, extension, std::string(), std::move(chosen));
            });
    }
    // The panel prefers this chooser to the plain one when both are set.
    if (services.ChooseFileOrClient) {
        made.Panel->SetClientAwareFileChooser(services.ChooseFileOrClient);
    }
    made.Dock->setWidget(made.Panel);
    // The panel's own texts and the message over its rows follow a change of language.
    shell::BindTerms(made.Panel, [panel = made.Panel, first = std::make_shared<bool>(true)] {
        // The first run is skipped because the panel's constructor has just set its texts and
        // built its rows. The flag is shared through a pointer so that copies of this callback
        // agree on it.
        if (std::exchange(*first, false)) {
            return;
        }
        panel->Retranslate();
        panel->Controller().RefreshCurrentView();
    });
    return made;
}

// The custom dock has to exist before the custom panel, which takes it as its parent; the order in
// which the members are declared ensures that.
AttributesPanelsInstallation::AttributesPanelsInstallation(QWidget& window, QWidget& view,
                                                           interaction::Selection& selection,
                                                           const AttributesDockServices& services,
                                                           shell::CommandTable& commands)
    : _commands(commands),
      _attributes(CreateAttributesDock(window, AttributeSource::Default, selection, "AttributesDock",
                                       "RightMenu/Attributes/TXT_Attributes", services)),
      _customDock(CreateDock(window, "CustomAttributesDock",
                             "RightMenu/CustomAttributes/TXT_CustomAttributes", services)),
      _customPanel(new CustomAttributesPanel(AttributeSource::Default, &selection,
                                             OpenModelCustomAttributeServices(), _customDock)) {
    _customDock->setWidget(new shell::DockScrollArea(_customPanel, _customDock));
    // The custom attributes ask for their workbooks and logs through the same chooser.
    if (services.ChooseFile) {
        _customPanel->SetFileChooser(services.ChooseFile);
    }
    if (services.ChooseFileOrClient) {
        _customPanel->SetClientAwareFileChooser(services.ChooseFileOrClient);
    }
    // Both docks are created alike; hiding this one keeps it out of sight until ShowCustom runs.
    _customDock->hide();
    // The priority attributes of the object under the resting pointer.
    new AttributeInfoPopup(&view, selection, services.MainCamera, OpenModelAttributesPanelServices());
    // The command captures this object, so it must not stay in the table after the destructor.
    _commands.Set(interaction::UIID::ShowCustomAttributePanel, [this] { ShowCustom(); });
}

AttributesPanelsInstallation::~AttributesPanelsInstallation() {
    _commands.Remove(interaction::UIID::ShowCustomAttributePanel);
}

void AttributesPanelsInstallation::ShowCustom() const {
    // The services come with the model, which may have been opened after the window.
    _customPanel->ConnectServices();
    // Showing alone could leave the dock behind others in the same tab group; raising brings it to
    // the front.
    _customDock->show();
    _customDock->raise();
}

std::unique_ptr<AttributesPanelsInstallation> InstallAttributesPanels(QWidget& window, QWidget& view,
                                                                      interaction::Selection& selection,
                                                                      const AttributesDockServices& services,
                                                                      shell::CommandTable& commands) {
    return std::make_unique<AttributesPanelsInstallation>(window, view, selection, services, commands);
}

}  // namespace qzr::attributes
