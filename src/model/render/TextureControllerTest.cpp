#include "model/render/TextureController.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "engine/Application.h"
#include "engine/device/NullGraphicsDevice.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "shared/images/ImageCodec.h"
#include "testing/core/TestClock.h"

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
        registry = engine::SceneObject::Create("Textures")->AddComponent<TextureController>();
        Frame();
    }
    void TearDown() override { engine::GraphicsDevice::setCurrent(nullptr); }

    void Frame(double seconds = 0.1) {
        clock.Advance(seconds);
        engine::Application::Frame();
    }

    static std::vector<std::uint8_t> Png(int width, int height) {
        shared::Image image;
        image.width = width;
        image.height = height;
        image.rgba.assign(static_cast<std::size_t>(width) * height * 4, 200);
        return shared::ImageCodec::EncodePng(image);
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

TEST_F(TextureControllerTest, OneTextureUsedTwiceIsPlannedOnceAtItsNearestUse) {
    const std::int32_t id = registry->Add2DTexture(Png(4, 4));
    auto near = registry->CreateTextureIdentifier(id, {1, 0, 0});
    auto far = registry->CreateTextureIdentifier(id, {9, 0, 0});
    far->AllowExtremeQuality = true;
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

}  // namespace
}  // namespace qzr::model::render
