#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/SetupTestSupport.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "attributes/keys_and_sets/AttributeUtils.h"
#include "core/services/InstanceLocator.h"
#include "core/services/MemoryController.h"
#include "engine/Application.h"
#include "engine/input/InputProviders.h"
#include "engine/input/ScriptedInputProvider.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuTestSupport.h"
#include "engine/render/ScreenCapture.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/selection/SelectionBoundingBoxDrawer.h"
#include "interaction/selection/SelectionController.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/elements/ElementStorage.h"
#include "model/files/DocumentsRepository.h"
#include "model/render/ColorControllers.h"
#include "model/render/MeshController.h"
#include "model/render/RenderController.h"
#include "model/streaming/ModelStats.h"
#include "pid/repositories/DrawingRepository.h"
#include "pid/repositories/SorviPidRepository.h"
#include "shell/ILoadingScreen.h"
#include "shell/localization/ScriptLocalization.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::app {
namespace {

using math::types::Color32;
using math::types::Vector3;

using test::IsBackground;

TEST(SetupGpuTest, TheDemoPlantIsDrawnInItsColoursWhereItsPartsProject) {
    QZR_REQUIRE_GPU();
    test::DemoPlantRun run;
    constexpr int kWidth = test::DemoPlantRun::Width;
    constexpr int kHeight = test::DemoPlantRun::Height;
    const auto& screen = run.Screen;
    ASSERT_NO_FATAL_FAILURE(run.LoadWholePlant());
    app::Setup* setup = run.Startup;
    // The start-up queues its jobs on the run's executor, which the start scene handed it.
    EXPECT_EQ(setup->Core().Executor, &run.Jobs);
    EXPECT_FALSE(setup->OwnsExecutor());
    // The plant as the fit command shows it: filling the small picture, so its parts are large enough to
    // click.
    ASSERT_NE(run.Fitting, nullptr);
    run.Fitting->Fit(run.Octree().ViewBounds(), false);
    ASSERT_TRUE(run.RunUntil([&] { return setup->IsSettled(); }));
    const auto* octree = &run.Octree();
    auto& elements = run.Elements();
    // Plant coordinates are converted with the loaded octree's offset.
    const auto translation = math::Extensions::GeometryTranslation();
    ASSERT_TRUE(translation.has_value()) << "the coordinate conversions know the model's offset";
    EXPECT_EQ(*translation, math::Vector3D(octree->GeometryTranslation().X, octree->GeometryTranslation().Y,
                                           octree->GeometryTranslation().Z));
    auto runUntil = [&](auto condition) { return run.RunUntil(condition); };
    EXPECT_EQ(model::streaming::ModelStats::SceneObjectCount,
              static_cast<std::int32_t>(octree->Octree()->Items().size()));
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Immediate);
    engine::Application::Frame(run.Jobs);

    const std::vector<Color32> pixels = engine::gputest::ReadTexture(*screen);
    if (const char* picture = std::getenv("QZR_SETUP_TEST_PICTURE")) {
        engine::ScreenCapture::CaptureScreenshot(picture);  // for a look by eye
    }
    auto pixel = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * kWidth + x]; };
    const test::PlantPicture picture =
        test::ReadPlantPicture(pixel, kWidth, kHeight, run.Camera(), *octree, elements);
    EXPECT_GT(picture.Plant, kWidth * kHeight / 20) << "the plant covers at least 5% of the picture";
    // Where the parts' centres project, the picture shows the plant in the colour of a part.
    ASSERT_GT(picture.Inside, 10);
    EXPECT_GT(picture.Hit, picture.Inside * 6 / 10) << picture.Hit << " of " << picture.Inside;
    EXPECT_GT(picture.Coloured, picture.Hit * 6 / 10) << picture.Coloured << " of " << picture.Hit;
    // Outside the screen box of all parts there is only background.
    EXPECT_GT(picture.Outside, 0);
    EXPECT_TRUE(picture.StrayOutside.empty())
        << picture.StrayOutside.size() << " pixels, first at " << picture.StrayOutside.front().first << ","
        << picture.StrayOutside.front().second;

    // The picture once the changes of a few frames are drawn and the view has settled.
    auto settledPicture = [&] {
        for (int i = 0; i < 3; ++i) {
            engine::Application::Frame(run.Jobs);
        }
        EXPECT_TRUE(runUntil([&] { return setup->IsSettled(); }));
        model::render::RenderController::ForceScreenUpdate(
            model::render::RenderController::UpdateType::Immediate);
        engine::Application::Frame(run.Jobs);
        return engine::gputest::ReadTexture(*screen);
    };
    // A colour change of every element reaches the screen through the combiner: all of the plant turns red.
    model::render::MeshController::SetBackgroundColor(Color32(255, 0, 0, 255));
    model::render::MeshController::SetUseBackgroundColor(true);
    core::InstanceLocator::Resolve<model::render::MeshController>()->UpdateColors();
    const std::vector<Color32> red = settledPicture();
    if (const char* picture = std::getenv("QZR_SETUP_TEST_RED_PICTURE")) {
        engine::ScreenCapture::CaptureScreenshot(picture);  // for a look by eye
    }
    int redPixels = 0;
    int plantPixels = 0;
    for (std::size_t i = 0; i < red.size(); ++i) {
        if (!IsBackground(pixels[i])) {
            ++plantPixels;
            redPixels += red[i].r > red[i].g + 20 && red[i].r > red[i].b + 20 ? 1 : 0;
        }
    }
    // Edges blend with the background where the picture was multisampled.
    EXPECT_GT(redPixels, plantPixels * 3 / 4) << redPixels << " of " << plantPixels;
    model::render::MeshController::SetUseBackgroundColor(false);
    core::InstanceLocator::Resolve<model::render::MeshController>()->UpdateColors();

    // A click where a part's centre shows selects the element that a test of every loaded triangle finds
    // nearest along the pointer's ray; its box is drawn in the highlight colour.
    interaction::SelectionController::SetHighlightColor(math::types::Color(0.0F, 1.0F, 0.0F, 1.0F));
    const auto target = run.BiggestVisiblePart();
    ASSERT_TRUE(target.has_value());
    const std::optional<model::elements::ElementIdentifier> expected = target->Element;
    int selectionEvents = 0;
    interaction::SelectionSubscription counting = run.ViewSelection->SubscribeSelectionChanged(
        [&](const interaction::SelectionChangedEventArgs&) { ++selectionEvents; });
    test::DemoPlantRun::Click(target->Click);
    counting.Reset();
    EXPECT_EQ(selectionEvents, 1);
    const auto& selected = run.ViewSelection->SelectedObjectIds();
    ASSERT_EQ(selected.size(), 1U);
    EXPECT_EQ(*selected.begin(), *expected);
    EXPECT_TRUE(elements.GetElementProperties(*expected).GetIsSelected());
    auto* selection = interaction::SelectionController::Instance();
    ASSERT_NE(selection, nullptr);
    ASSERT_NE(selection->SelectionRenderer(), nullptr);
    EXPECT_TRUE(selection->SelectionRenderer()->BoundsToRender.contains(*expected));
    for (int i = 0; i < 3; ++i) {
        engine::Application::Frame(run.Jobs);
    }
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Immediate);
    engine::Application::Frame(run.Jobs);
    const std::vector<Color32> boxed = engine::gputest::ReadTexture(*screen);
    if (const char* picture = std::getenv("QZR_SETUP_TEST_SELECTION_PICTURE")) {
        engine::ScreenCapture::CaptureScreenshot(picture);  // for a look by eye
    }
    int green = 0;
    for (std::size_t i = 0; i < boxed.size(); ++i) {
        const bool isGreen = boxed[i].g > 180 && boxed[i].r < 80 && boxed[i].b < 80;
        const bool wasGreen = pixels[i].g > 180 && pixels[i].r < 80 && pixels[i].b < 80;
        green += isGreen && !wasGreen ? 1 : 0;
    }
    EXPECT_GT(green, 20) << "the selection box shows in the highlight colour";

    // The markup colour given to the selection reaches the screen through the combiner, where the
    // clicked part shows.
    auto* markup =
        engine::SceneObject::Find("ManagementObject")->GetComponent<model::render::MarkupColorController>();
    ASSERT_NE(markup, nullptr);
    markup->SetMarkupColor(std::optional<math::types::Color>(math::types::Color(0.0F, 0.0F, 1.0F, 1.0F)));
    // Without the box in front of it.
    run.ViewSelection->ClearSelection();
    const std::vector<Color32> marked = settledPicture();
    const Color32 clicked = marked[static_cast<std::size_t>(target->Click.y) * kWidth +
                                   static_cast<std::size_t>(target->Click.x)];
    // Blue, as lit by the scene's sun and sky, where it was not before.
    auto blue = [](const Color32& p) { return p.b > 40 && p.b > 1.5 * std::max(p.r, p.g); };
    EXPECT_FALSE(blue(pixel(static_cast<int>(target->Click.x), static_cast<int>(target->Click.y))));
    EXPECT_TRUE(blue(clicked)) << int(clicked.r) << "," << int(clicked.g) << "," << int(clicked.b);
    run.ViewSelection->SetSelection(*expected, interaction::SelectOperation::Exclusive);
    markup->SetMarkupColor(std::optional<math::types::Color>());
    run.ViewSelection->ClearSelection();
    EXPECT_FALSE(elements.GetElementProperties(*expected).GetIsSelected());
    interaction::SelectionController::ResetHighlightColor();
}

// The texts the loading screen shows.
class RecordingLoadingScreen final : public shell::ILoadingScreen {
public:
    void SetEnabled(bool value) override { _enabled = value; }
    bool Enabled() const override { return _enabled; }
    void SetText(std::string text) override { Texts.push_back(std::move(text)); }
    void SetProgress(float) override {}
    void InitialiseSteps(int, int) override {}
    void NextStep() override {}
    void NextSubStep() override {}

    std::vector<std::string> Texts;

private:
    bool _enabled = false;
};

// Opens the demo plant damaged by `damage` and expects the start-up to stop with `failure` (and the
// loading screen to have shown `screenText`, when given). One start-up per test program run.
void ExpectDamagedPackageStops(const std::function<void(const std::filesystem::path&)>& damage,
                               const std::string& failure, std::optional<std::string> screenText) {
    auto logger = std::make_shared<testing::CapturingLogger>();
    const auto previous = core::SetLogger(logger);
    {
        test::DemoPlantRun run(
            std::filesystem::temp_directory_path() / ("qzr-setup-damaged-" + std::to_string(::getpid())), {},
            damage);
        auto screen = std::make_shared<RecordingLoadingScreen>();
        core::InstanceLocator::RegisterInstance<shell::ILoadingScreen>(screen, true);
        ASSERT_TRUE(run.RunUntil([&] { return run.Startup->State() != Setup::LoadState::Loading; }));
        EXPECT_EQ(run.Startup->State(), Setup::LoadState::Failed);
        EXPECT_NE(run.Startup->Failure().find(failure), std::string::npos) << run.Startup->Failure();
        if (screenText) {
            EXPECT_NE(std::find(screen->Texts.begin(), screen->Texts.end(), *screenText),
                      screen->Texts.end());
        }
        EXPECT_EQ(logger->Count(core::LogLevel::Error, "cannot be opened"), 1);
        core::InstanceLocator::UnregisterInstance<shell::ILoadingScreen>(screen.get());
    }
    core::SetLogger(previous);
}

// Runs frames until the start-up has read the package, which loads.
void RunUntilLoaded(test::DemoPlantRun& run) {
    ASSERT_NE(run.Startup, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return run.Startup->State() != Setup::LoadState::Loading; }));
    ASSERT_EQ(run.Startup->State(), Setup::LoadState::Loaded) << run.Startup->Failure();
}

// With the plant loaded, every installation has been made, the model's own ones after those of the first
// frame; the shutdown undoes them in the reverse order.
TEST(SetupGpuTest, ShutdownOfALoadedPlantUndoesTheInstallationsInTheReverseOfTheStartUpOrder) {
    QZR_REQUIRE_GPU();
    testing::ScopedLogCapture log;
    {
        test::DemoPlantRun run;
        ASSERT_NO_FATAL_FAILURE(RunUntilLoaded(run));
    }
    std::vector<std::string> startUp = test::kFirstInstallations;
    startUp.insert(startUp.end(), {"pid", "settings", "custom attributes"});
    EXPECT_EQ(test::InstallationSteps(*log, "installed"), startUp);
    EXPECT_EQ(test::InstallationSteps(*log, "uninstalled"),
              std::vector<std::string>(startUp.rbegin(), startUp.rend()));
}

// The budgets of textures and meshes follow this machine's memory and the plant's number of elements,
// not the smallest budget of a machine without memory figures; the start-up logs the texture budget.
TEST(SetupGpuTest, TheMemoryBudgetsFollowTheMachinesMemoryAndThePlantsSize) {
    QZR_REQUIRE_GPU();
    testing::ScopedLogCapture log;
    test::DemoPlantRun run;
    ASSERT_NO_FATAL_FAILURE(RunUntilLoaded(run));
    const auto* memory = core::InstanceLocator::Resolve<core::MemoryController>();
    ASSERT_NE(memory, nullptr);
    const core::MemoryController::Limits expected = core::MemoryController::ComputeLimits(
        core::ProcessMemoryInfo().SystemMemoryMB(), run.Elements().ElementsCount());
    EXPECT_EQ(memory->TextureMemoryLimit(), expected.textureMemoryLimit);
    EXPECT_EQ(memory->MeshMemoryLimit(), expected.meshMemoryLimit);
    EXPECT_GT(memory->MeshMemoryLimit(), 0);
    EXPECT_EQ(log->Count(core::LogLevel::Info,
                         "Texture memory limit: " +
                             std::to_string(expected.textureMemoryLimit / (1024 * 1024)) + " MB"),
              1);
}

// An octree that no longer matches the digest of the project info: the package's data are corrupt.
TEST(SetupGpuTest, AnOctreeThatFailsItsDigestStopsTheStartUp) {
    QZR_REQUIRE_GPU();
    ExpectDamagedPackageStops(
        [](const std::filesystem::path& root) {
            std::fstream file(root / "Data/octree.bytes", std::ios::in | std::ios::out | std::ios::binary);
            file.seekg(0, std::ios::end);
            const auto size = static_cast<std::streamoff>(file.tellg());
            file.seekp(size / 2);
            file.put('\x5a');
        },
        "Model validation failed", shell::ScriptLocalization::Setup::TXT_ModelDataIsCorrupt());
}

// An octree that cannot be read stops the start-up with the cause.
TEST(SetupGpuTest, AnOctreeThatCannotBeReadStopsTheStartUp) {
    QZR_REQUIRE_GPU();
    ExpectDamagedPackageStops(
        [](const std::filesystem::path& root) { std::filesystem::remove(root / "Data/octree.bytes"); },
        "Loading octree failed: ", std::nullopt);
}

// Without the model's attribute keys nothing of its attributes can be listed or searched.
TEST(SetupGpuTest, MissingAttributeKeysStopTheStartUp) {
    QZR_REQUIRE_GPU();
    ExpectDamagedPackageStops(
        [](const std::filesystem::path& root) { std::filesystem::remove(root / "Data/attributeKeys.bytes"); },
        shell::ScriptLocalization::Setup::TXT_ErrorWhileLoadingAttributeKeys() + " (Default)", std::nullopt);
}

// Start-up opens the home view of the plant, which shows all of it, and serves the package's drawings and
// P&ID sheets; an orbit with the mouse is drawn as it goes, once the camera rests a streaming pass follows,
// and Ctrl+R brings the camera back to where it started.
TEST(SetupGpuTest, TheCameraStartsAtTheHomeViewAndItsRestStartsAStreamingPass) {
    QZR_REQUIRE_GPU();
    test::DemoPlantRun run;
    ASSERT_NO_FATAL_FAILURE(run.LoadWholePlant());
    auto* main = run.MainCamera;
    ASSERT_NE(main, nullptr);
    const math::types::Bounds plant = run.Octree().ViewBounds();
    EXPECT_LT(Vector3::Distance(main->Position(), main->InitialPosition()), 1e-3F);
    EXPECT_LT(Vector3::Distance(main->InitialTarget(), plant.center), 1e-3F);
    EXPECT_LT(Vector3::Distance(main->Target(), plant.center), 1e-3F);
    const math::types::Rect box = interaction::WorldToScreenBounds(*main->CameraComponent(), plant);
    EXPECT_GE(box.xMin(), -1.0F);
    EXPECT_GE(box.yMin(), -1.0F);
    EXPECT_LE(box.xMax(), run.Width + 1.0F);
    EXPECT_LE(box.yMax(), run.Height + 1.0F);
    const Vector3 home = main->Position();
    const math::types::Quaternion homeRotation = main->Rotation();

    // The attribute events of every source are there, and the model's keys are read.
    EXPECT_NE(core::InstanceLocator::Resolve<attributes::AttributeEventManager>(), nullptr);
    auto* keys = core::InstanceLocator::Resolve<attributes::AttributeKeyManager>();
    ASSERT_NE(keys, nullptr);
    EXPECT_FALSE((*keys)[model::AttributeSource::Default].RealAttributeKeyList()->empty());

    auto* drawings = core::InstanceLocator::Resolve<pid::DrawingRepository>();
    auto* sheets = core::InstanceLocator::Resolve<pid::SorviPidRepository>();
    ASSERT_NE(drawings, nullptr);
    ASSERT_NE(sheets, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return drawings->IsReady() && sheets->IsReady(); }));
    EXPECT_FALSE(drawings->GetDrawings().empty());
    EXPECT_FALSE(sheets->GetAllDrawings().empty());
    // The document links of the equipment: the drawing from the mapping file, the data sheet by condition.
    auto* links = core::InstanceLocator::Resolve<model::DocumentLinkCacheManager>();
    ASSERT_NE(links, nullptr);
    ASSERT_TRUE(run.RunUntil([&] {
        const auto& cache = (*links)[model::AttributeSource::Default];
        return cache.DistinctLinkCount() >= 3 && core::InstanceLocator::Resolve<model::DocumentsRepository>();
    }));

    int pictures = 0;
    const auto token =
        model::render::RenderController::OnRequiredFrameRendered().Subscribe([&] { ++pictures; });
    engine::InputProviderFactory::EnableLegacyInputProvider();
    engine::ScriptedInputProvider input;
    input.setMousePresent(true);
    const math::types::Vector3 before = main->Position();
    input.MoveMouse({160, 120});
    engine::Application::Frame(run.Jobs);
    input.PressMouseButton(0);
    for (int i = 1; i <= 10; ++i) {
        input.MoveMouse({160.0F + 8.0F * static_cast<float>(i), 120});
        engine::Application::Frame(run.Jobs);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    input.ReleaseMouseButton(0);
    engine::Application::Frame(run.Jobs);
    EXPECT_GT(math::types::Vector3::Distance(before, main->Position()), 0.1F) << "the drag orbits the camera";
    EXPECT_FALSE(main->CameraIsIdle());
    EXPECT_GE(pictures, 2) << "the moving camera is drawn as it goes";

    // No pass while the camera moves; the first one starts after it has rested.
    bool passWhileMoving = false;
    ASSERT_TRUE(run.RunUntil([&] {
        passWhileMoving = passWhileMoving ||
                          (model::streaming::ModelStats::MeshControllerWorking() && !main->CameraIsIdle());
        return model::streaming::ModelStats::MeshControllerWorking();
    }));
    EXPECT_FALSE(passWhileMoving);
    EXPECT_TRUE(main->CameraIsIdle());
    ASSERT_TRUE(run.RunUntil([&] { return run.Startup->IsSettled(); }));
    model::render::RenderController::OnRequiredFrameRendered().Unsubscribe(token);

    // Ctrl+R: back to the start view.
    input.PressKey(engine::KeyCode::LeftControl);
    input.TapKey(engine::KeyCode::R);
    engine::Application::Frame(run.Jobs);
    input.ReleaseKey(engine::KeyCode::LeftControl);
    engine::Application::Frame(run.Jobs);
    EXPECT_LT(Vector3::Distance(main->Position(), home), 1e-2F);
    EXPECT_LT(math::types::Quaternion::Angle(main->Rotation(), homeRotation), 0.1F);
    EXPECT_LT(Vector3::Distance(main->Target(), plant.center), 1e-3F);

    // A double click on a part centres the view on what lies under the pointer: the element its first
    // click selected.
    const auto target = run.BiggestVisiblePart();
    ASSERT_TRUE(target.has_value());
    test::DemoPlantRun::Click(target->Click);
    test::DemoPlantRun::Click(target->Click);
    for (int i = 0; i < 3; ++i) {
        engine::Application::Frame(run.Jobs);
    }
    const math::types::Bounds element = run.Elements().GetElementProperties(target->Element).Bounds();
    EXPECT_LT(math::types::Vector3::Distance(main->Target(), element.center), 1e-3F);
    run.ViewSelection->ClearSelection();
}

}  // namespace
}  // namespace qzr::app
