/*
 * Builds the report tab controller over a widget, registers it with the instance locator and, in
 * the longer overload, fills the table of callbacks through which report views reach the rest of
 * the program. The services behind the callbacks are looked up when a callback runs, not at
 * installation, so an action whose service is absent at that moment does nothing. The selection
 * and the camera fitting are different: they are captured as the raw pointers passed in and must
 * outlive the callbacks. A regeneration travels from the view through the report creator to a
 * result processor, whose routine hands the new result back to the view's action.
 */
#include "output/ui/ReportTabInstaller.h"

#include <QPointer>
#include <QWidget>

#include <span>

#include "core/services/InstanceLocator.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/selection/Selection.h"
#include "model/render/ColorControllers.h"
#include "output/reports/ReportCreator.h"
#include "output/reports/ReportResultProcessors.h"
#include "output/ui/ReportDefinitionSelection.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/ViewLoadManager.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/ui/TabButtonController.h"

namespace qzr::output {

namespace {

// Shows a regenerated report in its view, then yields once. The action is the routine's own copy: the
// routine may outlive the processor that made it.
core::Routine ShowRegenerated(ReportViewServices::ResultAction done,
                              std::shared_ptr<ReportGeneratorResult> result) {
    done(std::move(result));
    co_yield nullptr;
}

}  // namespace

// Registers one controller under both its concrete type and its interface, so a lookup of either
// gives the same object. The locator receives only a raw pointer; the caller owns the controller
// and has to keep it for as long as it may be looked up.
std::unique_ptr<ReportTabController> InstallReportTab(QWidget& view, ReportViewServices services) {
    auto tabs = std::make_unique<ReportTabController>(&view, std::move(services));
    core::InstanceLocator::RegisterInstance<ReportTabController>(tabs.get(), true);
    core::InstanceLocator::MarkLongLived<ReportTabController>();
    core::InstanceLocator::RegisterInstance<IReportTabController>(tabs.get(), true);
    core::InstanceLocator::MarkLongLived<IReportTabController>();
    return tabs;
}

std::unique_ptr<ReportTabController> InstallReportTab(QWidget& view, interaction::Selection* selection,
                                                      interaction::CameraFittingController* fitting) {
    using core::InstanceLocator;
    ReportViewServices services;
    services.Tabs = [] { return shell::TabButtonController::Instance(); };
    services.HighlightObjects = [](const ReportViewServices::Uids& uids) {
        if (auto* background = InstanceLocator::Resolve<model::render::BackgroundColorController>()) {
            background->SetHighlight(uids);
        }
    };
    // The three steps are guarded separately: without a selection, for example, the tab is still
    // switched and the camera still fitted.
    services.ShowInModel = [selection, fitting](const ReportViewServices::Uids& uids) {
        if (auto* tabs = shell::TabButtonController::Instance()) {
            tabs->SwitchTo3DTab();
        }
        if (selection != nullptr) {
            selection->SetSelection(std::span<const model::elements::ElementIdentifier>(uids),
                                    interaction::SelectOperation::Exclusive);
        }
        if (fitting != nullptr) {
            fitting->FitObjects(uids, false);
        }
    };
    // The P&ID viewer of the open package.
    services.SelectPidObjects = [](const ReportViewServices::Uids& uids) {
        if (auto* sheets = InstanceLocator::Resolve<pid::SorviPidController>()) {
            sheets->SelectObjects(uids);
        }
    };
    services.ShowPidObjects = [](const ReportViewServices::Uids& uids) {
        auto* sheets = InstanceLocator::Resolve<pid::SorviPidController>();
        if (sheets != nullptr && sheets->ViewLoadManager() != nullptr) {
            sheets->ViewLoadManager()->SelectObjectsAndOpenPid(uids, true);
        }
    };
    services.ShowInformation = [](const std::string& text) {
        if (auto* boxes = InstanceLocator::Resolve<platform::IMessageBoxService>()) {
            boxes->ShowMessage(text, "", {});
        }
    };
    // The report creator of the open model.
    services.SaveReport = [](std::shared_ptr<ReportGeneratorResult> result) {
        if (auto* creator = InstanceLocator::Resolve<ReportCreator>()) {
            creator->SaveExistingReport(std::move(result));
        }
    };
    services.Regenerate = [](std::shared_ptr<IReportAttributeConfig> config,
                             ReportViewServices::ResultAction done) {
        // Without a creator the action is never called, so the requesting view receives no new
        // result.
        auto* creator = InstanceLocator::Resolve<ReportCreator>();
        if (creator == nullptr) {
            return;
        }
        creator->CreateReport(std::move(config),
                              std::make_shared<DefaultReportResultProcessor>(
                                  [done = std::move(done)](std::shared_ptr<ReportGeneratorResult> result) {
                                      // The lambda is not mutable, so its captured action is const
                                      // and is copied into the routine here; the processor's own
                                      // copy stays usable.
                                      return ShowRegenerated(done, std::move(result));
                                  }));
    };
    // The window is looked up once, at installation. The guarded pointer turns null if the window
    // is destroyed before the callback runs, instead of dangling.
    services.Customise = [window = QPointer<QWidget>(view.window())](
                             std::shared_ptr<IReportAttributeConfig> config,
                             std::function<void(std::shared_ptr<IReportAttributeConfig>)> onOk) {
        ShowReportAttributes(std::move(config), std::move(onOk), window);
    };
    return InstallReportTab(view, std::move(services));
}

}  // namespace qzr::output
