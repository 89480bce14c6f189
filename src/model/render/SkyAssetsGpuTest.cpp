#include <gtest/gtest.h>

#include <memory>

#include "core/time/DateTime.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuTestSupport.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/resources/ResourceLocator.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/render/DayNightCycle.h"
#include "model/render/SkyAssets.h"
#include "testing/core/TestClock.h"

namespace qzr::model::render {
namespace {

using core::DateTime;
using core::DateTimeKind;
using math::types::Color;
using math::types::Color32;

constexpr int kSize = 32;

class SkyAssetsGpuTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SceneObject* eye = engine::SceneObject::Create("Camera");
        camera = eye->AddComponent<engine::Camera>();
        camera->setEnabled(false);
        camera->setFieldOfView(60.0F);
        camera->setClearFlags(engine::CameraClearFlags::Skybox);
        camera->setBackgroundColor(Color::black);
        target = std::make_shared<engine::RenderTexture>(kSize, kSize, 24);
        camera->setTargetTexture(target);
    }
    void TearDown() override {
        engine::RenderSettings::setSkybox(nullptr);
        engine::RenderSettings::setSun(nullptr);
    }

    std::vector<Color32> Render() {
        camera->Render();
        return engine::gputest::ReadTexture(*target);
    }

    testing::TestClock clock;
    engine::Scene scene;
    engine::Camera* camera = nullptr;
    std::shared_ptr<engine::RenderTexture> target;
};

// The day and night cycle drives the daylight sky that the cameras draw behind the scene: a bright blue
// sky at noon, a warm horizon at sunset, a black one at midnight.
TEST_F(SkyAssetsGpuTest, TheSkyFollowsTheTimeOfDay) {
    QZR_REQUIRE_GPU();
    auto& skybox = engine::ResourceLocator::Instance().Skybox;
    if (!skybox.SkyboxGPSMaterial) {
        skybox.SkyboxGPSMaterial = SkyAssets::CreateGpsSkyMaterial();
    }
    engine::SceneObject* sun = engine::SceneObject::Create("MainLight");
    engine::RenderSettings::setSun(sun->AddComponent<engine::Light>());
    auto* cycle = sun->AddComponent<DayNightCycle>();
    ASSERT_EQ(engine::RenderSettings::skybox(), skybox.SkyboxGPSInstance());

    // Looking north 45° up (the picture spans 15° to 75° above the horizon), then north-west along the
    // horizon, where the midsummer sun sets.
    auto skyAt = [&](const DateTime& time, float pitch, float yaw) {
        cycle->SetStartTime(time);
        camera->transform().setEulerAngles({pitch, yaw, 0.0F});
        return Render()[kSize / 2 * kSize + kSize / 2];
    };
    // Midsummer at the default place: solar noon about 11:13 UTC, sunset about 19:15.
    const Color32 noon = skyAt(DateTime(2000, 6, 21, 11, 13, 0, DateTimeKind::Utc), -45.0F, 0.0F);
    const Color32 midnight = skyAt(DateTime(2000, 6, 21, 23, 0, 0, DateTimeKind::Utc), -45.0F, 0.0F);
    const Color32 noonHorizon = skyAt(DateTime(2000, 6, 21, 11, 13, 0, DateTimeKind::Utc), -3.0F, 305.0F);
    const Color32 sunset = skyAt(DateTime(2000, 6, 21, 19, 0, 0, DateTimeKind::Utc), -3.0F, 305.0F);

    EXPECT_GT(noon.b, 150) << "a bright sky at noon";
    EXPECT_GT(noon.b, noon.r + 60) << "and a blue one";
    EXPECT_LT(midnight.r + midnight.g + midnight.b, 15) << "a dark sky at midnight";
    EXPECT_GT(sunset.r, sunset.b) << "the low sun's horizon is warm";
    EXPECT_LT(noonHorizon.r, noonHorizon.b + 10) << "the noon horizon is not";
}

// The solid-colours sky: its tint above the horizon, the ground colour below; a replacement render (such
// as the object identifier pass) keeps its plain background.
TEST_F(SkyAssetsGpuTest, TheSolidColoursSkySplitsAtTheHorizon) {
    QZR_REQUIRE_GPU();
    auto sky = SkyAssets::CreateSolidColorsSkyMaterial();
    sky->SetColor("_SkyTint", Color(1.0F, 0.0F, 0.0F, 1.0F));
    sky->SetColor("_GroundColor", Color(0.0F, 1.0F, 0.0F, 1.0F));
    engine::RenderSettings::setSkybox(sky);

    const auto pixels = Render();
    EXPECT_EQ(pixels[(kSize - 2) * kSize + kSize / 2], Color32(255, 0, 0, 255)) << "top row: sky";
    EXPECT_EQ(pixels[1 * kSize + kSize / 2], Color32(0, 255, 0, 255)) << "bottom row: ground";

    camera->RenderWithShader(engine::Shader::Find("Unlit/Color"), {});
    EXPECT_EQ(engine::gputest::ReadTexture(*target)[1 * kSize + kSize / 2], Color32(0, 0, 0, 255));
}

// The star dome and the clouds stand round the camera wherever it is; the dome fades with its alpha.
TEST_F(SkyAssetsGpuTest, TheStarDomeShowsOnlyWhenItsAlphaIsUpAndTheCloudsOnlyAboveTheHorizon) {
    QZR_REQUIRE_GPU();
    engine::SceneObject* night = SkyAssets::CreateNightSky();
    camera->setClearFlags(engine::CameraClearFlags::SolidColor);
    camera->transform().setPosition({5000.0F, 20.0F, -7000.0F});
    camera->transform().setEulerAngles({-30.0F, 0.0F, 0.0F});
    auto* renderer = night->GetComponent<engine::Renderer>();
    auto brightness = [&](float alpha) {
        engine::MaterialPropertyBlock block;
        block.SetFloat("_Alpha", alpha);
        block.SetMatrix("_ProjectionMatrix", math::types::Matrix4x4::identity);
        renderer->SetPropertyBlock(block);
        int sum = 0;
        for (const Color32& c : Render()) {
            sum += c.r + c.g + c.b;
        }
        return sum;
    };
    EXPECT_EQ(brightness(0.0F), 0);
    EXPECT_GT(brightness(1.0F), kSize * kSize * 5) << "a faint night blue with stars in it";

    // The clouds by day: white patches above the horizon, none below.
    night->SetActive(false);
    engine::MaterialPropertyBlock turn;
    turn.SetMatrix("_ProjectionMatrix", math::types::Matrix4x4::identity);
    SkyAssets::CreateClouds()->GetComponent<engine::Renderer>()->SetPropertyBlock(turn);
    engine::Shader::SetGlobalFloat("_AmbientIntensity", 1.0F);
    int upper = 0;
    int lower = 0;
    camera->transform().setEulerAngles({0.0F, 0.0F, 0.0F});
    const auto pixels = Render();
    for (int i = 0; i < kSize * kSize; ++i) {
        (i < kSize * kSize / 2 - 2 * kSize ? lower : upper) += pixels[i].r;
    }
    EXPECT_EQ(lower, 0);
    EXPECT_GT(upper, 0);
}

// The day and night cycle leaves the star dome out of the picture while its alpha is zero (by day it would
// let every pixel through) and draws it again once the sun is low enough: the sky by day is the same with
// and without the dome, and at night the dome darkens it.
TEST_F(SkyAssetsGpuTest, TheStarDomeIsLeftOutByDayAndDrawnAtNight) {
    QZR_REQUIRE_GPU();
    auto& skybox = engine::ResourceLocator::Instance().Skybox;
    if (!skybox.SkyboxGPSMaterial) {
        skybox.SkyboxGPSMaterial = SkyAssets::CreateGpsSkyMaterial();
    }
    engine::SceneObject* night = SkyAssets::CreateNightSky();
    auto* dome = night->GetComponent<engine::Renderer>();
    engine::SceneObject* sun = engine::SceneObject::Create("MainLight");
    engine::RenderSettings::setSun(sun->AddComponent<engine::Light>());
    auto* cycle = sun->AddComponent<DayNightCycle>();
    camera->transform().setEulerAngles({-45.0F, 0.0F, 0.0F});

    struct Case {
        DateTime time;
        bool drawn;
    };
    // Midsummer at the default place: noon, late dusk (the sun about 9° down: the dome faint), midnight.
    const Case cases[] = {{DateTime(2000, 6, 21, 11, 13, 0, DateTimeKind::Utc), false},
                          {DateTime(2000, 6, 21, 20, 40, 0, DateTimeKind::Utc), true},
                          {DateTime(2000, 6, 21, 23, 0, 0, DateTimeKind::Utc), true},
                          {DateTime(2000, 6, 22, 11, 13, 0, DateTimeKind::Utc), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time.ToString());
        cycle->SetStartTime(c.time);
        EXPECT_EQ(dome->enabled(), c.drawn);
        const auto withDome = Render();
        night->SetActive(false);
        const auto withoutDome = Render();
        night->SetActive(true);
        if (c.drawn) {
            EXPECT_NE(withDome, withoutDome) << "the dome shows";
        } else {
            EXPECT_EQ(withDome, withoutDome) << "the sky by day is the same without the dome";
        }
    }
}

}  // namespace
}  // namespace qzr::model::render
