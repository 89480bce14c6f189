// Saved views in the user object tree: adding (cancelled and confirmed), editing, copying, viewing and
// project files, with a scripted naming dialog.

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "interaction/InteractionInstaller.h"
#include "interaction/views/ViewModel.h"
#include "interaction/views/ViewsManager.h"
#include "shared/containers/SerializationContainer.h"
#include "shell/settings/ConfigModel.h"
#include "shell/settings/SettingsController.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"
#include "trees/TreesInstaller.h"
#include "trees/ViewObject.h"

namespace qzr::trees {
namespace {

using interaction::views::IViewModel;
using interaction::views::IViewSaveDialog;
using interaction::views::ViewAreas;
using interaction::views::ViewsManager;

// Answers with the name it is given, or cancels when it has none.
class ScriptedDialog final : public IViewSaveDialog {
public:
    // Three cases: no value cancels, an empty string accepts the proposed name, and other text
    // replaces it.
    std::optional<std::string> NextName;
    // The name last proposed, kept for the tests to check.
    std::string ShownDefault;
    // Answers before it returns, so a ViewObject under construction gets its view while it is
    // still marked as being created.
    void Show(const std::string& defaultName, const IViewModel*, Answer answer) override {
        ShownDefault = defaultName;
        if (NextName) {
            answer(ViewAreas{}, NextName->empty() ? defaultName : *NextName);
        } else {
            answer(std::nullopt, {});
        }
    }
};

// Sets up a tree, a scripted dialog and a views manager around one type registry. The locator is
// given the addresses of members, so it has to be emptied before the members are destroyed.
class ViewObjectTest : public ::testing::Test {
protected:
    // The kinds the test's trees are made of; first, so that it outlives them.
    ObjectTypeRegistry kinds;
    void SetUp() override {
        // Can run before the tree manager and the dialog are registered, because the kinds look up
        // their services only when an object asks.
        RegisterBaseObjectTypes(kinds);
        core::InstanceLocator::RegisterInstance<IViewSaveDialog>(&dialog, false);
        core::InstanceLocator::RegisterInstance<TreeManager>(&manager, false);
        views = engine::SceneObject::Create("Views")->AddComponent<ViewsManager>(
            nullptr, interaction::RegisteredViewSceneServices());
    }
    void TearDown() override {
        // Runs while the members still exist, so the locator is not left pointing at a destroyed
        // dialog or tree manager.
        core::InstanceLocator::ClearAll();
        core::InitializationObserver::Clear();
    }
    // Adds through the tree manager as a user would. Gives null when the tree does not take the
    // object, as after a cancelled dialog.
    std::shared_ptr<ViewObject> AddView() {
        return std::dynamic_pointer_cast<ViewObject>(
            manager.AddNewObject(manager.DocumentRoot(), ObjectTypes::View));
    }

    engine::Scene scene;
    ScriptedDialog dialog;
    TreeManager manager{"Model", kinds};
    ViewsManager* views = nullptr;
};

// Follows one view through cancel, confirm, edit, removal and undo, so each block builds on the
// state the one before has left.
TEST_F(ViewObjectTest, ACancelledAddLeavesNothingAndAConfirmedOneTakesTheProposedName) {
    dialog.NextName.reset();
    EXPECT_EQ(AddView(), nullptr);
    EXPECT_TRUE(manager.DocumentRoot()->Children().empty());

    // Empty, not unset: the dialog confirms with the proposal, here "View 1".
    dialog.NextName = "";
    auto view = AddView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(dialog.ShownDefault, "View 1");
    EXPECT_EQ(view->Name(), "View 1");
    ASSERT_NE(view->ViewModel, nullptr);
    EXPECT_EQ(view->Parent(), manager.DocumentRoot());
    // The cancelled attempt left no view behind in the views manager either.
    EXPECT_EQ(views->Views().size(), 1U);

    // A cancelled edit keeps the view; a confirmed one renames it through the tree.
    const auto model = view->ViewModel;
    // The edit answers null while the object has a view, so SetViewModel returns without touching
    // record or name.
    dialog.NextName.reset();
    view->Edit();
    EXPECT_EQ(view->ViewModel, model);
    EXPECT_EQ(view->Name(), "View 1");
    dialog.NextName = "Pump area";
    view->Edit();
    // A confirmed edit brings a new record; the pointer held in `model` still refers to the old
    // one.
    EXPECT_NE(view->ViewModel, model);
    EXPECT_EQ(view->Name(), "Pump area");
    // The name is checked in the record as well as on the object, since the two are stored
    // separately.
    EXPECT_EQ(view->ViewModel->Name, "Pump area");

    // The test's own pointer keeps the object alive, and the undo is expected to put this same
    // object back.
    manager.RemoveObject(view);
    manager.Undo();
    EXPECT_EQ(view->Parent(), manager.DocumentRoot()) << "undo brings the view back";
}

// Checks first that a copy shares nothing with its original, then uses the two views as content
// for project files.
TEST_F(ViewObjectTest, ACopyHasItsOwnViewAndProjectFilesKeepViewsByteForByte) {
    dialog.NextName = "North";
    auto view = AddView();
    ASSERT_NE(view, nullptr);
    // Written straight into the record, so that there is a value to find again in the copy and in
    // the file.
    view->ViewModel->CameraPosition = math::types::Vector3(1, 2, 3);
    manager.CopyObject(view, manager.DocumentRoot(), -1);
    ASSERT_EQ(manager.DocumentRoot()->Children().size(), 2U);
    auto copy = std::dynamic_pointer_cast<ViewObject>(manager.DocumentRoot()->Children().back());
    ASSERT_NE(copy, nullptr);
    // Different pointers with equal positions: a real copy, not a second holder of one record.
    ASSERT_NE(copy->ViewModel, view->ViewModel);
    EXPECT_EQ(*copy->ViewModel->CameraPosition, *view->ViewModel->CameraPosition);
    // Renaming goes on into the record through ViewObject::Rename; with a shared record, the
    // original's name would change too.
    manager.RenameObject(copy, "South");
    EXPECT_EQ(view->ViewModel->Name, "North") << "renaming the copy leaves the original";
    EXPECT_EQ(copy->ViewModel->Name, "South");

    // The process id in the name keeps test runs going on at the same time out of each other's
    // files.
    const auto folder = std::filesystem::temp_directory_path() / ("qzr_views_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    SaveLoadManager projects(manager);
    const auto first = (folder / "a.qzrf").string();
    const auto second = (folder / "b.qzrf").string();
    ASSERT_TRUE(projects.Save(first, manager.DocumentRoot()));
    // The second save can match the first only because each view keeps the identifiers and
    // creation date it got then. Fresh ones would make the files differ.
    ASSERT_TRUE(projects.Save(second, manager.DocumentRoot()));
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Compared as a truth value, so a failure prints the message and not the content of both
    // files.
    EXPECT_TRUE(bytes(first) == bytes(second)) << "an unchanged tree writes the same bytes";

    // A second tree on the same registry, so what is found in it can only come from the file.
    TreeManager other("Model", kinds);
    SaveLoadManager reader(other);
    bool loaded = false;
    ASSERT_TRUE(reader.Load(first, other.DocumentRoot(), [&](bool ok) { loaded = ok; }));
    // Checked right after Load, so the callback has to have run by the time Load returns.
    EXPECT_TRUE(loaded);
    auto north = std::dynamic_pointer_cast<ViewObject>(other.FindInTree("North", ObjectTypes::View));
    ASSERT_NE(north, nullptr);
    ASSERT_NE(north->ViewModel, nullptr);
    // Compared with a tolerance, as the numbers went through their stored form.
    EXPECT_LT((*north->ViewModel->CameraPosition - math::types::Vector3(1, 2, 3)).magnitude(), 1e-5F);
    EXPECT_NE(other.FindInTree("South", ObjectTypes::View), nullptr);
    std::filesystem::remove_all(folder);
}

// Starts from a valid container and changes one property at a time, so each refusal has a single
// cause.
TEST_F(ViewObjectTest, OnlyViewContainersOfTheFirstMajorVersionAreRead) {
    interaction::views::persistence::ViewModel record;
    auto container = record.ToContainer();
    container->Info->FeatureType = shared::FeatureTypes::Folder;
    EXPECT_THROW(ViewObject::FromContainer(*container, RegisteredTreeObjectServices()), base::ArgumentError);
    container->Info->FeatureType = shared::FeatureTypes::View;
    container->Info->MajorVersion = 2;
    EXPECT_THROW(ViewObject::FromContainer(*container, RegisteredTreeObjectServices()), base::ArgumentError);
    container->Info->MajorVersion = 1;
    container->Info->Name = "Stored";
    const auto object = ViewObject::FromContainer(*container, RegisteredTreeObjectServices());
    // The name comes from the container's info; the record itself was never given one.
    EXPECT_EQ(object->Name(), "Stored");
}

TEST_F(ViewObjectTest, AViewReadAndSavedWritesItsContentAsRead) {
    interaction::views::persistence::ViewModel record;
    auto container = record.ToContainer();
    container->Info->Name = "Stored";
    // Spelled unlike the program's own output, with no space after the colons, a negative zero, a
    // bare 3 and an exponent, so that writing the view anew would show.
    container->Content =
        R"({"Name":"Stored","CameraPosition":{"X":0.1,"Y":-0.0,"Z":3},)"
        R"("DayNightCycleStartTime":"2024-05-01T06:00:00Z","DayNightCycleTimeMultiplier":1E2})";
    const auto object = std::dynamic_pointer_cast<ViewObject>(
        ViewObject::FromContainer(*container, RegisteredTreeObjectServices()));
    ASSERT_NE(object, nullptr);
    // Runs the routine to its end before returning, so the callback's reference to the local
    // `delivered` stays valid. The result is null if nothing was delivered.
    const auto saved = [&object] {
        std::shared_ptr<shared::SerializationContainer> delivered;
        auto routine = object->ToContainer([&](auto c) { delivered = c; });
        core::RunToCompletion(routine);
        return delivered;
    };
    EXPECT_EQ(saved()->Content, container->Content);

    // Changed, the view is written anew.
    object->ViewModel->CameraPosition = math::types::Vector3(1, 2, 3);
    const std::string written = *saved()->Content;
    // With the position changed, the new text no longer matches the one made at reading, so the
    // stored content is not reused. The next check finds the writer's own spelling, with a space
    // and "1.0".
    EXPECT_NE(written, *container->Content);
    EXPECT_NE(written.find(R"("X": 1.0)"), std::string::npos) << written;
}

TEST_F(ViewObjectTest, AConfigurationsViewsBecomeViewObjectsThatHoldTheSameRecord) {
    const auto config = shell::settings::GlobalConfigModel::FromJson(R"({"ConfigVersion": 4, "Views": [
        {"Name": "Pumps", "Camera": {"Position": {"x": 1, "y": 2, "z": 3}}, "ActiveAspects": ["Physical"]},
        {"Name": "Valves"}]})");
    ASSERT_NE(config, nullptr);
    ASSERT_EQ(config->Views().size(), 2U);
    enum class Source { ManualLoad, DefaultConfig };
    // Loads both views of the configuration, each as a separate call. The services are looked up
    // each time, so the views go to the tree registered at that moment.
    auto loadAll = [&](Source source, bool replace) {
        for (const auto& view : config->Views()) {
            ViewObject::LoadFromConfiguration(RegisteredTreeObjectServices(), view,
                                              source == Source::DefaultConfig, replace);
        }
    };
    // Removes the fixture's tree manager from the locator, so that the services find the one
    // InstallTrees registers.
    core::InstanceLocator::ClearAll();
    TreesInstallation installed = InstallTrees();
    TreeManager& trees = *installed.Trees;

    // Loaded twice with `replace` false: a default configuration replaces views of the same name
    // regardless, so two remain and not four.
    loadAll(Source::DefaultConfig, false);
    loadAll(Source::DefaultConfig, false);
    const auto folder = trees.FindInTree("Default", ObjectTypes::Folder);
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(folder->Children().size(), 2U) << "a default configuration loaded again replaces its views";
    auto pumps = std::dynamic_pointer_cast<ViewObject>(folder->Children()[0]);
    ASSERT_NE(pumps, nullptr);
    EXPECT_EQ(pumps->Name(), "Pumps");
    // Compares the pointers: a change made through the tree is seen in the configuration.
    EXPECT_EQ(pumps->ViewModel, config->Views()[0]) << "one record: the tree holds the configuration's view";
    ASSERT_TRUE(pumps->ViewModel->CameraPosition);
    EXPECT_EQ(*pumps->ViewModel->CameraPosition, math::types::Vector3(1, 2, 3));

    // Without `replace`, two views loaded twice add up to four at the root.
    loadAll(Source::ManualLoad, false);
    loadAll(Source::ManualLoad, false);
    auto viewsAtRoot = [&] {
        std::size_t count = 0;
        for (const auto& child : trees.DocumentRoot()->Children()) {
            // Counts views only, so a folder at the root does not disturb the result.
            count += child->Type() == ObjectTypes::View ? 1 : 0;
        }
        return count;
    };
    EXPECT_EQ(viewsAtRoot(), 4U) << "a file opened twice without replacing adds its views twice";
    // Loading "Pumps" removes both views of that name and adds one, from four to three; "Valves"
    // does the same, from three to two.
    loadAll(Source::ManualLoad, true);
    EXPECT_EQ(viewsAtRoot(), 2U);

    // The record survives the project file's form unchanged where it counts.
    const auto stored = ViewObject::FromContainer(
        *interaction::views::ViewsPersistenceManager::ToPersistenceView(*pumps->ViewModel).ToContainer(),
        RegisteredTreeObjectServices());
    const auto read = std::dynamic_pointer_cast<ViewObject>(stored);
    ASSERT_NE(read->ViewModel->ActiveAspects, nullptr);
    EXPECT_EQ(*read->ViewModel->ActiveAspects, std::vector<std::string>{"Physical"});
    installed.Uninstall();
}

}  // namespace
}  // namespace qzr::trees
