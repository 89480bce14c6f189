/*
 * Runs the colour components inside a small engine scene, with the demo plant's element registry
 * and a fake selection controller in the service locator. A component is added to a scene object
 * and becomes ready with the next Application::Frame, so each test runs a frame before using it.
 * From then on the tests call the component or change the GUI store, and read the outcome from the
 * registry, the fake or MeshController. The grey in MeshController is static and outlasts a single
 * component, which matters where one test creates several. The palette and the dictionary comparer
 * need none of this and are tested without the fixture.
 */
#include "model/render/ColorControllers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/Application.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/OctreeRepository.h"
#include "model/render/DemoPlantTestSupport.h"
#include "model/render/ISelectionController.h"
#include "model/render/MeshController.h"

namespace qzr::model::render {
namespace {

using elements::ElementIdentifier;
using math::types::Color;
using math::types::Color32;

// Stands in for the real selection with plain public members, so a test can change the selection
// without raising the event and raise it separately through `changed`.
class FakeSelection final : public ISelectionController {
public:
    std::vector<ElementIdentifier> SelectedObjectIds() const override { return selected; }
    bool HasSelectedObject() const override { return !selected.empty(); }
    Color HighlightColor() const override { return highlight; }
    void SetHighlightColor(const Color& color) override { highlight = color; }
    // The half green channel makes this "#FF8000" as text, because 0.5 * 255 = 127.5 is rounded up
    // to 128.
    Color DefaultHighlightColor() const override { return Color(1.0F, 0.5F, 0.0F, 1.0F); }
    void ResetHighlightColor() override { highlight = DefaultHighlightColor(); }
    core::Event<>& OnSelectionChanged() override { return changed; }

    std::vector<ElementIdentifier> selected;
    Color highlight = Color(0.0F, 1.0F, 0.0F, 1.0F);
    core::Event<> changed;
};

// The demo plant's element registry with two selected elements.
class ColorControllersTest : public ::testing::Test {
protected:
    void SetUp() override {
        master = std::make_shared<elements::MasterElementStorage>(tables.Elements, nullptr);
        core::InstanceLocator::RegisterInstance<elements::MasterElementStorage>(master.get(), true);
        // Registered under the interface type, since that is the type the components ask the
        // locator for.
        core::InstanceLocator::RegisterInstance<ISelectionController>(&selection, true);
        first = octree.Octree()->Items()[0].ElementIdentifier;
        second = octree.Octree()->Items().back().ElementIdentifier;
        selection.selected = {first, second};
    }
    // Runs before the fixture's members are destroyed, so the locator does not keep pointers to a
    // dead registry or selection.
    void TearDown() override {
        core::InstanceLocator::UnregisterInstance<ISelectionController>(&selection);
        core::InstanceLocator::UnregisterInstance<elements::MasterElementStorage>(master.get());
    }

    // Declared before the scene and therefore destroyed after it, as the background component
    // requires its store to outlive it.
    core::GuiStateHandler store;
    engine::Scene scene;
    test::DemoPlantTables tables;
    OctreeRepository& octree = tables.Octree;
    std::shared_ptr<elements::MasterElementStorage> master;
    FakeSelection selection;
    ElementIdentifier first;
    ElementIdentifier second;
};

TEST_F(ColorControllersTest, MarkupOpacityAndColourWorkOnTheSelection) {
    auto* markup = engine::SceneObject::Create("Markup")->AddComponent<MarkupColorController>();
    // Start takes place in this frame; without it the component has no registry and the opacity
    // calls below would do nothing.
    engine::Application::Frame(nullptr);
    EXPECT_THROW(markup->SetMarkupOpacity(101), base::ArgumentOutOfRangeError);
    markup->SetMarkupOpacity(100);  // elements without a markup colour stay untouched
    EXPECT_FALSE(master->GetFilledColor(first).has_value() && master->GetFilledColor(first)->a != 255);
    struct Case {
        int opacity;
        int alpha;
    };
    // The order matters: 50 gives the elements a markup colour in the first place, so the later
    // 100 finds one and sets its alpha to 255 instead of leaving the element alone. The values 50,
    // 30 and 70 fall on the ties 127.5, 76.5 and 178.5 and show the rounding to the even
    // neighbour.
    for (const Case c : {Case{50, 128}, Case{30, 76}, Case{70, 178}, Case{0, 0}, Case{100, 255}}) {
        markup->SetMarkupOpacity(c.opacity);
        ASSERT_TRUE(master->GetFilledColor(first).has_value()) << c.opacity;
        EXPECT_EQ(master->GetFilledColor(first)->a, c.alpha) << c.opacity;
    }
    markup->SetMarkupOpacity(50);
    markup->SetMarkupColor(std::optional<std::string>("#FF0000"));  // the transparency stays
    EXPECT_EQ(*master->GetFilledColor(second), Color32(255, 0, 0, 128));
    markup->SetMarkupColor(std::optional<std::string>());
    // Holds both when the markup colour is gone and when another one is reported; only the red set
    // before must not remain.
    EXPECT_NE(master->GetFilledColor(second), std::optional(Color32(255, 0, 0, 128)));
}

TEST_F(ColorControllersTest, TheBackgroundModeFollowsItsCallsAndTheGuiState) {
    // The selection controller arrives after the background mode has started.
    core::InstanceLocator::UnregisterInstance<ISelectionController>(&selection);
    auto* background =
        engine::SceneObject::Create("Background")->AddComponent<BackgroundColorController>(&store);
    engine::Application::Frame(nullptr);
    // Only now does the observer in Start get its selection controller and subscribe to its event.
    core::InstanceLocator::RegisterInstance<ISelectionController>(&selection, true);
    EXPECT_TRUE(background->Affected().empty());
    background->SetHighlight(std::vector{first});
    EXPECT_TRUE(background->Active());
    EXPECT_TRUE(store.GetValue<bool>(core::ConfigKey::Highlight));
    EXPECT_EQ(background->Affected().size(), 1U);
    // A colour chosen alone keeps the opacity in force (26 % at first).
    store.Set(core::ConfigKey::BackgroundItemStyle, std::string("#102030"));
    // The alpha is 0.26 * 255 = 66.3, stored as 66.
    EXPECT_EQ(MeshController::BackgroundColor(),
              Color32(Color(0x10 / 255.0F, 0x20 / 255.0F, 0x30 / 255.0F, 0.26F)));
    store.Set(core::ConfigKey::BackgroundItemOpacity, std::int32_t{50});
    EXPECT_EQ(MeshController::BackgroundColor().a, 128);
    // An empty value unsets the style; the component answers by writing its default text back,
    // which the next check reads.
    store.Set(core::ConfigKey::BackgroundItemStyle, core::Value());
    EXPECT_EQ(store.GetValue<std::string>(core::ConfigKey::BackgroundItemStyle), "#808080");
    background->ClearHighlight();
    EXPECT_FALSE(background->Active());
    EXPECT_TRUE(background->Affected().empty());
    selection.selected.clear();
    // ClearHighlight ran while two elements were still selected and so left the button enabled.
    // Only the event can disable it now, which proves that the late subscription works.
    selection.changed.Invoke();
    EXPECT_TRUE(store.GetValue<bool>(core::ConfigKey::HighlightButtonDisabled));
}

// The rest of the model is greyed with the colour and opacity of the settings in force when the background
// mode starts, as the highlight of a command, of search results or of a package shows it, before either
// setting is ever changed.
TEST_F(ColorControllersTest, TheRestIsGreyedWithTheSettingsInForceFromTheStart) {
    struct Case {
        std::optional<std::string> style;
        std::optional<std::int32_t> opacity;
        Color32 grey;
    };
    // The row without settings has to come first: the store is shared by all rows, and what a
    // later row sets stays in it.
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, Color32(Color(0x7f / 255.0F, 0x7f / 255.0F, 0x7f / 255.0F, 0.26F))},
        {std::string("#102030"), std::int32_t{50}, Color32(0x10, 0x20, 0x30, 128)},
        {std::string("#FFFFFF"), std::int32_t{100}, Color32(255, 255, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style.value_or("defaults"));
        // As the program starts: nothing has set the grey yet.
        MeshController::SetBackgroundColor(Color32(0, 0, 0, 0));
        if (c.style) {
            store.Set(core::ConfigKey::BackgroundItemStyle, *c.style);
        }
        if (c.opacity) {
            store.Set(core::ConfigKey::BackgroundItemOpacity, *c.opacity);
        }
        auto* object = engine::SceneObject::Create("Background");
        auto* background = object->AddComponent<BackgroundColorController>(&store);
        engine::Application::Frame(nullptr);
        background->SetHighlight(std::vector{first});
        EXPECT_EQ(MeshController::BackgroundColor(), c.grey);
        background->ClearHighlight();
        engine::Destroy(object);
        // Lets the destroyed component go before the next row adds its own. Its destructor clears
        // the shared membership function, which must not happen after the successor has installed
        // one.
        engine::Application::Frame(nullptr);
    }
}

TEST_F(ColorControllersTest, AnUnsetHighlightStyleBringsBackTheDefaults) {
    engine::SceneObject::Create("Highlight")->AddComponent<HighlightColorController>();
    engine::Application::Frame(nullptr);
    store.Set(core::ConfigKey::HighlightStyle, std::string("#0000FF"));
    EXPECT_EQ(selection.highlight, Color(0.0F, 0.0F, 1.0F, 1.0F));
    // Lowers the alpha to 0.4 first, so that the return to 1 at the end can be seen.
    store.Set(core::ConfigKey::HighlightOpacity, std::int32_t{40});
    EXPECT_FLOAT_EQ(selection.highlight.a, 0.4F);
    // One unset brings three results: the default colour in the selection, its text in the style
    // setting, and 100 in the opacity setting.
    store.Set(core::ConfigKey::HighlightStyle, core::Value());
    EXPECT_EQ(store.GetValue<std::string>(core::ConfigKey::HighlightStyle), "#FF8000");
    EXPECT_EQ(store.GetValue<std::int32_t>(core::ConfigKey::HighlightOpacity), 100);
    EXPECT_FLOAT_EQ(selection.highlight.a, 1.0F);
}

TEST(ColorPalette, SeventyEntriesWithOneGreyTwice) {
    const auto& colours = ColorController::AvailableColors();
    // Index 5 is the last shade of the first row and 7 the first shade of the second; 69 is the
    // strong colour that ends the last row.
    EXPECT_EQ(std::string(colours[5]), "#7f7f7f");
    EXPECT_EQ(std::string(colours[7]), "#7f7f7f");
    EXPECT_EQ(std::string(colours[69]), "#7030a0");
}

TEST(DictionaryComparer, ValuesIgnoreCaseAndKeysUseTheSecondDictionary) {
    const DictionaryEqualityComparer comparer;
    const DictionaryEqualityComparer::Dictionary a{{"Line", "P-100"}};
    const DictionaryEqualityComparer::Dictionary b{{"line", "p-100"}};
    const DictionaryEqualityComparer::Dictionary c{{"Line", "p-100"}};
    EXPECT_FALSE(comparer.Equals(&a, &b));  // the key is looked up case-sensitively in b
    EXPECT_TRUE(comparer.Equals(&a, &c));
    // The hash ignores the case of keys too, so two dictionaries that are unequal by key case
    // still share a hash.
    EXPECT_EQ(comparer.GetHashCode(&a), comparer.GetHashCode(&b));
    EXPECT_TRUE(comparer.Equals(nullptr, nullptr));
    EXPECT_FALSE(comparer.Equals(&a, nullptr));
    EXPECT_EQ(comparer.GetHashCode(nullptr), -1);
}

}  // namespace
}  // namespace qzr::model::render
