/*
 * Tests the selection rules, the controller's boxes and seams, and the lookup of folder GUIDs. The
 * fixture puts a real element registry over demo plant tables into the instance locator and
 * records the selection's two events as short strings, so a test can compare their order and
 * counts in one go. Most tests drive the selection directly; one creates a controller in a scene
 * and runs frames. Items write their notifications to a second log.
 */
#include "interaction/selection/SelectionController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/state/ModeType.h"
#include "engine/Application.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "interaction/InteractionInstaller.h"
#include "interaction/selection/IAttributeTree.h"
#include "interaction/selection/ISelectable.h"
#include "interaction/selection/SelectionBoundingBoxDrawer.h"
#include "model/elements/MasterElementStorage.h"
#include "model/elements/SceneElementStorages.h"
#include "model/render/DemoPlantTestSupport.h"
#include "model/render/ISelectionController.h"
#include "model/render/RenderController.h"

namespace qzr::interaction {
namespace {

using model::elements::ElementIdentifier;
using model::elements::ElementSource;

// A selectable object that is a sketch item as well, so a test can select it by pointer or by its
// registered id and read from the log what it was told.
class Item final : public ISelectable, public model::elements::ISketchItemElement {
public:
    Item(std::string name, bool multi, std::vector<std::string>& log)
        : _name(std::move(name)), _multi(multi), _log(log) {}
    void OnSelect() override { _log.push_back("select " + _name); }
    void OnDeselect() override { _log.push_back("deselect " + _name); }
    bool MultiSelectable() const override { return _multi; }
    ElementIdentifier Id() const override { return id; }
    core::OwnerToken LifetimeToken() const override { return _lifetime.Token(); }
    // The same box for all items, so the joint bounds of several items keep the centre (1, 2, 3).
    math::types::Bounds Bounds() const override { return math::types::Bounds({1, 2, 3}, {2, 2, 2}); }
    bool IsActive() const override { return true; }
    void SetActive(bool) override {}
    std::optional<math::types::Color> Color() const override { return std::nullopt; }
    void ChangeColor(const std::optional<math::types::Color>&) override {}
    // Stays Empty until the test stores what RegisterNew returned; selecting by id works from then
    // on.
    ElementIdentifier id = ElementIdentifier::Empty;

private:
    std::string _name;
    bool _multi;
    // A reference to the fixture's log, which outlives the items that tests create on their stack.
    std::vector<std::string>& _log;
    core::Lifetime _lifetime;
};

class SelectionControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Shared between fixture and registry, so that items registered by a test are found when
        // the registry resolves their ids.
        sketches = std::make_shared<model::elements::SketchElementStorage>();
        model::elements::MasterElementStorage::OwnStorages own;
        own.Sketch = sketches;
        registry = std::make_shared<model::elements::MasterElementStorage>(tables.Elements, nullptr, own);
        core::InstanceLocator::RegisterInstance(registry, true);
        // Clears before subscribing, so that leftovers do not show up in the recorded events.
        selection->ClearSelection(false);
        elementEvents =
            selection->SubscribeElementSelectionChanged([this](const ElementSelectionChangedEventArgs& args) {
                events.push_back("elements " + std::to_string(args.NewValue.size()));
            });
        selectionEvents = selection->SubscribeSelectionChanged([this](const SelectionChangedEventArgs& args) {
            // The button state is read inside the callback. The "on" or "off" in the text thus
            // shows that it was already set when this event was raised.
            events.push_back(
                "selection " + std::to_string(args.SelectedObjects.size()) +
                (core::GuiStateHandler::Is(core::ConfigKey::ObjectColorizeButtonDisabled) ? " off" : " on"));
        });
    }
    void TearDown() override {
        // Done while the registry is still registered, because deselecting has to reach the
        // elements' flags there.
        selection->ClearSelection(false);
        elementEvents.Reset();
        selectionEvents.Reset();
        core::InstanceLocator::UnregisterInstance(registry.get());
    }
    // Reads the flag from the tables and not from the selection, so that tests can check the two
    // against each other.
    bool Flag(std::int32_t id) {
        return tables.Elements->GetElementProperties(ElementIdentifier(id, ElementSource::ThreeD))
            .GetIsSelected();
    }
    static ElementIdentifier Model(std::int32_t id) { return {id, ElementSource::ThreeD}; }

    core::GuiStateHandler gui;
    model::render::test::DemoPlantTables tables;
    std::shared_ptr<model::elements::SketchElementStorage> sketches;
    std::shared_ptr<model::elements::MasterElementStorage> registry;
    std::vector<std::string> events;
    std::vector<std::string> log;
    // Members are destroyed in reverse order: the subscriptions declared below go first, then the
    // selection, then the registry and tables it works on.
    ScopedSelection selection;
    SelectionSubscription elementEvents;
    SelectionSubscription selectionEvents;
};

TEST_F(SelectionControllerTest, ExclusiveSelectsExactlyOneElementAndRaisesBothEventsInOrder) {
    selection->SetSelection(Model(1), SelectOperation::Add);
    // Drops the entries of the preparing Add, leaving those of the Exclusive call to be compared.
    events.clear();
    selection->SetSelection(Model(2), SelectOperation::Exclusive);
    EXPECT_EQ(selection->SelectedObjectIds(), SelectedObjectSet{Model(2)});
    EXPECT_TRUE(Flag(2));
    EXPECT_FALSE(Flag(1));
    // The first event counts 0 although a model element is selected: its NewValue does not list
    // model elements, while the second event's SelectedObjects does.
    EXPECT_EQ(events, (std::vector<std::string>{"elements 0", "selection 1 on"}));
    // The change must also have asked the renderer for an update.
    EXPECT_EQ(model::render::RenderController::PendingUpdateType(),
              model::render::RenderController::UpdateType::Responsive);

    events.clear();
    selection->SetSelection(Model(2), SelectOperation::Remove);
    EXPECT_FALSE(Flag(2));
    // With nothing left selected, the colourise button is disabled by the time the second event is
    // raised.
    EXPECT_EQ(events, (std::vector<std::string>{"elements 0", "selection 0 off"}));
}

TEST_F(SelectionControllerTest, ToggleByFirstItemGivesEveryElementTheFirstOnesNewState) {
    selection->SetSelection(Model(1), SelectOperation::Exclusive);
    const ElementIdentifier firstSelected[] = {Model(1), Model(2)};
    // Element 1 is selected, so its new state is "off", and element 2 gets the same. Toggling one
    // by one would have left element 2 selected.
    selection->SetSelection(firstSelected, SelectOperation::ToggleByFirstItem);
    EXPECT_TRUE(selection->SelectedObjectIds().empty());
    selection->SetSelection(Model(2), SelectOperation::Add);
    // Now element 2 is selected but the first in the list is not, so both end up "on". Toggling
    // one by one would have left just element 1.
    selection->SetSelection(firstSelected, SelectOperation::ToggleByFirstItem);
    EXPECT_EQ(selection->SelectedObjectIds(), (SelectedObjectSet{Model(1), Model(2)}));
    EXPECT_TRUE(Flag(1) && Flag(2));
}

TEST_F(SelectionControllerTest, IdentifiersFromOutsideTheModelOrOfUnsupportedSourcesAreSkipped) {
    // The count itself is the first index past the end, as ids start at 0. The valid ids stand at
    // both ends of the list to show that a bad one is skipped and does not stop the rest.
    const ElementIdentifier ids[] = {Model(1), Model(tables.Elements->ElementsCount()), Model(-1),
                                     ElementIdentifier(0, ElementSource::SorviPid), Model(3)};
    selection->SetSelection(ids, SelectOperation::Exclusive);
    EXPECT_EQ(selection->SelectedObjectIds(), (SelectedObjectSet{Model(1), Model(3)}));
    // One event of either kind for the whole call, not one for each id.
    EXPECT_EQ(events.size(), 2U);
}

TEST_F(SelectionControllerTest, ObjectsAndModelElementsNeverShareTheSelection) {
    Item a("a", true, log);
    Item b("b", true, log);
    Item single("single", false, log);
    // The id has to be stored in the item, since SelectedElementIds is later compared with it.
    a.id = sketches->RegisterNew(&a, nullptr);
    b.id = sketches->RegisterNew(&b, nullptr);

    selection->SetSelection(Model(1), SelectOperation::Exclusive);
    // The sketch id resolves to the item, so even an Add replaces the model element: the two
    // halves exclude each other.
    selection->SetSelection(a.id, SelectOperation::Add);
    EXPECT_TRUE(selection->SelectedObjectIds().empty()) << "selecting an object deselects the elements";
    EXPECT_FALSE(Flag(1));
    selection->SetSelection(&b, SelectOperation::Add);
    EXPECT_EQ(selection->SelectedElements().size(), 2U) << "multi-selectable objects stay together";
    EXPECT_EQ(selection->SelectedObjectsCount(), 2);
    const auto box = selection->GetSelectionWorldBounds();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->center, math::types::Vector3(1, 2, 3));

    log.clear();
    // An object that is not multi-selectable pushes the others out even with Add.
    selection->SetSelection(&single, SelectOperation::Add);
    // The order in which the two items are deselected is not promised, so those entries are
    // sorted. The last entry stays in place, because the new object must be told after the old
    // ones.
    std::sort(log.begin(), log.end() - 1);
    EXPECT_EQ(log, (std::vector<std::string>{"deselect a", "deselect b", "select single"}));
    log.clear();
    selection->SetSelection(&single, SelectOperation::Add);
    EXPECT_EQ(log, (std::vector<std::string>{})) << "already selected: nothing";
    // Unlike Add, Exclusive on an object that is already selected runs the full round of deselect
    // and select.
    selection->SetSelection(&single, SelectOperation::Exclusive);
    EXPECT_EQ(log, (std::vector<std::string>{"deselect single", "select single"}));

    // A model element and a sketch item in one call: only the sketch item stays.
    log.clear();
    const ElementIdentifier both[] = {Model(2), a.id};
    selection->SetSelection(both, SelectOperation::Exclusive);
    EXPECT_TRUE(selection->SelectedObjectIds().empty());
    EXPECT_EQ(selection->SelectedElementIds(), (std::vector<ElementIdentifier>{a.id}));
    // Adding a model element deselects the objects.
    selection->SetSelection(Model(2), SelectOperation::Add);
    EXPECT_TRUE(selection->SelectedElements().empty());
    EXPECT_EQ(selection->SelectedObjectIds(), SelectedObjectSet{Model(2)});
    EXPECT_FALSE(selection->GetSelectionWorldBounds() == std::nullopt);
    selection->ClearSelection();
    EXPECT_FALSE(selection->GetSelectionWorldBounds().has_value());
}

TEST_F(SelectionControllerTest, TheControllerDrawsTheBoxesOfFlaggedElementsAndServesTheSeams) {
    engine::Scene scene;
    // Without a camera there is no picking by pointer, which the boxes, the seams and the halt do
    // not need.
    auto* controller = engine::SceneObject::Create("ManagementObject")
                           ->AddComponent<SelectionController>(nullptr, RegisteredLoadedModelServices());
    // One frame is enough: the registry from SetUp is already in place, so the first Update
    // initializes the controller.
    engine::Application::Frame(nullptr);
    ASSERT_TRUE(controller->IsInitialized());
    ASSERT_NE(controller->SelectionRenderer(), nullptr);
    // Also a flag set directly in the registry gets its box, 0.05 larger.
    tables.Elements->GetElementProperties(Model(4)).SetIsSelected(true);
    const auto& boxes = controller->SelectionRenderer()->BoundsToRender;
    ASSERT_TRUE(boxes.contains(Model(4)));
    // Half of the 0.05, because extents measure from the centre to one side.
    EXPECT_NEAR(
        boxes.at(Model(4)).extents.x - tables.Elements->GetElementProperties(Model(4)).Bounds().extents.x,
        0.025F, 1e-5F);
    tables.Elements->GetElementProperties(Model(4)).SetIsSelected(false);
    EXPECT_FALSE(boxes.contains(Model(4)));

    auto* seam = core::InstanceLocator::Resolve<model::render::ISelectionController>();
    ASSERT_NE(seam, nullptr);
    int changes = 0;
    const auto token = seam->OnSelectionChanged().Subscribe([&] { ++changes; });
    selection->SetSelection(Model(5), SelectOperation::Exclusive);
    EXPECT_EQ(seam->SelectedObjectIds(), std::vector<ElementIdentifier>{Model(5)});
    // The selection raises two events for a change, and the seam forwards a single one.
    EXPECT_EQ(changes, 1);
    // The callback refers to a local counter, so it is removed before the test goes on to cause
    // further changes.
    seam->OnSelectionChanged().Unsubscribe(token);

    // Another tab's mode halts selecting; the halt ends with the controller, not with the process.
    gui.Set(core::ConfigKey::Mode, core::ModeType::SorviPidMode);
    EXPECT_FALSE(SelectionController::ShouldSelectionHappen());
    engine::Destroy(&controller->sceneObject());
    // Gives the destroyed controller its OnDestroy, which drops the halt even though the mode is
    // still SorviPidMode.
    engine::Application::Frame(nullptr);
    EXPECT_TRUE(SelectionController::ShouldSelectionHappen());
}

// Folder 0 holds element 1 and folder 1; folder 1 holds elements 2 and 3. GUIDs are the node numbers.
class FakeTree final : public IAttributeTree {
public:
    std::optional<NodeIdentifier> GetAttributeNodeIdentifier(const core::Guid& uid) const override {
        // Five nodes: 0 and 1 are folders, 2 to 4 are elements. Any other GUID, such as a new one,
        // has no node.
        for (NodeIdentifier node = 0; node < 5; ++node) {
            if (Uid(node) == uid) {
                return node;
            }
        }
        return std::nullopt;
    }
    bool IsFolder(NodeIdentifier node) const override { return node < 2; }
    ElementIdentifier GetElementIdentifier(NodeIdentifier node) const override {
        // Element numbers run one behind the nodes: node 2 is element 1, node 4 is element 3.
        return {node - 1, ElementSource::ThreeD};
    }
    std::vector<NodeIdentifier> GetChildren(NodeIdentifier folder) const override {
        // Folder 0 lists the inner folder before its own element on purpose. A depth-first walk
        // would give 2, 3, 1 and the expected breadth-first one gives 1, 2, 3, so the test can
        // tell them apart.
        return folder == 0 ? std::vector<NodeIdentifier>{1, 2} : std::vector<NodeIdentifier>{3, 4};
    }
    static core::Guid Uid(NodeIdentifier node) {
        return core::Guid::FromHalves(static_cast<std::uint64_t>(node) + 1, 7);
    }
};

TEST_F(SelectionControllerTest, AFolderGuidStandsForEveryElementBelowItNearerLevelsFirst) {
    auto tree = std::make_shared<FakeTree>();
    core::InstanceLocator::RegisterInstance<IAttributeTree>(tree, true);
    const core::Guid uids[] = {FakeTree::Uid(0), core::Guid::NewGuid(), FakeTree::Uid(4)};
    // The first GUID gives 1, 2, 3, the unknown one nothing, and node 4 gives element 3 a second
    // time: duplicates stay in the list.
    EXPECT_EQ(SelectionController::GetElementIds(uids),
              (std::vector<ElementIdentifier>{Model(1), Model(2), Model(3), Model(3)}));
    selection->SetSelection(FakeTree::Uid(1), SelectOperation::Exclusive);
    EXPECT_EQ(selection->SelectedObjectIds(), (SelectedObjectSet{Model(2), Model(3)}));
    // The locator is shared by the whole process, so a tree left there would change the lookup in
    // later tests.
    core::InstanceLocator::UnregisterInstance<IAttributeTree>(tree.get());
}

}  // namespace
}  // namespace qzr::interaction
