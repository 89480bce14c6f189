#include "model/render/TextureController.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "engine/Application.h"
#include "engine/device/NullGraphicsDevice.h"
#include "engine/render/Cubemap.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "math/conversions/CoordinateConversions.h"
#include "model/files/ModelFilePathProvider.h"
#include "platform/download/FileDownloader.h"
#include "shared/images/ImageCodec.h"
#include "testing/core/TestClock.h"
#include "testing/model/PackageWriter.h"
#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::model::render {
namespace {

namespace SM = SerializationModel;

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
    EXPECT_LT(TextureController::CalculateMaxAllowedTextureResolution(0.0F, true), 30000000);
    EXPECT_GT(TextureController::CalculateMaxAllowedTextureResolution(0.0F, true), 29990000);

    EXPECT_EQ(TextureController::CalculateRequiredMemory(Level(1024, 512), true),
              2795504);  // × 1.333, not 4/3
    EXPECT_EQ(TextureController::CalculateRequiredMemory(Level(1000, 600), true), 3199200);
    EXPECT_EQ(TextureController::CalculateRequiredMemory(Level(1000, 600), false),
              5591007);  // as 1024 × 1024
}

class TextureControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::GraphicsDevice::setCurrent(device);
        registry = engine::SceneObject::Create("Textures")->AddComponent<TextureController>(nullptr);
        Frame();
    }
    void TearDown() override { engine::GraphicsDevice::setCurrent(nullptr); }

    void Frame(double seconds = 0.1) {
        clock.Advance(seconds);
        engine::Application::Frame();
    }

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
        registry->SetCubeImageBuilder([faces](std::span<const std::uint8_t>, SM::TextureProjectionType,
                                              std::int32_t& next,
                                              const TextureController::LevelCallback& done) {
            SM::TextureFrameCollection frames;
            for (const SM::CubemapFace face : faces) {
                frames.Frames.push_back(
                    {Png(2, 2, static_cast<std::uint8_t>(10 * static_cast<int>(face))), face});
            }
            SM::TextureLodInfo level = Level(2, 2, static_cast<int>(faces.size()));
            level.FileId = ++next;
            level.FileFormat = SM::ImageFileFormat::Png;
            done(std::move(frames), level);
        });
    }

    void FramesUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 20 && !done(); ++i) {
            Frame(0.3);
        }
    }

    testing::TestClock clock;
    core::ExecutionController executor;
    std::shared_ptr<engine::NullGraphicsDevice> device = std::make_shared<engine::NullGraphicsDevice>();
    engine::Scene scene;
    TextureController* registry = nullptr;
};

TEST_F(TextureControllerTest, CustomTexturesAreRegisteredUsedAndRemoved) {
    EXPECT_THROW(registry->Add2DTexture(std::vector<std::uint8_t>{1, 2, 3}), base::ArgumentError);
    const std::int32_t id = registry->Add2DTexture(Png(8, 4));
    const SM::TextureInfo* info = registry->GetTextureInfo(id);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->TextureType, SM::TextureType::TwoD);
    EXPECT_EQ(info->LodInfos.at(0)->Width, 8);
    EXPECT_EQ(info->LodInfos.at(0)->FileFormat, SM::ImageFileFormat::Png);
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
    EXPECT_TRUE(registry->HasPendingChanges());
    for (int i = 0; i < 20 && !state->LoadedLodLevel(); ++i) {
        Frame(0.3);
    }
    ASSERT_EQ(state->LoadedLodLevel(), std::optional<std::int32_t>(0));
    EXPECT_NE(state->ActiveTexture(), registry->GetDummyTexture(SM::TextureType::TwoD));
    EXPECT_EQ(updates, 1);

    // Switched off, the level goes and the stand-in comes back.
    use->Enabled = false;
    registry->UpdateTextureUsage(*use);
    for (int i = 0; i < 20 && state->LoadedLodLevel(); ++i) {
        Frame(0.3);
    }
    EXPECT_FALSE(state->LoadedLodLevel().has_value());
    EXPECT_EQ(updates, 2);

    registry->RemoveTexture(id);
    for (int i = 0; i < 20 && registry->GetTextureInfo(id) != nullptr; ++i) {
        Frame(0.3);
    }
    EXPECT_EQ(registry->GetTextureInfo(id), nullptr);
    EXPECT_THROW(registry->RemoveTexture(id), base::InvalidOperationError);
    EXPECT_THROW(registry->UpdateTextureUsage(*use), base::InvalidOperationError);
}

TEST_F(TextureControllerTest, PanoramasAreCubesOrSpheresByTextureAndProjection) {
    namespace SM = SerializationModel;
    using Type = SM::TextureType;
    using Projection = SM::TextureProjectionType;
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
        ASSERT_EQ(pixels.size(), 16U);
        EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(),
                                [](const auto& p) { return p == math::types::Color32(255, 255, 255, 255); }));
    }
}

TEST_F(TextureControllerTest, OneTextureUsedTwiceIsPlannedOnceAtItsNearestUse) {
    const std::int32_t id = registry->Add2DTexture(Png(4, 4));
    auto near = registry->CreateTextureIdentifier(id, {1, 0, 0});
    auto far = registry->CreateTextureIdentifier(id, {9, 0, 0});
    far->AllowExtremeQuality = true;
    const TextureController::TextureIdentifierCameraDistanceComparer fromOrigin{{0, 0, 0}};
    const TextureController::TextureIdentifierCameraDistanceComparer fromEight{{8, 0, 0}};
    EXPECT_TRUE(fromOrigin(near.get(), far.get()));
    EXPECT_FALSE(fromEight(near.get(), far.get()));
    const auto usages = TextureController::CalculateDistinctSortedTextures({far.get(), near.get()}, {});
    ASSERT_EQ(usages.size(), 1U);
    EXPECT_FLOAT_EQ(usages[0].NearestDistance, 1.0F);
    EXPECT_TRUE(usages[0].AllowExtremeQuality);

    TextureController::ByPriority byPriority;
    TextureController::BySize bySize;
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

TEST_F(TextureControllerTest, PicturesBecomeCubeTexturesWithTheYFacesSwapped) {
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
    EXPECT_EQ(use->Configuration().ProjectionType, TextureProjectionType::Cube);
    auto state = use->Configuration().State;
    EXPECT_EQ(state->TextureInfo().TextureType, SM::TextureType::Cube);
    EXPECT_EQ(state->ActiveTexture(), dummy);

    use->Enabled = true;
    registry->UpdateTextureUsage(*use);
    FramesUntil([&] { return state->LoadedLodLevel().has_value(); });
    const auto cube = std::dynamic_pointer_cast<engine::Cubemap>(state->ActiveTexture());
    ASSERT_NE(cube, nullptr);
    const auto grey = [&](engine::CubeFace face) { return cube->GetPixels32(face).front().r; };
    EXPECT_EQ(grey(engine::CubeFace::PositiveX), 10);
    EXPECT_EQ(grey(engine::CubeFace::NegativeX), 20);
    EXPECT_EQ(grey(engine::CubeFace::NegativeY), 30);  // stored as positive Y
    EXPECT_EQ(grey(engine::CubeFace::PositiveY), 40);
    EXPECT_EQ(grey(engine::CubeFace::PositiveZ), 50);
    EXPECT_EQ(grey(engine::CubeFace::NegativeZ), 60);

    // A use that goes away is forgotten: its texture loses its level and nothing plans with it later.
    use.reset();
    EXPECT_FALSE(state->LoadedLodLevel().has_value());
    EXPECT_EQ(state->ActiveTexture(), dummy);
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
    for (int i = 0; i < 6; ++i) {
        Frame(0.3);
    }
    EXPECT_FALSE(registry->IsUpdating());
    EXPECT_EQ(brokenUse->Configuration().State->ActiveTexture(), dummy);
}

class FixedTranslation final : public math::IGeometryTranslationProvider {
public:
    std::optional<math::Vector3D> GeometryTranslation() const override { return math::Vector3D(100, 0, -50); }
};

TEST_F(TextureControllerTest, PanoramaUsesMatchTheirTextureKindAndLookOutFromTheirPosition) {
    auto translation = std::make_shared<FixedTranslation>();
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

TEST(ModelTextureTest, LevelsLoadFromThePackageAndAMissingFileKeepsTheStandIn) {
    const auto root =
        std::filesystem::temp_directory_path() / ("qzr_model_textures_" + std::to_string(::getpid()));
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
    auto downloaders = std::make_shared<platform::FileDownloaderFactory>(paths, nullptr);
    core::InstanceLocator::RegisterInstance(collection, false);
    core::InstanceLocator::RegisterInstance(paths, false);
    core::InstanceLocator::RegisterInstance<platform::IFileDownloaderFactory>(downloaders, false);
    {
        engine::Scene scene;
        auto* registry = engine::SceneObject::Create("Textures")->AddComponent<TextureController>(nullptr);
        engine::Application::Frame();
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
            engine::Application::Frame();
            return state->LoadedLodLevel().has_value() && !registry->IsUpdating();
        }));
        ASSERT_NE(state->ActiveTexture(), nullptr);
        EXPECT_EQ(state->ActiveTexture()->width(), 4);
        EXPECT_EQ(state->ActiveTexture()->height(), 2);
        EXPECT_FALSE(missing->Configuration().State->LoadedLodLevel().has_value());
        EXPECT_EQ(missing->Configuration().State->ActiveTexture(),
                  registry->GetDummyTexture(SM::TextureType::TwoD));
        const auto warnings = env.Log->Texts(core::LogLevel::Warning);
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
                engine::SceneObject::Create("Textures")->AddComponent<TextureController>(nullptr);
            engine::Application::Frame();
            use = registry->CreateTextureIdentifier(3, {});
            use->Enabled = true;
            registry->UpdateTextureUsage(*use);
            EXPECT_TRUE(env.RunUntil([&] {
                engine::Application::Frame();
                return registry->IsUpdating();
            }));
            engine::Application::Frame();
        }
        env.Frames.RunFrames(20);
        EXPECT_FALSE(use->Configuration().State->LoadedLodLevel().has_value());
    }
    engine::GraphicsDevice::setCurrent(nullptr);
    core::InstanceLocator::UnregisterInstance<platform::IFileDownloaderFactory>(downloaders.get());
    core::InstanceLocator::UnregisterInstance(paths.get());
    core::InstanceLocator::UnregisterInstance(collection.get());
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace qzr::model::render
