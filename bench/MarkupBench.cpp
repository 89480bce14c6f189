// A markup of 10^4 strokes over the 3D view and over a sheet: redrawing it after a camera move (every
// stroke is converted again from its target coordinates, kept where it comes out as before, and the
// picture drawn), a pan of the sheet
// (the strokes stay in the sheet's world; only the picture is drawn), and the pick of the stroke under the
// pointer among them, as the move tool does it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

#include "HeadlessContext.h"
#include "annotations/markup/RenderCommands.h"
#include "annotations/markup/Targets.h"
#include "annotations/markup/VectorRenderer.h"
#include "engine/device/GraphicsDevice.h"
#include "engine/gl/EglHeadlessContext.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/FontLibrary.h"

namespace {

using namespace qzr;
using annotations::RenderCommandPtr;
using Clock = std::chrono::steady_clock;
using math::types::Vector2;
using math::types::Vector3;

// Two benchmarks each build a scene with the same 10 000 strokes, time their loops by hand and
// leave averages in globals, which main prints once both have run. Draw is their common path: it
// takes stroke points from a target and gives the strokes to a renderer under that target. The
// redraw case sends the model's camera back to the markup's pose and draws with two cameras into
// one picture. The pan case moves one orthographic camera over a sheet and afterwards times picks
// among the strokes it drew. The headless context has to exist before any of this, so each
// benchmark asks for it first.
constexpr int kStrokes = 10'000;
constexpr int kPointsPerStroke = 8;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// A benchmark that is skipped or filtered out leaves its figures at 0, and main prints them so.
// The tessellation time is a part of the redraw time, not an addition to it.
double gRedrawMs = 0;
double gTessellateMs = 0;
double gPanMs = 0;
// Microseconds for one pick, which tests all strokes, not for one stroke.
double gPickUs = 0;
std::size_t gTriangles = 0;

// Strokes of free-hand length (points 12 pixels apart) all over the screen, in the target's coordinates.
std::vector<RenderCommandPtr> Strokes(const annotations::ITarget& target) {
    // The fixed seed gives both benchmarks the same screen points, run after run; only the target
    // that converts them differs.
    std::mt19937 random(7);
    // Only the first point keeps 20 pixels from the edge. The seven steps after it can lead up to
    // 84 pixels away, so a stroke may leave the screen.
    std::uniform_real_distribution<float> x(20.0F, kWidth - 20.0F);
    std::uniform_real_distribution<float> y(20.0F, kHeight - 20.0F);
    std::uniform_real_distribution<float> turn(-0.6F, 0.6F);
    std::vector<RenderCommandPtr> strokes;
    for (int i = 0; i < kStrokes; ++i) {
        Vector2 p(x(random), y(random));
        // The first heading lies within 3 radians either way, so strokes run in nearly all
        // directions; each later step bends by at most 0.6 radians, which keeps them smooth.
        float angle = turn(random) * 5.0F;
        std::vector<Vector3> points;
        for (int j = 0; j < kPointsPerStroke; ++j) {
            points.push_back(target.ConvertScreenToTargetCoordinate(p));
            angle += turn(random);
            p += Vector2(std::cos(angle), std::sin(angle)) * 12.0F;
        }
        strokes.push_back(std::make_shared<annotations::LineRenderCommand>(
            std::move(points), false, math::types::Color32(255, 0, 0, 255), 3));
    }
    return strokes;
}

// A renderer over a container of its own that draws the strokes of `target` (Strokes), and the strokes.
struct DrawnStrokes {
    std::unique_ptr<annotations::VectorRenderer> Renderer;
    // The renderer is given these same pointers; the pick loop needs them to name each stroke to
    // it.
    std::vector<RenderCommandPtr> Strokes;
};

// The container is placed by the target before the renderer is built over it, and the target is
// made active before the first stroke is added. Callers declare `fonts` ahead of the result, so
// that it is destroyed after the renderer.
DrawnStrokes Draw(const std::shared_ptr<annotations::ITarget>& target, engine::FontLibrary& fonts) {
    engine::SceneObject* container = engine::SceneObject::Create("MarkupContainer");
    target->MoveContainer(*container);
    DrawnStrokes drawn{std::make_unique<annotations::VectorRenderer>(*container, fonts), Strokes(*target)};
    drawn.Renderer->SetActiveTarget(target);
    for (const RenderCommandPtr& stroke : drawn.Strokes) {
        drawn.Renderer->AddCommand(stroke);
    }
    return drawn;
}

engine::Camera* MakeCamera(const char* name, const std::shared_ptr<engine::RenderTexture>& target) {
    auto* camera = engine::SceneObject::Create(name)->AddComponent<engine::Camera>();
    camera->setTargetTexture(target);
    // The benchmarks call Render themselves, which fixes the order of the cameras and keeps the
    // drawing inside the timed span.
    camera->setEnabled(false);
    return camera;
}

// Reading a pixel back into memory has to wait for the drawing that produces it, so the clock
// stops after the GPU's work and not just after the commands are queued. One pixel keeps the copy
// itself negligible.
void Finish(engine::RenderTexture& target) {
    std::uint8_t pixel[4];
    target.Read(*engine::GraphicsDevice::current(), engine::IntRect{0, 0, 1, 1}, pixel);
}

void BM_RedrawAfterCameraMove(benchmark::State& state) {
    if (!qzr::benchsupport::HeadlessContext()) {
        state.SkipWithError("no EGL device");
        return;
    }
    engine::FontLibrary fonts;
    engine::Scene scene;
    auto picture = std::make_shared<engine::RenderTexture>(kWidth, kHeight, 24, 4);
    engine::Camera* model = MakeCamera("Main Camera", picture);
    model->transform().setPosition({0, 2, -20});
    // As in the program, the model's camera leaves the screen drawing to the overlay.
    model->setCullingMask(~(1 << annotations::MarkupScreenLayer));
    engine::Camera* overlay = MakeCamera("Overlay", picture);
    overlay->sceneObject().transform().setPosition({0, 0, -100});
    overlay->setOrthographic(true);
    overlay->setOrthographicSize(kHeight / 2.0F);
    // Both cameras draw into the same picture. Clearing only the depth keeps the model's colours,
    // so the overlay has to render second.
    overlay->setClearFlags(engine::CameraClearFlags::Depth);
    // This mask is the exact complement of the model camera's, so no layer is drawn twice.
    overlay->setCullingMask(1 << annotations::MarkupScreenLayer);
    engine::SceneObject* canvas = engine::SceneObject::Create("Canvas");
    canvas->setLayer(annotations::MarkupScreenLayer);
    auto environment = std::make_shared<annotations::TargetEnvironment>();
    environment->MainCamera = [model] { return model; };
    environment->ScreenCanvas = [canvas] { return canvas; };
    // The target takes the pose the camera has at this moment, so the camera must be placed
    // before; MoveCamera returns it to this pose.
    auto target = std::make_shared<annotations::Targets::ThreeD>(model->transform().position(),
                                                                 model->transform().rotation(), environment);
    const DrawnStrokes drawn = Draw(target, fonts);
    annotations::VectorRenderer& renderer = *drawn.Renderer;
    // One untimed drawing keeps first-use costs out of the averages and comes before the triangles
    // are counted.
    model->Render();
    overlay->Render();
    gTriangles = renderer.TriangleCount();
    double total = 0;
    double tessellation = 0;
    std::int64_t runs = 0;
    for (auto _ : state) {
        const auto begin = Clock::now();
        // The camera goes back to the markup's pose, which redraws every stroke.
        target->MoveCamera();
        // Measured from the same start as the total, so the difference of the two averages is the
        // drawing.
        tessellation += std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        model->Render();
        overlay->Render();
        Finish(*picture);
        total += std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        ++runs;
    }
    // The lower bound of 1 avoids a division by zero when the loop made no run.
    gRedrawMs = total / static_cast<double>(std::max<std::int64_t>(runs, 1));
    gTessellateMs = tessellation / static_cast<double>(std::max<std::int64_t>(runs, 1));
}
// With a fixed count the library need not repeat the costly set-up to find one.
BENCHMARK(BM_RedrawAfterCameraMove)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_SheetPan(benchmark::State& state) {
    if (!qzr::benchsupport::HeadlessContext()) {
        state.SkipWithError("no EGL device");
        return;
    }
    engine::FontLibrary fonts;
    engine::Scene scene;
    auto picture = std::make_shared<engine::RenderTexture>(kWidth, kHeight, 24, 4);
    engine::Camera* sheetCamera = MakeCamera("SheetCamera", picture);
    sheetCamera->transform().setPosition({kWidth / 2.0F, kHeight / 2.0F, -10});
    sheetCamera->setOrthographic(true);
    sheetCamera->setOrthographicSize(kHeight / 2.0F);
    auto environment = std::make_shared<annotations::TargetEnvironment>();
    environment->SorviPidCamera = [sheetCamera] { return sheetCamera; };
    auto target = std::make_shared<annotations::Targets::SorviPid>(Vector2(kWidth / 2.0F, kHeight / 2.0F),
                                                                   kHeight / 2.0F, "sheet", environment);
    const DrawnStrokes drawn = Draw(target, fonts);
    annotations::VectorRenderer& renderer = *drawn.Renderer;
    const std::vector<RenderCommandPtr>& strokes = drawn.Strokes;
    sheetCamera->Render();
    double total = 0;
    std::int64_t frames = 0;
    for (auto _ : state) {
        // Runs from -20 to 19 over 40 frames, one full sweep: the camera goes from (620, 350) to
        // (659, 369.5).
        const float t = static_cast<float>(frames % 40) - 20.0F;
        const auto begin = Clock::now();
        sheetCamera->transform().setPosition({kWidth / 2.0F + t, kHeight / 2.0F + t * 0.5F, -10});
        sheetCamera->Render();
        Finish(*picture);
        total += std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        ++frames;
    }
    gPanMs = total / static_cast<double>(std::max<std::int64_t>(frames, 1));

    // The move tool hit-tests every stroke at the press point.
    const Vector2 press(kWidth / 2.0F, kHeight / 2.0F);
    // The camera stays where the last pan frame left it. The press point moves a pixel to the
    // right with each pick, from x = 640 to 659.
    const auto begin = Clock::now();
    constexpr int kPicks = 20;
    int hits = 0;
    for (int i = 0; i < kPicks; ++i) {
        const Vector2 canvas =
            target->ConvertScreenToCanvasPosition(press + Vector2(static_cast<float>(i), 0.0F));
        for (const RenderCommandPtr& stroke : strokes) {
            // The loop does not stop at a hit, so a pick costs 10 000 tests wherever the stroke
            // lies.
            hits += renderer.RaycastCanvas(stroke.get(), canvas) ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(hits);
    gPickUs = std::chrono::duration<double, std::micro>(Clock::now() - begin).count() / kPicks;
}
BENCHMARK(BM_SheetPan)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Printed last because the figures come from both benchmarks.
    std::printf(
        "markup of %d strokes (%d points each, %zu triangles) at %d x %d: redraw after a camera move %.1f ms "
        "(goal <= 16 ms; of it %.1f ms converting the strokes, the rest drawing the picture); sheet pan "
        "frame %.1f ms "
        "(the strokes stay, only the picture is drawn); pick of the stroke under the pointer %.0f us\n",
        kStrokes, kPointsPerStroke, gTriangles, kWidth, kHeight, gRedrawMs, gTessellateMs, gPanMs, gPickUs);
    return 0;
}
