/*
 * Exercises items, containers, the selection group and the items controller on a real scene, with
 * small item types and a recording host in place of the sketch. The fixture builds a view that
 * carries the controller and collects its update notices, so tests can check both the resulting
 * links and how often listeners were told. Items from Make sit under the view but are not
 * registered; a test adds them to the controller when it needs the view, the host or the notices.
 * The last tests cover container records and the lookup of containers by Guid.
 */
#include "sketches/items/SketchItemContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "sketches/items/ISketchItemHost.h"
#include "sketches/items/SketchContainerElements.h"
#include "sketches/items/SketchItemsController.h"

namespace qzr::sketches::items {
namespace {

using math::types::Quaternion;
using math::types::Vector3;

// SketchItem's constructor is protected, so the tests need a type of their own even for an item
// without special behaviour.
class PlainItem final : public SketchItem {};
class RoutingItem final : public SketchItem {
public:
    // The one difference from PlainItem, so a test using both shows that this answer alone keeps
    // an item out of the active container.
    bool RoutingElement() const override { return true; }
};
class FolderItem final : public SketchItemContainer {};

// Compares with a tolerance, because places that went through rotations and parent changes carry
// rounding errors.
void ExpectNear(const Vector3& actual, const Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5F);
    EXPECT_NEAR(actual.y, expected.y, 1e-5F);
    EXPECT_NEAR(actual.z, expected.z, 1e-5F);
}

class SketchItemContainerTest : public ::testing::Test {
protected:
    template <typename T>
    T* Make(const std::string& name, engine::SceneObject* parent = nullptr) {
        auto* object = scene.CreateObject(name, parent != nullptr ? parent : view);
        auto* item = object->AddComponent<T>();
        // Gives each item its own number, counted from 1, because the controller's notices report
        // removed items by ElementId and not by pointer.
        item->ElementId =
            model::elements::ElementIdentifier(++nextId, model::elements::ElementSource::Sketch);
        return item;
    }

    // Before the scene, so that it outlives the notices of the scene's teardown.
    std::vector<ItemsUpdate> updates;
    // Members are initialised in the order of declaration, so the scene has to stand before the
    // view, and the view before the controller, which are both built from it.
    engine::Scene scene;
    engine::SceneObject* view = scene.CreateObject("View");
    SketchItemsController* controller = view->AddComponent<SketchItemsController>();
    int nextId = 0;

    void SetUp() override {
        // The handler refers to the fixture's `updates`, and notices may still arrive while the
        // scene is torn down, so that vector has to live longer than the scene.
        controller->ItemsChanged.Subscribe([this](const ItemsUpdate& update) { updates.push_back(update); });
    }
};

TEST_F(SketchItemContainerTest, ChildrenKeepTheirPlacesRelativeToTheContainerWhenItMovesAndTurns) {
    auto* folder = Make<FolderItem>("Folder");
    folder->transform().setPosition({10, 0, 0});
    auto* item = Make<PlainItem>("Box");
    item->transform().setPosition({12, 1, 0});
    folder->Add(*item);
    EXPECT_EQ(item->Container(), folder);
    EXPECT_EQ(item->sceneObject().parent(), &folder->sceneObject());
    // Joining the folder keeps the world place, so the local one is the difference: (12, 1, 0) -
    // (10, 0, 0) = (2, 1, 0).
    ExpectNear(item->transform().localPosition(), {2, 1, 0});

    folder->transform().setPosition({0, 5, 0});
    folder->transform().setRotation(Quaternion::AngleAxis(90, Vector3::up));
    ExpectNear(item->transform().localPosition(), {2, 1, 0});
    // The expected place is worked out by hand from the folder's new pose: the local offset is
    // turned first and then shifted by the folder's position.
    ExpectNear(item->transform().position(),
               Quaternion::AngleAxis(90, Vector3::up) * Vector3{2, 1, 0} + Vector3{0, 5, 0});

    // Taken out, the item goes back under the view where it stands.
    controller->Add(*folder);
    const Vector3 world = item->transform().position();
    // Remove finds the view through the folder's controller, which is why the folder was
    // registered just before; the item itself never was.
    folder->Remove(*item);
    EXPECT_EQ(item->Container(), nullptr);
    EXPECT_EQ(item->sceneObject().parent(), view);
    ExpectNear(item->transform().position(), world);
}

TEST_F(SketchItemContainerTest, NestedContainersGiveTheirItemsAndCountAsOneChild) {
    auto* outer = Make<FolderItem>("Outer");
    auto* inner = Make<FolderItem>("Inner");
    auto* a = Make<PlainItem>("A");
    auto* b = Make<PlainItem>("B");
    auto* c = Make<PlainItem>("C");
    outer->Add(*a);
    inner->Add(*b);
    inner->Add(*c);
    outer->Add(*inner);
    // A and the inner container are the two direct children; B and C count only in the flattened
    // list below.
    EXPECT_EQ(outer->ChildCount(), 2);
    EXPECT_EQ(outer->GetContainedItems(), (std::vector<SketchItem*>{a, b, c}));
    EXPECT_EQ(outer->GetChild(1), inner);
    EXPECT_THROW(outer->GetChild(2), base::ArgumentOutOfRangeError);
    std::vector<SketchItemContainer*> parents;
    inner->GetAllParentContainers(parents);
    // The walk starts with the container it is called on and goes outwards, so inner stands before
    // outer.
    EXPECT_EQ(parents, (std::vector<SketchItemContainer*>{inner, outer}));

    // Moving an item to another container takes it out of the first one's list.
    outer->Add(*b);
    EXPECT_EQ(inner->ContainedItems(), (std::vector<SketchItem*>{c}));
    EXPECT_EQ(b->Container(), outer);
}

TEST_F(SketchItemContainerTest, ThePlainItemHasNoChildrenAndItsNameDropsTheCloneMark) {
    auto* item = Make<PlainItem>("Box(Clone)");
    EXPECT_EQ(item->Name(), "Box");
    try {
        // Written out with try and catch because the message matters too: it carries the scene
        // object's raw name, mark included, although Name() above has already given "Box".
        item->GetChild(0);
        FAIL();
    } catch (const base::InvalidOperationError& error) {
        EXPECT_STREQ(error.what(), "SketchItem [Box(Clone)] cannot contain any children.");
    }
    // A bare item has no material behaviours, so GetColor falls back to the constant.
    EXPECT_EQ(item->GetColor(), SketchItem::kNoMaterialColor);
    std::vector<std::string> changed;
    INotifyPropertyChanged& notifier = *item;
    notifier.PropertyChanged.Subscribe([&](const std::string& name) { changed.push_back(name); });
    auto* folder = Make<FolderItem>("Folder");
    folder->Add(*item);
    // The repeated Add ends in setContainer with the same container, so the expected list holds
    // "Container" only once.
    folder->Add(*item);
    item->setName("Mine");
    EXPECT_EQ(changed, (std::vector<std::string>{"Container", "Name"}));
}

TEST_F(SketchItemContainerTest, TheControllerReportsEachChangeOnceAndBatchesAsked) {
    auto* a = Make<PlainItem>("A");
    auto* b = Make<PlainItem>("B");
    controller->Add(*a);
    controller->Add(*a);
    // The second Add of a registered item must not send a notice of its own.
    ASSERT_EQ(updates.size(), 1U);
    EXPECT_TRUE(updates[0].AddedItems.contains(a));

    struct Case {
        const char* name;
        bool addFirst;
    };
    // Within a batch the last operation on an item decides. Add then remove leaves nothing added
    // and the id among the removed; remove then add leaves the item among the added and nothing
    // removed.
    for (const Case& c : {Case{"add then remove", true}, Case{"remove then add", false}}) {
        SCOPED_TRACE(c.name);
        updates.clear();
        // To be removed first, b has to be registered already. The notice of that preparation is
        // cleared, so the counts below cover the batch alone.
        if (!c.addFirst) {
            controller->Add(*b);
            updates.clear();
        }
        {
            auto outer = controller->BeginItemsUpdate();
            {
                auto inner = controller->BeginItemsUpdate();
                if (c.addFirst) {
                    controller->Add(*b);
                    controller->Remove(*b);
                } else {
                    controller->Remove(*b);
                    controller->Add(*b);
                }
            }
            // Batches do not nest: the inner end already sent the notice.
            ASSERT_EQ(updates.size(), 1U);
        }
        // Still one: the end of the outer batch finds nothing more to report and sends no empty
        // notice.
        ASSERT_EQ(updates.size(), 1U);
        if (c.addFirst) {
            EXPECT_TRUE(updates[0].AddedItems.empty());
            EXPECT_TRUE(updates[0].RemovedItems.contains(b->ElementId));
        } else {
            EXPECT_TRUE(updates[0].AddedItems.contains(b));
            EXPECT_TRUE(updates[0].RemovedItems.empty());
        }
    }
}

TEST_F(SketchItemContainerTest, NewItemsJoinTheActiveContainerButRoutingElementsDoNot) {
    auto* folder = Make<FolderItem>("Folder");
    controller->Add(*folder);
    // The active container is set before the two items are registered, since joining it happens as
    // part of the controller's Add.
    controller->SetActiveContainer(folder);
    auto* item = Make<PlainItem>("Box");
    auto* node = Make<RoutingItem>("Node");
    controller->Add(*item);
    controller->Add(*node);
    EXPECT_EQ(item->Container(), folder);
    EXPECT_EQ(node->Container(), nullptr);
    // Taking the active container out of the controller also has to reset the active one, or later
    // items would join a container that is no longer registered.
    controller->Remove(*folder);
    EXPECT_EQ(controller->ActiveContainer(), nullptr);
}

TEST_F(SketchItemContainerTest, ASelectionGroupReturnsItsItemsWhereTheyCameFrom) {
    auto* selection = Make<SketchSelectionContainer>("Selection");
    // The group is never passed to the controller's Add. The free item's return to the view at the
    // end depends on this call linking the group to the controller.
    controller->setSelectionContainer(selection);
    auto* folder = Make<FolderItem>("Folder");
    auto* inFolder = Make<PlainItem>("InFolder");
    auto* free = Make<PlainItem>("Free");
    folder->Add(*inFolder);
    selection->Add(*inFolder);
    selection->Add(*free);
    // Membership and scene parent differ on purpose while an item is in the group: the folder
    // still owns it, but its object hangs under the group and moves with it.
    EXPECT_EQ(inFolder->Container(), folder);
    EXPECT_EQ(inFolder->sceneObject().parent(), &selection->sceneObject());
    selection->Remove(*inFolder);
    selection->Remove(*free);
    // Each item goes back to the home noted when it joined: the folder's object for the first, the
    // view for the one without a container.
    EXPECT_EQ(inFolder->sceneObject().parent(), &folder->sceneObject());
    EXPECT_EQ(free->sceneObject().parent(), view);
}

TEST_F(SketchItemContainerTest, DeletingTakesTheItemOutOfEverythingOnce) {
    auto* folder = Make<FolderItem>("Folder");
    auto* item = Make<PlainItem>("Box");
    controller->Add(*folder);
    controller->Add(*item);
    folder->Add(*item);
    // Drops the notices of the set-up, so the count at the end belongs to the deletion alone.
    updates.clear();
    EXPECT_TRUE(item->DeleteItem());
    EXPECT_TRUE(item->Deleted());
    EXPECT_FALSE(item->SupportsPointerClick);
    EXPECT_TRUE(folder->ContainedItems().empty());
    EXPECT_FALSE(controller->Holds(*item));
    EXPECT_TRUE(item->sceneObject().isDestroyed());
    // The second call returns at the `_deleted` check and reports success again without another
    // notice.
    EXPECT_TRUE(item->DeleteItem());
    EXPECT_EQ(updates.size(), 1U);
    scene.ProcessDestroyed();
    // The deferred clean-up has run by now, and only the folder is left in the controller.
    EXPECT_EQ(controller->Items().size(), 1U);
}

TEST_F(SketchItemContainerTest, AContainerDestroyedWithItsItemsLeavesNoReferenceInTheController) {
    auto* folder = Make<FolderItem>("Folder");
    auto* item = Make<PlainItem>("Box");
    controller->Add(*folder);
    controller->Add(*item);
    folder->Add(*item);
    // Destroys the object directly, without DeleteItem, so the links can only be cleared by the
    // items' own OnDestroy. The box's object sits under the folder's and goes with it.
    scene.Destroy(&folder->sceneObject());
    scene.ProcessDestroyed();
    EXPECT_TRUE(controller->Items().empty());
}

// What the sketch would do with the items' requests, written down.
class RecordingHost final : public ISketchItemHost {
public:
    SketchEditMode mode = SketchEditMode::Move;
    std::vector<SketchItem*> selected;
    std::vector<SketchItem*> announced;
    int handlesDestroyed = 0;
    int updates = 0;

    SketchEditMode EditMode() const override { return mode; }
    bool IsSelected(const SketchItem& item) const override {
        return std::find(selected.begin(), selected.end(), &item) != selected.end();
    }
    void ClearSelection() override { selected.clear(); }
    // Only writes the request down; it neither calls OnSelect nor tells the controller. That is
    // why the test below reports each selection through SelectionChanged itself.
    void SelectExclusively(SketchItem& item) override { selected = {&item}; }
    void ItemSelectionChanged(SketchItem* item) override { announced.push_back(item); }
    void DestroyHandles() override { ++handlesDestroyed; }
    void RequestResponsiveUpdate() override { ++updates; }
};

TEST_F(SketchItemContainerTest, ASecondClickOnAGroupedItemSelectsItsContainer) {
    RecordingHost host;
    // Items reach the host through their controller, so both the host set here and the
    // registration of the items below are needed for any request to be recorded.
    controller->setHost(&host);
    auto* folder = Make<FolderItem>("Folder");
    auto* item = Make<PlainItem>("Box");
    controller->Add(*folder);
    controller->Add(*item);
    folder->Add(*item);

    // Clicked while nothing was selected: the item itself is selected and announced.
    item->OnSelect();
    EXPECT_TRUE(item->Selected);
    EXPECT_EQ(host.announced, (std::vector<SketchItem*>{item}));
    // Makes the item the controller's previous selection, which is what turns the next OnSelect
    // into a second click.
    controller->SelectionChanged({item});

    // Clicked again while it was the selection: its container is selected instead.
    item->Selected = false;
    // `Selected` was reset by hand just before, so the check after this call shows that
    // FinalizeOnSelect wasn't reached.
    item->OnSelect();
    EXPECT_FALSE(item->Selected);
    EXPECT_EQ(host.selected, (std::vector<SketchItem*>{folder}));
    // A container finalises its own selection, whatever was selected before.
    controller->SelectionChanged({folder});
    folder->OnSelect();
    EXPECT_TRUE(folder->Selected);

    // An empty selection is announced as none; deselecting drops the handles.
    controller->SelectionChanged({});
    EXPECT_EQ(host.announced.back(), nullptr);
    folder->OnDeselect();
    EXPECT_FALSE(folder->Selected);
    EXPECT_EQ(host.handlesDestroyed, 1);

    // A deleted selected item leaves the selection.
    host.selected = {item};
    // Deletion asks the host whether the item is selected and clears the whole selection if so;
    // the item is still registered, so the host can be reached.
    item->DeleteItem();
    EXPECT_TRUE(host.selected.empty());
}

// Both conditions are tried apart and together: turned while moving is false, turned while scaling
// is true, and scaling without a turn is false again.
TEST_F(SketchItemContainerTest, OnlyTurnedItemsWhileScalingAreRotatedObjects) {
    RecordingHost host;
    controller->setHost(&host);
    auto* item = Make<PlainItem>("Box");
    controller->Add(*item);
    item->transform().setRotation(Quaternion::AngleAxis(30, Vector3::up));
    EXPECT_FALSE(item->RotatedObject());
    host.mode = SketchEditMode::Scale;
    EXPECT_TRUE(item->RotatedObject());
    item->transform().setRotation(Quaternion::identity);
    EXPECT_FALSE(item->RotatedObject());
}

}  // namespace
}  // namespace qzr::sketches::items

namespace qzr::sketches::items {
namespace {

TEST_F(SketchItemContainerTest, AContainersRecordLeavesOutTheSelectionGroup) {
    auto* folder = Make<FolderItem>("Folder");
    auto* nested = Make<FolderItem>("Nested");
    auto* group = Make<SketchSelectionContainer>("Group");
    folder->Add(*nested);
    // The group is an ordinary child in the folder's list here; only its marker type keeps it out
    // of the record.
    folder->Add(*group);
    const auto record = std::dynamic_pointer_cast<descriptors::ContainerDescriptor>(folder->Serialize());
    // The asserts stop the test before a null record or a missing child list is dereferenced
    // further down.
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(record->ChildItems.has_value());
    ASSERT_EQ(record->ChildItems->size(), 1U);
    EXPECT_EQ(record->ChildItems->front()->Name, "Nested");
}

TEST_F(SketchItemContainerTest, ContainerElementsAreFoundByGuidUntilTheirComponentGoes) {
    SketchContainerElements elements;
    auto* first = Make<FolderItem>("First");
    auto* plain = Make<PlainItem>("Plain");
    auto* second = Make<FolderItem>("Second");
    const core::Guid a = core::Guid::NewGuid();
    const core::Guid b = core::Guid::NewGuid();
    const core::Guid c = core::Guid::NewGuid();
    elements.Add(a, *first);
    elements.Add(b, *plain);
    elements.Add(c, *second);
    // A Guid that is taken is refused, even for a different component, and an unknown one throws
    // on lookup instead of giving null.
    EXPECT_THROW(elements.Add(a, *second), base::ArgumentError);
    EXPECT_THROW(elements.GetMono(core::Guid::NewGuid()), base::KeyNotFoundError);
    EXPECT_EQ(elements.GetMono(b), plain);
    // The plain item between the two folders is left out because of its type, and the others keep
    // the order in which they were added.
    EXPECT_EQ(elements.GetContainer<FolderItem>(), (std::vector<FolderItem*>{first, second}));

    // Replacing, unlike adding, accepts a key in use. The plain item is then stored under both a
    // and b, and removing b later concerns that key alone.
    elements.ReplaceMono(a, *plain);
    EXPECT_EQ(elements.GetMono(a), plain);
    // Destroyed at once and not deferred, so the entry is already without its component when
    // Contains is asked.
    scene.DestroyImmediate(&second->sceneObject());
    EXPECT_FALSE(elements.Contains(c));
    // The gone entry was dropped: the key is free again.
    elements.Add(c, *first);
    EXPECT_TRUE(elements.Contains(c));
    elements.Remove(b);
    EXPECT_FALSE(elements.Contains(b));
}

}  // namespace
}  // namespace qzr::sketches::items
