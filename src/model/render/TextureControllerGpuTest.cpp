/*
 * Draws a textured square into a small off-screen picture on the graphics device and checks the
 * colours at a few chosen pixels. The fixture owns a test clock, an executor and a scene holding
 * one texture registry and one mesh combiner. Each test hands the registry pictures made in
 * memory, gives the mesh a use of one of them, and steps frames until the level is loaded and the
 * combiner is idle. Only then does it render and read the pixels back. The pictures have flat
 * colour areas, so a wrong side, cube face or direction shows up as a wrong colour.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "engine/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuTestSupport.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/render/DemoPlantTestSupport.h"
#include "model/render/IViewCamera.h"
#include "model/render/MeshCombiner.h"
#include "model/render/MeshController.h"
#include "model/render/RenderController.h"
#include "model/render/TextureController.h"
#include "model/render/TextureSources.h"
#include "model/streaming/MeshGroup.h"
#include "model/streaming/MeshStorage.h"
#include "shared/images/ImageCodec.h"
#include "testing/core/TestClock.h"
#include "testing/model/ShapeTestScene.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::model::render {
namespace {

namespace SM = SerializationModel;
using math::types::Color32;
using math::types::Vector2;
using math::types::Vector3;

constexpr int kSize = 64;
// The square faces away from the light: a channel it shows is lit by the ambient light alone.
constexpr int kLit = 30;
// The two limits leave a gap on purpose: a channel between 12 and 30 passes neither a lit nor a
// dark check, so a half-blended colour cannot count as either.
constexpr int kDark = 12;

// A PNG whose left half (as seen in the file) is `left` and right half `right`.
std::vector<std::uint8_t> Halves(int size, Color32 left, Color32 right) {
    // Four bytes a pixel, row after row. With size 16, columns 0 to 7 take the left colour and 8
    // to 15 the right one. Since all rows are equal, it makes no difference whether row 0 is the
    // top or the bottom.
    shared::Image image;
    image.width = size;
    image.height = size;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const Color32 c = x < size / 2 ? left : right;
            image.rgba.insert(image.rgba.end(), {c.r, c.g, c.b, c.a});
        }
    }
    return shared::ImageCodec::EncodePng(image);
}

// A textured element seen head-on: the camera looks along +Z at a square of side 2 at the origin that
// fills the middle half of the picture, drawn through the combiner and the texture registry.
class TexturedElementGpuTest : public ::testing::Test {
protected:
    // The registry gets neither a package list nor file paths, so the tests can only use textures
    // added from bytes. It has no memory source either, which means it plans within the smallest
    // budget; the test pictures are tiny for that reason too.
    void SetUp() override {
        QZR_REQUIRE_GPU();
        // A half-height of 2 at the square's distance.
        eye = std::make_unique<testing::OffscreenMainCamera>(Vector3(0, 0, -4), 53.13F, target);
        registry = engine::SceneObject::Create("Textures")
                       ->AddComponent<TextureController>(
                           &eye->View(), TextureController::Services{nullptr, nullptr, &executor, {}});
        combiner = engine::SceneObject::Create("Combiner")->AddComponent<MeshCombiner>(nullptr);
        Frame();
    }
    // GoogleTest also calls this when SetUp ended early; the pointer is then still null and
    // resetting it does nothing.
    void TearDown() override { eye.reset(); }

    void Frame() {
        // The registry plans at most once in MinimumTimeBetweenUpdates, one second, so a change
        // reported right after a plan needs up to four of these steps (1.2 s) before the next one.
        clock.Advance(0.3);
        engine::Application::Frame(executor);
        // The combiner's passes and builds run on workers in real time.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void FramesUntil(const std::function<bool()>& done) {
        // The bound turns a condition that never comes true into a failure instead of a hang: 2000
        // frames are 600 s on the test clock and at least 2 s of real sleeping.
        for (int i = 0; i < 2000 && !done(); ++i) {
            Frame();
        }
        ASSERT_TRUE(done());
        // These three frames run even if the condition held at once, so a change requested just
        // before the call still gets frames to be worked on before the pixels are read.
        for (int i = 0; i < 3; ++i) {
            Frame();
        }
    }

    std::shared_ptr<streaming::MeshStorage::Mesh> Square() {
        auto mesh = streaming::MeshStorage::Mesh::Create(*storage);
        mesh->SetVertices(std::vector<Vector3>{{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}});
        // u grows with x, from 0 at x = -1 to 1 at x = 1, so the left half of a Halves picture
        // covers negative x.
        mesh->SetUvs(std::vector<Vector2>{{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        // The normal points along -Z, to the camera at z = -4. One compressed value serves all
        // four corners because the square is flat.
        const auto n = streaming::NumberCompressor::CompressedNormal::Create({0, 0, -1});
        mesh->SetNormals(std::vector<streaming::NumberCompressor::CompressedNormal>{n, n, n, n});
        mesh->SetIndices(std::vector<std::int32_t>{0, 1, 2, 0, 2, 3});
        return mesh;
    }

    // The picture's pixel at a share of its width and height from the bottom left.
    Color32 At(const std::vector<Color32>& pixels, float x, float y) const {
        // For x = 0.35 and y = 0.5 this gives column 22 of row 32, index 2070. Both shares must
        // stay below 1: x = 1 would land in the next row, y = 1 beyond the last one.
        return pixels[static_cast<std::size_t>(y * kSize) * kSize + static_cast<std::size_t>(x * kSize)];
    }
    std::vector<Color32> Render() {
        eye->camera->Render();
        return engine::gputest::ReadTexture(*target);
    }

    testing::TestClock clock;
    // Declared before the scene and so destroyed after it, since the registry living in the scene
    // keeps a pointer to this executor.
    core::ExecutionController executor;
    engine::Scene scene;
    std::shared_ptr<engine::RenderTexture> target = std::make_shared<engine::RenderTexture>(kSize, kSize, 24);
    std::unique_ptr<testing::OffscreenMainCamera> eye;
    std::shared_ptr<streaming::MeshStorage> storage = std::make_shared<streaming::MeshStorage>();
    // Not owned here: both components belong to objects created in SetUp, and these pointers are
    // only for reaching them.
    TextureController* registry = nullptr;
    MeshCombiner* combiner = nullptr;
};

TEST_F(TexturedElementGpuTest, AnElementShowsItsTextureOnceLoadedAndItsColourChangesOnTop) {
    const Color32 red(255, 0, 0, 255);
    const Color32 blue(0, 0, 255, 255);
    const std::int32_t id = registry->Add2DTexture(Halves(16, red, blue));
    auto use = registry->CreateTextureIdentifier(id, {0, 0, 0});
    const auto part =
        combiner->AddMesh(streaming::MeshWithTransform(Square(), streaming::MeshTransform::Identity),
                          Color32(255, 255, 255, 255), use.get());
    // Asking for a wrapper as well keeps the wait from ending on a combiner that is idle but has
    // produced nothing to draw.
    FramesUntil([&] { return !combiner->IsWorking() && !combiner->Wrappers().empty(); });

    // Until its level is loaded the element shows the white stand-in.
    std::vector<Color32> pixels = Render();
    EXPECT_EQ(At(pixels, 0.05F, 0.5F), Color32(0, 0, 0, 255));  // background beside the square
    // The picture is 4 units wide at the square, so share 0.35 is x = -0.6 and u = 0.2, in the red
    // half; 0.65 is u = 0.8, in the blue half. Shares 0.05 and 0.95 are x = -1.8 and 1.8, beside
    // the square.
    const Color32 standIn = At(pixels, 0.35F, 0.5F);
    EXPECT_GT(standIn.r, kLit);
    EXPECT_GT(standIn.g, kLit);
    EXPECT_GT(standIn.b, kLit);

    use->Enabled = true;
    // Setting the flag alone is not enough: the registry learns of a changed use through this call
    // and acts on it in its next update.
    registry->UpdateTextureUsage(*use);
    auto state = use->Configuration().State;
    FramesUntil([&] { return state->LoadedLodLevel().has_value(); });
    pixels = Render();
    const Color32 left = At(pixels, 0.35F, 0.5F);
    const Color32 right = At(pixels, 0.65F, 0.5F);
    EXPECT_GT(left.r, kLit);
    EXPECT_LT(left.b, kDark);
    EXPECT_GT(right.b, kLit);
    EXPECT_LT(right.r, kDark);
    EXPECT_EQ(At(pixels, 0.95F, 0.5F), Color32(0, 0, 0, 255));

    // A yellow element keeps the red half and darkens the blue one.
    combiner->SetMeshColor(part, Color32(255, 255, 0, 255));
    FramesUntil([&] { return !combiner->IsWorking(); });
    pixels = Render();
    // The element's colour multiplies the texture: red times yellow stays (255, 0, 0), while blue
    // times yellow is black. The blue channel is the telling check, as it was lit before the
    // change.
    EXPECT_GT(At(pixels, 0.35F, 0.5F).r, kLit);
    EXPECT_LT(At(pixels, 0.65F, 0.5F).b, kDark);

    // Without its texture the element is plain yellow, and with it again textured.
    combiner->SetMeshTexture(part, nullptr);
    FramesUntil([&] { return !combiner->IsWorking() && !combiner->OptimizationsPossible(); });
    pixels = Render();
    // Green tells the two states apart: neither half of the texture has any, so it can only be lit
    // when the yellow is drawn without the texture.
    EXPECT_GT(At(pixels, 0.65F, 0.5F).g, kLit);
    EXPECT_GT(At(pixels, 0.35F, 0.5F).g, kLit);
    combiner->SetMeshTexture(part, use.get());
    FramesUntil([&] { return !combiner->IsWorking() && !combiner->OptimizationsPossible(); });
    pixels = Render();
    EXPECT_LT(At(pixels, 0.35F, 0.5F).g, kDark);
    EXPECT_LT(At(pixels, 0.65F, 0.5F).b, kDark);
}

TEST_F(TexturedElementGpuTest, ACubePanoramaColoursTheElementFromTheFaceItLooksAt) {
    // Every face red but the one ahead of the panorama's unturned view.
    registry->SetCubeImageBuilder([](std::span<const std::uint8_t>, SM::TextureProjectionType,
                                     std::int32_t& next, const TextureController::LevelCallback& done) {
        SM::TextureFrameCollection frames;
        // Stored faces are numbered 1 to 6, not from 0; ConvertFaceIndexToFace rejects other
        // values.
        for (int face = 1; face <= 6; ++face) {
            const Color32 c = face == static_cast<int>(SM::CubemapFace::PositiveZ) ? Color32(0, 255, 0, 255)
                                                                                   : Color32(255, 0, 0, 255);
            frames.Frames.push_back({Halves(8, c, c), static_cast<SM::CubemapFace>(face)});
        }
        SM::TextureLodInfo level;
        level.Width = 8;
        level.Height = 8;
        level.FrameCount = 6;
        level.FileFormat = SM::ImageFileFormat::Png;
        // Each level needs a number of its own from the registry's counter, because the frames of
        // an added texture are looked up by file id.
        level.FileId = ++next;
        done(std::move(frames), level);
    });
    SM::Panorama view;
    // The picture's content is irrelevant, as the builder above ignores it and paints its own
    // faces.
    view.TextureId = registry->AddProjectionTexture(Halves(8, {}, {}), SM::TextureProjectionType::Cube);
    view.ProjectionType = SM::TextureProjectionType::Cube;
    // The panorama sits where the camera is, so both see the square along the same rays. Even a
    // corner lies in direction (1, 1, 4), where z is the largest part, so the whole square falls
    // on the face ahead.
    view.Position = {0, 0, -4};
    auto use = registry->CreateTextureIdentifier(view, false);
    ASSERT_NE(use, nullptr);
    use->Enabled = true;
    registry->UpdateTextureUsage(*use);
    combiner->AddMesh(streaming::MeshWithTransform(Square(), streaming::MeshTransform::Identity),
                      Color32(255, 255, 255, 255), use.get());
    auto state = use->Configuration().State;
    FramesUntil([&] {
        return state->LoadedLodLevel().has_value() && !combiner->IsWorking() && !combiner->Wrappers().empty();
    });
    const std::vector<Color32> pixels = Render();
    const Color32 middle = At(pixels, 0.5F, 0.5F);
    EXPECT_GT(middle.g, kLit);
    EXPECT_LT(middle.r, kDark);
    EXPECT_EQ(At(pixels, 0.05F, 0.5F), Color32(0, 0, 0, 255));
}

// The demo plant's tank drawn through the mesh controller, once with the package's texture on its part and
// once with a panorama projected onto it: what each source gives shows on the screen.
TEST_F(TexturedElementGpuTest, TheTankShowsItsPartsTextureOrThePanoramaProjectedOntoIt) {
    test::DemoPlantTables tables;
    core::Guid tank;
    for (const auto& object : testing::SamplePlant::Build().Objects) {
        if (object.Name == "T-201") {
            tank = object.Uid;
        }
    }
    elements::ElementIdentifier element;
    // Stops the test if no object carried the name, since the identifier would then be empty and
    // everything below depends on it.
    ASSERT_TRUE(tables.Elements->TryGetElementStorageIdentifier(tank, element));
    const Color32 red(255, 0, 0, 255);
    const Color32 blue(0, 0, 255, 255);
    const Color32 green(0, 255, 0, 255);
    // Every cube face green but the one ahead, which is blue.
    registry->SetCubeImageBuilder([&](std::span<const std::uint8_t>, SM::TextureProjectionType,
                                      std::int32_t& next, const TextureController::LevelCallback& done) {
        SM::TextureFrameCollection frames;
        for (int face = 1; face <= 6; ++face) {
            const Color32 c = face == static_cast<int>(SM::CubemapFace::PositiveZ) ? blue : green;
            frames.Frames.push_back({Halves(8, c, c), static_cast<SM::CubemapFace>(face)});
        }
        SM::TextureLodInfo level;
        level.Width = level.Height = 8;
        level.FrameCount = 6;
        level.FileFormat = SM::ImageFileFormat::Png;
        level.FileId = ++next;
        done(std::move(frames), level);
    });
    auto textures = std::make_shared<SM::TextureCollection>();
    textures->Textures.push_back({registry->Add2DTexture(Halves(16, red, blue)), core::Guid::NewGuid(), {}});
    // The texture is tied to the tank by its GUID, with the same 0 that the mesh below gets as its
    // part number.
    textures->Textures.back().Mapping[tank] = {0};
    auto panoramas = std::make_shared<SM::PanoramaCollection>();
    SM::Panorama view;
    view.TextureId = registry->AddProjectionTexture(Halves(8, {}, {}), SM::TextureProjectionType::Cube);
    view.ProjectionType = SM::TextureProjectionType::Cube;
    view.Position = {0, 0, -4};
    view.ObjectUid = tank;
    panoramas->Panoramas.push_back(view);
    // A spherical panorama at the same place, unturned: what lies ahead of the camera shows in the
    // picture's right quarter (the panorama's own frame is a quarter turn from the scene's), painted blue.
    shared::Image sphere;
    sphere.width = 16;
    sphere.height = 8;
    for (int y = 0; y < sphere.height; ++y) {
        for (int x = 0; x < sphere.width; ++x) {
            // Straight ahead is share 0.75 of the width, the border between columns 11 and 12. A
            // column spans 22.5 degrees, and the sampled points at x = -0.6 and 0.6 lie about 8.5
            // degrees off, or 0.38 of a column. That stays between the two column centres, so
            // blending neighbours adds no green.
            const Color32 c = x >= 11 && x <= 12 ? blue : green;
            sphere.rgba.insert(sphere.rgba.end(), {c.r, c.g, c.b, c.a});
        }
    }
    auto spherical = std::make_shared<SM::PanoramaCollection>();
    // The copy keeps the position and the tank's GUID; only the texture and the kind of projection
    // differ.
    SM::Panorama sphereView = view;
    sphereView.TextureId = registry->Add2DTexture(shared::ImageCodec::EncodePng(sphere));
    sphereView.ProjectionType = SM::TextureProjectionType::Spherical;
    spherical->Panoramas.push_back(sphereView);

    struct Case {
        const char* kind;
        std::shared_ptr<SM::TextureCollection> textures;
        std::shared_ptr<SM::PanoramaCollection> panoramas;
        Color32 left;
        Color32 right;
    };
    for (const Case& c : {Case{"texture of the part", textures, nullptr, red, blue},
                          Case{"cube panorama of the element", nullptr, panoramas, blue, blue},
                          Case{"spherical panorama of the element", nullptr, spherical, blue, blue}}) {
        SCOPED_TRACE(c.kind);
        // Each case gets its own sources and mesh controller, while the registry, the combiner and
        // the added textures are shared by all three.
        engine::SceneObject* sources = engine::SceneObject::Create("Sources");
        MeshController::Dependencies dependencies;
        dependencies.ElementStorage = tables.Elements;
        dependencies.MeshCombiner = combiner;
        dependencies.ModelTextures =
            sources->AddComponent<ModelTextureController>(tables.Elements, c.textures);
        dependencies.Panoramas =
            sources->AddComponent<PanoramaProjectionController>(tables.Elements, c.panoramas);
        auto* meshes = sources->AddComponent<MeshController>(dependencies);
        Frame();
        const streaming::MeshIdentifier level(streaming::PartIdentifier(element, 0), 0);
        meshes->CreateMesh({level, std::make_shared<streaming::MeshGroup>(std::vector{Square()}), nullptr});
        // The use belongs to the mesh controller's side, so the pointer must not be followed once
        // the sources are destroyed below.
        const TextureIdentifier* use = meshes->GetObjectTextureIdentifier(level.PartIdentifier);
        ASSERT_NE(use, nullptr);
        const auto state = use->Configuration().State;
        // Nothing in this test enables the use or reports it, so a loaded level also shows that
        // creating the mesh did so.
        FramesUntil([&] {
            return state->LoadedLodLevel().has_value() && !combiner->IsWorking() &&
                   !combiner->Wrappers().empty();
        });
        const std::vector<Color32> pixels = Render();
        const Color32 left = At(pixels, 0.35F, 0.5F);
        const Color32 right = At(pixels, 0.65F, 0.5F);
        // Compares presence, not brightness: for the part's texture the left pixel must have red
        // above 30 and blue not above it. The cast prints the channel as a number instead of a
        // character.
        EXPECT_EQ(left.r > kLit, c.left.r > 0) << int(left.r);
        EXPECT_EQ(left.b > kLit, c.left.b > 0) << int(left.b);
        EXPECT_EQ(right.r > kLit, c.right.r > 0) << int(right.r);
        EXPECT_EQ(right.b > kLit, c.right.b > 0) << int(right.b);
        // Green marks every wrong direction in both panoramas, so a green pixel here means the
        // projection looked the wrong way.
        EXPECT_LT(left.g, kDark);
        EXPECT_EQ(At(pixels, 0.05F, 0.5F), Color32(0, 0, 0, 255));
        // Its geometry gone, the element's use is switched off.
        meshes->DeleteMesh(level);
        EXPECT_FALSE(use->Enabled);
        engine::DestroyImmediate(sources);
        // The next case waits for a wrapper to appear; one left over from this case would satisfy
        // that wait too early.
        FramesUntil([&] { return !combiner->IsWorking() && combiner->Wrappers().empty(); });
    }
}

}  // namespace
}  // namespace qzr::model::render
