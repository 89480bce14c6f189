/*
 * Runs the deleters on real sketch items, with two doubles in place of the message boxes and the
 * sketch view. A test creates its items through the fixture, lets DeleterOf choose the deleter and
 * calls Delete. The box double answers at once and the context double writes down what the deleter
 * asked of it, in order. Since the answer arrives inside the call, the deletion is complete when
 * Delete returns, and the records can be compared straight away.
 */
#include "sketches/deleters/SketchItemDeleter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "model/meshes/MeshCache.h"
#include "platform/access/IMessageBoxService.h"
#include "sketches/items/SketchCustomObj.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/SketchItemKit.h"
#include "sketches/items/SketchItemsController.h"

namespace qzr::sketches::deleters {
namespace {

using items::SketchEditMode;
using items::SketchItem;
using math::types::Color;
using model::elements::ElementSource;

// Answers every Yes/No box as told, and keeps what was asked and shown.
class AnsweringBoxes final : public platform::IMessageBoxService {
public:
    void ShowYesNo(const std::string& text, const std::string& title, platform::MessageBoxResult preselected,
                   platform::MessageBoxResult,
                   std::function<void(platform::MessageBoxResult)> onClosed) override {
        // Puts title, text and preselection into one string, so a single comparison covers all
        // three: "Title: Text [Yes]", without the ending when Yes is not preselected.
        asked.push_back(title + ": " + text +
                        (preselected == platform::MessageBoxResult::Yes ? " [Yes]" : ""));
        // Calls back before ShowYesNo returns, so the item is still alive when the deleter checks
        // its token.
        onClosed(answer);
    }
    void ShowError(const std::string& text) override { shown.push_back(text); }
    void ShowMessage(const std::string& text, const std::string&, std::function<void()>) override {
        shown.push_back(text);
    }
    platform::MessageBoxResult answer = platform::MessageBoxResult::Yes;
    std::vector<std::string> asked;
    std::vector<std::string> shown;
};

// Stands in for the sketch view: it performs the deletion and keeps a list of each kind of call,
// which the tests compare by content and order.
class RecordingContext final : public ISketchDeleteContext {
public:
    SketchEditMode EditMode() const override { return mode; }
    void ActivateEditMode(SketchEditMode m) override {
        mode = m;
        // The history is needed because the mode ends where it began; the final value alone would
        // not show the switch to None.
        modes.push_back(m);
    }
    void DeleteItem(SketchItem& item) override {
        // The name is noted before the item is deleted, while it can still be read.
        deleted.push_back(item.Name());
        item.DeleteItem();
    }
    // One entry for each undo step, so the size of the list is the number of steps.
    void RecordDeletion(const RemovedSet& removed) override { steps.push_back(removed); }
    void ShowHiddenItems(const std::vector<ElementIdentifier>& objects) override {
        shownAgain.insert(shownAgain.end(), objects.begin(), objects.end());
    }
    platform::IMessageBoxService* MessageBoxes() const override { return boxes; }
    std::string Localize(std::string_view term) const override {
        // Shortens a term key to its last part: "A/B/TXT_Title" becomes "TXT_Title". In a key
        // without a slash rfind gives npos, adding one wraps to 0, and the whole key is returned.
        return std::string(term.substr(term.rfind('/') + 1));
    }

    // Null in a new context, and Delete then asks nothing and removes nothing, so a test has to
    // set it.
    AnsweringBoxes* boxes = nullptr;
    // Starts at a mode other than None, so that switching off and restoring show up as two
    // different values.
    SketchEditMode mode = SketchEditMode::Move;
    std::vector<SketchEditMode> modes;
    std::vector<std::string> deleted;
    std::vector<RemovedSet> steps;
    std::vector<ElementIdentifier> shownAgain;
};

ElementIdentifier Id(int n) {
    return ElementIdentifier(n, ElementSource::Sketch);
}
// Marks objects of the 3D model, as the deleters hand them to ShowHiddenItems, apart from the
// sketch items numbered by Id.
ElementIdentifier ModelId(int n) {
    return ElementIdentifier(n, ElementSource::ThreeD);
}

class SketchItemDeleterTest : public ::testing::Test {
public:
    SketchItemDeleterTest() { context.boxes = &boxes; }

    // Sets the two things the assertions identify an item by, its name and its identifier, and
    // returns the concrete type so that calls can be nested.
    template <typename T>
    T* Named(T* item, const std::string& name, int id) {
        item->setName(name);
        item->ElementId = Id(id);
        return item;
    }
    SketchItem* Cube(const std::string& name, int id) {
        return Named(kit.CreateBox(view, items::SketchItemType::Cube, {1, 1, 1}, {}, Color(1, 0, 0, 1)), name,
                     id);
    }
    items::SketchCustomOBJ* Custom(const std::string& name, int id, bool clone) {
        auto* item = kit.CreateCustomObj(
            view,
            std::make_shared<math::BoxShapeDefinition>(1, 1.0, 1.0, 1.0, math::Vector3D(), math::Vector3D()),
            "pump.obj", {}, Color(0, 1, 1, 1));
        item->Clone = clone;
        // The hidden model object follows from the item's number: item 3 hides model object 73.
        item->SelectedElements = {ModelId(70 + id)};
        return Named(item, name, id);
    }

    // The order of these members matters, as they are initialised from top to bottom: the cache
    // takes the storage, the view comes from the scene, the controller sits on the view, and the
    // kit takes the cache and the controller.
    engine::Scene scene;
    std::shared_ptr<model::streaming::MeshStorage> storage =
        std::make_shared<model::streaming::MeshStorage>();
    model::meshes::MeshCache cache{storage};
    engine::SceneObject* view = scene.CreateObject("View");
    items::SketchItemsController* controller = view->AddComponent<items::SketchItemsController>();
    items::SketchItemKit kit{items::SketchRenderServices{&cache, nullptr}, controller};
    AnsweringBoxes boxes;
    RecordingContext context;
};

TEST_F(SketchItemDeleterTest, AGroupGoesWithItsItemsInOneStepAndTheModelObjectsReappear) {
    auto* group = Named(kit.CreateContainer(view, "Group"), "Group", 1);
    auto* cube = Cube("Cube", 2);
    auto* custom = Custom("Pump", 3, false);
    group->Add(*cube);
    group->Add(*custom);

    EXPECT_TRUE(DeleterOf(*group)->Delete(context, *group));
    EXPECT_EQ(boxes.asked, std::vector<std::string>{"TXT_DeleteObject: TXT_DeleteThisObjectText [Yes]"});
    // The children go before their group, in the order they were added.
    EXPECT_EQ(context.deleted, (std::vector<std::string>{"Cube", "Pump", "Group"}));
    ASSERT_EQ(context.steps.size(), 1U);
    // The recorded set has the group first, unlike the order of the deletions above.
    EXPECT_EQ(context.steps[0], (RemovedSet{Id(1), Id(2), Id(3)}));
    // Item 3 was made with model object 70 + 3; the cube hides nothing.
    EXPECT_EQ(context.shownAgain, std::vector<ElementIdentifier>{ModelId(73)});
    EXPECT_TRUE(controller->Items().empty());
    // Edit mode None while it ran, then back.
    EXPECT_EQ(context.modes, (std::vector<SketchEditMode>{SketchEditMode::None, SketchEditMode::Move}));
}

TEST_F(SketchItemDeleterTest, EachKindLeavesByItsOwnRule) {
    const struct {
        std::string name;
        // A function rather than a finished item, so that each item is created only when its case
        // runs.
        std::function<SketchItem*(SketchItemDeleterTest&)> make;
        platform::MessageBoxResult answer;
        std::vector<std::string> deleted;
        std::size_t steps;
        std::vector<ElementIdentifier> shownAgain;
    } cases[] = {
        {"No keeps everything",
         [](auto& t) { return t.Cube("Cube", 5); },
         platform::MessageBoxResult::No,
         {},
         0,
         {}},
        {"a copy leaves the model objects as they are",
         [](auto& t) { return t.Custom("Copy", 5, true); },
         platform::MessageBoxResult::Yes,
         {"Copy"},
         1,
         {}},
        {"a converted object shows its source objects, which it hid",
         [](auto& t) -> SketchItem* {
             // Put together by hand as a component on a child of the view. The word template is
             // required because the type of t is deduced, and the compiler could not otherwise
             // read AddComponent as a template.
             auto* converted = t.scene.CreateObject("Converted", t.view)
                                   ->template AddComponent<items::SketchConvertedOBJ>();
             converted->ElementId = Id(6);
             converted->setName("Converted");
             // No selected elements are set, so the two objects expected below come from this list
             // alone.
             converted->ObjectUids = {ModelId(90), ModelId(91)};
             t.controller->Add(*converted);
             return converted;
         },
         platform::MessageBoxResult::Yes,
         {"Converted"},
         1,
         {ModelId(90), ModelId(91)}},
    };
    for (const auto& c : cases) {
        // A new context clears the records of the case before, but also the pointer to the boxes,
        // which is why that is set again. The scene is shared: the cube kept by the first case is
        // still there in the later ones.
        context = RecordingContext{};
        context.boxes = &boxes;
        boxes.answer = c.answer;
        auto* item = c.make(*this);
        DeleterOf(*item)->Delete(context, *item);
        EXPECT_EQ(context.deleted, c.deleted) << c.name;
        EXPECT_EQ(context.steps.size(), c.steps) << c.name;
        EXPECT_EQ(context.shownAgain, c.shownAgain) << c.name;
    }
}

TEST_F(SketchItemDeleterTest, AMultipleSelectionLosesItsItemsButTheGroupStays) {
    auto* selection = Named(kit.CreateSelectionContainer(view), "Selection", 1);
    auto* a = Cube("A", 2);
    auto* b = Cube("B", 3);
    selection->Add(*a);
    selection->Add(*b);
    DeleterOf(*selection)->Delete(context, *selection);
    EXPECT_EQ(boxes.asked,
              std::vector<std::string>{"TXT_ConfirmDeleteTitle: TXT_ConfirmDeleteObjects [Yes]"});
    // The group is missing from the deletions but present in the recorded step below.
    EXPECT_EQ(context.deleted, (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(context.steps.size(), 1U);
    EXPECT_EQ(context.steps[0], (RemovedSet{Id(1), Id(2), Id(3)}));
    EXPECT_FALSE(selection->Deleted());

    // A deleted item is not deleted again; the refusing deleter says why.
    auto* c = Cube("C", 4);
    // Removes the cube without a box, so the boxes' records stay as they were.
    DeleterOf(*c)->DeleteInternal(context, *c);
    context.deleted.clear();
    // The empty set shows that the second call stopped at the Deleted check.
    EXPECT_TRUE(SketchItemDeleter().DeleteInternal(context, *c).empty());
    // The item passed is of no account here, as the refusing deleter does not look at it.
    EXPECT_FALSE(SketchItemRejectDeleter().Delete(context, *selection));
    EXPECT_EQ(boxes.shown, std::vector<std::string>{"TXT_SketchObjectsCannotBeDeleted"});
}

}  // namespace
}  // namespace qzr::sketches::deleters
