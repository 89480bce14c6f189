// Named views over the model's elements: a view records which elements are hidden and coloured and puts
// them back when applied; the reset of the view resets the views and starts the configurations again.

#include <gtest/gtest.h>

#include "annotations/AnnotationsInstaller.h"
#include "app/ResetController.h"
#include "app/SettingsWiring.h"
#include "attributes/AttributeInstaller.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/ModelInstaller.h"
#include "pid/PidInstaller.h"
#include "pid/repositories/RepositoryTestSupport.h"
#include "shell/settings/SettingsController.h"
#include "shell/settings/SettingsLoadOrderController.h"
#include "shell/settings/SettingsTargets.h"
#include "trees/TreeManager.h"
#include "trees/TreesInstaller.h"

namespace qzr::app {
namespace {

using shell::settings::SettingsController;
using shell::settings::SettingsLoadOrderController;
using shell::settings::ViewModelAreas;
using shell::settings::ViewModelAreaSettings;

TEST(SettingsViewsTest, AViewPutsBackHiddenAndColouredElementsAndTheResetStartsTheConfigurationsAgain) {
    core::GuiStateHandler state;
    engine::Scene scene;
    // The three elements have fixed parts below: the first is hidden, the second coloured red, and
    // the third is left alone until the view has been recorded.
    auto master =
        pid::testsupport::MakeMaster({core::Guid::NewGuid(), core::Guid::NewGuid(), core::Guid::NewGuid()});
    // The controller below is handed no element storage, so the elements are registered in the
    // locator before it is created.
    core::InstanceLocator::RegisterInstance(master, false);
    std::vector<model::elements::ElementIdentifier> ids;
    for (const auto& id : master->AllThreeDElements()) {
        ids.push_back(id);
    }
    ASSERT_EQ(ids.size(), 3U);
    auto* controller = engine::SceneObject::Create("Settings")
                           ->AddComponent<SettingsController>(
                               std::make_shared<shell::settings::SettingsTargets>(), nullptr, nullptr);
    // Read before anything is coloured, as the value the third element must return to.
    const auto ownColour = master->GetFilledColor(ids[2]);
    const math::types::Color32 red(255, 0, 0, 255);
    master->SetEnabled(ids[0], false);
    master->SetFilledColor(ids[1], red);
    // Only the area of colours and visibility is switched on, so this is the part of the state the
    // view is asked to record.
    ViewModelAreaSettings colours;
    colours.Set(ViewModelAreas::ColorsAndVisibility, true);
    controller->CreateView(colours, "Red pump", {});
    ASSERT_EQ(controller->GetViewList().size(), 1U);
    ASSERT_NE(controller->GetViewList()[0]->ObjectProperties, nullptr);
    // Two entries for three elements: the hidden one and the red one. An element that still looks
    // as the model made it leaves no entry.
    EXPECT_EQ(controller->GetViewList()[0]->ObjectProperties->size(), 2U);

    // Each of the three elements now differs from the state at recording, so the checks after
    // ChangeView cannot pass unless the view was really applied. The third turned blue only after
    // the recording, so the view holds nothing about it.
    master->SetEnabled(ids[0], true);
    master->SetFilledColor(ids[1], std::nullopt);
    master->SetFilledColor(ids[2], math::types::Color32(0, 0, 255, 255));
    // The name is given in other letters than at creation: views are found whatever the case, and
    // the active name is still reported as it was first written.
    controller->ChangeView("RED PUMP");
    EXPECT_FALSE(master->GetEnabled(ids[0]));
    EXPECT_EQ(master->GetFilledColor(ids[1]), red);
    EXPECT_EQ(master->GetFilledColor(ids[2]), ownColour)
        << "a changed view starts from the elements' own colours";
    EXPECT_EQ(controller->GetActiveViewName(), "Red pump");

    // These flags are static and are set by hand here, as if the configurations and the default
    // files had already been loaded. The reset must take back the state of the configurations and
    // leave that of the files.
    SettingsLoadOrderController::ModelDefaultConfigLoaded = true;
    SettingsLoadOrderController::LauncherPathDefaultConfigLoaded = true;
    SettingsLoadOrderController::ModelDefaultFilesLoaded = true;
    ResetServices reset;
    // The reset asks for its services through functions. They return plain pointers, so the
    // elements and the controller must live until Reset has returned.
    reset.Elements = [&master] { return master.get(); };
    reset.Settings = [controller] { return controller; };
    ResetController::Reset(nullptr, reset);
    EXPECT_TRUE(controller->GetViewList().empty());
    EXPECT_FALSE(SettingsLoadOrderController::DefaultConfigLoaded());
    EXPECT_TRUE(SettingsLoadOrderController::ModelDefaultFilesLoaded) << "the default files load once";
    // The flags outlive the test and one of them is still true here, so they are reset before
    // another test in the same process reads them.
    SettingsLoadOrderController::ResetAll();
    core::InstanceLocator::ClearAll();
}

// The start-up joins the settings to the user object tree: a configuration's views become view objects
// there, a default configuration's in the "Default" folder, and the settings keep no list of their own.
TEST(SettingsViewsTest, TheViewsOfALoadedConfigurationGoIntoTheUserObjectTree) {
    // A test that stops at a fatal assertion never reaches its closing ClearAll, so this one
    // starts by emptying the locator itself.
    core::InstanceLocator::ClearAll();
    core::ExecutionController executor;
    engine::Scene scene;
    trees::TreesInstallation installedTrees = trees::InstallTrees();
    // Only the trees are really installed. The other installations stay as constructed, which is
    // enough because the one join used below, LoadViewObject, reads none of them.
    attributes::AttributeInstallation attributes;
    const annotations::AnnotationsInstallation annotations;
    const model::ModelInstallation model;
    const pid::PidInstallation pid;
    auto joins = JoinSettings(attributes, annotations, installedTrees, model, pid, {});
    ASSERT_TRUE(joins.LoadViewObject);
    auto* controller =
        engine::SceneObject::Create("Settings")
            ->AddComponent<SettingsController>(std::make_shared<shell::settings::SettingsTargets>(),
                                               &executor, nullptr, std::move(joins.LoadViewObject));
    const auto config = shell::settings::GlobalConfigModel::FromJson(
        R"({"ConfigVersion": 4, "Views": [{"Name": "Pumps"}, {"Name": "Valves"}]})");
    ASSERT_NE(config, nullptr);
    shell::settings::ConfigAreaSettings views;
    views.Set(shell::settings::ConfigAreas::Views, true);
    // The same configuration is loaded twice and only its source differs, so where the views land
    // depends on the source alone: two in the "Default" folder and two at the root.
    controller->LoadSettings(config, false, views, SettingsController::ConfigSource::DefaultConfig, {});
    controller->LoadSettings(config, false, views, SettingsController::ConfigSource::ManualLoad, {});

    const auto folder = installedTrees.Trees->FindInTree("Default", trees::ObjectTypes::Folder);
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(folder->Children().size(), 2U);
    EXPECT_EQ(folder->Children()[0]->Name(), "Pumps");
    std::size_t atRoot = 0;
    for (const auto& child : installedTrees.Trees->DocumentRoot()->Children()) {
        // Counts only views, so that a folder standing at the root does not change the number.
        atRoot += child->Type() == trees::ObjectTypes::View ? 1 : 0;
    }
    EXPECT_EQ(atRoot, 2U) << "a file the user opens puts its views at the root";
    // With the LoadViewObject join the controller hands the views on; in the test above, which
    // passes no such join, it keeps them in this list.
    EXPECT_TRUE(controller->GetViewList().empty());
    installedTrees.Uninstall();
    core::InstanceLocator::ClearAll();
}

}  // namespace
}  // namespace qzr::app
