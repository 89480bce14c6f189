/*
 * Checks automatic labelling on a small scene whose objects are known by index. The fixture lays
 * out the boxes, registers a key manager with four attribute names and takes the controller from
 * the installed comment services. The tests change the settings, the filter list or the selection,
 * then mostly hand UpdateLabels a table of values directly instead of waiting for attributes to be
 * loaded. Labelled turns the controller's result back into box indexes, so that it can be compared
 * with a Range of the nearest boxes.
 */
#include "annotations/comments/AutomaticLabelingController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "annotations/comments/CommentTestSupport.h"
#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"

namespace qzr::annotations {
namespace {

using Alignment = CommentBehaviour::TextAlignment;
using math::types::Bounds;
using model::elements::ElementIdentifier;

// Fourteen objects in front of the camera, each one unit further away than the one before it, then one
// behind the camera and one that is not loaded.
class AutomaticLabelingControllerTest : public testsupport::CommentScene {
protected:
    // Indexes 0 to 13 are the boxes in view, 14 is the one behind the camera and 15 the unloaded
    // one. The numbers hold only while SceneBoxes pushes the boxes in that order.
    static constexpr std::size_t InFront = 14;
    // Box InFront stands behind the camera.
    static constexpr std::size_t NotLoaded = InFront + 1;

    std::vector<SceneBox> SceneBoxes() const override {
        std::vector<SceneBox> boxes;
        for (std::size_t i = 0; i < InFront; ++i) {
            // Two rows of seven columns keep the boxes apart on screen while the depth grows with
            // i. Box 9, for example, has column 2, so x = (2 - 3) * 1.5 = -1.5, y = 1.5 and z = 9.
            const float x = (static_cast<float>(i % 7) - 3.0F) * 1.5F;
            const float y = i < 7 ? -1.5F : 1.5F;
            boxes.push_back({Bounds({x, y, static_cast<float>(i)}, {0.5F, 0.5F, 0.5F}), true});
        }
        boxes.push_back({Bounds({0.0F, 0.0F, -20.0F}, {0.5F, 0.5F, 0.5F}), true});
        // With a depth of 0.5 this box lies between boxes 0 and 1, so it would take one of the
        // first labels if unloaded objects were counted.
        boxes.push_back({Bounds({0.0F, 0.0F, 0.5F}, {0.5F, 0.5F, 0.5F}), false});
        return boxes;
    }

    void SetUp() override {
        CommentScene::SetUp();
        keys = std::make_shared<attributes::AttributeKeyManager>(changeable);
        (*keys)[model::AttributeSource::Default].SetAvailableAttributes(
            {"Tag", "Service", "Equipment no", "Type"});
        core::InstanceLocator::RegisterInstance<attributes::AttributeKeyManager>(keys, false);
        // The installation owns the controller; the fixture only borrows the pointer. If it is
        // null, the assertion ends SetUp and the test body does not run.
        labels = installation.Labels.get();
        ASSERT_NE(labels, nullptr);
        labels->SetSelectedAttributes({"Tag", "Service"});
        // Labelling is switched on last, when the keys are registered and the selection is made,
        // so an update caused by the switch already finds both.
        state.Set(core::ConfigKey::AutomaticLabeling, true);
    }

    // Every object has a tag "T<i>" and a service; the test changes what it needs.
    attributes::FilteredAttributes Values() const {
        attributes::FilteredAttributes values;
        // The box behind the camera and the unloaded one get values too, so a missing label on
        // them cannot be put down to missing values.
        for (std::size_t i = 0; i < objects.size(); ++i) {
            auto& row = values[Element(i)];
            row.insert({"Tag", "T" + std::to_string(i)});
            row.insert({"Service", std::string("water")});
        }
        return values;
    }
    // The objects that carry a label, by index.
    std::set<std::size_t> Labelled() const {
        // An ordered set is needed because the created comments come from an unordered map. A
        // comment on an element that is none of the fixture's objects would not show up here.
        std::set<std::size_t> result;
        for (const auto& [element, comment] : labels->CreatedComments()) {
            for (std::size_t i = 0; i < objects.size(); ++i) {
                if (Element(i) == element) {
                    result.insert(i);
                }
            }
        }
        return result;
    }
    // The end is exclusive: Range(0, 10) holds 0 to 9, and the result is empty when from is not
    // below to.
    static std::set<std::size_t> Range(std::size_t from, std::size_t to) {
        std::set<std::size_t> result;
        for (std::size_t i = from; i < to; ++i) {
            result.insert(i);
        }
        return result;
    }

    // Declared before keys, which is built on it, so that on destruction the fixture lets go of
    // keys first.
    attributes::ChangeableAttributeMasterRepositoryManager changeable;
    std::shared_ptr<attributes::AttributeKeyManager> keys;
    AutomaticLabelingController* labels = nullptr;
};

TEST_F(AutomaticLabelingControllerTest, TheTenNearestVisibleObjectsGetLabelsWithOneValuePerLine) {
    EXPECT_EQ(AutomaticLabelingController::Instance(), labels);
    labels->UpdateLabels(Values());
    EXPECT_EQ(Labelled(), Range(0, 10));
    EXPECT_FALSE(labels->Active());
    const auto& comment = labels->CreatedComments().at(Element(0));
    // The lines follow the order of the selection made in SetUp, Tag and then Service.
    EXPECT_EQ(comment->Text, "T0\nwater");
    ASSERT_NE(comment->Behaviour(), nullptr);
    EXPECT_FALSE(comment->Behaviour()->Save());
    EXPECT_EQ(comment->Behaviour()->FontSize(), 4);  // the store's default
    // Nearest first, right-aligned first, then alternating.
    for (std::size_t i = 0; i < 10; ++i) {
        const auto* behaviour = labels->CreatedComments().at(Element(i))->Behaviour();
        EXPECT_EQ(behaviour->Alignment(), i % 2 == 0 ? Alignment::Right : Alignment::Left) << i;
    }
    // The comment manager holds them as comments of their objects.
    EXPECT_EQ(Manager().Comments().size(), 10u);

    // Relabelling replaces the labels instead of adding to them.
    labels->UpdateLabels(Values());
    // Still ten and not twenty: the manager's own list is checked, so old labels left behind there
    // would be noticed.
    EXPECT_EQ(Manager().Comments().size(), 10u);
}

TEST_F(AutomaticLabelingControllerTest, WhichObjectsCountAndWhichAreSkipped) {
    struct Case {
        const char* Name;
        std::function<void(attributes::FilteredAttributes&)> Change;
        std::size_t Missing;
    };
    auto& storage = elements->GetThreeDElementStorage();
    const Case cases[] = {
        {"an object whose values are all blank gets none and does not count",
         [&](attributes::FilteredAttributes& v) {
             // Both selected attributes are blanked, one with white space and one with no value at
             // all, so nothing is left to show.
             v[Element(2)].at("Tag") = std::string(" \t");
             v[Element(2)].at("Service") = std::nullopt;
         },
         2},
        {"a hidden object is passed over",
         [&](attributes::FilteredAttributes&) { storage.GetElementProperties(Element(4)).SetEnabled(false); },
         4},
        {"an object of no values is passed over",
         [&](attributes::FilteredAttributes& v) { v.erase(Element(2)); }, 2},
        {"equal texts make one label, on the object whose centre is nearer",
         [&](attributes::FilteredAttributes& v) {
             // The service is "water" on every object, so with equal tags the whole texts match as
             // "same\nwater". Box 1 is nearer than box 3 and keeps the label.
             v[Element(1)].at("Tag") = std::string("same");
             v[Element(3)].at("Tag") = std::string("same");
         },
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto values = Values();
        c.Change(values);
        labels->UpdateLabels(values);
        // Eleven candidates less the one passed over leave ten. Without box 2 the labels go to 0,
        // 1 and 3 to 10, which proves that a skipped object does not use up a place under the
        // limit.
        std::set<std::size_t> expected = Range(0, 11);
        expected.erase(c.Missing);
        EXPECT_EQ(Labelled(), expected);
        // The values are built anew for each case, but the element storage is shared, so the
        // hidden object must be shown again before the next case.
        storage.GetElementProperties(Element(4)).SetEnabled(true);
    }
    // Behind the camera and not loaded are never labelled, however many may be.
    state.Set(core::ConfigKey::AutomaticLabelingObjectsCount, 100);
    labels->UpdateLabels(Values());
    EXPECT_EQ(Labelled(), Range(0, InFront));
}

TEST_F(AutomaticLabelingControllerTest, TheFilterListTheLimitAndTheSwitch) {
    // A filter list of three objects; none labels all again.
    labels->SetSceneObjectFilterList(
        std::vector<ElementIdentifier>{Element(12), Element(3), Element(NotLoaded)});
    labels->UpdateLabels(Values());
    EXPECT_EQ(Labelled(), (std::set<std::size_t>{3, 12}));
    labels->SetSceneObjectFilterList(std::nullopt);
    labels->UpdateLabels(Values());
    EXPECT_EQ(Labelled(), Range(0, 10));

    // A limit of 0 still shows one label.
    state.Set(core::ConfigKey::AutomaticLabelingObjectsCount, 0);
    labels->UpdateLabels(Values());
    EXPECT_EQ(Labelled(), Range(0, 1));

    // Colour and size go to the labels made next.
    state.Set(core::ConfigKey::AutomaticLabelingFontSize, 9);
    state.Set(core::ConfigKey::AutomaticLabelingColor, std::string("#ff0000"));
    labels->UpdateLabels(Values());
    EXPECT_EQ(labels->CreatedComments().at(Element(0))->Behaviour()->FontSize(), 9);
    EXPECT_EQ(labels->LabelColor(), math::types::Color(1, 0, 0, 1));

    // Switching off removes the labels at once.
    state.Set(core::ConfigKey::AutomaticLabeling, false);
    // No UpdateLabels call comes between the switch and these checks; the settings change alone
    // must clear both the controller's map and the manager's list.
    EXPECT_TRUE(labels->CreatedComments().empty());
    EXPECT_TRUE(Manager().Comments().empty());
}

TEST_F(AutomaticLabelingControllerTest, TheSelectionKeepsKnownNamesAndFallsBackToTheDefault) {
    EXPECT_EQ(labels->SelectedAttributes(), (std::vector<std::string>{"Tag", "Service"}));
    EXPECT_EQ(labels->AvailableAttributes(), (std::vector<std::string>{"Equipment no", "Type"}));
    labels->SetSelectedAttributes({"type", "Nothing", "Tag", "type"});
    // The result keeps the caller's order and spelling, "type" although the key is "Type", and
    // drops both the unknown name and the repeated one.
    EXPECT_EQ(labels->SelectedAttributes(), (std::vector<std::string>{"type", "Tag"}));

    labels->UpdateLabels(Values());
    ASSERT_FALSE(labels->CreatedComments().empty());
    // Only unknown names: the default selection comes back and the labels go.
    labels->SetSelectedAttributes({"Nothing"});
    EXPECT_EQ(labels->SelectedAttributes(), (std::vector<std::string>{"Equipment no"}));
    EXPECT_TRUE(labels->CreatedComments().empty());
}

TEST_F(AutomaticLabelingControllerTest, TheOverlapPassLeavesNoTwoLabelsOverlapping) {
    // Fourteen labels in a crowded view.
    state.Set(core::ConfigKey::AutomaticLabelingObjectsCount, 14);
    labels->UpdateLabels(Values());
    ASSERT_EQ(labels->CreatedComments().size(), InFront);
    std::vector<math::types::Rect> rects;
    for (const auto& [element, comment] : labels->CreatedComments()) {
        rects.push_back(CommentOverlappingPrevention::GetCommentBounds(*camera, *comment).ScreenBounds);
        // An empty rectangle could pass the overlap test below without proving anything, so each
        // label must have a real width.
        EXPECT_GT(rects.back().width, 0.0F);
    }
    for (std::size_t a = 0; a < rects.size(); ++a) {
        for (std::size_t b = a + 1; b < rects.size(); ++b) {
            // The comparisons are strict, so labels that only share an edge do not count as
            // overlapping. The indexes printed on failure are positions in the map's iteration
            // order, not box indexes.
            const bool overlap =
                rects[a].x < rects[b].x + rects[b].width && rects[b].x < rects[a].x + rects[a].width &&
                rects[a].y < rects[b].y + rects[b].height && rects[b].y < rects[a].y + rects[a].height;
            EXPECT_FALSE(overlap) << a << " and " << b;
        }
    }
}

}  // namespace
}  // namespace qzr::annotations
