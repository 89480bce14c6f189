// Configurations coming into force through the settings controller and the start-up load order, frame
// by frame: merge and replace, the order of the package's, the launcher's and the user's files, the
// question before a package's configuration moves logins or pictures to other servers, and the reset.

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "core/jobs/ExecutionController.h"
#include "core/services/Globals.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/Application.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/files/ModelFilePathProvider.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/settings/StoredSettings.h"
#include "shell/MenuItemManager.h"
#include "shell/settings/SettingsInstaller.h"
#include "shell/settings/SettingsLoadOrderController.h"
#include "shell/settings/SettingsTargets.h"
#include "shell/settings/UserConfiguration.h"
#include "testing/core/TestClock.h"

namespace qzr::shell::settings {
namespace {

namespace fs = std::filesystem;

// Replies to a question inside the call itself, so the caller has its answer before ShowYesNo
// returns and no frames are needed for it. Tests set Answer beforehand and count the entries in
// Asked to see whether a question came up at all.
class AnsweringMessageBoxes final : public platform::IMessageBoxService {
public:
    void ShowYesNo(const std::string& text, const std::string&, platform::MessageBoxResult,
                   platform::MessageBoxResult,
                   std::function<void(platform::MessageBoxResult)> onClosed) override {
        Asked.push_back(text);
        onClosed(Answer);
    }
    void ShowError(const std::string&) override {}
    platform::MessageBoxResult Answer = platform::MessageBoxResult::No;
    std::vector<std::string> Asked;
};

void Write(const fs::path& path, const std::string& text) {
    // The stream is closed when the function returns, so the whole text is in the file before a
    // test starts its load.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

class SettingsControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A run that was broken off may have left files under the same process number, and an old
        // configuration there would be loaded as if the test had written it.
        fs::remove_all(dir);
        fs::create_directories(dir / "launcher");
        platform::StoredSettings::SetCurrent(
            std::make_shared<platform::StoredSettings>(dir / "settings.json"));
        core::InstanceLocator::RegisterInstance(menu, false);
        core::InstanceLocator::RegisterInstance<platform::IMessageBoxService>(boxes, false);
        // The hooks are called when a setting is applied and not now, so each use sees the
        // fixture's menu and store as they are at that time.
        targets->MenuItems = [this] { return menu.get(); };
        targets->GuiState = [this] { return &store; };
        // The load order keeps its progress in static state, which would otherwise carry over from
        // the test before; the same goes for the base directory below.
        SettingsLoadOrderController::ResetAll();
        core::Globals::BaseDirectory.reset();
    }
    void TearDown() override {
        // Locator, stored settings and base directory are global, so they are emptied here for the
        // next test. The files go last, after the stored settings object has been replaced.
        core::InstanceLocator::ClearAll();
        platform::StoredSettings::SetCurrent(nullptr);
        core::Globals::BaseDirectory.reset();
        fs::remove_all(dir);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            // The clock moves before the frame, so each frame sees 0.1 seconds more than the one
            // before; ten frames make one second of test time.
            clock.Advance(0.1);
            engine::Application::Frame(executor);
        }
    }
    bool RunUntil(const std::function<bool()>& condition) {
        // Gives up after 500 frames, which is 50 seconds of test time but only about half a second
        // of sleeping. The short sleep leaves real time for work that goes on outside the frames.
        for (int i = 0; i < 500 && !condition(); ++i) {
            Frames(1);
            usleep(1000);
        }
        return condition();
    }
    SettingsController* Controller() {
        // Created on first use, so a test can still change the targets before the controller
        // exists. It gets no camera, and no view loader either, so loaded views join the
        // controller's own list.
        if (object == nullptr) {
            object = engine::SceneObject::Create("Settings");
            controller = object->AddComponent<SettingsController>(targets, &executor, nullptr);
        }
        return controller;
    }
    void Load(const std::string& text, bool replace, ConfigAreaSettings areas) {
        bool done = false;
        // The error is ignored here: a failed load also sets `done`, so a test has to check the
        // values that it expects.
        Controller()->LoadSettings(GlobalConfigModel::FromJson(text), replace, areas,
                                   SettingsController::ConfigSource::ManualLoad,
                                   [&](std::exception_ptr) { done = true; });
        ASSERT_TRUE(RunUntil([&] { return done; }));
    }
    // Reads the store and not the configuration model, so it shows the value that is really in
    // force.
    float Far() const { return store.GetValue<float>(core::ConfigKey::FarClipPlane); }

    // The process number keeps test programs that run side by side out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("qzr-settings-" + std::to_string(::getpid()));
    qzr::testing::TestClock clock;
    // Declared before the scene and therefore destroyed after it, because the controller holds
    // bare pointers to the executor and requires that it outlives the component.
    core::ExecutionController executor;
    core::GuiStateHandler store;
    engine::Scene scene;
    std::shared_ptr<MenuItemManager> menu = std::make_shared<MenuItemManager>();
    std::shared_ptr<AnsweringMessageBoxes> boxes = std::make_shared<AnsweringMessageBoxes>();
    // What the test's settings act on.
    std::shared_ptr<SettingsTargets> targets = std::make_shared<SettingsTargets>();
    // Both stay null until Controller() is called, so a test that uses `object` directly has to
    // call it first.
    engine::SceneObject* object = nullptr;
    SettingsController* controller = nullptr;
};

TEST_F(SettingsControllerTest, MergeKeepsWhatTheFileDoesNotNameAndReplaceResetsTheArea) {
    Load(R"({"ConfigVersion": 4, "CommonSettings": [{"FarClipPlane": 500, "HiddenMenuItems": ["Fit"],
             "LodAlwaysLoadHighest": true}], "UserSettings": [{"FlightMode": "walk"}]})",
         false, AllConfigAreas());
    EXPECT_EQ(Far(), 500.0F);
    // The hidden items reach the menu through the fixture's hook, which shows that the targets
    // were used and not only the model filled.
    EXPECT_EQ(menu->Config(), std::vector<std::string>{"Fit"});
    EXPECT_TRUE(targets->LodAlwaysLoadHighest());

    // Merged: the near plane comes, the far plane stays, and the merged model is the one in force.
    Load(R"({"ConfigVersion": 4, "CommonSettings": [{"NearClipPlane": 2}]})", false, AllConfigAreas());
    EXPECT_EQ(Far(), 500.0F);
    EXPECT_EQ(store.GetValue<float>(core::ConfigKey::NearClipPlane), 2.0F);
    // The second file names only the near plane, so 500 can be in the model only because the merge
    // carried it over from the first load.
    EXPECT_EQ(Controller()->CurrentConfig()->Settings->GetData(SettingKeys::FarClipPlane), Json(500));

    // Only the user area chosen: the file's common settings have no effect.
    ConfigAreaSettings user;
    // Areas that are not set stay off, so this load covers the user area alone and the 9 for the
    // far plane must not arrive.
    user.Set(ConfigAreas::User, true);
    Load(
        R"({"ConfigVersion": 4, "CommonSettings": [{"FarClipPlane": 9}], "UserSettings": [{"FlightMode": "fly"}]})",
        false, user);
    EXPECT_EQ(Far(), 500.0F);
    EXPECT_EQ(store.GetValue<std::string>(core::ConfigKey::FlightMode), "fly");

    // Replacing the common area first returns it to the defaults.
    ConfigAreaSettings common;
    common.Set(ConfigAreas::Common, true);
    Load(R"({"ConfigVersion": 4, "CommonSettings": [{"LodTrianglesLimit": 5000}]})", true, common);
    // The file does not name the far plane, so replacing takes it from 500 back to the program's
    // own 10000. The menu and the LOD flag return to their defaults in the same way.
    EXPECT_EQ(Far(), 10000.0F);
    EXPECT_TRUE(menu->Config().empty());
    EXPECT_FALSE(targets->LodAlwaysLoadHighest());
    EXPECT_EQ(store.GetValue<std::int64_t>(core::ConfigKey::LodTrianglesLimit), 5000);
    // The flight mode belongs to the user area, which this load did not choose, so it keeps the
    // value from the load before.
    EXPECT_EQ(store.GetValue<std::string>(core::ConfigKey::FlightMode), "fly");
}

TEST_F(SettingsControllerTest, TheLoadOrderAppliesThePackageTheLauncherAndTheUserInThatOrder) {
    // The three files overlap on purpose so that each leaves a trace: the far plane goes from 100
    // to 200, the near plane stays 3 because only the package names it, and the factor goes from
    // 0.25 over 0.3 to 0.75. Any other order would end in different numbers.
    Write(dir / "defaultConfig.qzr", R"({"ConfigVersion": 4, "CommonSettings": [{"FarClipPlane": 100,
          "NearClipPlane": 3, "LodFrustumTrianglesFactor": 0.25}]})");
    Write(
        dir / "launcher" / "defaultConfig.qzr",
        R"({"ConfigVersion": 4, "CommonSettings": [{"FarClipPlane": 200, "LodFrustumTrianglesFactor": 0.3}]})");
    Write(dir / UserConfiguration::FileName,
          R"({"ConfigVersion": 4, "CommonSettings": [{"LodFrustumTrianglesFactor": 0.75}]})");
    // The blanks around the path are part of the test: the launcher's file must be found in spite
    // of them.
    core::Globals::BaseDirectory = "  " + (dir / "launcher").string() + " ";
    bool activeAttributes = false;
    SettingsLoads loads;
    loads.Executor = &executor;
    // The co_return makes the lambda a coroutine, as the Routine type asks, although it finishes
    // without waiting.
    loads.LoadActiveAttributes = [&activeAttributes]() -> core::Routine {
        activeAttributes = true;
        co_return;
    };
    // The package's paths come after the load order, as the model's do.
    std::unique_ptr<model::ModelFilePathProvider> paths;
    // Gives null until the provider is created further down, so the load order has to ask again
    // and not settle for the first answer.
    loads.Paths = [&paths] { return paths.get(); };
    Controller();
    auto* order = object->AddComponent<SettingsLoadOrderController>(loads);
    paths = std::make_unique<model::ModelFilePathProvider>(dir.string() + "/");
    const bool loaded = RunUntil([] { return SettingsLoadOrderController::DefaultConfigLoaded(); });
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(activeAttributes);
    EXPECT_EQ(Far(), 200.0F);
    EXPECT_EQ(store.GetValue<float>(core::ConfigKey::NearClipPlane), 3.0F);
    EXPECT_DOUBLE_EQ(targets->LodFrustumTrianglesFactor(), 0.75);

    // The reset of the view brings the configurations into force again.
    store.Set(core::ConfigKey::FarClipPlane, 1.0F);
    // The far plane was set to 1 just before, so the 200 at the end can come only from the files
    // being applied a second time.
    SettingsLoadOrderController::Reset();
    // The flag must fall at once, before any frame; otherwise the wait below would end immediately
    // and prove nothing.
    EXPECT_FALSE(SettingsLoadOrderController::DefaultConfigLoaded());
    const bool again = RunUntil([] { return SettingsLoadOrderController::DefaultConfigLoaded(); });
    ASSERT_TRUE(again);
    EXPECT_EQ(Far(), 200.0F);
    (void)order;
}

TEST_F(SettingsControllerTest, APackageConfigurationMovesServersOnlyWhenTheUserAgrees) {
    Controller();
    SettingsLoads loads;
    loads.Executor = &executor;
    loads.MessageBoxes = [this] { return boxes.get(); };
    auto* order = object->AddComponent<SettingsLoadOrderController>(loads);
    const std::string text =
        R"({"ConfigVersion": 4, "CommonSettings": [{"TavAuthority": "https://login.elsewhere/",
        "TavConnection": "https://tickets.elsewhere//", "FarClipPlane": 321}]})";
    bool done = false;
    order->ProcessConfig(
        text, SettingsController::ConfigSource::DefaultConfig, [&] { done = true; }, true);
    ASSERT_TRUE(RunUntil([&] { return done; }));
    // Two servers are named in the file, yet the user gets a single question.
    ASSERT_EQ(boxes->Asked.size(), 1U);
    EXPECT_NE(boxes->Asked[0].find("https://login.elsewhere/"), std::string::npos);
    // The answer was No, so the login server stays unset, while the far plane from the same file
    // is applied: a refusal drops the server entries and not the whole configuration.
    EXPECT_FALSE(targets->TavAuthority.has_value());
    EXPECT_EQ(Far(), 321.0F);

    // The refusal is not remembered: the same text leads to a new question, and this time the
    // answer is Yes.
    boxes->Answer = platform::MessageBoxResult::Yes;
    done = false;
    order->ProcessConfig(
        text, SettingsController::ConfigSource::DefaultConfig, [&] { done = true; }, true);
    ASSERT_TRUE(RunUntil([&] { return done; }));
    // The slashes at the end are gone, one from the login address and two from the ticket address,
    // because LoadSettings trims them.
    EXPECT_EQ(targets->TavAuthority, "https://login.elsewhere");
    EXPECT_EQ(targets->TavConnection, "https://tickets.elsewhere");

    // The same servers again ask nothing; a file that is no configuration still finishes the load.
    done = false;
    order->ProcessConfig(
        text, SettingsController::ConfigSource::DefaultConfig, [&] { done = true; }, true);
    ASSERT_TRUE(RunUntil([&] { return done; }));
    // Two questions in three loads: one refused, one accepted, and none for the third, whose
    // servers are in force already.
    EXPECT_EQ(boxes->Asked.size(), 2U);
    done = false;
    order->ProcessConfig(
        "[]", SettingsController::ConfigSource::DefaultConfig, [&] { done = true; }, true);
    // Checked without running a frame: for text that is no configuration the callback has to come
    // before ProcessConfig returns.
    EXPECT_TRUE(done);
}

TEST_F(SettingsControllerTest, ViewsAreNamedUniquelyIgnoringCaseAndAnIsolationPasswordIsNeverKept) {
    // No area is chosen, so the views carry a name and nothing that matters to this test.
    ViewModelAreaSettings none;
    Controller()->CreateView(none, "Pump area", {});
    Controller()->CreateView(none, "pump AREA", {});
    // The second name differs only in case, so it replaces the first view instead of joining it,
    // and the list shows the later spelling.
    ASSERT_EQ(Controller()->GetViewList().size(), 1U);
    EXPECT_EQ(Controller()->GetViewList()[0]->Name, "pump AREA");
    // The old name is found regardless of case, and the new one matches the same view. The view
    // must be renamed and not removed as its own duplicate.
    Controller()->RenameView("PUMP area", "Pump Area");
    EXPECT_EQ(Controller()->GetViewList()[0]->Name, "Pump Area");
    // One view is in the list, so the suggested number is 1 + 1.
    EXPECT_EQ(Controller()->GetDefaultViewName(), "View 2");
    bool called = false;
    // Without area settings the callback must still run, and with null; `called` turns true only
    // if both hold.
    Controller()->CreateView(std::nullopt, "x", [&](ViewPtr view) { called = view == nullptr; });
    EXPECT_TRUE(called);

    Load(R"({"ConfigVersion": 4, "CommonSettings": [{"Orm": {"UserName": "u", "Password": "secret"}}]})",
         false, AllConfigAreas());
    EXPECT_EQ(targets->OrmUserName, "u");
    bool saved = false;
    Controller()->GetCurrentConfig([&](std::shared_ptr<GlobalConfigModel> config) {
        // Searches the whole saved text, so the password would be noticed under whatever key it
        // was written.
        EXPECT_EQ(config->ToJson().find("secret"), std::string::npos);
        saved = true;
    });
    // With an executor the configuration arrives in a later frame; waiting for `saved` also makes
    // sure that the check in the callback has really run.
    ASSERT_TRUE(RunUntil([&] { return saved; }));
}

TEST_F(SettingsControllerTest, HiddenMenuItemsKeptInTheStoredSettingsMoveToTheUsersConfigurationOnce) {
    // The old form is one text with commas; the configuration must hold it as the two items "Fit"
    // and "Centre", without the blank.
    platform::StoredSettings::Current().SetString(MenuItemManager::SettingKey, "Fit, Centre");
    platform::StoredSettings::Current().Save();
    engine::SceneObject* parent = engine::SceneObject::Create("Setup");
    SettingsJoins joins;
    joins.Executor = &executor;
    SettingsInstallation installation = InstallSettings(parent, nullptr, std::move(joins));
    // Read before any frame has run, so the move has to be complete when InstallSettings returns.
    const auto text = UserConfiguration::ReadText();
    ASSERT_TRUE(text.has_value());
    const auto config = GlobalConfigModel::FromJson(*text);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->Settings->HiddenMenuItems(), (std::vector<std::string>{"Fit", "Centre"}));
    // Removing the old key is what limits the move to one time: a later start finds nothing to
    // move and leaves the user's configuration alone.
    EXPECT_FALSE(platform::StoredSettings::Current().HasKey(MenuItemManager::SettingKey));
    // The start-up then brings it into force with the user's configuration.
    ASSERT_TRUE(RunUntil([] { return SettingsLoadOrderController::DefaultConfigLoaded(); }));
    // Menu and installation are joined only through the locator here, since this test hands over
    // no targets of its own.
    EXPECT_EQ(menu->Config(), (std::vector<std::string>{"Fit", "Centre"}));
    installation.Uninstall();
}

// Kiosk mode reaches the window the targets are handed. The targets of an opened model are registered
// with the joins' hooks and the window registered for kiosk mode, and go with its installation.
TEST_F(SettingsControllerTest, KioskModeReachesTheKioskWindowAndAModelsTargetsGoWithIt) {
    struct Window final : IKioskWindow {
        void ShowFullScreen(bool fullScreen) override { Shown.push_back(fullScreen); }
        std::vector<bool> Shown;
    } window;
    // Null during the first load, so kiosk mode is asked for while there is no window; that load
    // must end normally and leave no entry in Shown.
    IKioskWindow* offered = nullptr;
    targets->KioskWindow = [&offered] { return offered; };
    Load(R"({"ConfigVersion": 4, "CommonSettings": [{"KioskMode": true}]})", false, AllConfigAreas());
    offered = &window;
    Load(R"({"ConfigVersion": 4, "CommonSettings": [{"KioskMode": true}]})", false, AllConfigAreas());
    // Two loads asked for kiosk mode but only the second had a window, so exactly one true is
    // recorded.
    EXPECT_EQ(window.Shown, std::vector<bool>{true}) << "only the window handed over goes full screen";
    offered = nullptr;

    std::vector<std::string> labels;
    SettingsJoins joins;
    joins.SetAutomaticLabelingAttributes = [&labels](const std::vector<std::string>& names) {
        labels = names;
    };
    joins.GuiState = [this] { return &store; };
    joins.Executor = &executor;
    SettingsInstallation installation =
        InstallSettings(engine::SceneObject::Create("Setup"), nullptr, std::move(joins));
    // Found by its type alone, as other parts of the program would find it; the next check makes
    // sure that it is the installation's own object and not the fixture's.
    SettingsTargets* installed = core::InstanceLocator::Resolve<SettingsTargets>();
    ASSERT_NE(installed, nullptr);
    EXPECT_EQ(installed, installation.Targets.get());
    ASSERT_TRUE(installed->GuiState);
    EXPECT_EQ(installed->GuiState(), &store);
    ASSERT_TRUE(installed->SetAutomaticLabelingAttributes);
    installed->SetAutomaticLabelingAttributes({"Tag"});
    EXPECT_EQ(labels, std::vector<std::string>{"Tag"});
    // Set away from its default so that the reset on uninstalling can be seen below.
    installed->SetLodAlwaysLoadHighest(true);
    core::InstanceLocator::RegisterInstance<IKioskWindow>(&window, false);
    installed->ApplyKioskMode(false);
    core::InstanceLocator::UnregisterInstance<IKioskWindow>(&window);
    // The first entry is from the load above and the second from this call, which reached the
    // window through the locator, as `offered` is null again.
    EXPECT_EQ(window.Shown, (std::vector<bool>{true, false}))
        << "the model's targets reach the registered window";
    // Holds a share of its own, so the targets can still be examined after the installation has
    // let go of them.
    const std::shared_ptr<SettingsTargets> kept = installation.Targets;
    installation.Uninstall();
    EXPECT_EQ(core::InstanceLocator::Resolve<SettingsTargets>(), nullptr);
    EXPECT_FALSE(kept->LodAlwaysLoadHighest()) << "back to the program's own values";
    // An empty hook means that later calls through these targets cannot reach `labels` or the
    // store, which may be gone by then.
    EXPECT_FALSE(kept->SetAutomaticLabelingAttributes) << "and joined to nothing any more";
    EXPECT_FALSE(kept->KioskWindow);
    EXPECT_FALSE(kept->GuiState);
}

TEST_F(SettingsControllerTest, AConfigurationsStartupDrawingOpens) {
    Controller();
    std::string opened;
    SettingsLoads loads;
    loads.Executor = &executor;
    loads.OpenStartupDrawing = [&opened](const std::string& drawing) { opened = drawing; };
    auto* order = object->AddComponent<SettingsLoadOrderController>(loads);
    bool done = false;
    // The file has no settings at all, only the drawing, so the name must reach the hook even when
    // there is nothing else to apply.
    order->ProcessConfig(R"({"ConfigVersion": 4, "StartupDrawing": "PID-001"})",
                         SettingsController::ConfigSource::DefaultConfig, [&] { done = true; });
    ASSERT_TRUE(RunUntil([&] { return done; }));
    // Checked only after the load has reported its end, so the drawing must have been opened by
    // then and unchanged in name.
    EXPECT_EQ(opened, "PID-001");
}

}  // namespace
}  // namespace qzr::shell::settings
