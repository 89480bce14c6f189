// A search of the demo plant in the assembled program, from the typed text to the hits selected,
// highlighted, shown alone, shown again and stepped through.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/SetupTestSupport.h"
#include "attributes/search/SearchManagers.h"
#include "engine/render/GpuTestSupport.h"
#include "interaction/selection/SelectionController.h"
#include "model/render/ColorControllers.h"
#include "model/render/MeshController.h"

namespace qzr::app {
namespace {

// Turns a list of hits into a set, so that the comparisons below check which elements are present
// and leave out their order and repeats.
template <typename Range>
std::set<model::elements::ElementIdentifier> AsSet(const Range& ids) {
    return {ids.begin(), ids.end()};
}

TEST(SearchGpuTest, ATypedSearchSelectsHighlightsIsolatesAndStepsThroughItsHits) {
    QZR_REQUIRE_GPU();
    test::DemoPlantRun run;
    // A fatal assertion inside a helper only ends the helper; this wrapper ends the test too,
    // which would otherwise go on without a loaded plant.
    ASSERT_NO_FATAL_FAILURE(run.LoadWholePlant());
    auto* manager = core::InstanceLocator::Resolve<attributes::DefaultSearchManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(core::InstanceLocator::Resolve<attributes::SorviPidSearchManager>(), nullptr);
    // The P&ID viewer answers the sheets' search; the plant's sheets carry no attributes to search.
    auto* sheets = core::InstanceLocator::Resolve<attributes::ISorviPidSearchViews>();
    ASSERT_NE(sheets, nullptr);
    EXPECT_TRUE(sheets->GetRelatedDrawings({}).empty());

    bool finished = false;
    std::vector<std::shared_ptr<attributes::SearchCategory>> categories;
    // The search answers through callbacks that write to the two locals above by reference, so
    // nothing may be read from them before RunUntil has seen the finishing callback.
    manager->StartSearch(
        "vessel|drum",
        [&](std::shared_ptr<attributes::SearchCategory> c) { categories.push_back(std::move(c)); },
        [&] { finished = true; }, nullptr);
    ASSERT_TRUE(run.RunUntil([&] { return finished; }));
    const auto type =
        std::find_if(categories.begin(), categories.end(), [](const auto& c) { return c->Name == "Type"; });
    ASSERT_NE(type, categories.end());
    EXPECT_EQ(categories.back()->Name, attributes::SearchCategory::Unmatched());

    // The plant's vessels and drums, by their GUIDs.
    std::set<model::elements::ElementIdentifier> expected;
    // The expected hits come from the sample plant's own data and not from the search. The typed
    // "vessel|drum" must therefore find the values "Vessel" and "Drum" whatever their case, with
    // the bar separating two alternatives.
    for (const auto& object : run.Plant.Objects) {
        for (const auto& attribute : object.Attributes) {
            if (attribute.Key == "Type" && (attribute.Value == "Vessel" || attribute.Value == "Drum")) {
                model::elements::ElementIdentifier element;
                ASSERT_TRUE(run.Elements().TryGetElementStorageIdentifier(object.Uid, element));
                expected.insert(element);
            }
        }
    }
    // Stepping needs at least two hits: with one, the index would be 0 at each step and moving on
    // could not be told from standing still.
    ASSERT_GE(expected.size(), 2u);

    manager->SetActiveCategory(*type, std::string());
    const auto hits = (*type)->ActiveElements();
    EXPECT_EQ(AsSet(hits), expected);
    manager->SelectActiveCategory();
    EXPECT_EQ(AsSet(run.ViewSelection->SelectedObjectIds()), expected);

    manager->HighlightActiveCategory();
    auto* background = engine::Scene::current().FindObjectOfType<model::render::BackgroundColorController>();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(AsSet(background->Affected()), expected);
    // The rest is greyed with the settings' grey, as the program starts with it, not hidden.
    EXPECT_EQ(model::render::MeshController::BackgroundColor(),
              math::types::Color32(math::types::Color(0x7f / 255.0F, 0x7f / 255.0F, 0x7f / 255.0F, 0.26F)));
    background->ClearHighlight();

    auto& registry = *core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    manager->SetAutoZoomActive(true);
    manager->ShowOnlyActiveCategory();
    // Compares in both directions: a hit that was hidden fails, and so does another element that
    // stayed visible.
    for (const auto& element : registry.AllThreeDElements()) {
        EXPECT_EQ(registry.GetEnabled(element), expected.contains(element)) << element.ToString();
    }
    // One frame runs while only the hits are enabled, so that its work meets the isolated state
    // before everything is shown again.
    engine::Application::Frame(run.Jobs);
    manager->ShowHiddenObjects();
    for (const auto& element : registry.AllThreeDElements()) {
        EXPECT_TRUE(registry.GetEnabled(element)) << element.ToString();
    }

    // Stepping selects one hit after the other, and wraps.
    for (std::size_t i = 0; i <= hits.size(); ++i) {
        manager->FocusNext();
        // The loop takes one step more than there are hits. With three hits the expected indexes
        // are 0, 1, 2 and 0 again, so the first step must land on the first hit.
        const auto index = i % hits.size();
        EXPECT_EQ(manager->CurrentElementIndex(), static_cast<std::int32_t>(index));
        // Exactly one element may be selected, so each step has to replace the selection and not
        // add to it.
        EXPECT_EQ(AsSet(run.ViewSelection->SelectedObjectIds()),
                  std::set<model::elements::ElementIdentifier>{hits[index]});
        engine::Application::Frame(run.Jobs);
    }
    // The loop ended on index 0, so a step back has to wrap to the end: with three hits, from 0 to
    // 2.
    manager->FocusPrevious();
    EXPECT_EQ(manager->CurrentElementIndex(), static_cast<std::int32_t>(hits.size() - 1));
}

}  // namespace
}  // namespace qzr::app
