#include "engine/scene/Templates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Errors.h"
#include "engine/scene/Scene.h"

namespace qzr::engine {
namespace {

// Looks for its sibling part in Awake, which only works once the whole tree exists.
class Dialog : public Component {
public:
    SceneObject* okButton = nullptr;
    int awakeCalls = 0;

protected:
    void Awake() override {
        ++awakeCalls;
        okButton = sceneObject().FindChild("Buttons/Ok");
    }
};

class TemplatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Templates::Register("Prefabs/UI/MessageBox", [](SceneObject* parent) {
            SceneObject* root = SceneObject::Create("MessageBox", parent);
            root->AddComponent<Dialog>();
            SceneObject* buttons = SceneObject::Create("Buttons", root);
            SceneObject::Create("Ok", buttons);
            SceneObject::Create("Cancel", buttons);
            return root;
        });
    }
    // Only this test's paths: other tests of the program may keep templates of their own.
    void TearDown() override {
        for (const char* path :
             {"Prefabs/UI/MessageBox", "Prefabs/Empty", "Prefabs/Stray", "Prefabs/Failing"}) {
            Templates::Unregister(path);
        }
    }

    Scene scene;
};

TEST_F(TemplatesTest, InstantiateBuildsTheTreeUnderTheParent) {
    SceneObject* canvas = SceneObject::Create("ScreenCanvas");
    Dialog* first = Templates::Instantiate<Dialog>("Prefabs/UI/MessageBox", canvas);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->sceneObject().parent(), canvas);
    EXPECT_EQ(first->awakeCalls, 1);
    EXPECT_EQ(first->okButton, first->sceneObject().FindChild("Buttons/Ok"));
    ASSERT_NE(first->okButton, nullptr);

    // Each instance is a tree of its own.
    SceneObject* second = Templates::Instantiate("Prefabs/UI/MessageBox");
    EXPECT_EQ(second->parent(), nullptr);
    EXPECT_NE(second, &first->sceneObject());
    EXPECT_EQ(scene.objectCount(), 9U);
    EXPECT_EQ(SceneObject::Find("ScreenCanvas/MessageBox/Buttons/Cancel")->parent()->parent(),
              &first->sceneObject());
}

TEST_F(TemplatesTest, RegistryErrors) {
    EXPECT_TRUE(Templates::Contains("Prefabs/UI/MessageBox"));
    EXPECT_THROW(Templates::Register("Prefabs/UI/MessageBox",
                                     [](SceneObject* p) { return SceneObject::Create("X", p); }),
                 base::ArgumentError);
    EXPECT_THROW(Templates::Instantiate("Prefabs/UI/Missing"), base::KeyNotFoundError);
    Templates::Register("Prefabs/Empty", [](SceneObject*) { return nullptr; });
    EXPECT_THROW(Templates::Instantiate("Prefabs/Empty"), base::InvalidOperationError);
    EXPECT_TRUE(Templates::Unregister("Prefabs/Empty"));
    EXPECT_FALSE(Templates::Unregister("Prefabs/Empty"));

    // A factory that ignores the parent still ends up under it, and a failing factory leaves later
    // instantiations working.
    Templates::Register("Prefabs/Stray", [](SceneObject*) { return SceneObject::Create("Stray"); });
    SceneObject* holder = SceneObject::Create("Holder");
    EXPECT_EQ(Templates::Instantiate("Prefabs/Stray", holder)->parent(), holder);
    Templates::Register("Prefabs/Failing", [](SceneObject*) -> SceneObject* { throw base::IOError("gone"); });
    EXPECT_THROW(Templates::Instantiate("Prefabs/Failing"), base::IOError);
    EXPECT_EQ(Templates::Instantiate<Dialog>("Prefabs/UI/MessageBox")->awakeCalls, 1);
}

}  // namespace
}  // namespace qzr::engine
