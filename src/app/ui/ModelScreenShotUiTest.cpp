// The picture pass over the whole loaded model in the running program: the buffer cleared once, then
// each batch of the printing load order drawn over the last with a replacement shader and the main
// camera made orthographic, the pixels converted on a worker; the camera's size and the load order come
// back as they were, also when the pass is dropped half way.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "app/ui/WindowTestSupport.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/LayerMask.h"
#include "interaction/selection/Selection.h"
#include "model/elements/ElementProperties.h"
#include "model/elements/ElementStorage.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/OctreeRepository.h"
#include "model/meshes/AspectController.h"
#include "model/render/IScreenshotService.h"
#include "model/render/MeshController.h"
#include "model/render/RenderBuffer.h"
#include "model/render/ShapeRenderer.h"
#include "output/drawings/ObjectRendering.h"
#include "output/screenshots/PrintingUtilities.h"

namespace qzr::output::drawings {
namespace {

using math::types::Color32;

// Half the picture's height, in metres.
constexpr float kSize = 40.0F;

// The pixels that are not black.
std::int64_t Covered(const Grid<Color32>& pixels) {
    std::int64_t covered = 0;
    for (const Color32& c : pixels.Values()) {
        covered += c.r + c.g + c.b > 0 ? 1 : 0;
    }
    return covered;
}

// What one pass did: its renders, its steps, and the value it ended with.
struct Pass {
    std::vector<model::render::RenderController::RenderOptions> Renders;
    int EmptySteps = 0;
    int ValueSteps = 0;
    bool ValueWasLast = false;
    std::optional<std::int64_t> Covered;
};

class ModelScreenShotUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        run.WaitUntilLoaded();
        _services.Camera = &run.MainCamera();
        _services.Meshes = core::InstanceLocator::Resolve<model::render::MeshController>();
        const auto* master = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
        ASSERT_NE(master, nullptr);
        _services.Elements = master->SharedThreeDElementStorage();
        _services.Aspects = [] { return core::InstanceLocator::Resolve<model::meshes::AspectController>(); };
        _services.Printing = dynamic_cast<PrintingUtilities*>(
            core::InstanceLocator::Resolve<model::render::IScreenshotService>());
        ASSERT_NE(_services.Meshes, nullptr);
        ASSERT_NE(_services.Printing, nullptr);
    }

    // Runs a pass to its end, one step a frame; the value is the number of pixels that are not black.
    Pass RunPass(float orthographicSize) {
        Pass pass;
        ScreenShotServices services = _services;
        services.OnRender = [&pass](const model::render::RenderController::RenderOptions& options) {
            pass.Renders.push_back(options);
        };
        model::render::RenderBuffer buffer(300, 200, false, false);
        auto steps = ObjectRendering::GetScreenShot<std::int64_t>(
            ObjectRendering::DrawingShaders().Normal, buffer, orthographicSize,
            [](Grid<Color32> pixels) { return Covered(pixels); }, services);
        auto step = steps.begin();
        EXPECT_TRUE(run.RunUntil([&] {
            if (step == std::default_sentinel) {
                return true;
            }
            pass.ValueWasLast = false;
            if (*step) {
                ++pass.ValueSteps;
                pass.Covered = **step;
                pass.ValueWasLast = true;
            } else {
                ++pass.EmptySteps;
            }
            ++step;
            return false;
        }));
        buffer.Dispose();
        return pass;
    }

    app::test::SampleWindowRun run{"qzr-model-screenshot"};
    ScreenShotServices _services;
};

TEST_F(ModelScreenShotUiTest, BatchesAreDrawnOverTheClearedBufferAndAddUpToTheWholeModel) {
    auto* gui = core::GuiStateHandler::Instance();
    const auto* octree = core::InstanceLocator::Resolve<model::OctreeRepository>();
    ASSERT_NE(octree, nullptr);
    const std::int64_t budget = gui->GetValue<std::int64_t>(core::ConfigKey::LodTrianglesLimit);
    const float size = run.MainCamera().OrthographicSize();
    const auto calculator = model::render::MeshController::ActiveMeshLoadOrderCalculator();
    const std::int32_t modelLayer = engine::LayerMask::GetMask({"ModelGeometry"});

    // The whole plant's full detail fits: the clearing render and one batch. A quarter: several batches.
    gui->Set(core::ConfigKey::LodTrianglesLimit, core::Value(octree->Lod0TriangleCount() * 2));
    const Pass whole = RunPass(kSize);
    gui->Set(core::ConfigKey::LodTrianglesLimit,
             core::Value(std::max<std::int64_t>(1, octree->Lod0TriangleCount() / 4)));
    const Pass batched = RunPass(kSize);
    gui->Set(core::ConfigKey::LodTrianglesLimit, core::Value(budget));

    EXPECT_EQ(whole.Renders.size(), 2U);
    EXPECT_GE(batched.Renders.size(), 3U);
    for (const Pass* pass : {&whole, &batched}) {
        ASSERT_FALSE(pass->Renders.empty());
        const auto& clearing = pass->Renders.front();
        EXPECT_EQ(clearing.LayerMask, 0);
        EXPECT_FALSE(clearing.DontClear);
        for (std::size_t i = 0; i < pass->Renders.size(); ++i) {
            const auto& render = pass->Renders[i];
            EXPECT_EQ(render.ReplacementShader, ObjectRendering::DrawingShaders().Normal);
            EXPECT_TRUE(render.HideUi);
            EXPECT_TRUE(render.DisablePostprocessing);
            EXPECT_EQ(render.RenderOrthographic, true);
            EXPECT_EQ(render.BackgroundColor, Color32(0, 0, 0, 255));
            if (i > 0) {
                EXPECT_EQ(render.LayerMask, modelLayer) << i;
                EXPECT_TRUE(render.DontClear) << i;
            }
        }
        // Nothing on the waiting steps; the value once, as the last step.
        EXPECT_EQ(pass->ValueSteps, 1);
        EXPECT_TRUE(pass->ValueWasLast);
        EXPECT_GT(pass->EmptySteps, 0);
    }
    ASSERT_TRUE(whole.Covered && batched.Covered);
    EXPECT_GT(*whole.Covered, 100) << "the plant is in the picture";
    EXPECT_NEAR(static_cast<double>(*batched.Covered), static_cast<double>(*whole.Covered),
                0.1 * static_cast<double>(*whole.Covered))
        << "the batches add up to the plant";
    EXPECT_EQ(run.MainCamera().OrthographicSize(), size);
    EXPECT_EQ(model::render::MeshController::ActiveMeshLoadOrderCalculator(), calculator);
}

// Much of the plant is drawn by the shape renderer from buffers of its own; the pass's
// replacement program draws them as the view's own programs do.
TEST_F(ModelScreenShotUiTest, ThePassDrawsThePlantAsTheViewDrawsItShapesIncluded) {
    const auto* shapes = core::InstanceLocator::Resolve<model::render::ShapeRenderer>();
    ASSERT_NE(shapes, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return shapes->InstancesCount() > 0 && !shapes->HasPendingChanges(); }))
        << "the plant has shapes drawn by the shape renderer";

    // The same view and background drawn by the view's own programs.
    std::int64_t viewCovered = 0;
    {
        model::render::RenderBuffer buffer(300, 200, false, false);
        const float size = run.MainCamera().OrthographicSize();
        run.MainCamera().SetOrthographicSize(kSize);
        ObjectRendering::RenderOptions options;
        options.RenderMode = model::render::RenderController::RenderMode::ThreeD;
        options.LayerMask = engine::LayerMask::GetMask({"ModelGeometry"});
        options.HideUi = true;
        options.DisablePostprocessing = true;
        options.RenderOrthographic = true;
        options.BackgroundColor = Color32(0, 0, 0, 255);
        ObjectRendering::RenderBuffer(nullptr, buffer, options, {});
        run.MainCamera().SetOrthographicSize(size);
        for (auto& step : ObjectRendering::ConvertBuffer(buffer)) {
            if (step) {
                viewCovered = Covered(*step);
            }
        }
        buffer.Dispose();
    }
    const Pass pass = RunPass(kSize);
    ASSERT_TRUE(pass.Covered);
    EXPECT_GT(viewCovered, 1000);
    EXPECT_NEAR(static_cast<double>(*pass.Covered), static_cast<double>(viewCovered),
                0.05 * static_cast<double>(viewCovered));
}

// The identity map of a drawing over the loaded model: every pixel names one of the drawing's objects or
// none, and every pixel that shows an object in the whole plant shows it in the drawing too, also for a
// selected object (whose box the view draws over it), one whose colour was changed just before, and while
// the highlight paints the elements in the background colour.
TEST_F(ModelScreenShotUiTest, EveryPixelOfADrawingOfTheModelMapsBackToItsObject) {
    using model::elements::ElementIdentifier;
    auto& storage =
        core::InstanceLocator::Resolve<model::elements::MasterElementStorage>()->GetThreeDElementStorage();
    std::vector<ElementIdentifier> all;
    for (model::elements::ElementProperties element : storage.AllElementProperties()) {
        if (element.GetEnabled() && element.PartsCount() > 0) {
            all.push_back(element.Id());
        }
    }
    ASSERT_FALSE(all.empty());
    const ModelView view{300, 200, 2.0F * kSize, 2.0F * kSize / 200.0F};
    const auto maps = [&](const std::vector<ElementIdentifier>& objects) {
        std::optional<ModelMaps> result;
        auto steps = ObjectRendering::RenderModelMaps(objects, view, nullptr, _services);
        auto step = steps.begin();
        EXPECT_TRUE(run.RunUntil([&] {
            if (step == std::default_sentinel) {
                return true;
            }
            if (*step) {
                result = std::move(**step);
            }
            ++step;
            return false;
        }));
        return result;
    };

    // The whole plant: which object each pixel shows, and the four that show most.
    const std::optional<ModelMaps> plant = maps(all);
    ASSERT_TRUE(plant);
    // Every pixel that shows an object lies before the far plane, the plant's shapes included.
    const float farPlane = run.MainCamera().FarClipPlane();
    std::size_t onFarPlane = 0;
    for (std::size_t i = 0; i < plant->Ids.Values().size(); ++i) {
        onFarPlane +=
            plant->Ids.Values()[i] < all.size() && plant->Depths.Values()[i] >= farPlane * 0.999F ? 1 : 0;
    }
    EXPECT_EQ(onFarPlane, 0U);
    // And every pixel that shows none lies on the far plane, behind every object.
    std::size_t emptyBefore = 0;
    for (std::size_t i = 0; i < plant->Ids.Values().size(); ++i) {
        emptyBefore +=
            plant->Ids.Values()[i] == BackgroundColor && plant->Depths.Values()[i] < farPlane * 0.999F ? 1
                                                                                                       : 0;
    }
    EXPECT_EQ(emptyBefore, 0U);
    std::map<std::uint32_t, int> shown;
    for (const std::uint32_t key : plant->Ids.Values()) {
        if (key < all.size()) {
            ++shown[key];
        }
    }
    std::vector<std::pair<int, std::uint32_t>> largest;
    for (const auto& [key, pixels] : shown) {
        largest.emplace_back(pixels, key);
    }
    std::sort(largest.rbegin(), largest.rend());
    ASSERT_GE(largest.size(), 4U) << "the plant shows several objects";
    std::vector<ElementIdentifier> drawing;
    for (std::size_t i = 0; i < 4; ++i) {
        drawing.push_back(all[largest[i].second]);
    }

    // Object 1 is selected, object 2 turns blue the frame before the drawing starts, and the highlight
    // paints every element in the background colour.
    model::render::MeshController::SetUseBackgroundColor(true);
    _services.Meshes->UpdateColors();
    struct Unhighlight {
        model::render::MeshController* meshes;
        ~Unhighlight() {
            model::render::MeshController::SetUseBackgroundColor(false);
            meshes->UpdateColors();
        }
    } unhighlight{_services.Meshes};
    auto* selection = interaction::Selection::Installed();
    ASSERT_NE(selection, nullptr);
    selection->SetSelection(drawing[1], interaction::SelectOperation::Exclusive);
    ASSERT_TRUE(run.RunUntil([&] { return selection->SelectedObject() == drawing[1]; }));
    const math::types::Color32 blue(0, 0, 255, 255);
    storage.GetElementProperties(drawing[2]).SetFilledColor(blue);
    const std::optional<ModelMaps> objects = maps(drawing);
    ASSERT_TRUE(objects);

    std::map<std::uint32_t, int> misplaced;
    std::map<std::uint32_t, int> foreign;
    for (int y = 0; y < view.Height; ++y) {
        for (int x = 0; x < view.Width; ++x) {
            const std::uint32_t key = objects->Ids(x, y);
            if (key != BackgroundColor && key >= drawing.size()) {
                ++foreign[key];
            }
            const std::uint32_t before = plant->Ids(x, y);
            for (std::uint32_t i = 0; i < drawing.size(); ++i) {
                if (before < all.size() && all[before] == drawing[i] && key != i) {
                    ++misplaced[i];
                }
            }
        }
    }
    EXPECT_TRUE(foreign.empty()) << "pixels of no object of the drawing, e.g. key " << foreign.begin()->first;
    for (std::uint32_t i = 0; i < drawing.size(); ++i) {
        EXPECT_EQ(misplaced[i], 0) << "object " << i << " of " << largest[i].first << " pixels";
    }

    // The edge test outlines each object where it meets the empty background: an object's pixel with
    // nothing to its right or below (and no other object there) is an edge of that object.
    const Grid<std::uint32_t> edges =
        EdgeDetector(objects->Ids, objects->Depths, objects->Normals, farPlane, view.DistancePerPixel)
            .Detect();
    std::map<std::uint32_t, int> outlined;
    std::map<std::uint32_t, int> lost;
    for (int y = 0; y + 1 < view.Height; ++y) {
        for (int x = 0; x + 1 < view.Width; ++x) {
            const std::uint32_t key = objects->Ids(x, y);
            const std::uint32_t right = objects->Ids(x + 1, y);
            const std::uint32_t below = objects->Ids(x, y + 1);
            const auto empty = [](std::uint32_t k) { return k == BackgroundColor; };
            if (empty(key) || (!empty(right) && !empty(below)) || (!empty(right) && right != key) ||
                (!empty(below) && below != key)) {
                continue;
            }
            ++(edges(x, y) == key ? outlined : lost)[key];
        }
    }
    for (std::uint32_t i = 0; i < drawing.size(); ++i) {
        EXPECT_GT(outlined[i], 0) << "object " << i;
        EXPECT_EQ(lost[i], 0) << "object " << i << " of " << outlined[i] << " outline pixels";
    }

    // The plant is shown again as it was, with the new colour, the selection and the highlight.
    EXPECT_FALSE(_services.Meshes->OwnColorsOnly());
    EXPECT_EQ(storage.GetElementProperties(drawing[2]).GetFilledColor(), blue);
    EXPECT_EQ(selection->SelectedObject(), drawing[1]);
    for (const ElementIdentifier& id : all) {
        ASSERT_TRUE(storage.GetElementProperties(id).GetEnabled());
    }
    storage.GetElementProperties(drawing[2]).SetFilledColor(std::nullopt);
    selection->ClearSelection();
}

TEST_F(ModelScreenShotUiTest, APassDroppedInItsBatchLoopGivesTheCameraAndTheLoadOrderBack) {
    const float size = run.MainCamera().OrthographicSize();
    const auto calculator = model::render::MeshController::ActiveMeshLoadOrderCalculator();
    {
        model::render::RenderBuffer buffer(64, 64, false, false);
        auto steps = ObjectRendering::GetScreenShot<int>(
            ObjectRendering::DrawingShaders().Normal, buffer, size + 25.0F, [](Grid<Color32>) { return 1; },
            _services);
        auto step = steps.begin();
        // In the batch loop: the printing load order is in place and the camera has the pass's size.
        ASSERT_TRUE(run.RunUntil([&] {
            EXPECT_FALSE(step == std::default_sentinel);
            EXPECT_FALSE(*step) << "no value before the batches are drawn";
            ++step;
            return model::render::MeshController::ActiveMeshLoadOrderCalculator() != calculator;
        }));
        EXPECT_EQ(run.MainCamera().OrthographicSize(), size + 25.0F);
        buffer.Dispose();
    }
    EXPECT_EQ(run.MainCamera().OrthographicSize(), size);
    EXPECT_EQ(model::render::MeshController::ActiveMeshLoadOrderCalculator(), calculator);
}

}  // namespace
}  // namespace qzr::output::drawings
