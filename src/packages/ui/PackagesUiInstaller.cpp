#include "packages/ui/PackagesUiInstaller.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QPointer>

#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "interaction/input/UiIds.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/ColorControllers.h"
#include "packages/PackageObject.h"
#include "packages/PackageVolume.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/CommandTable.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/ScrollViews.h"
#include "trees/TreeManager.h"

namespace qzr::packages {

namespace {

// A getter of what is registered as T when it is called (null while nothing is).
template <typename T>
std::function<T*()> Registered() {
    return [] { return core::InstanceLocator::Resolve<T>(); };
}

}  // namespace

PackagesPanelServices PanelServices() {
    // The window registers its boxes and dialogs after the libraries are installed; the volumes, the
    // background and the model's elements and keys come and go with the open model. The executor the
    // packages are evaluated on is the open package's, which the window hands the panel.
    PackagesPanelServices services;
    services.Boxes = Registered<platform::IMessageBoxService>();
    services.FileChooser = Registered<shell::FileChooserManager>();
    services.Volumes = Registered<PackageVolumeManager>();
    services.Background = Registered<model::render::BackgroundColorController>();
    services.Elements = Registered<model::elements::MasterElementStorage>();
    services.Keys = Registered<attributes::AttributeKeyManager>();
    return services;
}

PackagesPanel* AddPackagesDock(QMainWindow& window, interaction::Selection& selection,
                               PackagesPanelServices services, shell::CommandTable& commands,
                               trees::ObjectTypeRegistry& kinds) {
    // The user object tree comes with the open package.
    const PackageServices evaluation{services.Elements, services.Background, services.Executor,
                                     Registered<trees::TreeManager>()};
    auto* dock = new QDockWidget(
        QString::fromStdString(shell::ScriptLocalization::RightMenu_Package::TXT_Packages()), &window);
    dock->setObjectName("PackagesDock");
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable);
    auto* panel = new PackagesPanel(selection, std::move(services), dock);
    // Beside other panels on a small screen the panel scrolls rather than make the window taller.
    dock->setWidget(new shell::DockScrollArea(panel, dock));
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    dock->hide();
    // Package objects of the user object tree keep their packages in this panel's tree.
    PackageObject::SetPackagesSource(
        panel->Tree(),
        [dock = QPointer<QDockWidget>(dock),
         panel = QPointer<PackagesPanel>(panel)](const BasePackageItem* item) {
            if (dock && panel) {
                dock->show();
                dock->raise();
                panel->SelectPackage(item);
            }
        },
        [panel = QPointer<PackagesPanel>(panel)] {
            if (panel) {
                panel->SavePackages();
            }
        },
        evaluation);
    PackageObject::RegisterObjectType(kinds);
    QObject::connect(dock, &QObject::destroyed, [&kinds] {
        PackageObject::UnregisterObjectType(kinds);
        PackageObject::SetPackagesSource({}, {}, {}, {});
    });
    // Closing the panel ends what it tested and the editing of the package object it was opened for.
    QObject::connect(dock, &QDockWidget::visibilityChanged, panel,
                     [dock = QPointer<QDockWidget>(dock), panel = QPointer<PackagesPanel>(panel)](bool) {
                         if (dock && panel && dock->isHidden()) {
                             panel->ResetTestingState();
                         } else if (dock && panel) {
                             panel->EnablePackageSelectionButtons(panel->CurrentPackageItem());
                         }
                     });
    commands.Set(interaction::UIID::ShowPackagesPanel, [dock = QPointer<QDockWidget>(dock)] {
        if (dock) {
            dock->setVisible(!dock->isVisible());
            if (dock->isVisible()) {
                dock->raise();
            }
        }
    });
    return panel;
}

}  // namespace qzr::packages
