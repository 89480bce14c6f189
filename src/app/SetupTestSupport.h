#pragma once

// The assembled program on the demo plant without a window: the package written to a temporary folder,
// the start scene started on an offscreen screen, frames run until the whole plant is loaded and at rest,
// and a click where a part shows.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/Setup.h"
#include "app/StartScene.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/Globals.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/text/FontLibrary.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/input/GestureController.h"
#include "math/geometry/Math3D.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/OctreeRepository.h"
#include "model/render/MeshController.h"
#include "testing/core/CapturingLogger.h"
#include "testing/sample/SamplePackage.h"
#include "trees/ObjectTypeRegistry.h"

namespace qzr::app::test {

// The installations of the start-up in the order the log names them as `done` ("installed" or
// "uninstalled").
inline std::vector<std::string> InstallationSteps(const testing::CapturingLogger& log,
                                                  const std::string& done) {
    const std::string prefix = "Setup: " + done + " ";
    std::vector<std::string> steps;
    for (const std::string& line : log.Texts(core::LogLevel::Debug)) {
        if (line.rfind(prefix, 0) == 0) {
            steps.push_back(line.substr(prefix.size()));
        }
    }
    return steps;
}

// The installations that come before the package is read, in start-up order.
inline const std::vector<std::string> kFirstInstallations = {
    "core",  "platform",    "model", "attributes", "model hierarchy", "interaction",
    "trees", "annotations", "tools", "sketches",   "output",          "remote"};

// Every part at the coarsest of its near levels that still draws it: the whole plant, whatever the budget of
// the load order, in shapes close to the finest (the pictures and picks of these tests compare with the
// parts' own places). A package's three coarsest levels are for far views: thin members have no triangles
// there and the others are cruder than the pictures may tell.
class AllPartsCoarsest final : public model::streaming::IMeshLoadOrderCalculator {
public:
    static constexpr std::int32_t NearLevels = 3;

    AllPartsCoarsest(const model::OctreeRepository& octree, model::elements::ElementStorage& elements) {
        for (const auto& part : octree.Octree()->Items()) {
            const auto info = elements.GetElementProperties(part.ElementIdentifier).GetPartInfo(part.PartId);
            std::int32_t lod = std::min<std::int32_t>(info.MaxLod(), NearLevels - 1);
            while (lod > 0 && info.GetTriangleCount(lod) == 0) {
                --lod;
            }
            _ids.emplace_back(part, lod);
        }
    }
    base::Generator<model::streaming::MeshIdentifier> GetMeshesToLoad(
        math::types::Vector3, model::streaming::FrustumPlanes) override {
        for (const auto& id : _ids) {
            co_yield id;
        }
    }

private:
    std::vector<model::streaming::MeshIdentifier> _ids;
};

// Red, green and blue as a direction, so that lighting (which scales them) does not matter.
inline float ColourAgreement(const math::types::Color32& a, const math::types::Color32& b) {
    const math::types::Vector3 x(a.r, a.g, a.b);
    const math::types::Vector3 y(b.r, b.g, b.b);
    if (x.magnitude() < 1.0F || y.magnitude() < 1.0F) {
        return x.magnitude() < 1.0F && y.magnitude() < 1.0F ? 1.0F : 0.0F;
    }
    return math::types::Vector3::Dot(x, y) / (x.magnitude() * y.magnitude());
}

// The main camera's background colour.
// These pictures tell the plant from a plain background: the user's background colour setting puts one in
// place of the sky (the colour the scene camera clears to without it).
inline void UsePlainBackground() {
    if (auto* gui = core::GuiStateHandler::Instance()) {
        gui->Set(core::ConfigKey::BackgroundColor, std::string("#314D79"));
    }
}

inline bool IsBackground(const math::types::Color32& pixel) {
    return std::abs(pixel.r - 49) <= 2 && std::abs(pixel.g - 77) <= 2 && std::abs(pixel.b - 121) <= 2;
}

// What a picture of the plant shows where `camera` projects the parts of the loaded octree.
struct PlantPicture {
    int Plant = 0;     // pixels that are not background
    int Inside = 0;    // part centres that project into the picture
    int Hit = 0;       // of these, the ones that show something other than background
    int Coloured = 0;  // of these, the ones in the colour of a part
    int Outside = 0;   // pixels (every fourth way) outside the screen box of all parts
    std::vector<std::pair<int, int>> StrayOutside;  // of these, the ones that are not background
};

// `pixel(x, y)` reads the picture in the camera's screen pixels (y up from the bottom).
template <typename Pixel>
PlantPicture ReadPlantPicture(const Pixel& pixel, int width, int height, const engine::Camera& camera,
                              const model::OctreeRepository& octree,
                              model::elements::ElementStorage& elements) {
    PlantPicture result;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            result.Plant += IsBackground(pixel(x, y)) ? 0 : 1;
        }
    }
    std::vector<math::types::Color32> colours;
    for (const auto& part : octree.Octree()->Items()) {
        colours.push_back(
            elements.GetElementProperties(part.ElementIdentifier).GetDefaultPartColor(part.PartId));
    }
    float minX = static_cast<float>(width), minY = static_cast<float>(height), maxX = 0, maxY = 0;
    for (const auto& part : octree.Octree()->Items()) {
        const auto bounds = elements.GetElementProperties(part.ElementIdentifier).GetPartBounds(part.PartId);
        for (int corner = 0; corner < 8; ++corner) {
            const math::types::Vector3 c =
                bounds.center + math::types::Vector3::Scale(
                                    math::types::Vector3(corner & 1 ? 1.0F : -1.0F, corner & 2 ? 1.0F : -1.0F,
                                                         corner & 4 ? 1.0F : -1.0F),
                                    bounds.extents);
            const math::types::Vector3 s = camera.WorldToScreenPoint(c);
            minX = std::min(minX, s.x);
            maxX = std::max(maxX, s.x);
            minY = std::min(minY, s.y);
            maxY = std::max(maxY, s.y);
        }
        const math::types::Vector3 s = camera.WorldToScreenPoint(bounds.center);
        const int x = static_cast<int>(s.x);
        const int y = static_cast<int>(s.y);
        if (s.z <= 0 || x < 0 || y < 0 || x >= width || y >= height) {
            continue;
        }
        ++result.Inside;
        const math::types::Color32 p = pixel(x, y);
        if (IsBackground(p)) {
            continue;
        }
        ++result.Hit;
        for (const math::types::Color32& c : colours) {
            if (ColourAgreement(p, c) > 0.97F) {
                ++result.Coloured;
                break;
            }
        }
    }
    for (int y = 0; y < height; y += 4) {
        for (int x = 0; x < width; x += 4) {
            if (x < minX - 2 || x > maxX + 2 || y < minY - 2 || y > maxY + 2) {
                ++result.Outside;
                if (!IsBackground(pixel(x, y))) {
                    result.StrayOutside.emplace_back(x, y);
                }
            }
        }
    }
    return result;
}

class DemoPlantRun {
public:
    static constexpr int Width = 320;
    static constexpr int Height = 240;

    DemoPlantRun()
        : DemoPlantRun(std::filesystem::temp_directory_path() /
                       ("qzr-setup-gpu-test-" + std::to_string(::getpid()))) {}
    // The package written to `root` and opened at `address` (the folder itself when empty, or a web
    // server's address that serves the folder); `beforeOpening` may add files to the package first.
    explicit DemoPlantRun(std::filesystem::path root, std::string address = {},
                          const std::function<void(const std::filesystem::path&)>& beforeOpening = {})
        : Root(std::move(root)),
          Plant(testing::SamplePlant::Build()),
          Screen(std::make_shared<engine::RenderTexture>(Width, Height, 24, 1)) {
        std::filesystem::remove_all(Root);
        testing::SamplePackage::Write(Plant, Root);
        if (beforeOpening) {
            beforeOpening(Root);
        }
        engine::Screen::setOffscreenTarget(Screen);
        engine::SceneRenderer::Install();
        core::Globals::LoadedProjectPath = address.empty() ? Root.string() : address;
        Start = CreateStartScene(Kinds, Jobs, Fonts);
        MainCamera = Start.MainCamera;
        ViewSelection = Start.Selection;
        Fitting = Start.Fitting;
        Startup = core::InstanceLocator::Resolve<app::Setup>();
    }
    ~DemoPlantRun() {
        engine::Application::setRenderer(nullptr);
        engine::Screen::setOffscreenTarget(nullptr);
        core::Globals::LoadedProjectPath.clear();
        std::filesystem::remove_all(Root);
    }

    // Runs frames until `condition` holds or two minutes have passed: each wait has its own deadline.
    template <typename Condition>
    bool RunUntil(Condition condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!condition() && std::chrono::steady_clock::now() < deadline) {
            engine::Application::Frame(Jobs);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return condition();
    }

    // Waits for the start-up, then loads every part and waits for the streaming to come to rest.
    void LoadWholePlant() {
        ASSERT_NE(Startup, nullptr);
        ASSERT_TRUE(RunUntil([&] { return Startup->State() != Setup::LoadState::Loading; }));
        ASSERT_EQ(Startup->State(), Setup::LoadState::Loaded) << Startup->Failure();
        model::render::MeshController::SetActiveMeshLoadOrderCalculator(
            std::make_shared<AllPartsCoarsest>(Octree(), Elements()));
        UsePlainBackground();
        for (int i = 0; i < 5; ++i) {
            engine::Application::Frame(Jobs);
        }
        ASSERT_TRUE(RunUntil([&] { return Startup->IsSettled(); }));
    }

    const model::OctreeRepository& Octree() const {
        return *core::InstanceLocator::Resolve<model::OctreeRepository>();
    }
    model::elements::ElementStorage& Elements() const {
        return core::InstanceLocator::Resolve<model::elements::MasterElementStorage>()
            ->GetThreeDElementStorage();
    }
    const engine::Camera& Camera() const { return *MainCamera->CameraComponent(); }

    // The element that a test of every loaded triangle finds nearest along `ray`.
    std::optional<model::elements::ElementIdentifier> NearestElement(const math::types::Ray& ray) const {
        auto* meshController = core::InstanceLocator::Resolve<model::render::MeshController>();
        std::optional<model::elements::ElementIdentifier> best;
        float bestDistance = std::numeric_limits<float>::infinity();
        for (const auto& [part, levels] : meshController->LoadedMeshParts().Drawn()) {
            // A level that draws nothing is booked without meshes.
            if (levels.front().MeshGroup == nullptr) {
                continue;
            }
            const auto shapes = meshController->GetShapeDefinitions(part);
            const auto& meshes = levels.front().MeshGroup->Meshes();
            for (std::size_t m = 0; m < meshes.size(); ++m) {
                if (!meshes[m]) {
                    continue;
                }
                const auto matrix = shapes && m < shapes->size() ? (*shapes)[m].Transform.CreateMatrix()
                                                                 : math::types::Matrix4x4::identity;
                const auto vertices = meshes[m]->Vertices()->Synchronized();
                const auto indices = meshes[m]->Indices()->Synchronized();
                for (int k = 0; k + 2 < indices.Count(); k += 3) {
                    float t = 0.0F;
                    if (math::Math3D::TriangleRayIntersection(
                            ray, t, matrix.MultiplyPoint3x4(vertices[indices[k]]),
                            matrix.MultiplyPoint3x4(vertices[indices[k + 1]]),
                            matrix.MultiplyPoint3x4(vertices[indices[k + 2]])) &&
                        t < bestDistance) {
                        bestDistance = t;
                        best = part.ElementIdentifier;
                    }
                }
            }
        }
        return best;
    }

    struct Target {
        math::types::Vector2 Click;
        model::elements::ElementIdentifier Element;
    };
    // Where the centre of the biggest part shows, so that it is plain to see, and the element a click
    // there must select.
    std::optional<Target> BiggestVisiblePart() const {
        std::optional<Target> target;
        float biggest = 0.0F;
        for (const auto& part : Octree().Octree()->Items()) {
            const auto bounds =
                Elements().GetElementProperties(part.ElementIdentifier).GetPartBounds(part.PartId);
            const math::types::Vector3 s = Camera().WorldToScreenPoint(bounds.center);
            if (s.z <= 0 || s.x < 10 || s.y < 10 || s.x >= Width - 10 || s.y >= Height - 10 ||
                bounds.extents.magnitude() <= biggest) {
                continue;
            }
            if (const auto nearest =
                    NearestElement(Camera().ScreenPointToRay(math::types::Vector3(s.x, s.y, 0.0F)))) {
                biggest = bounds.extents.magnitude();
                target = Target{math::types::Vector2(s.x, s.y), *nearest};
            }
        }
        return target;
    }

    // A click of the pointer at `position`, as the view hands it to the gestures.
    static void Click(const math::types::Vector2& position) {
        interaction::PointerEventData pointer;
        pointer.position = position;
        core::InstanceLocator::Resolve<interaction::GestureController>()->OnPointerClick(pointer);
    }

    std::filesystem::path Root;
    testing::SamplePlant Plant;
    // The job executor and the kinds of tree objects of the run, which outlive its scene.
    core::ExecutionController Jobs;
    trees::ObjectTypeRegistry Kinds;
    // What the start scene made; its command table outlives the scene's objects.
    StartScene Start;
    // The fonts of the run, which every text of its scene takes its faces from; they outlive the scene.
    engine::FontLibrary Fonts;
    engine::Scene Scene;
    std::shared_ptr<engine::RenderTexture> Screen;
    Setup* Startup = nullptr;
    // The start scene's main camera; it lives as long as the scene.
    interaction::MainCameraController* MainCamera = nullptr;
    // The start scene's selection.
    interaction::Selection* ViewSelection = nullptr;
    // The start scene's camera fitting.
    interaction::CameraFittingController* Fitting = nullptr;
};

}  // namespace qzr::app::test
