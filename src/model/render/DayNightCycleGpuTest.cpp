#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/time/DateTime.h"
#include "engine/Application.h"
#include "engine/render/Camera.h"
#include "engine/render/GpuTestSupport.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/render/DayNightCycle.h"
#include "testing/core/TestClock.h"

namespace qzr::model::render {
namespace {

using core::DateTime;
using core::DateTimeKind;
using math::types::Color;
using math::types::Color32;
using math::types::Vector3;

// A ridge roof seen from above: the west half (x < 0) slopes down to the west, the east half to the
// east. Scene +x is east and +z north when the model's bearing is 0.
std::shared_ptr<engine::Mesh> Roof() {
    auto mesh = std::make_shared<engine::Mesh>("Roof");
    const float s = 1.0F / std::sqrt(2.0F);
    mesh->SetVertices(
        {{-2, 0, -1}, {-2, 0, 1}, {0, 0, 1}, {0, 0, -1}, {0, 0, -1}, {0, 0, 1}, {2, 0, 1}, {2, 0, -1}});
    mesh->SetNormals(
        {{-s, s, 0}, {-s, s, 0}, {-s, s, 0}, {-s, s, 0}, {s, s, 0}, {s, s, 0}, {s, s, 0}, {s, s, 0}});
    mesh->SetColors32(std::vector<Color32>(8, Color32(200, 200, 200, 255)));
    const std::int32_t indices[] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    mesh->SetTriangles(indices);
    return mesh;
}

int Brightness(const Color32& c) {
    return c.r + c.g + c.b;
}

class DayNightCycleGpuTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The cycle sets the render settings every later picture of this program is lit by: put them back.
        ambient = engine::RenderSettings::ambientLight();
        ambientIntensity = engine::RenderSettings::ambientIntensity();
        reflectionIntensity = engine::RenderSettings::reflectionIntensity();
        skybox = engine::RenderSettings::skybox();
        formerSun = engine::RenderSettings::sun();
        engine::RenderSettings::setAmbientLight(Color(0.2F, 0.2F, 0.2F, 1.0F));
        engine::SceneObject* sun = engine::SceneObject::Create("MainLight");
        engine::RenderSettings::setSun(sun->AddComponent<engine::Light>());
        cycle = sun->AddComponent<DayNightCycle>();

        engine::SceneObject* roof = engine::SceneObject::Create("Roof");
        roof->AddComponent<engine::MeshFilter>()->setSharedMesh(Roof());
        auto material = std::make_shared<engine::Material>("Custom/SpecularWithoutCulling");
        material->SetFloat("_SpecularStrength", 0.0F);
        roof->AddComponent<engine::MeshRenderer>()->setSharedMaterial(material);

        // Straight down from above, north up in the picture, 10 pixels a unit.
        engine::SceneObject* eye = engine::SceneObject::Create("Camera");
        eye->transform().setPosition({0, 10, 0});
        eye->transform().setEulerAngles({90, 0, 0});
        camera = eye->AddComponent<engine::Camera>();
        camera->setEnabled(false);
        camera->setOrthographic(true);
        camera->setOrthographicSize(1.0F);
        camera->setClearFlags(engine::CameraClearFlags::SolidColor);
        camera->setBackgroundColor(Color::black);
        target = std::make_shared<engine::RenderTexture>(40, 20, 24);
        camera->setTargetTexture(target);
    }
    void TearDown() override {
        engine::RenderSettings::setAmbientLight(ambient);
        engine::RenderSettings::setAmbientIntensity(ambientIntensity);
        engine::RenderSettings::setReflectionIntensity(reflectionIntensity);
        engine::RenderSettings::setSkybox(skybox);
        engine::RenderSettings::setSun(formerSun);
    }

    // Brightness of the west and the east half of the roof at a time of day.
    std::pair<int, int> WestAndEastAt(const DateTime& time) {
        cycle->SetStartTime(time);
        camera->Render();
        const auto pixels = engine::gputest::ReadTexture(*target);
        return {Brightness(pixels[10 * 40 + 10]), Brightness(pixels[10 * 40 + 30])};
    }

    testing::TestClock clock;
    engine::Scene scene;
    Color ambient;
    float ambientIntensity = 1.0F;
    float reflectionIntensity = 1.0F;
    std::shared_ptr<engine::Material> skybox;
    engine::Light* formerSun = nullptr;
    DayNightCycle* cycle = nullptr;
    engine::Camera* camera = nullptr;
    std::shared_ptr<engine::RenderTexture> target;
};

TEST_F(DayNightCycleGpuTest, TheSunLightsTheEastSlopeInTheMorningAndTheWestSlopeInTheAfternoon) {
    QZR_REQUIRE_GPU();
    // Midsummer at the default place: the sun rises at about 03:15 UTC and sets at about 19:15.
    const auto [westMorning, eastMorning] = WestAndEastAt(DateTime(2000, 6, 21, 5, 30, 0, DateTimeKind::Utc));
    const auto [westNoon, eastNoon] = WestAndEastAt(DateTime(2000, 6, 21, 11, 13, 0, DateTimeKind::Utc));
    const auto [westEvening, eastEvening] = WestAndEastAt(DateTime(2000, 6, 21, 17, 0, 0, DateTimeKind::Utc));
    const auto [westNight, eastNight] = WestAndEastAt(DateTime(2000, 6, 21, 23, 0, 0, DateTimeKind::Utc));

    EXPECT_GT(eastMorning, westMorning + 60);
    EXPECT_GT(westEvening, eastEvening + 60);
    // At solar noon the sun stands in the south: both slopes catch it alike.
    EXPECT_NEAR(westNoon, eastNoon, 12);
    EXPECT_GT(westNoon, westMorning);
    // At night only the dimmed ambient light is left, on both sides alike.
    EXPECT_EQ(westNight, eastNight);
    EXPECT_LT(eastNight, eastMorning / 4);
    EXPECT_GT(eastNight, 0);
}

}  // namespace
}  // namespace qzr::model::render
