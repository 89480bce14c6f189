#include "engine/resources/ResourceLocator.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "math/types/Color.h"

namespace qzr::engine {
namespace {

class ResourceLocatorTest : public ::testing::Test {
protected:
    void SetUp() override { ResourceLocator::Instance().Clear(); }
    void TearDown() override { ResourceLocator::Instance().Clear(); }

    ResourceLocator& locator = ResourceLocator::Instance();
    Scene scene;
};

struct NamedLookup {
    const char* name;
    std::function<SceneObject*(ResourceLocator&)> lookup;
};

const std::vector<NamedLookup>& NamedLookups() {
    static const std::vector<NamedLookup> lookups = {
        {"ManagementObject", [](ResourceLocator& r) { return r.Common.ManagementObject(); }},
        {"ScreenCanvas", [](ResourceLocator& r) { return r.Ui.ScreenCanvas(); }},
        {"SceneCanvas", [](ResourceLocator& r) { return r.Ui.SceneCanvas(); }},
        {"SceneUnscaledCanvas", [](ResourceLocator& r) { return r.Ui.SceneUnscaledCanvas(); }},
        {"NightSky", [](ResourceLocator& r) { return r.DayNightCycle.NightSky(); }},
        {"Clouds", [](ResourceLocator& r) { return r.DayNightCycle.Clouds(); }},
    };
    return lookups;
}

TEST_F(ResourceLocatorTest, NamedObjectsAreNoneBeforeTheSceneHasThemAndKeptOnceFound) {
    for (const NamedLookup& entry : NamedLookups()) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(entry.lookup(locator), nullptr);

        SceneObject* first = SceneObject::Create(entry.name);
        EXPECT_EQ(entry.lookup(locator), first);

        // Kept: found again although a plain lookup by name would no longer find it.
        first->SetActive(false);
        first->setName("Renamed");
        SceneObject::Create(entry.name);
        EXPECT_EQ(entry.lookup(locator), first);
    }
}

TEST_F(ResourceLocatorTest, AResetSceneIsSearchedAgainAndKeptTreesStayFound) {
    SceneObject* canvas = SceneObject::Create("ScreenCanvas");
    SceneObject* management = SceneObject::Create("ManagementObject");
    DontDestroyOnLoad(management);
    ASSERT_EQ(locator.Ui.ScreenCanvas(), canvas);
    ASSERT_EQ(locator.Common.ManagementObject(), management);

    scene.Reset();
    EXPECT_EQ(locator.Ui.ScreenCanvas(), nullptr);
    EXPECT_EQ(locator.Common.ManagementObject(), management);

    SceneObject* next = SceneObject::Create("ScreenCanvas");
    EXPECT_EQ(locator.Ui.ScreenCanvas(), next);

    // An object destroyed during the frame is found again once the destruction has taken effect.
    Destroy(next);
    scene.ProcessDestroyed();
    EXPECT_EQ(locator.Ui.ScreenCanvas(), nullptr);
}

TEST_F(ResourceLocatorTest, AnObjectOfASceneThatIsNoLongerCurrentIsNotGiven) {
    SceneObject* outer = SceneObject::Create("ScreenCanvas");
    ASSERT_EQ(locator.Ui.ScreenCanvas(), outer);
    {
        Scene inner;
        EXPECT_EQ(locator.Ui.ScreenCanvas(), nullptr);
        SceneObject* own = SceneObject::Create("ScreenCanvas");
        EXPECT_EQ(locator.Ui.ScreenCanvas(), own);
    }
    EXPECT_EQ(locator.Ui.ScreenCanvas(), outer);
}

TEST_F(ResourceLocatorTest, MainLightIsTheLightOfTheObjectOfThatName) {
    SceneObject* object = SceneObject::Create("MainLight");
    EXPECT_EQ(locator.ShapeRenderer.MainLight(), nullptr);
    auto* light = object->AddComponent<Light>();
    EXPECT_EQ(locator.ShapeRenderer.MainLight(), light);

    DestroyImmediate(light);
    EXPECT_EQ(locator.ShapeRenderer.MainLight(), nullptr);
}

TEST_F(ResourceLocatorTest, MaterialInstancesAreCopiesMadeOnFirstUseAndKept) {
    struct Case {
        const char* name;
        std::shared_ptr<Material>* source;
        std::function<std::shared_ptr<Material>()> instance;
    };
    const std::vector<Case> cases = {
        {"opaque", &locator.ShapeRenderer.OpaqueMaterial,
         [&] { return locator.ShapeRenderer.OpaqueMaterialInstance(); }},
        {"transparent", &locator.ShapeRenderer.TransparentMaterial,
         [&] { return locator.ShapeRenderer.TransparentMaterialInstance(); }},
        {"sky", &locator.Skybox.SkyboxGPSMaterial, [&] { return locator.Skybox.SkyboxGPSInstance(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.instance(), nullptr);

        auto shared = std::make_shared<Material>("Unlit/Color");
        shared->setColor(math::types::Color(0.25F, 0.5F, 0.75F, 1.0F));
        *c.source = shared;
        const std::shared_ptr<Material> copy = c.instance();
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, shared);
        EXPECT_EQ(copy->color(), shared->color());

        copy->setColor(math::types::Color(1.0F, 0.0F, 0.0F, 1.0F));
        EXPECT_EQ(shared->color(), math::types::Color(0.25F, 0.5F, 0.75F, 1.0F));
        *c.source = std::make_shared<Material>("Unlit/Color");
        EXPECT_EQ(c.instance(), copy);
    }
}

TEST_F(ResourceLocatorTest, ClearEmptiesTheSlotsAndForgetsFoundObjects) {
    SceneObject* canvas = SceneObject::Create("ScreenCanvas");
    ASSERT_EQ(locator.Ui.ScreenCanvas(), canvas);
    locator.RenderController.SceneImage = std::make_shared<Material>("Hidden/BlitCopy");
    locator.ShapeRenderer.OpaqueMaterial = std::make_shared<Material>("Unlit/Color");
    const auto instance = locator.ShapeRenderer.OpaqueMaterialInstance();
    locator.CommonViews.Sphere = "Prefabs/CommonViews/Sphere";
    locator.Cameras.DefaultSphere = "Prefabs/Sphere";

    canvas->setName("Renamed");
    locator.Clear();
    EXPECT_EQ(locator.Ui.ScreenCanvas(), nullptr);
    EXPECT_EQ(locator.RenderController.SceneImage, nullptr);
    EXPECT_EQ(locator.ShapeRenderer.OpaqueMaterialInstance(), nullptr);
    EXPECT_TRUE(locator.CommonViews.Sphere.empty());
    EXPECT_TRUE(locator.Cameras.DefaultSphere.empty());
    EXPECT_EQ(&ResourceLocator::Instance(), &locator);
}

}  // namespace
}  // namespace qzr::engine
