#include "sketches/items/SketchItemMaterialBehaviour.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace qzr::sketches::items {
namespace {

using math::types::Color;

class SketchItemMaterialBehaviourTest : public ::testing::Test {
protected:
    // Gives each behaviour an object of its own, with a renderer already on it for the behaviour
    // to find through GetComponent.
    template <typename T>
    T* Make() {
        auto* object = scene.CreateObject("Solid");
        object->AddComponent<engine::MeshRenderer>();
        return object->AddComponent<T>();
    }

    engine::Scene scene;
    const Color grey = SketchItemMaterialBehaviour::kDefaultColor;
};

TEST_F(SketchItemMaterialBehaviourTest, ColoursFollowTheirRules) {
    struct Case {
        const char* name;
        std::function<void(SketchItemMaterialBehaviour&)> act;
        Color expected;
    };
    // Each entry is a sequence of calls on a new behaviour and the colour it must end with.
    const Case cases[] = {
        {"no colour restores the default with its alpha, whatever keepOpacity says",
         [](auto& b) {
             b.SetColor(Color(1, 0, 0, 0.2F), false);
             // The alpha of 0.2 must not survive: the default comes back as (0.5, 0.5, 0.5, 1).
             b.SetColor(std::nullopt, true);
         },
         grey},
        {"keepOpacity takes only red, green and blue",
         [](auto& b) {
             b.SetColor(Color(1, 0, 0, 0.2F), false);
             b.SetColor(Color(0, 1, 0, 0.9F), true);
         },
         Color(0, 1, 0, 0.2F)},
        {"a temporary colour and an opacity, then the reset: the backup's colour with that opacity",
         [](auto& b) {
             b.SetColor(Color(1, 0, 0, 1), false);
             // Red becomes the backup here. The opacity then changes only the blue, and the reset
             // joins red with the 0.4 shown at that moment.
             b.SetTemporaryColor(Color(0, 0, 1, 1));
             b.ChangeOpacity(0.4F);
             b.ResetTemporaryColor();
         },
         Color(1, 0, 0, 0.4F)},
        {"the temporary colour already shown saves no backup",
         [](auto& b) {
             b.SetColor(Color(1, 0, 0, 1), false);
             // Equal to the shown red, so the call returns before it touches the backup.
             b.SetTemporaryColor(Color(1, 0, 0, 1));
             b.SetColor(Color(0, 1, 0, 1), false);
             b.ResetTemporaryColor();
         },
         // The backup is still the cyan of construction, so the reset brings cyan.
         Color(0, 1, 1, 1)},
        {"overwriting the backup shows it",
         [](auto& b) { b.OverwriteBackupColor(Color(0, 0, 1, 0.5F), false); }, Color(0, 0, 1, 0.5F)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so that no backup or alpha carries over from the case
        // before.
        auto* behaviour = Make<SketchItemMaterialBehaviour>();
        c.act(*behaviour);
        EXPECT_EQ(behaviour->CurrentColor(), c.expected);
        // The renderer shows the colour in its property block.
        engine::MaterialPropertyBlock block;
        behaviour->GetComponent<engine::Renderer>()->GetPropertyBlock(block);
        // Shows only that something was written to the block; the colour itself is compared
        // through CurrentColor.
        EXPECT_FALSE(block.isEmpty());
    }
}

TEST_F(SketchItemMaterialBehaviourTest, AnImportedModelKeepsWhatItsTemplateHoldsFixed) {
    auto* colourFixed = Make<CustomSketchItemMaterialBehaviour>();
    colourFixed->SetColor(Color(1, 0, 0, 1), false);  // before the flag: the template's colour
    // Set after the first colour, since from here on SetColor returns without storing anything.
    colourFixed->ColorConsistent = true;
    colourFixed->SetColor(Color(0, 1, 0, 1), false);
    colourFixed->SetTemporaryColor(Color(0, 0, 1, 1));
    EXPECT_EQ(colourFixed->CurrentColor(), Color(1, 0, 0, 1));

    auto* opacityFixed = Make<CustomSketchItemMaterialBehaviour>();
    opacityFixed->SetColor(Color(1, 0, 0, 0.7F), false);
    // The order matters: with the flag set earlier, the first SetColor would have kept the initial
    // alpha of 0 instead of taking 0.7.
    opacityFixed->TransperancyConsistent = true;
    opacityFixed->ChangeOpacity(0.1F);
    // Red, green and blue change, while the 0.2 is dropped for the 0.7 already shown.
    opacityFixed->SetColor(Color(0, 1, 0, 0.2F), false);
    EXPECT_EQ(opacityFixed->CurrentColor(), Color(0, 1, 0, 0.7F));
}

TEST_F(SketchItemMaterialBehaviourTest, TheDummyShowsItsMaterialsColourAndNeverChanges) {
    auto* dummy = Make<DummySketchItemMaterialBehaviour>();
    auto material = std::make_shared<engine::Material>("Unlit/Color");
    material->setColor(Color(0.1F, 0.2F, 0.3F, 1));
    // The dummy stores no colour, so the expected value can come only from this material.
    dummy->GetComponent<engine::Renderer>()->setSharedMaterial(material);
    dummy->SetColor(Color(1, 0, 0, 1), false);
    dummy->ChangeOpacity(0.5F);
    EXPECT_EQ(dummy->CurrentColor(), Color(0.1F, 0.2F, 0.3F, 1));
}

}  // namespace
}  // namespace qzr::sketches::items
