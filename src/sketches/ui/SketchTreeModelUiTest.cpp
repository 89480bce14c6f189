// The sketch tree's own rules on a sketch of hand-made items: the order of sibling rows, the rows following
// the items' changes, what may be dropped where, and when a container can be made from the selection.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDragMoveEvent>
#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "interaction/selection/Selection.h"
#include "model/meshes/MeshCache.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/SketchItemKit.h"
#include "sketches/items/SketchItemMarkers.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/ui/PropertiesViewController.h"
#include "sketches/ui/SketchPanel.h"
#include "sketches/ui/SketchTree.h"
#include "sketches/ui/SketchTreeController.h"
#include "sketches/ui/SketchTreeView.h"
#include "sketches/ui/SketchViewsController.h"

namespace qzr::sketches {
namespace {

using items::SketchItem;
using items::SketchItemContainer;
using items::SketchItemType;
using model::elements::ElementIdentifier;
using model::elements::ElementSource;

QApplication& App() {
    static int argc = 1;
    static char name[] = "sketch_tree_tests";
    static char* argv[] = {name, nullptr};
    static auto* application = new QApplication(argc, argv);
    return *application;
}

class SketchTreeModelTest : public ::testing::Test {
protected:
    SketchTreeModelTest() {
        App();
        // Names compare as the user's language orders them.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    SketchItem* Box(const std::string& name) {
        SketchItem* box =
            kit.CreateBox(view.SceneObject(), SketchItemType::Cube, {1, 1, 1}, {}, {1, 1, 1, 1});
        box->ElementId = ElementIdentifier(++_ids, ElementSource::Sketch);
        box->setName(name);
        return box;
    }
    SketchItemContainer* Folder(const std::string& name) {
        const auto batch = view.ItemsController()->BeginItemsUpdate();
        return Register(*kit.CreateContainer(view.SceneObject(), name), name);
    }
    // The item factories give an item its identity before the sketch hears of it; the kit leaves that to
    // its caller, inside the batch of its registration.
    template <class Item>
    Item* Register(Item& item, const std::string& name) {
        item.ElementId = ElementIdentifier(++_ids, ElementSource::Sketch);
        item.setName(name);
        return &item;
    }
    SketchTreeFolder& Root() { return *model.Folder(view); }
    ISketchTreeNode* Node(const SketchItem& item) { return Root().ItemNode(item.ElementId); }
    // The row texts under a node, in order.
    std::vector<std::string> Rows(const ISketchTreeNode& parent) {
        std::vector<std::string> rows;
        const QModelIndex at = model.IndexOf(&parent);
        for (int row = 0; row < model.rowCount(at); ++row) {
            rows.push_back(model.index(row, 0, at).data().toString().toStdString());
        }
        return rows;
    }

    engine::Scene scene;
    interaction::Selection selection;
    SketchViewsController* views = scene.CreateObject("Views")->AddComponent<SketchViewsController>([this] {
        SketchViewServices services;
        services.Selection = &selection;
        return services;
    }());
    SketchView& view = views->CreateView("Plant", {});
    std::shared_ptr<model::streaming::MeshStorage> storage =
        std::make_shared<model::streaming::MeshStorage>();
    model::meshes::MeshCache cache{storage};
    items::SketchItemKit kit{items::SketchRenderServices{&cache, nullptr}, view.ItemsController()};
    SketchTreeModel model;

private:
    int _ids = 0;
};

// Items and containers mix in name order, the same names in the order they were made, the hidden-objects
// folder last; a new name moves the row to its place.
TEST_F(SketchTreeModelTest, SiblingsStandByNameThenByCreationWithTheHiddenObjectsLast) {
    SketchItem* b = Box("b");
    Box("Pump");
    Folder("C");
    Box("a");
    SketchItem* secondPump = Box("Pump");
    model.AddView(views->OpenViews().back());
    EXPECT_EQ(Rows(Root()), (std::vector<std::string>{"a", "b", "C", "Pump", "Pump", "Hidden objects"}));
    EXPECT_EQ(model.IndexOf(Node(*secondPump)).row(), 4) << "the later of two equal names comes second";
    b->setName("Zone");
    EXPECT_EQ(Rows(Root()), (std::vector<std::string>{"a", "C", "Pump", "Pump", "Zone", "Hidden objects"}));
}

// The rows follow the items: one put into a container goes under its row, one taken out comes back, a
// deleted one goes, a new one appears.
TEST_F(SketchTreeModelTest, RowsFollowTheItemsContainersAndTheirComingAndGoing) {
    SketchItem* box = Box("Box");
    SketchItemContainer* folder = Folder("Folder");
    model.AddView(views->OpenViews().back());
    folder->Add(*box);
    EXPECT_EQ(Rows(*Node(*folder)), (std::vector<std::string>{"Box"}));
    EXPECT_EQ(Rows(Root()), (std::vector<std::string>{"Folder", "Hidden objects"}));
    folder->Remove(*box);
    EXPECT_EQ(Rows(Root()), (std::vector<std::string>{"Box", "Folder", "Hidden objects"}));
    Box("Added");
    EXPECT_EQ(Rows(Root()), (std::vector<std::string>{"Added", "Box", "Folder", "Hidden objects"}));
    box->DeleteItem();
    EXPECT_EQ(Rows(Root()), (std::vector<std::string>{"Added", "Folder", "Hidden objects"}));
    EXPECT_EQ(Node(*folder)->Parent(), &Root());
    // A renamed sketch renames its root at once; a hidden model object's node holds nothing.
    view.SetDisplayName("Unit 2");
    EXPECT_EQ(model.index(0, 0).data().toString(), "Unit 2");
    EXPECT_EQ(Root().DisplayName(), "Unit 2");
    Object3DTreeNode hidden(ElementIdentifier(7, ElementSource::ThreeD), "guid", nullptr);
    EXPECT_THROW(hidden.AddChild(*Node(*folder)), std::logic_error);
    EXPECT_THROW(hidden.RemoveChild(*Node(*folder)), std::logic_error);
    // The root lets go of the sketch's renaming when it goes.
    model.RemoveView(view);
    view.SetDisplayName("Unit 3");
    EXPECT_EQ(model.rowCount(), 0);
}

// What may be dropped where: into unlocked containers that are not the item's own, onto the sketch root
// from a container, never onto items, hidden objects, the node itself or what lies below it.
TEST_F(SketchTreeModelTest, DropsGoIntoUnlockedContainersAndOutToTheRootOnly) {
    SketchItem* box = Box("Box");
    SketchItem* other = Box("Other");
    SketchItemContainer* folder = Folder("Folder");
    SketchItemContainer* locked = Folder("Locked");
    SketchItemContainer* inner = Folder("Inner");
    SketchItemContainer* run = Folder("Run");
    run->Type = SketchItemType::PipingGroup;
    SketchItem* held = Box("Held");
    model.AddView(views->OpenViews().back());
    folder->Add(*inner);
    folder->Add(*held);
    locked->ItemsLocked = true;
    const struct {
        const char* What;
        ISketchTreeNode* Node;
        const ISketchTreeNode* Target;
        bool Allowed;
    } cases[] = {
        {"into a container", Node(*box), Node(*folder), true},
        {"into a locked container", Node(*box), Node(*locked), false},
        {"onto a plain item", Node(*box), Node(*other), false},
        {"a plain item into a run", Node(*box), Node(*run), false},
        {"onto its own container", Node(*held), Node(*folder), false},
        {"out of its container onto the root", Node(*held), &Root(), true},
        {"onto the root it stands on", Node(*box), &Root(), false},
        {"onto the hidden objects", Node(*box), &Root().HiddenObjects(), false},
        {"a container into itself", Node(*folder), Node(*folder), false},
        {"a container into its own child", Node(*folder), Node(*inner), false},
        {"the root anywhere", &Root(), Node(*folder), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SketchTreeModel::CanDrop(*c.Node, c.Target), c.Allowed) << c.What;
    }
    EXPECT_TRUE(SketchTreeDNDStrategy::CanDrag(*Node(*held)));
    locked->Add(*other);
    EXPECT_FALSE(SketchTreeDNDStrategy::CanDrag(*Node(*other))) << "nothing leaves a locked container";
}

// When the selection can become a new container.
TEST_F(SketchTreeModelTest, AContainerIsMadeOfSiblingsOfOneUnlockedParent) {
    SketchItem* a = Box("a");
    SketchItem* b = Box("b");
    SketchItemContainer* folder = Folder("Folder");
    SketchItemContainer* locked = Folder("Locked");
    SketchItem* inside = Box("Inside");
    SketchItem* shut = Box("Shut");
    model.AddView(views->OpenViews().back());
    folder->Add(*inside);
    locked->Add(*shut);
    locked->ItemsLocked = true;
    const struct {
        const char* What;
        std::vector<ISketchTreeNode*> Nodes;
        bool Allowed;
    } cases[] = {
        {"nothing selected", {}, true},
        {"the sketch", {&Root()}, true},
        {"siblings", {Node(*a), Node(*b)}, true},
        {"in one container", {Node(*inside)}, true},
        {"of two parents", {Node(*a), Node(*inside)}, false},
        {"in a locked container", {Node(*shut)}, false},
        {"the hidden objects", {&Root().HiddenObjects()}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SketchTreeController::CanCreateContainer(c.Nodes), c.Allowed) << c.What;
    }
}

// The changes of one user action, over several items and the model objects the sketch hides, are one undo
// step; the record's lists exist once something was put into them, and an action with nothing to keep
// records no step.
TEST_F(SketchTreeModelTest, TheChangesOfOneActionAreOneUndoStep) {
    SketchItem* a = Box("a");
    SketchItem* b = Box("b");
    const int before = view.ViewSnapshotManager.ChangeSetCount();
    ViewChanges empty;
    EXPECT_FALSE(empty.ChangedItems || empty.DeletedItems || empty.ChangedRouting || empty.HiddenObjects);
    view.SaveChanges(empty);
    EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), before) << "nothing to keep";

    ViewChanges changes(std::vector<SketchItem*>{a, b});
    changes.AddViewChanges(view);
    ASSERT_TRUE(changes.HiddenObjects.has_value());
    view.SaveChanges(changes);
    EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), before + 1) << "one step";
    EXPECT_NE(view.ViewSnapshotManager.CurrentState(a->ElementId), nullptr);
    EXPECT_NE(view.ViewSnapshotManager.CurrentState(b->ElementId), nullptr);
    EXPECT_NE(view.ViewSnapshotManager.CurrentState(ElementIdentifier()), nullptr) << "the hidden set";

    changes.RemoveChangedItems([&](const SketchItem* item) { return item == a; });
    EXPECT_EQ(*changes.ChangedItems, std::vector<SketchItem*>{b});
    changes.AddDeletedItems({a->ElementId});
    changes.AddDeletedItems({b->ElementId});
    EXPECT_EQ(changes.DeletedItems->size(), 2U);
}

// Rows dragged to the top edge of the tree scroll it towards the first row, one step of the view's speed
// per frame, ending exactly on it; a drag back inside stops the scrolling; the row under the pointer is the
// one a drop goes to.
TEST_F(SketchTreeModelTest, ADragAtTheTopEdgeScrollsTowardsTheFirstRowOneStepPerFrame) {
    core::ExecutionController executor;
    for (int i = 0; i < 40; ++i) {
        Box("Box " + std::to_string(100 + i));
    }
    model.AddView(views->OpenViews().back());
    SketchTreeView tree;
    tree.SetNodes(model);
    tree.resize(240, 200);
    tree.expandAll();
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    QScrollBar* bar = tree.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 12);
    bar->setValue(10);
    tree.SetScrollSpeed(2.0F);
    const QPoint middle(30, tree.viewport()->height() / 2);
    const QModelIndex pressed = tree.indexAt(middle);
    ASSERT_TRUE(pressed.isValid());
    const QPoint top(30, 1);
    std::vector<int> values;
    bool stopped = false;
    bool dropTargetIsTheRowUnderThePointer = false;
    QTimer::singleShot(200, &tree, [&] {
        auto* drag = tree.findChild<QDrag*>();
        ASSERT_NE(drag, nullptr) << "a drag runs";
        QDragEnterEvent enter(middle, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(tree.viewport(), &enter);
        QDragMoveEvent over(middle, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(tree.viewport(), &over);
        dropTargetIsTheRowUnderThePointer = tree.GetDragOverComponent(middle) == tree.indexAt(middle) &&
                                            tree.HighlightedItem() == tree.indexAt(middle);
        QDragMoveEvent up(top, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(tree.viewport(), &up);
        values.push_back(bar->value());
        for (int frame = 0; frame < 8 && tree.Scrolling(); ++frame) {
            executor.Step();
            values.push_back(bar->value());
        }
        // Once more from further down; back inside, the scrolling stops where it is.
        bar->setValue(9);
        QApplication::sendEvent(tree.viewport(), &up);
        const int afterFirstStep = bar->value();
        QDragMoveEvent back(middle, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, {});
        QApplication::sendEvent(tree.viewport(), &back);
        executor.Step();
        stopped = !tree.Scrolling() && bar->value() == afterFirstStep && afterFirstStep == 7;
        drag->cancel();
    });
    tree.setFocus();
    QTest::mousePress(tree.viewport(), Qt::LeftButton, {}, middle);
    for (int step = 1; step <= 4; ++step) {
        QTest::mouseMove(tree.viewport(), middle + QPoint(0, step * QApplication::startDragDistance()));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return stopped || !values.empty(); }));
    QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, middle);
    EXPECT_TRUE(dropTargetIsTheRowUnderThePointer);
    EXPECT_EQ(values, (std::vector<int>{8, 6, 4, 2, 0, 0}));
    EXPECT_TRUE(stopped);
    EXPECT_EQ(tree.DraggingObject(), nullptr) << "the end of the drag ends its image";
}

// A selection group's change stands for the items it holds, less those kept out of the history: an item
// whose object carries the excluder.
TEST_F(SketchTreeModelTest, AGroupsChangeRecordsItsItemsLessThoseKeptOutOfTheHistory) {
    SketchItem* a = Box("a");
    SketchItem* b = Box("b");
    SketchItem* kept = Box("kept out");
    kept->sceneObject().AddComponent<items::ChildSerialisationExcluder>();
    items::SketchSelectionContainer* group = view.CreateSelectionContainer();
    ASSERT_NE(group, nullptr);
    for (SketchItem* item : {a, kept, b}) {
        group->Add(*item);
    }
    const ViewChanges changes(*group);
    ASSERT_TRUE(changes.ChangedItems.has_value());
    EXPECT_EQ(*changes.ChangedItems, (std::vector<SketchItem*>{a, b}));
}

// An action whose items are all left out of the history (kept out, or gone) stores no step, yet the
// sketch has changes to save.
TEST_F(SketchTreeModelTest, AnActionWhoseItemsAreAllLeftOutMarksTheSketchChanged) {
    SketchItem* kept = Box("kept out");
    kept->sceneObject().AddComponent<items::ChildSerialisationExcluder>();
    SketchItem* gone = Box("gone");
    gone->DeleteItem();
    for (SketchItem* item : {kept, gone}) {
        view.UnReDoManager.ClearDirty();
        const int before = view.ViewSnapshotManager.ChangeSetCount();
        view.SaveChanges(ViewChanges(std::vector<SketchItem*>{item}));
        EXPECT_EQ(view.ViewSnapshotManager.ChangeSetCount(), before) << "no step";
        EXPECT_TRUE(view.UnReDoManager.IsDirty()) << "yet changed";
    }
}

// A workflow button hands itself to its action on a click; before it is initialised a click does nothing.
TEST(PropertyWorkflowButtonTest, AClickHandsTheButtonToItsAction) {
    PropertyWorkflowButton button;
    button.resize(80, 24);
    QTest::mouseClick(&button, Qt::LeftButton);
    std::vector<PropertyWorkflowButton*> clicked;
    button.Initialise([&](PropertyWorkflowButton& which) { clicked.push_back(&which); });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicked, std::vector<PropertyWorkflowButton*>{&button});
}

// The rows of the property entries as a user meets them: each edit of an input row reaches the entry's
// OnValueChanged, the end of editing its OnFinishChanges once, and a value shown from the entry neither; a
// number row without sign refuses the minus. A drop-down choice goes to the entry's handler; the steel
// row springs back when the handler does not take it, the others keep it; showing the entry again builds
// the options from its list.
TEST(PropertyListItemTest, InputAndDropDownRowsHandTheUsersEditsToTheirEntries) {
    App();
    using properties::SketchItemActionProperty;
    using T = properties::SketchItemPropertyType;
    QWidget window;
    window.resize(300, 200);
    SketchItemActionProperty number("Width", "1.5", T::InputUnsignedFloat);
    std::vector<std::string> edits;
    std::vector<std::string> finished;
    number.OnValueChanged = [&](const std::string& text) { edits.push_back(text); };
    number.OnFinishChanges = [&](const std::string& text) { finished.push_back(text); };
    auto* input = dynamic_cast<PropertyInputItem*>(CreatePropertyRow(number, &window));
    ASSERT_NE(input, nullptr);
    window.show();
    EXPECT_EQ(input->ValueInput->text(), "1.5");
    input->ValueInput->setFocus();
    input->ValueInput->selectAll();
    QTest::keyClicks(input->ValueInput, "2");
    QTest::keyClick(input->ValueInput, Qt::Key_Home);
    QTest::keyClicks(input->ValueInput, "-");
    EXPECT_EQ(input->ValueInput->text(), "2") << "no sign in a number row without one";
    QTest::keyClick(input->ValueInput, Qt::Key_End);
    QTest::keyClicks(input->ValueInput, "5");
    QTest::keyClick(input->ValueInput, Qt::Key_Return);
    ASSERT_FALSE(edits.empty());
    EXPECT_EQ(edits.front(), "2");
    EXPECT_EQ(edits.back(), "25");
    EXPECT_TRUE(std::none_of(edits.begin(), edits.end(),
                             [](const std::string& text) { return text.find('-') != std::string::npos; }));
    EXPECT_EQ(finished, std::vector<std::string>{"25"});
    const std::size_t editCount = edits.size();
    number.SetValue("7.25");
    input->UpdateData(number);
    EXPECT_EQ(input->ValueInput->text(), "7.25");
    EXPECT_EQ(edits.size(), editCount) << "a shown value is no edit";
    EXPECT_EQ(finished.size(), 1U);

    using Profiles = properties::SketchItemDropdownProperty<items::SteelProfiles>;
    Profiles steel("Profile", "", T::DropdownSteelTemplateList,
                   {{"HEB100", items::SteelProfiles::HEB100}, {"HEB160", items::SteelProfiles::HEB160}}, 0);
    std::vector<int> chosen;
    steel.OnValueChanged = [&](int index) { chosen.push_back(index); };
    auto* profiles = dynamic_cast<PropertySteelTemplateDropDown*>(CreatePropertyRow(steel, &window));
    ASSERT_NE(profiles, nullptr);
    ASSERT_EQ(profiles->DropDown->count(), 2);
    profiles->DropDown->setFocus();
    QTest::keyClick(profiles->DropDown, Qt::Key_Down);
    EXPECT_EQ(chosen, std::vector<int>{1});
    EXPECT_EQ(profiles->DropDown->currentIndex(), 0) << "the refused choice springs back";
    steel.OnValueChanged = [&](int index) { steel.SelectedItem = index; };
    QTest::keyClick(profiles->DropDown, Qt::Key_Down);
    EXPECT_EQ(profiles->DropDown->currentIndex(), 1) << "the taken choice stays";

    properties::SketchItemDropdownProperty<int> counts("Count", "", T::DropdownIntList, {{"one", 1}}, 0);
    std::vector<int> counted;
    counts.OnValueChanged = [&](int index) { counted.push_back(index); };
    auto* ints = dynamic_cast<PropertyIntDropdownItem*>(CreatePropertyRow(counts, &window));
    ASSERT_NE(ints, nullptr);
    counts.Entries.push_back({"two", 2});
    counts.SelectedItem = 1;
    ints->UpdateData(counts);
    ASSERT_EQ(ints->DropDown->count(), 2) << "the options come again from the entry's list";
    EXPECT_EQ(ints->DropDown->currentText(), "two");
    EXPECT_TRUE(counted.empty()) << "showing the entry is no choice";
    ints->DropDown->setFocus();
    QTest::keyClick(ints->DropDown, Qt::Key_Up);
    EXPECT_EQ(counted, std::vector<int>{0});
    EXPECT_EQ(ints->DropDown->currentIndex(), 0);
}

}  // namespace
}  // namespace qzr::sketches
