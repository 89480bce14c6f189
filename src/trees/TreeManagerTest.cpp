/*
 * Drives a TreeManager through its public actions and checks the outcome as text: the tree is
 * printed as nested names, and the manager's events are logged as short strings. Each test starts
 * from a manager holding just its two roots, builds a small tree through recorded adds, then acts,
 * undoes and redoes. Notes from the test kinds carry counters that show when an object was
 * disposed or opened. The last tests leave undo aside and check objects directly: shown states,
 * linkage, allowed children, export and file names.
 */
#include "trees/ObjectTypeRegistry.h"
#include "trees/TreeManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "trees/DependencyTable.h"
#include "trees/FolderObject.h"
#include "trees/ModelObject.h"
#include "trees/TestObjects.h"

namespace qzr::trees {
namespace {

using testing::HolderObject;
using testing::NoteObject;

// "Model[A,B[C]]": names in tree order, children in brackets.
std::string Describe(const IBaseQZRObject& o) {
    std::string text = o.Name();
    // A node without children prints as its bare name, so an empty folder F and a leaf F look the
    // same. A nameless node with children starts with the bracket, as in "[a,x,b,c]".
    if (!o.Children().empty()) {
        text += "[";
        for (std::size_t i = 0; i < o.Children().size(); ++i) {
            text += (i ? "," : "") + Describe(*o.Children()[i]);
        }
        text += "]";
    }
    return text;
}

class TreeManagerTest : public ::testing::Test {
protected:
    // The kinds the test's trees are made of; first, so that it outlives them.
    ObjectTypeRegistry kinds;
    // Runs once before each test, and the table tests call it again for each case, so it must work
    // on a fixture that is already set up.
    void SetUp() override {
        // A repeated call registers the same kinds again in the same registry, so registration has
        // to accept a kind it already holds.
        RegisterBaseObjectTypes(kinds);
        testing::RegisterTestKinds(kinds);
        manager = std::make_unique<TreeManager>("Model", kinds);
        manager->OnObjectAdded.Subscribe(
            [this](ObjectPtr, ObjectPtr item) { events.push_back("added " + item->Name()); });
        manager->OnObjectRemoved.Subscribe(
            [this](ObjectPtr item) { events.push_back("removed " + item->Name()); });
        manager->OnObjectRenamed.Subscribe(
            [this](ObjectPtr, std::string name) { events.push_back("renamed " + name); });
        // Logs the index as it was asked for, not the place reached: n1 appended to G lands at
        // position 1 but is logged as "moved n1 -1".
        manager->OnObjectMoved.Subscribe([this](ObjectPtr item, ObjectPtr parent, int index) {
            events.push_back("moved " + item->Name() + " " + std::to_string(index));
        });
    }

    // Goes through the recorded Add action, so each call leaves one undo record and one "added"
    // event. Tests that count records must include these.
    ObjectPtr Add(const ObjectPtr& parent, ObjectTypes type, const std::string& name) {
        return manager->AddNewObject(parent, type, name);
    }
    std::string Tree() const { return Describe(*manager->DocumentRoot()); }

    std::unique_ptr<TreeManager> manager;
    // Grows over the whole test; SetUp does not empty it, so a test that compares it clears it
    // first.
    std::vector<std::string> events;
};

TEST_F(TreeManagerTest, StartsWithTwoEmptyRootsAndNothingToUndo) {
    EXPECT_EQ(manager->DocumentRoot()->Type(), ObjectTypes::Model);
    EXPECT_TRUE(manager->DocumentRoot()->Children().empty());
    EXPECT_EQ(manager->TavRoot()->Type(), ObjectTypes::TavRoot);
    EXPECT_EQ(manager->TavRoot()->Name(), "TAV");
    EXPECT_TRUE(manager->DocumentRoot()->IsLocked());
    // Both roots already exist here, yet they leave no record, so undo can never take them away.
    EXPECT_FALSE(manager->CanUndo());
    EXPECT_FALSE(manager->CanRedo());
    EXPECT_FALSE(manager->HasPendingChanges());
}

// Each action, then undo, then redo: the tree and the events of each step.
TEST_F(TreeManagerTest, ActionsUndoAndRedo) {
    struct Case {
        std::string name;
        std::function<void(TreeManager&, std::vector<ObjectPtr>&)> act;
        // The state after undo is spelled out because it can differ from the start: a removed F
        // comes back as the last child, giving Model[G[n3],F[n1,n2]].
        std::string afterDo, afterUndo, afterRedo;
        // One action may raise several events in a fixed order. The copy placed at index 0 is
        // first added and then moved, while the reference appended with -1 is just added.
        std::vector<std::string> doEvents;
    };
    // Every case starts from Model[F[n1,n2],G[n3]]; objects: F, n1, n2, G, n3.
    const std::vector<Case> cases = {
        {"add",
         [](TreeManager& m, auto& o) { m.AddNewObject(o[0], ObjectTypes::Comment, std::string("x")); },
         "Model[F[n1,n2,x],G[n3]]",
         "Model[F[n1,n2],G[n3]]",
         "Model[F[n1,n2,x],G[n3]]",
         {"added x"}},
        {"remove with children",
         [](TreeManager& m, auto& o) { m.RemoveObject(o[0]); },
         "Model[G[n3]]",
         "Model[G[n3],F[n1,n2]]",
         "Model[G[n3]]",
         {"removed F"}},
        {"rename",
         [](TreeManager& m, auto& o) { m.RenameObject(o[1], "renamed"); },
         "Model[F[renamed,n2],G[n3]]",
         "Model[F[n1,n2],G[n3]]",
         "Model[F[renamed,n2],G[n3]]",
         {"renamed renamed"}},
        {"move within parent",
         [](TreeManager& m, auto& o) { m.MoveObject(o[2], o[0], 0); },
         "Model[F[n2,n1],G[n3]]",
         "Model[F[n1,n2],G[n3]]",
         "Model[F[n2,n1],G[n3]]",
         {"moved n2 0"}},
        {"move to other folder",
         [](TreeManager& m, auto& o) { m.MoveObject(o[1], o[3], -1); },
         "Model[F[n2],G[n3,n1]]",
         "Model[F[n1,n2],G[n3]]",
         "Model[F[n2],G[n3,n1]]",
         {"moved n1 -1"}},
        {"copy",
         [](TreeManager& m, auto& o) { m.CopyObject(o[1], o[3], 0); },
         "Model[F[n1,n2],G[Copy of n1,n3]]",
         "Model[F[n1,n2],G[n3]]",
         "Model[F[n1,n2],G[Copy of n1,n3]]",
         {"added Copy of n1", "moved Copy of n1 0"}},
        {"reference",
         [](TreeManager& m, auto& o) { m.ReferenceObject(o[4], o[0], -1); },
         "Model[F[n1,n2,Ref of n3],G[n3]]",
         "Model[F[n1,n2],G[n3]]",
         "Model[F[n1,n2,Ref of n3],G[n3]]",
         {"added Ref of n3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the manager, so no case sees the tree or the undo records of the one before.
        SetUp();
        auto f = Add(manager->DocumentRoot(), ObjectTypes::Folder, "F");
        auto n1 = Add(f, ObjectTypes::Comment, "n1");
        auto n2 = Add(f, ObjectTypes::Comment, "n2");
        auto g = Add(manager->DocumentRoot(), ObjectTypes::Folder, "G");
        auto n3 = Add(g, ObjectTypes::Comment, "n3");
        std::vector<ObjectPtr> objects{f, n1, n2, g, n3};
        // This is 5 here, one record for each Add above.
        const auto undoBefore = manager->UndoCount();
        // Drops the "added" entries of the setup and whatever the previous case logged.
        events.clear();
        c.act(*manager, objects);
        EXPECT_EQ(Tree(), c.afterDo);
        EXPECT_EQ(events, c.doEvents);
        // One user action is one record, even for the copy with its two events; otherwise a single
        // Undo would take back only half of it.
        EXPECT_EQ(manager->UndoCount(), undoBefore + 1);
        manager->Undo();
        EXPECT_EQ(Tree(), c.afterUndo);
        EXPECT_TRUE(manager->CanRedo());
        manager->Redo();
        EXPECT_EQ(Tree(), c.afterRedo);
        EXPECT_FALSE(manager->CanRedo());
    }
}

// A redo of a copy or a reference puts back the object the first step made, so that the records after it
// (a rename, a move of that object) still act on what is in the tree.
TEST_F(TreeManagerTest, ARedoneCopyOrReferenceIsTheOneLaterStepsName) {
    struct Case {
        std::string name;
        std::function<void(TreeManager&, const ObjectPtr& n1, const ObjectPtr& g)> make;
        // The second step gets the made object itself, so its record holds a pointer to that very
        // object.
        std::function<void(TreeManager&, const ObjectPtr& made, const ObjectPtr& f)> then;
        std::string after;
    };
    const std::vector<Case> cases = {
        {"copy, then rename", [](TreeManager& m, auto& n1, auto& g) { m.CopyObject(n1, g, 0); },
         [](TreeManager& m, auto& made, auto&) { m.RenameObject(made, "renamed"); },
         "Model[F[n1],G[renamed,n3]]"},
        {"copy, then move", [](TreeManager& m, auto& n1, auto& g) { m.CopyObject(n1, g, 0); },
         [](TreeManager& m, auto& made, auto& f) { m.MoveObject(made, f, -1); },
         "Model[F[n1,Copy of n1],G[n3]]"},
        {"reference, then rename", [](TreeManager& m, auto& n1, auto& g) { m.ReferenceObject(n1, g, -1); },
         [](TreeManager& m, auto& made, auto&) { m.RenameObject(made, "renamed"); },
         "Model[F[n1],G[n3,renamed]]"},
        {"reference, then move", [](TreeManager& m, auto& n1, auto& g) { m.ReferenceObject(n1, g, -1); },
         [](TreeManager& m, auto& made, auto& f) { m.MoveObject(made, f, 0); },
         "Model[F[Ref of n1,n1],G[n3]]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto f = Add(manager->DocumentRoot(), ObjectTypes::Folder, "F");
        auto n1 = Add(f, ObjectTypes::Comment, "n1");
        auto g = Add(manager->DocumentRoot(), ObjectTypes::Folder, "G");
        Add(g, ObjectTypes::Comment, "n3");
        // A copy of the list, not a reference to it, so it still shows the children as they were
        // after the copy or reference is made.
        const auto before = g->Children();
        c.make(*manager, n1, g);
        ObjectPtr made;
        for (const auto& child : g->Children()) {
            // Picks the child that was not there before and keeps it when later children are old
            // ones. With n3 before and [Copy of n1,n3] after, the first round finds the copy and
            // the second leaves it in place.
            made = std::find(before.begin(), before.end(), child) == before.end() ? child : made;
        }
        ASSERT_NE(made, nullptr);
        c.then(*manager, made, f);
        ASSERT_EQ(Tree(), c.after);
        // The first undo takes back the rename or move, the second the copy or reference.
        manager->Undo();
        manager->Undo();
        EXPECT_EQ(Tree(), "Model[F[n1],G[n3]]");
        // Redo runs in the opposite order: first the made object returns, then the later step acts
        // on it. If the redo made a fresh copy, the rename would hit the detached old one and the
        // tree would still show "Copy of n1".
        manager->Redo();
        manager->Redo();
        EXPECT_EQ(Tree(), c.after);
        EXPECT_TRUE(manager->IsInTree(*made)) << "the object the first step made is the one put back";
        // The object was out of the tree between the undos and the redos, but the redo records
        // still named it, so it must not have been disposed.
        EXPECT_EQ(std::dynamic_pointer_cast<NoteObject>(made)->Disposed, 0);
        // And again, all the way back and forth.
        manager->Undo();
        manager->Undo();
        manager->Redo();
        manager->Redo();
        EXPECT_EQ(Tree(), c.after);
    }
}

TEST_F(TreeManagerTest, AReferenceActsOnWhatItStandsFor) {
    auto note =
        std::dynamic_pointer_cast<NoteObject>(Add(manager->DocumentRoot(), ObjectTypes::Comment, "n"));
    manager->ReferenceObject(note, manager->DocumentRoot(), -1);
    auto reference = manager->DocumentRoot()->Children().back();
    EXPECT_TRUE(reference->IsReference());
    EXPECT_EQ(reference->ReferencedObject(), note);
    // The call names the reference, but the state that changes is the note's.
    manager->ShowObject(reference, false);
    EXPECT_FALSE(note->Shown());
}

TEST_F(TreeManagerTest, RemovedObjectsAreDisposedOnlyWhenNoRecordCanBringThemBack) {
    auto folder = Add(manager->DocumentRoot(), ObjectTypes::Folder, "F");
    auto sub = Add(folder, ObjectTypes::Folder, "S");
    auto deep = std::dynamic_pointer_cast<NoteObject>(Add(sub, ObjectTypes::Comment, "deep"));
    manager->RemoveObject(folder);
    EXPECT_EQ(deep->Disposed, 0);  // still undoable
    manager->Undo();
    EXPECT_EQ(Tree(), "Model[F[S[deep]]]");
    manager->Redo();
    // Leaves F in the tree while its removal waits on the redo stack. The next add drops that
    // record, which must not dispose F or what lies below it.
    manager->Undo();
    // An add undone and then replaced by a new action can never come back: its whole subtree goes.
    auto note =
        std::dynamic_pointer_cast<NoteObject>(Add(manager->DocumentRoot(), ObjectTypes::Comment, "x"));
    auto inner = std::dynamic_pointer_cast<NoteObject>(Add(note, ObjectTypes::Comment, "inner"));
    manager->Undo();  // the add of inner
    manager->Undo();  // the add of x
    // Both undone adds can still be redone, so neither note may go yet.
    EXPECT_EQ(note->Disposed, 0);
    // A new recorded action empties the redo stack, and with it the last records that could bring
    // back x and inner.
    Add(manager->DocumentRoot(), ObjectTypes::Folder, "new");
    // The count must be exactly 1, so a second disposal would fail the test as well as a missing
    // one.
    EXPECT_EQ(note->Disposed, 1);
    EXPECT_EQ(inner->Disposed, 1);
    EXPECT_EQ(deep->Disposed, 0);  // back in the tree
}

TEST_F(TreeManagerTest, WhatAnOlderRecordLeavesBehindStaysWhileAYoungerOneCanBringItBack) {
    auto folder = Add(manager->DocumentRoot(), ObjectTypes::Folder, "F");
    auto inner = std::dynamic_pointer_cast<NoteObject>(Add(folder, ObjectTypes::Comment, "inner"));
    manager->RemoveObject(folder);
    // The add of inner falls off the capped stack; the remove of F can still bring it back.
    auto other = Add(manager->DocumentRoot(), ObjectTypes::Comment, "other");
    // Four records exist before the loop: add F, add inner, remove F, add other. It adds 998
    // renames, making 1002, so the two oldest fall off and the removal of F becomes the oldest one
    // kept.
    for (std::size_t i = 0; i + 2 < TreeManager::MaxUndoSteps; ++i) {
        manager->RenameObject(other, "o" + std::to_string(i));
    }
    EXPECT_EQ(inner->Disposed, 0);
    // Once the remove falls off too, F and inner go.
    for (std::size_t i = 0; i < 5; ++i) {
        // The first of these renames already pushes out the removal of F. The add of other falls
        // off next, but other is still in the tree and is not affected by that.
        manager->RenameObject(other, "p" + std::to_string(i));
    }
    EXPECT_EQ(inner->Disposed, 1);
}

TEST_F(TreeManagerTest, AFailedStepRecordsNothing) {
    Add(manager->DocumentRoot(), ObjectTypes::Folder, "F");
    const auto before = manager->UndoCount();
    // The document root cannot be copied. The step throws before anything is recorded, and the
    // caller receives the error.
    EXPECT_THROW(manager->CopyObject(manager->DocumentRoot(), manager->DocumentRoot(), -1),
                 base::InvalidOperationError);
    EXPECT_EQ(manager->UndoCount(), before);
    EXPECT_EQ(Tree(), "Model[F]");
}

TEST_F(TreeManagerTest, UndoIsCappedAndSkipSuppressesOneRecord) {
    auto note = Add(manager->DocumentRoot(), ObjectTypes::Comment, "n");
    // One add and 1005 renames make 1006 records, of which the newest 1000 stay.
    for (std::size_t i = 0; i < TreeManager::MaxUndoSteps + 5; ++i) {
        manager->RenameObject(note, "n" + std::to_string(i));
    }
    EXPECT_EQ(manager->UndoCount(), TreeManager::MaxUndoSteps);
    const auto before = manager->UndoCount();
    // The flag holds for one action: the rename still takes effect, no record is taken, and the
    // flag is off again afterwards.
    manager->SetUndoRedoSkipNextOperation(true);
    manager->RenameObject(note, "skipped");
    EXPECT_EQ(note->Name(), "skipped");
    EXPECT_EQ(manager->UndoCount(), before);
    EXPECT_FALSE(manager->UndoRedoSkipNextOperation());
}

TEST_F(TreeManagerTest, MissingMappingsMakeNothing) {
    // The failure is reported as null, not as an exception, so callers have to check the result.
    // Nothing may be left under the parent.
    EXPECT_EQ(manager->AddNewObject(manager->DocumentRoot(), ObjectTypes::File), nullptr);
    EXPECT_EQ(manager->AddNewObject(manager->DocumentRoot(), ObjectTypes::TavTicket), nullptr);
    EXPECT_TRUE(manager->DocumentRoot()->Children().empty());
}

TEST_F(TreeManagerTest, LoadingDissolvesAProjectRootAndEmptiesUndoButNotRedo) {
    Add(manager->DocumentRoot(), ObjectTypes::Folder, "A");
    Add(manager->DocumentRoot(), ObjectTypes::Folder, "B");
    // Puts the add of B on the redo stack, so that the test can tell whether the load leaves that
    // stack alone.
    manager->Undo();
    auto project = Make<ModelObject>();
    MakeChild<FolderObject>("P", project);
    MakeChild<FolderObject>("Q", project);
    manager->LoadIntoTree(project, false, false);
    // The project's own root does not appear: P and Q follow A directly under the model root.
    EXPECT_EQ(Tree(), "Model[A,P,Q]");
    EXPECT_FALSE(manager->CanUndo());
    EXPECT_TRUE(manager->CanRedo());
    // Whichever call runs first finds or makes the folder, and the other must return that same one
    // instead of making a second.
    EXPECT_EQ(manager->AddOrGetDefaultFolder(), manager->AddOrGetDefaultFolder());
}

TEST_F(TreeManagerTest, TheLoneObjectOfALoadedProjectIsOpenedBeforeItEntersTheTree) {
    auto lone = Make<ModelObject>();
    auto only = MakeChild<NoteObject>("only", lone);
    // Stays -1 if no event is raised for the object, which tells that apart from an event raised
    // before it was opened (0).
    int defaultedInTree = -1;
    manager->OnObjectAdded.Subscribe([&](ObjectPtr, ObjectPtr item) {
        if (item == only) {
            defaultedInTree = only->Defaulted;
        }
    });
    manager->LoadIntoTree(lone, true, false);
    EXPECT_EQ(only->Defaulted, 1);
    // The count was already 1 when the add event came, so the default action ran before the object
    // was announced.
    EXPECT_EQ(defaultedInTree, 1);
    auto two = Make<ModelObject>();
    auto a = MakeChild<NoteObject>("a", two);
    auto b = MakeChild<NoteObject>("b", two);
    manager->LoadIntoTree(two, true, false);
    // With two objects in the project neither is opened, although the same flag was passed.
    EXPECT_EQ(a->Defaulted + b->Defaulted, 0);
    EXPECT_EQ(Tree(), "Model[only,a,b]");
}

TEST_F(TreeManagerTest, RemoveAllOfATypeCleansEmptiedFolders) {
    auto only = Add(manager->DocumentRoot(), ObjectTypes::Folder, "only");
    Add(only, ObjectTypes::Comment, "a");
    auto mixed = Add(manager->DocumentRoot(), ObjectTypes::Folder, "mixed");
    Add(mixed, ObjectTypes::Comment, "b");
    Add(mixed, ObjectTypes::Folder, "keep");
    manager->RemoveAllObjectsOfType(ObjectTypes::Comment, true);
    // The folder "only" lost its last child and goes too. "mixed" still holds "keep", and "keep"
    // stays although it is empty, since it was not emptied by this call.
    EXPECT_EQ(Tree(), "Model[mixed[keep]]");
    EXPECT_THROW(manager->RemoveAllObjectsOfType(ObjectTypes::Model, true), base::ArgumentError);
}

TEST_F(TreeManagerTest, ShownStatusAggregatesTheSubtree) {
    auto root = manager->DocumentRoot();
    auto* rootProxy = dynamic_cast<IShowProxy*>(root.get());
    auto folder = Add(root, ObjectTypes::Folder, "F");
    auto* proxy = dynamic_cast<IShowProxy*>(folder.get());
    EXPECT_EQ(proxy->ShownStatus(), ShownStatuses::None);
    auto a = std::dynamic_pointer_cast<NoteObject>(Add(folder, ObjectTypes::Comment, "a"));
    EXPECT_EQ(proxy->ShownStatus(), ShownStatuses::Shown);
    auto b = std::dynamic_pointer_cast<NoteObject>(Add(folder, ObjectTypes::Comment, "b"));
    b->SetShown(false);
    // Reports the change upwards. One shown and one hidden note make the folder Partial, and the
    // root above it has to follow.
    b->ChildChanged();
    EXPECT_EQ(proxy->ShownStatus(), ShownStatuses::Partial);
    EXPECT_EQ(rootProxy->ShownStatus(), ShownStatuses::Partial);
    manager->ShowObject(folder, false);
    folder->ChildChanged();
    EXPECT_EQ(proxy->ShownStatus(), ShownStatuses::NotShown);

    // A holder that cannot be shown passes its children's state on.
    auto other = Make<FolderObject>();
    auto holder = MakeChild<HolderObject>("sketch", other);
    auto markup = MakeChild<NoteObject>("m", holder);
    // Asks for the state of objects that belong to no manager; it comes from the subtree alone.
    EXPECT_EQ(other->GetShownStatus(*other), ShownStatuses::Shown);
    markup->SetShown(false);
    EXPECT_EQ(other->GetShownStatus(*other), ShownStatuses::NotShown);
    MakeChild<NoteObject>("shown", other);
    EXPECT_EQ(other->GetShownStatus(*other), ShownStatuses::Partial);
    // A sub-folder with nothing showable adds nothing.
    auto empty = Make<FolderObject>();
    MakeChild<FolderObject>("sub", empty);
    EXPECT_EQ(empty->GetShownStatus(*empty), ShownStatuses::None);
}

TEST_F(TreeManagerTest, ShowingAFolderSkipsWhatCannotBeShownButVisitsItsChildren) {
    auto folder = Make<FolderObject>();
    auto skipped = MakeChild<NoteObject>("skipped", folder);
    skipped->Showable = false;
    auto below = MakeChild<NoteObject>("below", skipped);
    folder->Show(false, false);
    // Notes start out shown, so true means the call left this one untouched, while the note below
    // it was still reached.
    EXPECT_TRUE(skipped->Shown());
    EXPECT_FALSE(below->Shown());
}

TEST_F(TreeManagerTest, LinkageAndRowText) {
    auto parent = Make<FolderObject>();
    auto a = MakeChild<NoteObject>("a", parent);
    auto b = MakeChild<NoteObject>("b", parent);
    auto c = MakeChild<NoteObject>("c", parent);
    auto x = Make<NoteObject>();
    x->SetName("x");
    // Inserts before the child now at index 1, so x lands between a and b; a negative index, as
    // used for y, appends.
    parent->AddAt(x, 1);
    EXPECT_EQ(Describe(*parent), "[a,x,b,c]");
    auto y = Make<NoteObject>();
    parent->AddAt(y, -1);
    EXPECT_EQ(parent->Children().back(), y);
    EXPECT_TRUE(parent->Contains("a"));
    EXPECT_FALSE(parent->Contains("A"));
    // The empty name and the missing parent leave double spaces in the text. The five children are
    // a, x, b, c and y.
    EXPECT_EQ(parent->ToString(), "Name:  Type: Folder Parent:  Children: 5");

    x->SetHasChanges(true);
    // The star marks unsaved work, whether it comes from the object's own changes or, as for b
    // below, from pending ones. Saving the parent clears both kinds in its children.
    EXPECT_EQ(x->GetTreeNodeName("", ""), "x*");
    b->SetPendingChanges(true);
    EXPECT_EQ(b->GetTreeNodeName("", ""), "b*");
    parent->MarkSaved();
    EXPECT_EQ(x->GetTreeNodeName("", ""), "x");
    EXPECT_EQ(b->GetTreeNodeName("", ""), "b");

    // A change below reaches the parent while attached, and no more once detached.
    int reached = 0;
    parent->OnChildChanged().Subscribe([&reached] { ++reached; });
    a->ChildChanged();
    EXPECT_EQ(reached, 1);
    // Clearing the parent also cuts the notification path, so the counter must stay at 1.
    a->SetParent(nullptr);
    a->ChildChanged();
    EXPECT_EQ(reached, 1);
}

TEST_F(TreeManagerTest, EveryTypeHasItsAllowedChildren) {
    for (int i = 0; i < ObjectTypeCount; ++i) {
        // There is no expectation in the loop: a lookup that throws for some type fails the test
        // by itself.
        DependencyTable::GetChildren(static_cast<ObjectTypes>(i));
    }
    // Compares addresses, not contents: both types must share one list, which the table returns by
    // reference.
    EXPECT_EQ(&DependencyTable::GetChildren(ObjectTypes::Folder),
              &DependencyTable::GetChildren(ObjectTypes::TavTicket));
    EXPECT_EQ(DependencyTable::GetChildren(ObjectTypes::Model).size(), 17u);
    EXPECT_TRUE(DependencyTable::GetChildren(static_cast<ObjectTypes>(99)).empty());
}

TEST_F(TreeManagerTest, WorkflowNodesAreNotExported) {
    auto ticket = Make<FolderObject>();
    ticket->SetParent(manager->TavRoot());
    auto* base = dynamic_cast<BaseQZRObject*>(ticket.get());
    // The workflow root is recognised by its kind at the top of its tree, itself included.
    EXPECT_TRUE(base->IsTavNode());
    EXPECT_FALSE(base->CanExportFromTree());
    EXPECT_TRUE(manager->TavRoot()->IsTavNode());
    auto folder = Add(manager->DocumentRoot(), ObjectTypes::Folder, "F");
    EXPECT_TRUE(folder->CanExportFromTree());
    // An object of the workflow root's kind inside the document's tree does not make it the workflow's.
    auto stray = Make<TavRootObject>();
    stray->SetParent(folder);
    auto below = Make<FolderObject>();
    below->SetParent(stray);
    // What decides is the kind of the topmost object: below leads to stray, then F, then the model
    // root, so the stray in between does not count.
    EXPECT_FALSE(below->IsTavNode());
    EXPECT_TRUE(below->CanExportFromTree());
}

TEST_F(TreeManagerTest, FileNamesKeepTheirExtension) {
    auto file = Make<FileObject>("pdf", std::vector<std::uint8_t>{}, "x.pdf");
    // The extension is added unless the name already ends with it, ignoring case, and the given
    // spelling is kept. An extension in the middle does not count, so "report.pdf.txt" gets
    // another ".pdf".
    for (const auto& [given, expected] :
         std::vector<std::pair<std::string, std::string>>{{"report", "report.pdf"},
                                                          {"report.PDF", "report.PDF"},
                                                          {"report.pdf.txt", "report.pdf.txt.pdf"}}) {
        file->SetName(given);
        EXPECT_EQ(file->Name(), expected);
    }
    // The default name is built from the extension alone; the "y" passed in plays no part.
    EXPECT_EQ(Make<FileObject>("png", std::vector<std::uint8_t>{}, "y")->DefaultName(), "file.png");
}

}  // namespace
}  // namespace qzr::trees
