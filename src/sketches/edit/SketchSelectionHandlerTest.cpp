/*
 * Runs the selection handler on real scene objects, items and a real selection container, with a
 * fake in place of the program's selection and handle drawing. The fake writes each change it is
 * asked for into a call list and reports selection changes back to the handler, so the tests can
 * check both the order of the steps and that the handler does not react to itself. A table covers
 * the kinds of selection; the other tests follow a group as it dissolves, an unsubscribed view and
 * direct handle drawing.
 */
#include "sketches/edit/SketchSelectionHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/SketchItemHandleBehaviour.h"
#include "sketches/items/SketchItemsController.h"

namespace qzr::sketches::edit {
namespace {

using items::SketchItem;

class PlainItem final : public SketchItem {};
class RoutingItem final : public SketchItem {
public:
    bool RoutingElement() const override { return true; }
};
// An item that can only be moved.
class MoveOnlyBehaviour final : public items::SketchItemHandleBehaviour {
public:
    using SketchItemHandleBehaviour::SketchItemHandleBehaviour;
    // Refused for every direction, which is why the table expects item m to allow moving but
    // neither scaling nor rotating.
    bool AllowsScale(const math::types::Vector3&) const override { return false; }
    bool AllowsRotate(const math::types::Vector3&) const override { return false; }
};

// The program's selection, the drawer and the cursor as the handler sees them. Every change of the
// selection is announced to the handler, as the program's selection does.
class FakeSelection final : public ISelectionHandlerPorts {
public:
    FakeSelection(engine::Scene& scene, engine::SceneObject& view, items::SketchItemsController& controller)
        : _scene(scene), _view(view), _controller(controller) {}

    // Set after construction because the handler itself needs this object in its constructor. It
    // must be set before SetSelected is called, which uses it unchecked.
    SketchSelectionHandler* Handler = nullptr;
    std::vector<SketchItem*> Selection;
    std::vector<std::string> Calls;
    int Handlings = 0;

    std::vector<SketchItem*> SelectedSketchItems() const override { return Selection; }
    void SetSelected(SketchItem& item, bool selected) override {
        Calls.push_back(std::string(selected ? "select " : "deselect ") + item.sceneObject().name());
        // Taken out first in both cases, so an item is never listed twice; selecting one that is
        // already there moves it to the end.
        std::erase(Selection, &item);
        if (selected) {
            Selection.push_back(&item);
        }
        // Calls back while the handler may still be inside HandleSketchSelection. This is the
        // re-entry that the handler's cleared subscription flag has to stop.
        Handler->OnSelectionChanged();
    }
    items::SketchSelectionContainer* CreateSelectionContainer() override {
        Calls.emplace_back("container made");
        auto* container =
            _scene.CreateObject("Selection", &_view)->AddComponent<items::SketchSelectionContainer>();
        // Without a behaviour on the container, the handler would find every edit mode refused for
        // a group of items.
        container->setHandleBehaviour(
            std::make_shared<items::SketchSelectionContainerHandlerBehaviour>(*container));
        _controller.setSelectionContainer(container);
        return container;
    }
    void DestroyHandles() override {
        // HandleSketchSelection calls DestroyHandles exactly once, so this counts the handlings,
        // nested ones included.
        ++Handlings;
        Calls.emplace_back("no handles");
    }
    void CreateHandles(SketchItem& target) override {
        Calls.push_back("handles " + target.sceneObject().name());
    }
    void ClearCurrentPositioner() override { Calls.emplace_back("no positioner"); }

private:
    engine::Scene& _scene;
    engine::SceneObject& _view;
    items::SketchItemsController& _controller;
};

class SketchSelectionHandlerTest : public ::testing::Test {
protected:
    // Builds an item below the view with a behaviour of the wanted type and registers it with the
    // controller. The name matters: the call list shows it, and the table test identifies items by
    // its first letter.
    template <typename Item, typename Behaviour = items::SketchItemHandleBehaviour>
    Item* Make(const std::string& name) {
        auto* item = scene.CreateObject(name, view)->AddComponent<Item>();
        item->setHandleBehaviour(std::make_shared<Behaviour>(*item));
        controller->Add(*item);
        return item;
    }

    // The order of these members is needed, as they are initialised from top to bottom: the view
    // needs the scene, the fake needs the controller, the handler needs the fake, and the items
    // need the scene, view and controller.
    engine::Scene scene;
    engine::SceneObject* view = scene.CreateObject("View");
    items::SketchItemsController* controller = view->AddComponent<items::SketchItemsController>();
    FakeSelection selection{scene, *view, *controller};
    SketchSelectionHandler handler{selection};
    SketchItem* a = Make<PlainItem>("a");
    SketchItem* b = Make<PlainItem>("b");
    SketchItem* m = Make<PlainItem, MoveOnlyBehaviour>("m");
    SketchItem* r = Make<RoutingItem>("r");

    void SetUp() override { selection.Handler = &handler; }
};

// One row of the table: the selection given, the calls expected in order, and the selection, group
// size and allowed modes afterwards. The letters stand in selection order, so "abC" means that the
// container was added behind a and b.
struct SelectionCase {
    const char* Name;
    std::string Selected;  // item names; "C" is the selection container
    std::vector<std::string> Calls;
    std::string SelectedAfter;
    std::size_t Grouped;
    bool Move, Scale, Rotate;
};

TEST_F(SketchSelectionHandlerTest, TheSelectionIsGroupedAndGetsTheHandlesItAllows) {
    const std::vector<SelectionCase> cases{
        {"one item gets its own handles", "a", {"no handles", "handles a"}, "a", 0, true, true, true},
        {"a second item groups both and selects the group",
         "ab",
         {"no handles", "select SketchSelectionContainer", "handles SketchSelectionContainer"},
         "abC",
         2,
         true,
         false,
         true},
        {"a group already selected stays",
         "abC",
         {"no handles", "handles SketchSelectionContainer"},
         "abC",
         2,
         true,
         false,
         true},
        {"down to one item the group leaves the selection",
         "aC",
         {"no handles", "deselect SketchSelectionContainer", "handles a"},
         "a",
         0,
         true,
         true,
         true},
        {"an item that only moves", "m", {"no handles", "handles m"}, "m", 0, true, false, false},
        {"a routing item gets the handles of its route",
         "r",
         {"no handles", "handles r"},
         "r",
         0,
         true,
         true,
         true},
        {"no selection clears the dragged handle",
         "",
         {"no handles", "no positioner"},
         "",
         0,
         false,
         false,
         false},
    };
    // The cases share one fixture, so the container made in the first round is used again in all
    // later ones.
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE(c.Name);
        handler.HandleSketchSelection();  // makes the container; start from a clean state
        auto* container = handler.SelectionContainer();
        ASSERT_NE(container, nullptr);
        // The fake creates the container's object under the name "Selection"; the expected calls
        // use this name instead.
        container->sceneObject().setName("SketchSelectionContainer");
        auto itemOf = [&](char name) -> SketchItem* {
            return name == 'a' ? a : name == 'b' ? b : name == 'm' ? m : name == 'r' ? r : container;
        };
        // Filled directly and not through SetSelected, so the handler hears nothing until the
        // single announcement below.
        selection.Selection.clear();
        for (const char name : c.Selected) {
            selection.Selection.push_back(itemOf(name));
        }
        // Drops the calls made by the preparing HandleSketchSelection, including the making of the
        // container, which the expected lists leave out.
        selection.Calls.clear();
        selection.Handlings = 0;
        handler.SubscribeSelection();
        // For "ab" the handler clears the handles and selects the container; the fake announces
        // that at once, the announcement is ignored, and the handles are then drawn. Handlings
        // therefore stays at 1.
        handler.OnSelectionChanged();
        handler.UnsubscribeSelection();

        EXPECT_EQ(selection.Calls, c.Calls);
        EXPECT_EQ(selection.Handlings, 1) << "the handler's own change starts no second handling";
        std::string after;
        for (SketchItem* item : selection.Selection) {
            after += item == container ? 'C' : item->sceneObject().name()[0];
        }
        EXPECT_EQ(after, c.SelectedAfter);
        EXPECT_EQ(container->GetContainedItems().size(), c.Grouped);
        EXPECT_EQ(handler.SelectionCanMove(), c.Move);
        // For the group of a and b this is false although each of them can be scaled alone: the
        // container's behaviour answers for the whole group.
        EXPECT_EQ(handler.SelectionCanScale(), c.Scale);
        EXPECT_EQ(handler.SelectionCanRotate(), c.Rotate);
        EXPECT_TRUE(handler.Subscribed() == false);
    }
}

TEST_F(SketchSelectionHandlerTest,
       AGroupReturnsItsItemsWhenTheSelectionChangesAndNothingIsHandledUnsubscribed) {
    selection.Selection = {a, b};
    handler.SubscribeSelection();
    handler.OnSelectionChanged();
    auto* container = handler.SelectionContainer();
    ASSERT_NE(container, nullptr);
    // Grouping moves the item below the container in the scene, so moving the container's object
    // carries its items along.
    EXPECT_EQ(a->sceneObject().parent(), &container->sceneObject());
    EXPECT_EQ(handler.HandleTarget(), container);

    // b deselected by the user: the group gives a back and leaves the selection.
    std::erase(selection.Selection, b);
    handler.OnSelectionChanged();
    // Both items must be back below the view, b as well, although it is no longer selected: the
    // container is emptied before the selection is looked at.
    EXPECT_EQ(a->sceneObject().parent(), view);
    EXPECT_EQ(b->sceneObject().parent(), view);
    EXPECT_EQ(handler.HandleTarget(), a);
    EXPECT_EQ(selection.Selection, (std::vector<SketchItem*>{a}));

    // An inactive view does not follow the selection.
    handler.UnsubscribeSelection();
    selection.Calls.clear();
    selection.Selection = {b};
    handler.OnSelectionChanged();
    EXPECT_TRUE(selection.Calls.empty());
    // The target is still a, although b is selected, because the ignored change did not reach the
    // handles.
    EXPECT_EQ(handler.HandleTarget(), a);
}

TEST_F(SketchSelectionHandlerTest, NewHandlesAreDrawnForAnItemAndNoneForNoItem) {
    handler.CreateNewHandles(a);
    handler.CreateNewHandles(nullptr);
    // The call with no item records nothing and leaves a as the target; it does not reset the
    // target to null.
    EXPECT_EQ(selection.Calls, (std::vector<std::string>{"handles a"}));
    EXPECT_EQ(handler.HandleTarget(), a);
    handler.CreateNewHandles(b);
    EXPECT_EQ(handler.HandleTarget(), b);
}

}  // namespace
}  // namespace qzr::sketches::edit
