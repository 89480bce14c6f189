/*
 * Tests the texture registry from planning to device upload, with a null graphics device and a
 * clock moved by hand. A test registers a texture, asks for a use of it, enables the use and
 * reports the change. The registry then plans levels by distance, device limits and memory budget,
 * decodes them on workers and swaps them into the texture's shared state. Fixture tests step
 * frames until the state shows the result, because decoding runs in real time while update
 * intervals follow the program's clock. Others call the planning and decoding functions directly,
 * or load levels from a package written to a temporary directory.
 */
#include "model/render/TextureController.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "engine/Application.h"
#include "engine/device/NullGraphicsDevice.h"
#include "engine/render/Cubemap.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/render/TextureLevelData.h"
#include "model/render/TextureLoadJob.h"
#include "platform/PlatformInstaller.h"
#include "platform/download/FileDownloader.h"
#include "shared/images/ImageCodec.h"
#include "testing/core/TestClock.h"
#include "testing/model/PackageWriter.h"
#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::model::render {
namespace {

namespace SM = SerializationModel;

// Leaves FileId and FileFormat unset, which is enough for the memory formula. Callers that load
// the level set both themselves.
SM::TextureLodInfo Level(int width, int height, int frames = 1) {
    SM::TextureLodInfo level;
    level.Width = width;
    level.Height = height;
    level.FrameCount = frames;
    return level;
}

TEST(TexturePlanning, ResolutionLimitsAndMemoryFollowTheRules) {
    EXPECT_EQ(TextureController::CalculateMaxAllowedTextureResolution(1.0F, true), 30000);
    EXPECT_EQ(TextureController::CalculateMaxAllowedTextureResolution(1.0F, false), 120000);
    // Up to 0.001 every distance counts as the single-precision 0.001.
    EXPECT_EQ(TextureController::CalculateMaxAllowedTextureResolution(0.0F, true),
              TextureController::CalculateMaxAllowedTextureResolution(0.001F, true));
    // Single-precision 0.001 is slightly above the decimal value, so 30000 divided by it ends just
    // short of 30000000. The two bounds allow for that without pinning an exact integer.
    EXPECT_LT(TextureController::CalculateMaxAllowedTextureResolution(0.0F, true), 30000000);
    EXPECT_GT(TextureController::CalculateMaxAllowedTextureResolution(0.0F, true), 29990000);

    // 1024 × 512 × 4 is 2097152, and times 1.333 that is 2795503.6, rounded up to 2795504. A
    // factor of 4/3 would give 2796203.
    EXPECT_EQ(TextureController::CalculateRequiredMemory(Level(1024, 512), true),
              2795504);  // × 1.333, not 4/3
    // 1000 × 600 × 4 is 2400000, times 1.333 is 3199200. With false, both sides first grow to the
    // next power of two, so the same level is counted as 1024 × 1024 × 4 × 1.333.
    EXPECT_EQ(TextureController::CalculateRequiredMemory(Level(1000, 600), true), 3199200);
    EXPECT_EQ(TextureController::CalculateRequiredMemory(Level(1000, 600), false),
              5591007);  // as 1024 × 1024
}

// Gives each test a registry without package textures, so every id comes from the test's own
// calls. Time moves only through the clock, which Frame advances before it runs one application
// frame.
class TextureControllerTest : public ::testing::Test {
protected:
    // The device has to be current before the registry exists, since the registry works with
    // textures from its start. The closing Frame lets the component start and leaves the clock a
    // tenth of a second in, which the test of the first update counts on.
    void SetUp() override {
        engine::GraphicsDevice::setCurrent(device);
        registry = engine::SceneObject::Create("Textures")
                       ->AddComponent<TextureController>(
                           nullptr, TextureController::Services{nullptr, nullptr, &executor, {}});
        Frame();
    }
    // The current device is global state, so it is cleared here. Otherwise it would carry over
    // into the next test.
    void TearDown() override { engine::GraphicsDevice::setCurrent(nullptr); }

    // The clock moves first, so the frame already sees the new time. With zero seconds a frame
    // still runs and finished worker results can arrive while program time stands still.
    void Frame(double seconds = 0.1) {
        clock.Advance(seconds);
        engine::Application::Frame(executor);
    }

    // Fills all four channels, alpha included, with one value, so that a single channel read back
    // identifies the picture. The cast comes before the multiplication so that the size is
    // computed in size_t and not in int.
    static std::vector<std::uint8_t> Png(int width, int height, std::uint8_t value = 200) {
        shared::Image image;
        image.width = width;
        image.height = height;
        image.rgba.assign(static_cast<std::size_t>(width) * height * 4, value);
        return shared::ImageCodec::EncodePng(image);
    }

    // Stands in for the package's cube builder: one level of 2-pixel faces, the face number as grey
    // value, stored in the order of `faces`.
    void UseCubeBuilder(std::vector<SM::CubemapFace> faces) {
        // The faces are captured by value because the builder is called after this function has
        // returned. The picture bytes and the projection are ignored, so what a test passes as its
        // source picture has no effect on the resulting faces.
        registry->SetCubeImageBuilder([faces](std::span<const std::uint8_t>, SM::TextureProjectionType,
                                              std::int32_t& next,
                                              const TextureController::LevelCallback& done) {
            SM::TextureFrameCollection frames;
            for (const SM::CubemapFace face : faces) {
                frames.Frames.push_back(
                    {Png(2, 2, static_cast<std::uint8_t>(10 * static_cast<int>(face))), face});
            }
            SM::TextureLodInfo level = Level(2, 2, static_cast<int>(faces.size()));
            // The counter is passed by reference and advanced here, so the registry sees that this
            // file id is taken and gives later textures other ones.
            level.FileId = ++next;
            level.FileFormat = SM::ImageFileFormat::Png;
            done(std::move(frames), level);
        });
    }

    // Levels decode on workers, in real time: frames run until the condition holds, a minute at most, the
    // program's clock moving by `secondsAFrame` each.
    void FramesUntil(const std::function<bool()>& done, double secondsAFrame = 0.3) {
        // The deadline uses the real steady clock, since the test clock does not move while
        // workers decode. Running out of time reports nothing by itself, so callers check the
        // condition again afterwards.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            Frame(secondsAFrame);
            // Gives the worker threads real time to make progress. Without the pause the loop
            // would spin through many frames and, with a nonzero step, run the program's clock far
            // ahead of the decoding.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // Members are destroyed in reverse order, so the scene with its registry ends before the
    // device and before the executor that the registry holds a pointer to. Moving the executor
    // below the scene would break this.
    testing::TestClock clock;
    core::ExecutionController executor;
    std::shared_ptr<engine::NullGraphicsDevice> device = std::make_shared<engine::NullGraphicsDevice>();
    engine::Scene scene;
    TextureController* registry = nullptr;
};

// Follows one custom texture through its whole life: rejected input, registration, loading,
// unloading and deferred removal, with the errors expected once the id is gone.
TEST_F(TextureControllerTest, CustomTexturesAreRegisteredUsedAndRemoved) {
    EXPECT_THROW(registry->Add2DTexture(std::vector<std::uint8_t>{1, 2, 3}), base::ArgumentError);
    const std::int32_t id = registry->Add2DTexture(Png(8, 4));
    const SM::TextureInfo* info = registry->GetTextureInfo(id);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->TextureType, SM::TextureType::TwoD);
    EXPECT_EQ(info->LodInfos.at(0)->Width, 8);
    EXPECT_EQ(info->LodInfos.at(0)->FileFormat, SM::ImageFileFormat::Png);
    // The state exists as soon as the texture is registered and shows the shared dummy texture
    // until a level is loaded. An id that was not handed out gives a null use and no exception.
    auto state = registry->GetTextureState(id);
    EXPECT_EQ(state->ActiveTexture(), registry->GetDummyTexture(SM::TextureType::TwoD));
    EXPECT_EQ(registry->CreateTextureIdentifier(id + 1, {}), nullptr);

    // An enabled use loads the level at the next update, at most once a second.
    auto use = registry->CreateTextureIdentifier(id, {1, 2, 3});
    ASSERT_NE(use, nullptr);
    EXPECT_EQ(use->Configuration().ProjectionType, TextureProjectionType::Uv);
    int updates = 0;
    state->OnTextureUpdated.Subscribe([&] { ++updates; });
    use->Enabled = true;
    registry->UpdateTextureUsage(*use);
    // UpdateTextureUsage only records the change. Nothing is loaded inside the call, and the work
    // begins in a later frame.
    EXPECT_TRUE(registry->HasPendingChanges());
    FramesUntil([&] { return state->LoadedLodLevel().has_value(); });
    ASSERT_EQ(state->LoadedLodLevel(), std::optional<std::int32_t>(0));
    EXPECT_NE(state->ActiveTexture(), registry->GetDummyTexture(SM::TextureType::TwoD));
    // Subscribers are told once per swap of the active texture: 1 after loading, and 2 after the
    // unloading below.
    EXPECT_EQ(updates, 1);

    // Switched off, the level goes and the stand-in comes back.
    use->Enabled = false;
    registry->UpdateTextureUsage(*use);
    // Up to 20 frames of 0.3 seconds give 6 seconds of program time, well past the minimum
    // interval between updates. Unloading needs no worker, so a plain bounded loop is enough here.
    for (int i = 0; i < 20 && state->LoadedLodLevel(); ++i) {
        Frame(0.3);
    }
    EXPECT_FALSE(state->LoadedLodLevel().has_value());
    EXPECT_EQ(updates, 2);

    registry->RemoveTexture(id);
    // Removal is deferred: the information stays readable until a later update drops the texture.
    // Only then do a second removal and a change to the old use throw.
    for (int i = 0; i < 20 && registry->GetTextureInfo(id) != nullptr; ++i) {
        Frame(0.3);
    }
    EXPECT_EQ(registry->GetTextureInfo(id), nullptr);
    EXPECT_THROW(registry->RemoveTexture(id), base::InvalidOperationError);
    EXPECT_THROW(registry->UpdateTextureUsage(*use), base::InvalidOperationError);
}

// The first update needs no update before it to wait for: textures used from the start load at once, not
// a second after the program started; from then on the updates come at most once a second.
TEST_F(TextureControllerTest, TheFirstUpdateStartsAtOnceAndTheNextOnesAtMostOnceASecond) {
    const std::int32_t id = registry->Add2DTexture(Png(8, 4));
    auto state = registry->GetTextureState(id);
    auto use = registry->CreateTextureIdentifier(id, {1, 2, 3});
    ASSERT_NE(use, nullptr);
    use->Enabled = true;
    registry->UpdateTextureUsage(*use);
    // The program's clock stands still, a tenth of a second after the start, while the level decodes on a
    // worker in real time: the update must begin without a second going by.
    const double started = clock.Now();
    // Guards the test's premise: if the clock had already passed the interval, a load could start
    // for that reason and the check would prove nothing.
    ASSERT_LT(started, TextureController::MinimumTimeBetweenUpdates);
    // A step of 0.0 keeps program time still, so the load can only come from an update that did
    // not wait for the interval.
    FramesUntil([&] { return state->LoadedLodLevel().has_value(); }, 0.0);
    ASSERT_EQ(state->LoadedLodLevel(), std::optional<std::int32_t>(0)) << "loaded before a second went by";
    EXPECT_EQ(clock.Now(), started);

    // Switched off at once, the level stays until a second after that update.
    const double loaded = clock.Now();
    use->Enabled = false;
    registry->UpdateTextureUsage(*use);
    // Steps of 0.01 seconds cover the first half second after the update. The switch-off is
    // already pending, so only the minimum interval keeps the level in place.
    while (clock.Now() < loaded + 0.5) {
        Frame(0.01);
    }
    EXPECT_TRUE(state->LoadedLodLevel().has_value());
    // 200 steps add up to 2 seconds. Together with the half second before, that is clearly beyond
    // the interval, so the pending unload must have happened by then.
    for (int i = 0; i < 200 && state->LoadedLodLevel(); ++i) {
        Frame(0.01);
    }
    EXPECT_FALSE(state->LoadedLodLevel().has_value());
}

TEST_F(TextureControllerTest, PanoramasAreCubesOrSpheresByTextureAndProjection) {
    namespace SM = SerializationModel;
    using Type = SM::TextureType;
    using Projection = SM::TextureProjectionType;
    // ownPicture means that the panorama brings its own picture data. It decides the two cases of
    // a cube texture with a spherical projection: with a picture the panorama counts as a cube,
    // without one it is neither kind.
    struct Case {
        Type type;
        Projection projection;
        bool ownPicture;
        bool cube;
        bool sphere;
    };
    for (const Case& c : {Case{Type::Cube, Projection::Cube, false, true, false},
                          Case{Type::TwoD, Projection::Spherical, false, false, true},
                          Case{Type::Cube, Projection::Spherical, true, true, false},
                          Case{Type::Cube, Projection::Spherical, false, false, false},
                          Case{Type::TwoD, Projection::Cube, false, false, false}}) {
        SM::Panorama view;
        view.ProjectionType = c.projection;
        if (c.ownPicture) {
            // One byte is enough, because the classification asks whether picture data is present
            // and does not decode it.
            view.PictureFileData = std::vector<std::uint8_t>{1};
        }
        EXPECT_EQ(TextureController::IsCubePanorama(c.type, view), c.cube)
            << static_cast<int>(c.type) << "/" << static_cast<int>(c.projection);
        EXPECT_EQ(TextureController::IsSphericalPanorama(c.type, view), c.sphere)
            << static_cast<int>(c.type) << "/" << static_cast<int>(c.projection);
    }

    const auto dummy = std::dynamic_pointer_cast<engine::Cubemap>(TextureController::GenerateDummyCubemap());
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->width(), 4);
    EXPECT_GT(dummy->mipmapCount(), 1);
    for (int face = 0; face < 6; ++face) {
        const auto& pixels = dummy->GetPixels32(static_cast<engine::CubeFace>(face));
        // 4 × 4 pixels make 16 on each face. Every one has to be opaque white, so that the dummy
        // looks the same from all directions.
        ASSERT_EQ(pixels.size(), 16U);
        EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(),
                                [](const auto& p) { return p == math::types::Color32(255, 255, 255, 255); }));
    }
}

// Planning works on textures and not on uses. Two uses of one id merge into one entry that takes
// the smallest distance and allows extreme quality if either use does.
TEST_F(TextureControllerTest, OneTextureUsedTwiceIsPlannedOnceAtItsNearestUse) {
    const std::int32_t id = registry->Add2DTexture(Png(4, 4));
    auto near = registry->CreateTextureIdentifier(id, {1, 0, 0});
    auto far = registry->CreateTextureIdentifier(id, {9, 0, 0});
    far->AllowExtremeQuality = true;
    const TextureController::TextureIdentifierCameraDistanceComparer fromOrigin{{0, 0, 0}};
    const TextureController::TextureIdentifierCameraDistanceComparer fromEight{{8, 0, 0}};
    // From the origin the uses are 1 and 9 away, so near sorts first. From x = 8 they are 7 and 1
    // away, and the order turns round.
    EXPECT_TRUE(fromOrigin(near.get(), far.get()));
    EXPECT_FALSE(fromEight(near.get(), far.get()));
    // The far use is passed first, so the nearest distance of 1 cannot come simply from taking the
    // first entry.
    const auto usages = TextureController::CalculateDistinctSortedTextures({far.get(), near.get()}, {});
    ASSERT_EQ(usages.size(), 1U);
    EXPECT_FLOAT_EQ(usages[0].NearestDistance, 1.0F);
    EXPECT_TRUE(usages[0].AllowExtremeQuality);

    TextureController::ByPriority byPriority;
    TextureController::BySize bySize;
    // No level is loaded yet, so the change in memory is the full cost of level 0: 4 × 4 × 4 ×
    // 1.333, rounded to 85 bytes, far within the budget.
    registry->CalculateLoadableTextures(usages, byPriority, bySize, 52428800);
    ASSERT_EQ(byPriority.size(), 1U);
    EXPECT_EQ(byPriority.begin()->NewLod, 0);
    EXPECT_EQ(byPriority.begin()->MemorySizeChange,
              TextureController::CalculateRequiredMemory(Level(4, 4), true));
    // With no budget at all nothing fits, not even the small reserve.
    TextureController::ByPriority none;
    TextureController::BySize noneBySize;
    registry->CalculateLoadableTextures(usages, none, noneBySize, 0);
    EXPECT_TRUE(none.empty());
}

// Uses a different grey for each face, so that a face stored in the wrong place shows up as a
// wrong number. Also covers what happens when a use is destroyed and when a load breaks off.
TEST_F(TextureControllerTest, PicturesBecomeCubeTexturesWithTheYFacesSwapped) {
    // UseCubeBuilder has not run yet at this point. The spherical picture below is accepted once a
    // builder is in place.
    EXPECT_THROW(registry->AddProjectionTexture(Png(4, 4), SM::TextureProjectionType::Spherical),
                 base::InvalidOperationError);
    const auto dummy =
        std::dynamic_pointer_cast<engine::Cubemap>(registry->GetDummyTexture(SM::TextureType::Cube));
    ASSERT_NE(dummy, nullptr);
    EXPECT_EQ(dummy->GetPixels32(engine::CubeFace::NegativeZ).front(),
              math::types::Color32(255, 255, 255, 255));

    using F = SM::CubemapFace;
    UseCubeBuilder({F::PositiveX, F::NegativeX, F::PositiveY, F::NegativeY, F::PositiveZ, F::NegativeZ});
    SM::Panorama view;
    view.ProjectionType = SM::TextureProjectionType::Spherical;
    view.PictureFileData = Png(8, 4);
    auto use = registry->CreateTextureIdentifier(view, false);
    ASSERT_NE(use, nullptr);
    // A spherical panorama with its own picture is turned into a cube texture by the builder, so
    // the use is projected as a cube although the view asked for a spherical projection.
    EXPECT_EQ(use->Configuration().ProjectionType, TextureProjectionType::Cube);
    // The state is kept separately, so it can still be examined after the use has been destroyed.
    auto state = use->Configuration().State;
    EXPECT_EQ(state->TextureInfo().TextureType, SM::TextureType::Cube);
    EXPECT_EQ(state->ActiveTexture(), dummy);

    use->Enabled = true;
    registry->UpdateTextureUsage(*use);
    FramesUntil([&] { return state->LoadedLodLevel().has_value(); });
    const auto cube = std::dynamic_pointer_cast<engine::Cubemap>(state->ActiveTexture());
    ASSERT_NE(cube, nullptr);
    const auto grey = [&](engine::CubeFace face) { return cube->GetPixels32(face).front().r; };
    // The builder writes 10 times the face number, so 10 to 60 follow the stored order. Only the
    // two Y faces change places: the value 30 stored as positive Y is found in the negative Y
    // face.
    EXPECT_EQ(grey(engine::CubeFace::PositiveX), 10);
    EXPECT_EQ(grey(engine::CubeFace::NegativeX), 20);
    EXPECT_EQ(grey(engine::CubeFace::NegativeY), 30);  // stored as positive Y
    EXPECT_EQ(grey(engine::CubeFace::PositiveY), 40);
    EXPECT_EQ(grey(engine::CubeFace::PositiveZ), 50);
    EXPECT_EQ(grey(engine::CubeFace::NegativeZ), 60);

    // A use that goes away is forgotten: its texture loses its level and nothing plans with it later.
    use.reset();
    // No frame runs between destroying the use and this check, so the level has to be released
    // during the destruction itself and not by the next update.
    EXPECT_FALSE(state->LoadedLodLevel().has_value());
    EXPECT_EQ(state->ActiveTexture(), dummy);
    // Forces a plan and runs two frames, each longer than the update interval. A pointer to the
    // destroyed use left in the registry would be read here.
    registry->ForceUpdate();
    Frame(1.5);
    Frame(1.5);

    // A stored face outside the six ends the load; the texture keeps its stand-in and later plans run.
    UseCubeBuilder({F::PositiveX, F::Undefined});
    const std::int32_t broken = registry->AddProjectionTexture(Png(8, 4), SM::TextureProjectionType::Cube);
    SM::Panorama cubeView;
    cubeView.TextureId = broken;
    cubeView.ProjectionType = SM::TextureProjectionType::Cube;
    auto brokenUse = registry->CreateTextureIdentifier(cubeView, false);
    ASSERT_NE(brokenUse, nullptr);
    brokenUse->Enabled = true;
    registry->UpdateTextureUsage(*brokenUse);
    // Lets the update begin before the wait below. If no update were running yet, the condition
    // would hold at once and the load would not be tested.
    Frame(1.5);
    FramesUntil([&] { return !registry->IsUpdating(); });
    EXPECT_FALSE(registry->IsUpdating());
    EXPECT_EQ(brokenUse->Configuration().State->ActiveTexture(), dummy);
}

// Shifts every geometry position by a fixed offset, so that a use which ignores the translation
// ends up visibly in the wrong place.
class FixedTranslation final : public math::IGeometryTranslationProvider {
public:
    std::optional<math::Vector3D> GeometryTranslation() const override { return math::Vector3D(100, 0, -50); }
};

// A use is created only when the texture's kind fits the panorama's projection. For those that
// fit, the projection matrix is checked by mapping two points through it.
TEST_F(TextureControllerTest, PanoramaUsesMatchTheirTextureKindAndLookOutFromTheirPosition) {
    auto translation = std::make_shared<FixedTranslation>();
    // The provider is global, so it is set back to null at the end of the test. Positions in later
    // tests would otherwise be shifted too.
    math::Extensions::SetGeometryTranslationProvider(translation);
    UseCubeBuilder({SM::CubemapFace::PositiveX});
    const std::int32_t flat = registry->Add2DTexture(Png(8, 4));
    const std::int32_t cube = registry->AddProjectionTexture(Png(8, 4), SM::TextureProjectionType::Cube);
    using P = SM::TextureProjectionType;
    using math::types::Quaternion;
    using math::types::Vector3;
    struct Case {
        std::int32_t texture;
        P view;
        std::optional<TextureProjectionType> expected;
        Quaternion rotation;
    };
    // The view's angles are 10, 20, 30. The spherical projection turns by the second about the
    // forward axis and by the third about the up axis, with a further quarter turn about up. The
    // cube projection uses plain Euler angles and a half turn about up. Quaternion products apply
    // the rightmost factor first, so the order of the factors matters.
    const Quaternion spherical =
        Quaternion::AngleAxis(90, Vector3::up) * Quaternion::AngleAxis(10, Vector3::right) *
        Quaternion::AngleAxis(20, Vector3::forward) * Quaternion::AngleAxis(30, Vector3::up);
    const Quaternion cubic = Quaternion::Euler(10, 20, 30) * Quaternion::AngleAxis(180, Vector3::up);
    const Case cases[] = {
        {flat, P::Spherical, TextureProjectionType::Spherical, spherical},
        {cube, P::Cube, TextureProjectionType::Cube, cubic},
        {flat, P::Cube, std::nullopt, {}},
        {cube, P::Spherical, std::nullopt, {}},
        {cube + 1, P::Cube, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.view));
        SM::Panorama view;
        view.TextureId = c.texture;
        view.ProjectionType = c.view;
        view.Position = {1, 2, 3};
        view.Rotation = {10, 20, 30};
        auto use = registry->CreateTextureIdentifier(view, true);
        ASSERT_EQ(use != nullptr, c.expected.has_value());
        if (!use) {
            continue;
        }
        EXPECT_EQ(use->Configuration().ProjectionType, *c.expected);
        EXPECT_TRUE(use->AllowExtremeQuality);
        // The panorama's position (1, 2, 3) plus the translation (100, 0, -50) gives (101, 2,
        // -47).
        const Vector3 position(101, 2, -47);
        EXPECT_LT(Vector3::Distance(use->Position, position), 1e-4F);
        // The panorama's own position is the centre of the projection; a point ahead of the view lies in
        // the mirrored turned direction.
        const auto& m = use->Configuration().ProjectionMatrix;
        EXPECT_LT(m.MultiplyPoint3x4(position).magnitude(), 1e-4F);
        const Vector3 ahead = m.MultiplyPoint3x4(position + Vector3::forward);
        EXPECT_LT(Vector3::Distance(ahead, -(c.rotation * Vector3::forward)), 1e-4F);
    }
    math::Extensions::SetGeometryTranslationProvider(nullptr);
}

// Uses real package files and the download path instead of custom textures. Texture 3 points to
// file 7, which is written, and texture 4 to file 8, which is not, so one plan contains a success
// and a failure.
TEST(ModelTextureTest, LevelsLoadFromThePackageAndAMissingFileKeepsTheStandIn) {
    const auto root =
        std::filesystem::temp_directory_path() / ("qzr_model_textures_" + std::to_string(::getpid()));
    // The process id keeps parallel runs apart, but an id can come round again, so leftovers in
    // that directory are removed before anything is written.
    std::filesystem::remove_all(root);
    testing::PackageWriter package(root);
    SM::TextureFrameCollection frames;
    shared::Image picture;
    picture.width = 4;
    picture.height = 2;
    picture.rgba.assign(4 * 2 * 4, 90);
    frames.Frames.push_back({shared::ImageCodec::EncodePng(picture), SM::CubemapFace::Undefined});
    package.WriteMessage("Data/textures/7.bytes", frames);

    auto collection = std::make_shared<SM::TextureInfoCollection>();
    for (const auto& [id, fileId] : {std::pair{3, 7}, std::pair{4, 8}}) {
        SM::TextureInfo info;
        info.Id = id;
        info.TextureType = SM::TextureType::TwoD;
        auto level = std::make_shared<SM::TextureLodInfo>(Level(4, 2));
        level->FileId = fileId;
        level->FileFormat = SM::ImageFileFormat::Png;
        info.LodInfos.push_back(level);
        collection->Textures.push_back(info);
    }
    testing::RequestTestEnvironment env;
    auto device = std::make_shared<engine::NullGraphicsDevice>();
    engine::GraphicsDevice::setCurrent(device);
    auto paths = std::make_shared<ModelFilePathProvider>(package.Prefix());
    auto downloaders = std::make_shared<platform::FileDownloaderFactory>(
        platform::RegisteredRequestHandlers(), paths, nullptr);
    // The factory has to be registered before a registry begins to load. The locator is global, so
    // the same instance is taken out again at the end.
    core::InstanceLocator::RegisterInstance<platform::IFileDownloaderFactory>(downloaders, false);
    const TextureController::Services services{collection, paths, &env.Executor, {}};
    {
        // The scene lives in its own block, so the registry is gone before the device is cleared
        // and before the environment with its executor ends.
        engine::Scene scene;
        auto* registry =
            engine::SceneObject::Create("Textures")->AddComponent<TextureController>(nullptr, services);
        engine::Application::Frame(env.Executor);
        auto found = registry->CreateTextureIdentifier(3, {});
        auto missing = registry->CreateTextureIdentifier(4, {});
        ASSERT_NE(found, nullptr);
        ASSERT_NE(missing, nullptr);
        // Textures added at run time are numbered after the package's.
        EXPECT_EQ(registry->Add2DTexture(shared::ImageCodec::EncodePng(picture)), 5);
        for (TextureIdentifier* use : {found.get(), missing.get()}) {
            use->Enabled = true;
            registry->UpdateTextureUsage(*use);
        }
        const auto state = found->Configuration().State;
        // The environment's frames run the jobs and move its clock on; the scene's frames run the registry.
        EXPECT_TRUE(env.RunUntil([&] {
            engine::Application::Frame(env.Executor);
            // Waits for the end of the update as well as for the good level. Otherwise the failing
            // download might still be open when the missing texture and the warning are checked.
            return state->LoadedLodLevel().has_value() && !registry->IsUpdating();
        }));
        ASSERT_NE(state->ActiveTexture(), nullptr);
        EXPECT_EQ(state->ActiveTexture()->width(), 4);
        EXPECT_EQ(state->ActiveTexture()->height(), 2);
        EXPECT_FALSE(missing->Configuration().State->LoadedLodLevel().has_value());
        EXPECT_EQ(missing->Configuration().State->ActiveTexture(),
                  registry->GetDummyTexture(SM::TextureType::TwoD));
        const auto warnings = env.Log->Texts(core::LogLevel::Warning);
        // The warning names the file id 8 and not the texture id 4.
        EXPECT_NE(std::find_if(warnings.begin(), warnings.end(),
                               [](const std::string& w) {
                                   return w.starts_with("Texture level 8 could not be loaded");
                               }),
                  warnings.end());
    }
    {
        // A registry that goes while its level downloads leaves the download to end on its own.
        std::unique_ptr<TextureIdentifier> use;
        {
            engine::Scene scene;
            auto* registry =
                engine::SceneObject::Create("Textures")->AddComponent<TextureController>(nullptr, services);
            engine::Application::Frame(env.Executor);
            // The use is declared outside the block of the scene, so it outlives the registry and
            // is later destroyed without it.
            use = registry->CreateTextureIdentifier(3, {});
            use->Enabled = true;
            registry->UpdateTextureUsage(*use);
            EXPECT_TRUE(env.RunUntil([&] {
                engine::Application::Frame(env.Executor);
                return registry->IsUpdating();
            }));
            // Runs one more frame with the update under way, then the block ends and takes the
            // registry with it.
            engine::Application::Frame(env.Executor);
        }
        // The remaining frames let the download finish with no registry left to receive it. The
        // state must stay without a level, and a callback that still reached for the registry
        // would run here.
        env.Frames.RunFrames(20);
        EXPECT_FALSE(use->Configuration().State->LoadedLodLevel().has_value());
    }
    engine::GraphicsDevice::setCurrent(nullptr);
    core::InstanceLocator::UnregisterInstance<platform::IFileDownloaderFactory>(downloaders.get());
    std::filesystem::remove_all(root);
}

// Does the same as the fixture's Png with another default value, but as a free function, so that
// tests without the fixture can use it too.
std::vector<std::uint8_t> Picture(int width, int height, std::uint8_t value = 120) {
    shared::Image image;
    image.width = width;
    image.height = height;
    image.rgba.assign(static_cast<std::size_t>(width) * height * 4, value);
    return shared::ImageCodec::EncodePng(image);
}

// The default file id of 1 appears in the decoding errors, as in "Texture level file 1".
std::shared_ptr<SM::TextureLodInfo> SharedLevel(int width, int height, int fileId = 1) {
    auto level = std::make_shared<SM::TextureLodInfo>();
    level->Width = width;
    level->Height = height;
    level->FrameCount = 1;
    level->FileId = fileId;
    level->FileFormat = SM::ImageFileFormat::Png;
    return level;
}

// Plans from states built by hand, with no decoding, so the result depends only on the device's
// capabilities, the normal limit and the noted failures. The budget of 1 GiB holds even an 8192 ×
// 8192 level, about 358 million bytes, so memory does not decide any case.
TEST_F(TextureControllerTest, PlansOnlyLevelsTheDeviceHoldsAndCountsThemAsItStoresThem) {
    constexpr std::int64_t kGiB = std::int64_t{1} << 30;
    struct Case {
        const char* name;
        std::int32_t maxTextureSize;
        bool anySize;
        std::vector<std::pair<int, int>> levels;
        bool firstLevelFailed;
        // Index into levels, or empty when nothing may be planned.
        std::optional<std::int32_t> chosen;
        std::int64_t memory;  // of the chosen level
    };
    // With a device limit of 2048 the first two levels fall out and 1024 × 1024 is left, at
    // 4194304 × 1.333, or 5591007 bytes. The 1000 × 600 level costs more on a device that takes
    // only powers of two, because it is stored as 1024 × 1024.
    const std::vector<Case> cases = {
        // 8192 is above the normal limit of 4096 for a use without extreme quality.
        {"normal limit", 16384, true, {{8192, 8192}, {4096, 4096}, {1024, 1024}}, false, 1, 89456116},
        {"device of 2048", 2048, true, {{8192, 8192}, {4096, 4096}, {1024, 1024}}, false, 2, 5591007},
        // Not even the last level is planned when the device cannot make it.
        {"too large a last level", 512, true, {{1024, 1024}}, false, std::nullopt, 0},
        {"any size", 4096, true, {{1000, 600}}, false, 0, 3199200},
        {"powers of two only", 4096, false, {{1000, 600}}, false, 0, 5591007},
        {"a failed level waits", 4096, true, {{1024, 1024}, {256, 256}}, true, 1, 349438},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device->mutableCapabilities().maxTextureSize = c.maxTextureSize;
        device->mutableCapabilities().supportsNonPowerOfTwoTextures = c.anySize;
        SM::TextureInfo info;
        info.Id = 40;
        info.TextureType = SM::TextureType::TwoD;
        for (const auto& [w, h] : c.levels) {
            info.LodInfos.push_back(SharedLevel(w, h));
        }
        auto state = std::make_shared<TextureState>(info, registry->GetDummyTexture(SM::TextureType::TwoD));
        // Failures are remembered by texture id and level, and all cases share id 40. The failing
        // case therefore has to stay last, or its level 0 would be held back in the cases after
        // it.
        if (c.firstLevelFailed) {
            registry->NoteFailedLevel(40, 0);
        }
        TextureController::ByPriority byPriority;
        TextureController::BySize bySize;
        // The entry stands for a use at distance 1 without extreme quality. The distance alone
        // allows 30000 pixels or more, so it does not rule out any of these levels.
        registry->CalculateLoadableTextures({{state, false, 1.0F}}, byPriority, bySize, kGiB);
        if (!c.chosen) {
            EXPECT_TRUE(byPriority.empty());
            continue;
        }
        ASSERT_EQ(byPriority.size(), 1U);
        EXPECT_EQ(byPriority.begin()->NewLod, *c.chosen);
        EXPECT_EQ(byPriority.begin()->MemorySizeChange, c.memory);
        if (c.firstLevelFailed) {
            // Once the delay has passed the level is planned again.
            clock.Advance(TextureController::FailedLevelRetryDelay + 1.0);
            // Emptied so that the size check below counts the second plan alone.
            byPriority.clear();
            bySize.clear();
            registry->CalculateLoadableTextures({{state, false, 1.0F}}, byPriority, bySize, kGiB);
            ASSERT_EQ(byPriority.size(), 1U);
            EXPECT_EQ(byPriority.begin()->NewLod, 0);
        }
    }
}

TEST_F(TextureControllerTest, ALoadedLevelReachesTheDeviceWithItsWholeMipChainAndTrilinearFiltering) {
    // Recording has to be on before the texture is made, since the checks read the device's
    // records.
    device->setRecordsTextures(true);
    const std::int32_t id = registry->Add2DTexture(Picture(100, 60));
    auto use = registry->CreateTextureIdentifier(id, {0, 0, 0});
    use->Enabled = true;
    registry->UpdateTextureUsage(*use);
    const auto state = use->Configuration().State;
    FramesUntil([&] { return state->LoadedLodLevel().has_value(); });
    ASSERT_EQ(state->LoadedLodLevel(), std::optional<std::int32_t>(0));
    // The texture is bound before the records are read, so that its creation and uploads have
    // reached the device.
    state->ActiveTexture()->Bind(*device);

    ASSERT_FALSE(device->createdTextures().empty());
    const engine::TextureDescription& made = device->createdTextures().back();
    EXPECT_EQ(made.width, 100);
    EXPECT_EQ(made.height, 60);
    // Each side is halved and rounded down, but not below 1, until both are 1. That gives widths
    // of 100, 50, 25, 12, 6, 3 and 1, which is seven levels.
    EXPECT_EQ(made.mipCount, 7);
    EXPECT_EQ(made.filter, engine::FilterMode::Trilinear);
    EXPECT_EQ(made.anisoLevel, 8);
    // Every level was made on the worker and written as it is; the device computes none.
    std::vector<std::pair<int, int>> written;
    for (const auto& write : device->textureWrites()) {
        written.emplace_back(write.rect.width, write.rect.height);
    }
    const std::vector<std::pair<int, int>> chain = {{100, 60}, {50, 30}, {25, 15}, {12, 7},
                                                    {6, 3},    {3, 1},   {1, 1}};
    // Compares all recorded writes at once, so an extra, missing or reordered upload fails as well
    // as a wrong size.
    EXPECT_EQ(written, chain);
    EXPECT_EQ(device->generatedMipmaps(), 0);
}

// Runs the decoder without a registry. The claimed size is tested against the device limit first,
// then the frames and their pictures are tested against the claim, and each error has to say which
// check failed.
TEST(TextureLevelData, TheClaimedSizeIsCheckedBeforeAnythingIsDecoded) {
    struct Case {
        const char* name;
        SM::TextureType type;
        int claimedWidth;
        int claimedHeight;
        std::vector<SM::TextureFrame> frames;
        std::string error;  // empty: decodes
    };
    using F = SM::CubemapFace;
    // The 8192 × 8 case carries a 4 × 2 picture and still reports the device limit, so that check
    // comes before the comparison with the picture. The cube face with a claimed height of 0
    // decodes, while a flat texture with a width of 0 is refused.
    const std::vector<Case> cases = {
        {"fits", SM::TextureType::TwoD, 4, 2, {{Picture(4, 2), F::Undefined}}, ""},
        {"the last frame counts",
         SM::TextureType::TwoD,
         4,
         2,
         {{Picture(4, 2, 1), F::Undefined}, {Picture(4, 2, 9), F::Undefined}},
         ""},
        {"larger than the device",
         SM::TextureType::TwoD,
         8192,
         8,
         {{Picture(4, 2), F::Undefined}},
         "Texture level file 1: its size 8192x8 is beyond the device's limit of 4096"},
        {"no size", SM::TextureType::TwoD, 0, 2, {{Picture(4, 2), F::Undefined}}, "its size 0x2"},
        {"another size than claimed",
         SM::TextureType::TwoD,
         8,
         8,
         {{Picture(4, 2), F::Undefined}},
         "frame 0 is 4x2, not the 8x8 the level claims"},
        {"no frames", SM::TextureType::TwoD, 4, 2, {}, "it holds no frame"},
        {"no image", SM::TextureType::TwoD, 4, 2, {{std::nullopt, F::Undefined}}, "frame 0 holds no image"},
        {"no picture",
         SM::TextureType::TwoD,
         4,
         2,
         {{std::vector<std::uint8_t>{1, 2, 3, 4}, F::Undefined}},
         "frame 0 is no picture"},
        {"a cube face", SM::TextureType::Cube, 2, 0, {{Picture(2, 2), F::PositiveY}}, ""},
        {"a cube face without a number",
         SM::TextureType::Cube,
         2,
         2,
         {{Picture(2, 2), F::Undefined}},
         "Cube map face 0 is out of range."},
        {"a texture of no kind",
         SM::TextureType::Unknown,
         2,
         2,
         {{Picture(2, 2), F::Undefined}},
         "no known kind"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SM::TextureFrameCollection frames;
        frames.Frames = c.frames;
        const auto level = SharedLevel(c.claimedWidth, c.claimedHeight);
        const TextureDeviceLimits limits{4096, true};
        if (c.error.empty()) {
            const DecodedTextureLevel decoded = DecodeTextureLevel(frames, *level, c.type, limits);
            if (c.type == SM::TextureType::Cube) {
                // Stored positive Y goes into the device's negative Y face.
                EXPECT_EQ(decoded.Faces[static_cast<std::size_t>(engine::CubeFace::NegativeY)].size(), 4U);
                // A face without a frame stays empty and is not filled from another one.
                EXPECT_TRUE(decoded.Faces[static_cast<std::size_t>(engine::CubeFace::PositiveY)].empty());
            } else {
                EXPECT_EQ(decoded.Pixels.size(), 8U);
                // In the case with two frames the last one wins, so its 9 is expected and not the
                // 1 of the first. The other flat pictures use the default of 120.
                EXPECT_EQ(decoded.Pixels.front().r, c.frames.size() == 2 ? 9 : 120);
                // The base level of 4 × 2 is held in Pixels, so MipLevels counts only the smaller
                // ones.
                EXPECT_EQ(decoded.MipLevels.size(), 2U);  // 2x1, 1x1
            }
            continue;
        }
        // Caught by hand because the message has to be examined too. Only part of the text is
        // compared, so the cases can leave out the common beginning, and an exception of another
        // type still fails the test.
        try {
            DecodeTextureLevel(frames, *level, c.type, limits);
            ADD_FAILURE() << "no error";
        } catch (const base::FormatError& error) {
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
        }
    }
}

// Adding the texture accepts the claimed size of 64 × 64 unchecked. The mismatch with the 4 × 2
// picture comes to light only when the level is decoded, and the failure has to be noted against
// this id and level.
TEST_F(TextureControllerTest, ALevelThatFailsToDecodeKeepsTheStandInAndIsNotRetriedAtOnce) {
    // A custom level that claims a size its picture does not have.
    const std::int32_t id = registry->Add2DTexture(Picture(4, 2), 64, 64, SM::ImageFileFormat::Png);
    auto use = registry->CreateTextureIdentifier(id, {0, 0, 0});
    use->Enabled = true;
    registry->UpdateTextureUsage(*use);
    const auto state = use->Configuration().State;
    clock.Advance(1.5);
    FramesUntil([&] { return registry->LevelFailedRecently(id, 0); });
    EXPECT_TRUE(registry->LevelFailedRecently(id, 0));
    // The failure can be noted while the update is still running, so the state is examined only
    // after the update has ended.
    FramesUntil([&] { return !registry->IsUpdating(); });
    EXPECT_FALSE(state->LoadedLodLevel().has_value());
    EXPECT_EQ(state->ActiveTexture(), registry->GetDummyTexture(SM::TextureType::TwoD));
}

// Custom frames are already in memory, so the job needs no download: one Step delivers the result
// and returns false. A level that the texture lacks is also answered at once, with an empty
// result, so that the caller is not left waiting.
TEST_F(TextureControllerTest, ACustomLevelIsFetchedInTheFirstStep) {
    const std::int32_t id = registry->Add2DTexture(Picture(4, 2));
    // A level the texture has, and one it lacks.
    for (const auto& [lod, frameCount] : {std::pair{0, 1}, std::pair{3, 0}}) {
        std::optional<SM::TextureFrameCollection> frames;
        int calls = 0;
        TextureLoadJob job(*registry->GetTextureInfo(id), lod, *registry,
                           [&](std::optional<SM::TextureFrameCollection> result) {
                               frames = std::move(result);
                               ++calls;
                           });
        EXPECT_FALSE(job.Step());
        // The callback runs exactly once in both cases, including the one with nothing to deliver.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(frames.has_value(), frameCount > 0);
        EXPECT_EQ(frames ? frames->Frames.size() : 0U, static_cast<std::size_t>(frameCount));
    }
}

// Both kinds of texture draw file ids from one sequence, and the cube builder advances it from
// outside. If the registry missed that step, the flat texture would get the cube's file id and the
// two would share their frames.
TEST_F(TextureControllerTest, ATextureAddedAfterAProjectionTextureKeepsItsFramesApart) {
    UseCubeBuilder({SM::CubemapFace::PositiveX, SM::CubemapFace::NegativeX});
    const std::int32_t cube = registry->AddProjectionTexture(Png(8, 4), SM::TextureProjectionType::Cube);
    const std::int32_t flat = registry->Add2DTexture(Png(4, 2));
    const std::int32_t cubeFile = registry->GetTextureInfo(cube)->LodInfos.back()->FileId;
    const std::int32_t flatFile = registry->GetTextureInfo(flat)->LodInfos.back()->FileId;
    EXPECT_NE(cubeFile, flatFile);
    SM::TextureFrameCollection frames;
    ASSERT_TRUE(registry->TryGetCustomTexture(cubeFile, frames));
    EXPECT_EQ(frames.Frames.size(), 2U);
    ASSERT_TRUE(registry->TryGetCustomTexture(flatFile, frames));
    // The same collection is passed in again, still holding the cube's two frames. A count of 1
    // shows that the call replaces the contents and does not append to them.
    EXPECT_EQ(frames.Frames.size(), 1U);
}

}  // namespace
}  // namespace qzr::model::render
