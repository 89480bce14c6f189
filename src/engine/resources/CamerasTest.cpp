#include "engine/resources/Cameras.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "core/services/InstanceLocator.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/IMaterialStorage.h"
#include "engine/resources/ResourceLocator.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "math/types/Color.h"
#include "math/types/Color32.h"

namespace qzr::engine {
namespace {

using math::types::Color;
using math::types::Color32;

constexpr const char* kSpherePath = "Test/Cameras/Sphere";
constexpr const char* kBarePath = "Test/Cameras/Bare";

class FakeMaterialStorage final : public IMaterialStorage {
public:
    std::shared_ptr<Material> opaque = std::make_shared<Material>("Custom/SpecularWithoutCulling");
    std::shared_ptr<Material> transparent =
        std::make_shared<Material>("Custom/SpecularTransparentWithoutCulling");

    std::shared_ptr<Material> GetMaterialByColor(const Color& color) const override {
        return color.a == 1.0F ? opaque : transparent;
    }
};

class CamerasTest : public ::testing::Test {
protected:
    void SetUp() override {
        Templates::Register(kSpherePath, [](SceneObject* parent) {
            SceneObject* sphere = SceneObject::Create("Sphere", parent);
            sphere->AddComponent<MeshFilter>();
            sphere->AddComponent<MeshRenderer>();
            return sphere;
        });
        Templates::Register(kBarePath,
                            [](SceneObject* parent) { return SceneObject::Create("Bare", parent); });
        cameras.DefaultSphere = kSpherePath;
    }
    void TearDown() override {
        core::InstanceLocator::UnregisterInstance<IMaterialStorage>(storage.get());
        Templates::Unregister(kSpherePath);
        Templates::Unregister(kBarePath);
    }
    void RegisterStorage() { core::InstanceLocator::RegisterInstance<IMaterialStorage>(storage, false); }

    Scene scene;
    Cameras cameras;
    std::shared_ptr<FakeMaterialStorage> storage = std::make_shared<FakeMaterialStorage>();
};

TEST_F(CamerasTest, TheSphereIsNamedUnderItsParentAndDrawnInItsColourWithTheStoragesMaterial) {
    RegisterStorage();
    SceneObject* parent = SceneObject::Create("ManagementObject");
    struct Case {
        Color32 color;
        std::shared_ptr<Material> expected;
    };
    const std::vector<Case> cases = {
        {Color32(255, 0, 0, 255), storage->opaque},
        {Color32(10, 20, 30, 128), storage->transparent},
        {Color32(0, 255, 0, 254), storage->transparent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.color.a));
        SceneObject* sphere = cameras.CreateCursorSphere(parent, c.color, "Cursor");
        ASSERT_NE(sphere, nullptr);
        EXPECT_EQ(sphere->name(), "Cursor");
        EXPECT_EQ(sphere->parent(), parent);

        auto* renderer = sphere->GetComponent<MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->sharedMaterial(), c.expected);
        MaterialPropertyBlock properties;
        renderer->GetPropertyBlock(properties);
        const Color drawn = properties.GetColor("_MaterialColor");
        EXPECT_EQ(Color32(drawn), c.color);
        EXPECT_FLOAT_EQ(drawn.a, c.color.a / 255.0F);
    }
    // The shared materials themselves keep their own values.
    EXPECT_FALSE(storage->opaque->values().HasProperty("_MaterialColor"));
    EXPECT_FALSE(storage->transparent->values().HasProperty("_MaterialColor"));
}

TEST_F(CamerasTest, TheResourceRecordsCamerasMakeSpheresOfTheirTemplateAsARoot) {
    RegisterStorage();
    Cameras& shared = ResourceLocator::Instance().Cameras;
    const std::string before = shared.DefaultSphere;
    shared.DefaultSphere = kSpherePath;
    SceneObject* sphere = shared.CreateCursorSphere(nullptr, Color32(1, 2, 3, 255), "Free");
    shared.DefaultSphere = before;
    EXPECT_EQ(sphere->parent(), nullptr);
    EXPECT_EQ(SceneObject::Find("Free"), sphere);
}

TEST_F(CamerasTest, MissingStorageTemplateOrRendererFailsAndLeavesNothingBehind) {
    const Color32 white(255, 255, 255, 255);
    EXPECT_THROW(cameras.CreateCursorSphere(nullptr, white, "Cursor"), base::InvalidOperationError);
    EXPECT_EQ(scene.objectCount(), 0U);

    RegisterStorage();
    Cameras unset;
    EXPECT_THROW(unset.CreateCursorSphere(nullptr, white, "Cursor"), base::InvalidOperationError);
    EXPECT_EQ(scene.objectCount(), 0U);

    Cameras bare;
    bare.DefaultSphere = kBarePath;
    EXPECT_THROW(bare.CreateCursorSphere(nullptr, white, "Cursor"), base::InvalidOperationError);
    EXPECT_EQ(scene.objectCount(), 0U);

    Cameras unknown;
    unknown.DefaultSphere = "Test/Cameras/Missing";
    EXPECT_THROW(unknown.CreateCursorSphere(nullptr, white, "Cursor"), base::KeyNotFoundError);
    EXPECT_EQ(scene.objectCount(), 0U);
}

}  // namespace
}  // namespace qzr::engine
