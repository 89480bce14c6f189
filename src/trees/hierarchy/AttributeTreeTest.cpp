// The model hierarchy over the demo plant's package and over a larger generated plant: grouping level by
// level, ordering, check states, transactions and the folder GUIDs the selection resolves.
#include "trees/hierarchy/AttributeTree.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "attributes/keys_and_sets/AttributeLoadingTestSupport.h"
#include "core/services/InitializationObserver.h"
#include "core/text/Utf8.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"
#include "trees/hierarchy/AttributeNode.h"
#include "trees/hierarchy/AttributeTreeSelection.h"
#include "trees/hierarchy/AttributeTreeUpdater.h"

namespace qzr::trees {
namespace {

using attributes::AttributeSource;
using attributes::test::GivenValues;

// A tree over the demo plant's package that starts without grouping keys; a test sets its own.
// Elements[i] belongs to Plant.Objects[i], and Values relies on that shared index.
class AttributeTreeTest : public attributes::test::DemoPlantPackageTest {
protected:
    void SetUp() override {
        Package.LoadKeys();
        core::InstanceLocator::RegisterInstance(Repository, false);
        Tree = std::make_unique<AttributeTree>(Package.Keys.get(), Repository);
        // As the start-up announces the registry once the octree is read.
        core::InitializationObserver::Notify(Package.Elements.get());
        Elements = PlantElements();
    }
    void TearDown() override {
        // The tree goes first, while the repository and the package it was built over still exist.
        // Then the process-wide registrations are undone, so that the next test does not meet
        // them.
        Tree.reset();
        core::InstanceLocator::UnregisterInstance(Repository.get());
        core::InitializationObserver::Clear();
    }

    attributes::IAttributeKeyRepository& Keys() { return (*Package.Keys)[AttributeSource::Default]; }

    void Load(AttributeNodeIdentifier folder) {
        auto routine = Tree->LoadChildren(folder);
        // Step returns false once the routine has ended, hence the negation. A failed ASSERT
        // leaves just this helper, not the test that called it.
        ASSERT_TRUE(Package.Env.RunUntil([&] { return !routine.Step(); }));
        ASSERT_TRUE(Tree->GetFolder(folder).GetIsLoaded());
    }

    // Child folder name -> folder, in order.
    std::vector<std::pair<std::string, AttributeNodeIdentifier>> Folders(AttributeNodeIdentifier folder) {
        std::vector<std::pair<std::string, AttributeNodeIdentifier>> folders;
        for (std::int32_t i = 0; i < Tree->ChildCount(folder); ++i) {
            const auto child = Tree->GetChildNodeIdentifier(folder, i);
            // Elements are passed over, so a folder that was not grouped yields an empty list.
            if (child.NodeType == AttributeNodeType::Folder) {
                folders.emplace_back(Tree->DisplayName(child), child);
            }
        }
        return folders;
    }

    // The plant's value of an attribute per element id.
    std::map<std::int32_t, std::string> Values(const std::string& key) const {
        std::map<std::int32_t, std::string> values;
        for (std::size_t i = 0; i < Plant.Objects.size(); ++i) {
            for (const auto& attribute : Plant.Objects[i].Attributes) {
                if (attribute.Key == key) {
                    // An element without the attribute gets no entry, so the map can be smaller
                    // than Elements.
                    values[Elements[i].Id()] = attribute.Value;
                }
            }
        }
        return values;
    }

    // Runs a routine to its end.
    void RunToEnd(core::Routine routine) {
        ASSERT_TRUE(Package.Env.RunUntil([&] { return !routine.Step(); }));
    }

    // The root expanded: the children of the root are known to the views; what it registered is told.
    std::shared_ptr<AttributeFolderNode> ExpandedRoot() {
        auto root = Tree->RootNode();
        RunToEnd(root->Expand());
        // Told here, what the expansion registered cannot show up later in the counts of a
        // listener that a test subscribes afterwards.
        Close();
        return root;
    }

    // What the views are told at the close of an update bracket.
    void Close() {
        // An empty bracket is enough: its end brings the nesting back to zero, and that is when
        // waiting changes are told.
        Tree->BeginUpdate();
        Tree->EndUpdate();
    }

    // Needs the executor of Package, which is a member of the base class and so exists before this
    // initializer runs.
    std::shared_ptr<attributes::AttributeTreeRepository> Repository =
        std::make_shared<attributes::AttributeTreeRepository>(Package.Env.Executor);
    // Held by pointer because it can be made only after SetUp has loaded the keys, and has to go
    // before TearDown withdraws the repository.
    std::unique_ptr<AttributeTree> Tree;
    std::vector<ElementIdentifier> Elements;
};

// One tree in three stages: without keys the root keeps its elements as direct children, with two
// keys its load sorts them into type folders, and loading one of those sorts that folder again by
// tag.
TEST_F(AttributeTreeTest, TheRootHoldsEveryElementUntilItIsGroupedByTheFirstLevel) {
    const auto root = Tree->Root();
    EXPECT_EQ(Tree->DisplayName(root), "3D");
    EXPECT_TRUE(Tree->Uid(root).IsEmpty());
    ASSERT_EQ(Tree->ChildCount(root), static_cast<std::int32_t>(Elements.size()));
    EXPECT_EQ(Tree->DisplayName(Tree->GetChildNodeIdentifier(root, 0)),
              "Object " + Tree->Uid(Tree->GetChildNodeIdentifier(root, 0)).ToString());

    // No levels: the root loads at once and keeps its elements.
    Load(root);
    EXPECT_TRUE(Folders(root).empty());

    Keys().SetAttributeKeys({"Type", "Tag"});
    // The root is asked for again because new keys discard the earlier grouping. The one before
    // was loaded; this one must not be.
    const auto rebuilt = Tree->Root();
    EXPECT_FALSE(Tree->GetFolder(rebuilt).GetIsLoaded());
    Load(rebuilt);
    const auto types = Values("Type");
    // This map tells names apart by case, the grouping does not. The sizes below agree as long as
    // no two types of the plant differ in case alone and each object has a type, since otherwise a
    // folder for the missing values would be added.
    std::map<std::string, std::set<std::int32_t>, std::less<>> expected;
    for (const auto& [id, type] : types) {
        expected[type].insert(id);
    }
    const auto folders = Folders(rebuilt);
    ASSERT_EQ(folders.size(), expected.size());
    std::set<std::int32_t> seen;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const auto& [name, folder] = folders[i];
        if (i > 0) {
            // Strictly less, so this checks more than the order: two neighbouring folders whose
            // names differ in case alone would compare as 0 and fail.
            EXPECT_LT(core::Utf8::CompareIgnoreCase(folders[i - 1].first, name), 0);
        }
        const AttributeFolder data = Tree->GetFolder(folder);
        EXPECT_EQ(data.Level(), 1);
        EXPECT_EQ(data.AttributeIndex(), 0);
        EXPECT_FALSE(data.GetIsLoaded());
        std::set<std::int32_t> ids;
        for (const auto& element : Tree->GetSubElements(folder)) {
            EXPECT_TRUE(ids.insert(element.Id()).second) << "listed twice in " << name;
            const auto node = Tree->GetAttributeNodeIdentifier(element);
            // Loading rewrites the element's record: its parent changes from the root to the type
            // folder, and its level becomes 2, one below the folder's 1.
            EXPECT_EQ(Tree->GetElement(node).GetParent(), folder);
            EXPECT_EQ(Tree->GetElement(node).GetLevel(), 2);
            seen.insert(element.Id());
        }
        EXPECT_EQ(ids, expected[name]) << name;
        // The folder's GUID leads back to it.
        EXPECT_EQ(Tree->GetAttributeNodeIdentifier(Tree->Uid(folder)), folder);
    }
    // Each element once below the root, also where it sits in a folder now.
    const auto all = Tree->GetSubElements(rebuilt);
    EXPECT_EQ(all.size(), Elements.size());
    // The count alone could hide a gap: of ten elements, nine with one listed twice also make ten.
    // The set would then hold nine.
    EXPECT_EQ(std::set<ElementIdentifier>(all.begin(), all.end()).size(), Elements.size());

    // The second level: one folder per tag.
    Load(folders.front().second);
    for (const auto& [name, folder] : Folders(folders.front().second)) {
        // The index points into the active keys: 0 is Type, whose folders are being split, and 1
        // is Tag.
        EXPECT_EQ(Tree->GetFolder(folder).AttributeIndex(), 1);
        EXPECT_EQ(Tree->GetFolder(folder).Level(), 2);
    }
}

// The root's items, written in one pass when the root is made, are the model's elements in their order,
// each with the shown state of its element.
TEST_F(AttributeTreeTest, TheRootsItemsAreTheElementsInOrderWithTheirShownStates) {
    ASSERT_GE(Elements.size(), 3U);
    // Hidden before the root is asked for, so the state has to come in with the items and cannot
    // be taken as shown for the whole model.
    Package.Elements->SetEnabled(Elements[1], false);
    const auto root = Tree->Root();
    ASSERT_EQ(Tree->ChildCount(root), static_cast<std::int32_t>(Elements.size()));
    for (std::size_t i = 0; i < Elements.size(); ++i) {
        const auto child = Tree->GetChildNodeIdentifier(root, static_cast<std::int32_t>(i));
        EXPECT_EQ(child.NodeType, AttributeNodeType::Element);
        // An element node is numbered by its element's id, not by its position among the root's
        // items.
        EXPECT_EQ(child._id, Elements[i].Id());
        EXPECT_EQ(Tree->GetCheckState(child), i == 1 ? CheckState::Unchecked : CheckState::Checked);
    }
    // One element is hidden and at least two are shown, which makes the root neither checked nor
    // unchecked.
    EXPECT_EQ(Tree->GetCheckState(root), CheckState::Mixed);
}

// The root's records are made on a worker as the elements come; an element shown or hidden after they
// were made reads its state of now, at the first rebuild and at a later one.
TEST_F(AttributeTreeTest, ShownStatesChangedAfterTheRootsRecordsWereMadeReachTheRoot) {
    ASSERT_GE(Elements.size(), 4U);
    // Waits for the worker, so that the changes below are sure to come after the records were made
    // and not before.
    ASSERT_TRUE(Package.Env.RunUntil([&] { return Tree->RootRecordsReady(); }));
    Package.Elements->SetEnabled(Elements[0], false);
    Package.Elements->SetEnabled(Elements[2], false);
    // Element 2 ends as it began. An update that noted that it had changed, without reading its
    // state of now, would leave it hidden.
    Package.Elements->SetEnabled(Elements[2], true);
    Package.Elements->SetEnabled(Elements[3], false);
    const auto expectStates = [&](const char* when) {
        const auto root = Tree->Root();
        ASSERT_EQ(Tree->ChildCount(root), static_cast<std::int32_t>(Elements.size())) << when;
        for (std::size_t i = 0; i < Elements.size(); ++i) {
            const auto child = Tree->GetChildNodeIdentifier(root, static_cast<std::int32_t>(i));
            EXPECT_EQ(child._id, Elements[i].Id()) << when;
            const bool hidden = i == 0 || i == 3;
            EXPECT_EQ(Tree->GetCheckState(child), hidden ? CheckState::Unchecked : CheckState::Checked)
                << when << " " << i;
            // The state kept in the element's record has to agree with the one the tree answers
            // with, or a later comparison of the two would see a change that did not happen.
            EXPECT_EQ(Tree->GetElement(child).GetLastCheckState(),
                      hidden ? CheckState::Unchecked : CheckState::Checked)
                << when << " " << i;
        }
        EXPECT_EQ(Tree->GetCheckState(root), CheckState::Mixed) << when;
    };
    expectStates("first rebuild");
    // The first rebuild has used up the prepared records, so the second one starts from other
    // conditions and still has to meet the same expectations.
    EXPECT_FALSE(Tree->RootRecordsReady());
    // These toggles cancel out: element 3 is shown and hidden again, element 1 hidden and shown
    // again. Elements 0 and 3 are still the hidden ones, so the same check fits.
    Package.Elements->SetEnabled(Elements[3], true);
    Package.Elements->SetEnabled(Elements[1], false);
    Package.Elements->SetEnabled(Elements[1], true);
    Package.Elements->SetEnabled(Elements[3], false);
    // Without this the tree would go on with the root it has, and the second check would prove
    // nothing about a rebuild.
    Tree->ResetDefaultRootNode();
    expectStates("second rebuild");
}

TEST_F(AttributeTreeTest, ElementsWithoutAValueShareTheNullFolderAndAnEmptyLevelIsSkipped) {
    // A level with no value for any element. It must not turn into a single NULL folder that holds
    // the whole plant.
    std::unordered_map<std::string, std::vector<ElementIdentifier>> unused;
    std::unordered_map<std::string, std::vector<ElementIdentifier>> mixed;
    // The first elements have "pump" or "PUMP" or "null"; the others none.
    mixed["pump"] = {Elements[0]};
    mixed["PUMP"] = {Elements[1]};
    mixed["null"] = {Elements[2]};
    auto custom = (*Package.Custom)[AttributeSource::Default];
    custom->SetCustomAttributes(
        {std::make_shared<GivenValues>("Nothing", unused), std::make_shared<GivenValues>("Kind", mixed)});
    custom->SetIsAvailable(true);
    // The keys come last because the sets of the levels can be read as soon as they are set; the
    // custom values have to be in place by then.
    Keys().SetAttributeKeys({"Nothing", "Kind"});
    const auto root = Tree->Root();
    Load(root);
    const auto folders = Folders(root);
    // Three spellings give two folders: pump and PUMP differ in case alone and share one, while
    // the text null falls in with the elements that have no value.
    ASSERT_EQ(folders.size(), 2U);
    EXPECT_EQ(folders[0].first, "NULL");
    // Which of the two spellings names the shared folder is left open.
    EXPECT_TRUE(folders[1].first == "pump" || folders[1].first == "PUMP") << folders[1].first;
    // The key at index 0 gave no folders, so LoadChildren went on to index 1 within the same load
    // and the folders sit directly below the root.
    EXPECT_EQ(Tree->GetFolder(folders[1].second).AttributeIndex(), 1);
    EXPECT_EQ(Tree->ChildCount(folders[1].second), 2);
    // The whole plant but the two pumps, so the element whose value is the text null is counted
    // here too.
    EXPECT_EQ(Tree->ChildCount(folders[0].second), static_cast<std::int32_t>(Elements.size()) - 2);
}

TEST_F(AttributeTreeTest, TheSortCompanionOrdersFoldersAndNamesWithoutAnIndexComeLast) {
    const auto types = Values("Type");
    std::unordered_map<std::string, std::vector<ElementIdentifier>> order;
    std::string unranked;
    for (const auto& [id, type] : types) {
        // Beams rank first, columns second; every other type has no sort index at all.
        if (type == "Beam") {
            // The map leads from a value to its elements, so the sort index is the map's key,
            // given as text.
            order["1"].push_back({id, model::elements::ElementSource::ThreeD});
        } else if (type == "Column") {
            order["2"].push_back({id, model::elements::ElementSource::ThreeD});
        }
    }
    auto custom = (*Package.Custom)[AttributeSource::Default];
    // The companion is found by its name, the grouping key with _sort added. It orders the folders
    // of Type and is not itself among the active keys.
    custom->SetCustomAttributes({std::make_shared<GivenValues>("Type_sort", order)});
    custom->SetIsAvailable(true);
    Keys().SetAttributeKeys({"Type"});
    const auto root = Tree->Root();
    Load(root);
    const auto folders = Folders(root);
    // More than three folders, so that the loop below has at least one pair without a sort index
    // to compare.
    ASSERT_GT(folders.size(), 3U);
    EXPECT_EQ(folders[0].first, "Beam");
    EXPECT_EQ(folders[1].first, "Column");
    // Starts at 3, so the first pair is folders 2 and 3, both unranked. Comparing 1 with 2 would
    // set Column against an unranked name, and there the sort index decides, not the alphabet.
    for (std::size_t i = 3; i < folders.size(); ++i) {
        EXPECT_LT(core::Utf8::CompareIgnoreCase(folders[i - 1].first, folders[i].first), 0);
    }
}

TEST_F(AttributeTreeTest, UncheckingAFolderHidesItsElementsAndARollbackShowsThemAgain) {
    Keys().SetAttributeKeys({"Type"});
    const auto root = Tree->Root();
    Load(root);
    const auto folder = Folders(root).front().second;
    const auto below = Tree->GetSubElements(folder);
    auto& storage = Package.Storage();
    int changes = 0;
    Tree->OnGuiSynchronizationEnd.Subscribe([&] { ++changes; });

    Tree->SetCheckState(folder, CheckState::Unchecked);
    for (const auto& element : below) {
        // Read from the storage and not from the tree, to show that the check box reached the
        // model's own state.
        EXPECT_FALSE(storage.GetEnabled(element.Id()));
    }
    EXPECT_EQ(Tree->GetCheckState(folder), CheckState::Unchecked);
    EXPECT_EQ(Tree->GetCheckState(root), CheckState::Mixed);
    EXPECT_EQ(Tree->GetCheckState(Folders(root).back().second), CheckState::Checked);
    Close();
    Close();
    // Two brackets were closed but the event came once, since the second had nothing new to tell.
    EXPECT_EQ(changes, 1);

    // A change from elsewhere reaches the check boxes at the next close of the update bracket.
    Package.Elements->SetEnabled(below.front(), true);
    Close();
    EXPECT_EQ(changes, 2);
    // With a single element below, showing it checks the folder fully. With more, the others are
    // still hidden and the folder is mixed.
    EXPECT_EQ(Tree->GetCheckState(folder), below.size() > 1 ? CheckState::Mixed : CheckState::Checked);

    // Shows the whole plant first, so that the rollback below has a plain state to return to.
    Tree->SetCheckState(root, CheckState::Checked);
    EXPECT_EQ(Tree->GetCheckState(root), CheckState::Checked);

    Tree->BeginTransaction();
    // No BackupStates call comes before this change, so the tree itself has to keep the states
    // that the rollback puts back.
    Tree->SetCheckState(root, CheckState::Unchecked);
    EXPECT_EQ(Tree->GetCheckState(root), CheckState::Unchecked);
    Tree->RollbackTransaction();
    EXPECT_EQ(Tree->GetCheckState(root), CheckState::Checked);
    for (const auto& element : Elements) {
        EXPECT_TRUE(storage.GetEnabled(element.Id()));
    }
}

// Node changes as the views hear of them: only nodes they were shown, parents before children, each once.
TEST_F(AttributeTreeTest, TheViewsAreToldOfTheChangedNodesTheyWereShownParentsFirst) {
    Keys().SetAttributeKeys({"Type"});
    const auto root = ExpandedRoot();
    auto folders = Folders(root->NodeIdentifier());
    ASSERT_GE(folders.size(), 2U);
    // The folder with the most elements, and another.
    std::sort(folders.begin(), folders.end(), [&](const auto& a, const auto& b) {
        return Tree->ChildCount(a.second) > Tree->ChildCount(b.second);
    });
    const std::string nameA = folders[0].first;
    const AttributeNodeIdentifier folderA = folders[0].second;
    const std::string nameB = folders[1].first;
    const AttributeNodeIdentifier folderB = folders[1].second;
    const auto inA = Tree->GetSubElements(folderA);
    const auto inB = Tree->GetSubElements(folderB);
    ASSERT_GE(inA.size(), 3U);
    const auto name = [&](const ElementIdentifier& element) {
        return Tree->DisplayName(Tree->GetAttributeNodeIdentifier(element));
    };
    const auto hide = [&](const ElementIdentifier& element, bool shown = false) {
        Package.Elements->SetEnabled(element, shown);
    };

    // A log of one synchronization: the begin mark, the names of the nodes in the order told, the
    // end mark. It stays empty when a bracket closes without changes.
    std::vector<std::string> told;
    Tree->OnGuiSynchronizationBegin.Subscribe([&] { told.emplace_back("begin"); });
    Tree->OnGuiSynchronizationNode.Subscribe(
        [&](const AttributeNodeChangedEventArgs& args) { told.push_back(args.Node->DisplayName()); });
    Tree->OnGuiSynchronizationEnd.Subscribe([&] { told.emplace_back("end"); });

    // The expected list is a function as well, so that it is worked out after the change has run
    // and not while the table is built.
    struct Case {
        std::string What;
        std::function<void()> Change;
        std::function<std::vector<std::string>()> Told;
    };
    // The cases share one tree and leave their changes behind, so their order matters. The fourth,
    // for example, starts with inA[0] still hidden by the second, and the last finds folder A
    // expanded by the fourth.
    const std::vector<Case> cases{
        {"nothing changed", [] {}, [] { return std::vector<std::string>{}; }},
        {"an element of a folder never expanded: the element is not shown", [&] { hide(inA[0]); },
         [&] {
             return std::vector<std::string>{"begin", "3D", nameA, "end"};
         }},
        {"an element hidden and shown again",
         [&] {
             hide(inA[1]);
             // Back to the state last told before the bracket closes, so there is no difference
             // left and not even begin and end are heard.
             hide(inA[1], true);
         },
         [] { return std::vector<std::string>{}; }},
        {"an element of an expanded folder and one of another folder",
         [&] {
             // Expanding makes the elements of A known to the views. What that registers is told
             // and wiped from the log, so that the two changes after it stand alone.
             RunToEnd(Tree->GetFolderNode(folderA)->Expand());
             Close();
             told.clear();
             hide(inA[2]);
             hide(inB[0]);
         },
         [&] {
             std::vector<std::string> order{nameA, nameB};
             // Folders of one level are told in the order they have in the tree, by name. Folder A
             // was already mixed from the second case and stays so, yet it is told again because
             // something below it changed.
             if (core::Utf8::CompareIgnoreCase(nameB, nameA) < 0) {
                 std::swap(order[0], order[1]);
             }
             return std::vector<std::string>{"begin", "3D", order[0], order[1], name(inA[2]), "end"};
         }},
        {"a folder unchecked: the folders above and the shown elements",
         [&] { Tree->GetFolderNode(folderB)->SetCheckstate(CheckState::Unchecked); },
         [&] {
             // Folder B was not expanded, so its elements are hidden without being named; just the
             // root and the folder itself are told.
             return std::vector<std::string>{"begin", "3D", nameB, "end"};
         }},
    };
    for (const Case& c : cases) {
        told.clear();
        c.Change();
        Close();
        EXPECT_EQ(told, c.Told()) << c.What;
    }

    // Nested brackets tell nothing until the outermost closes.
    hide(inA[2], true);
    told.clear();
    Tree->BeginUpdate();
    Tree->BeginUpdate();
    Tree->EndUpdate();
    // Two brackets were opened and one closed, so one is still open and the change has to wait.
    EXPECT_TRUE(told.empty());
    Tree->EndUpdate();
    EXPECT_EQ(told, (std::vector<std::string>{"begin", "3D", nameA, name(inA[2]), "end"}));
}

TEST_F(AttributeTreeTest, WithoutListenersForNodesASynchronizationStillBeginsEndsAndForgetsTheNodes) {
    Keys().SetAttributeKeys({"Type"});
    ExpandedRoot();
    int begins = 0;
    int ends = 0;
    Tree->OnGuiSynchronizationBegin.Subscribe([&] { ++begins; });
    Tree->OnGuiSynchronizationEnd.Subscribe([&] { ++ends; });
    Package.Elements->SetEnabled(Elements.front(), false);
    Close();
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    // The waiting nodes are dropped even though no one listened for them. If they stayed, the next
    // close would begin a synchronization again and the count below would be 2.
    EXPECT_FALSE(Tree->HasChangesWaiting());
    Close();
    EXPECT_EQ(begins, 1);
}

// The updater closes its bracket once a tenth of a second has passed, and then opens a new one.
TEST_F(AttributeTreeTest, TheUpdaterTellsTheViewsAtMostTenTimesASecond) {
    Keys().SetAttributeKeys({"Type"});
    ExpandedRoot();
    int ends = 0;
    Tree->OnGuiSynchronizationEnd.Subscribe([&] { ++ends; });
    // The updater is handed its times, so the test moves the clock by adding to this value and
    // does not have to sleep.
    const auto start = AttributeTreeUpdater::Clock::now();
    using std::chrono::milliseconds;
    {
        AttributeTreeUpdater updater(*Tree);
        // The first update opens the bracket, and the tenth of a second counts from this time.
        updater.Update(start);
        EXPECT_TRUE(Tree->IsUpdating());
        // Nothing has changed yet, so there is no time to wait for.
        EXPECT_FALSE(updater.TimeUntilChangesShow(start));
        Package.Elements->SetEnabled(Elements.front(), false);
        ASSERT_TRUE(updater.TimeUntilChangesShow(start + milliseconds(40)));
        // 40 of the 100 milliseconds have passed, which leaves 60.
        EXPECT_EQ(*updater.TimeUntilChangesShow(start + milliseconds(40)), milliseconds(60));
        updater.Update(start + milliseconds(50));
        // After 50 milliseconds the bracket is still open and the change is held back.
        EXPECT_EQ(ends, 0);
        updater.Update(start + milliseconds(100));
        EXPECT_EQ(ends, 1);
        EXPECT_TRUE(Tree->IsUpdating()) << "a new bracket is opened at once";
        // Left waiting in the new bracket on purpose, so that the updater's destructor has
        // something to tell when the block ends.
        Package.Elements->SetEnabled(Elements.front(), true);
    }
    // The updater closed its bracket as it went.
    EXPECT_FALSE(Tree->IsUpdating());
    // One end came from the update at 100 milliseconds, the other from the updater going away.
    EXPECT_EQ(ends, 2);
}

TEST_F(AttributeTreeTest, NodeObjectsStayTheSameWhileHeldAndAnswerForTheirPlaceInTheTree) {
    Keys().SetAttributeKeys({"Type"});
    const auto root = ExpandedRoot();
    // Compares pointers, not contents: while root is held here, the tree has to hand out that same
    // object.
    EXPECT_EQ(Tree->GetAttributeNode(Tree->Root()), root);
    EXPECT_EQ(Tree->GetAttributeNode(core::Guid()), root) << "the root's folder GUID";
    EXPECT_EQ(Tree->GetAttributeNode(core::Guid::NewGuid()), nullptr);
    const auto folders = Folders(root->NodeIdentifier());
    ASSERT_GE(folders.size(), 2U);
    const auto a = Tree->GetFolderNode(folders[0].second);
    const auto b = Tree->GetFolderNode(folders[1].second);
    const auto inA = a->At(0);
    const auto inB = b->At(0);
    EXPECT_EQ(inA->Parent(), a);
    EXPECT_EQ(inA->Level(), 2);
    EXPECT_EQ(a->IndexOf(inA.get()), 0);
    // inB is at place 0 of its own folder, but it is not a child of this one, so the answer is -1
    // and not 0.
    EXPECT_EQ(a->IndexOf(inB.get()), -1);
    EXPECT_EQ(a->IndexOf(nullptr), -1);
    EXPECT_EQ(root->IndexOf(b.get()), 1);
    // Valid places run from 0 to ChildCount - 1, so the count itself is the first one out of
    // range.
    EXPECT_THROW(a->ElementAt(a->ChildCount()), base::ArgumentOutOfRangeError);

    std::optional<std::vector<std::shared_ptr<AttributeNode>>> siblings;
    RunToEnd(root->GetSiblings([&](const auto& nodes) { siblings = nodes; }));
    ASSERT_TRUE(siblings);
    // The root has no parent and so no siblings. The callback is still called, with an empty list;
    // otherwise the optional would have no value and the ASSERT above would fail.
    EXPECT_TRUE(siblings->empty());
    RunToEnd(a->GetSiblings([&](const auto& nodes) { siblings = nodes; }));
    // A node is not its own sibling, so the list is one shorter than the folders, and b, the
    // second folder, comes first in it.
    ASSERT_EQ(siblings->size(), folders.size() - 1);
    EXPECT_EQ(siblings->front(), b);
    EXPECT_TRUE(a->IsExpanded());

    // An element is shown or hidden; a folder set to mixed hides what is below it.
    auto* element = dynamic_cast<AttributeElementNode*>(inA.get());
    ASSERT_NE(element, nullptr);
    EXPECT_THROW(element->SetCheckstate(CheckState::Mixed), base::ArgumentError);
    // The refused call has left the state as it was.
    EXPECT_EQ(element->Checkstate(), CheckState::Checked);
    b->SetCheckstate(CheckState::Mixed);
    EXPECT_EQ(b->Checkstate(), CheckState::Unchecked);
    // The folders other than b are still shown, so the root is mixed and not unchecked.
    EXPECT_EQ(root->Checkstate(), CheckState::Mixed);
}

TEST_F(AttributeTreeTest, ACommitKeepsTheShownStatesItIsToldToKeepAndPutsTheRestBack) {
    // None is contained in None. Testing the common bits for non-zero would say no here, so the
    // comparison has to be with the flag asked for.
    EXPECT_TRUE(AttributeTree::IsInFlags(AttributeTree::SaveFlags::None, AttributeTree::SaveFlags::None));
    EXPECT_TRUE(
        AttributeTree::IsInFlags(AttributeTree::SaveFlags::CheckState, AttributeTree::SaveFlags::CheckState));
    EXPECT_FALSE(
        AttributeTree::IsInFlags(AttributeTree::SaveFlags::CheckState, AttributeTree::SaveFlags::Color));
    const auto root = Tree->Root();
    Tree->BeginTransaction();
    Tree->BackupStates(Elements);
    Tree->SetCheckState(root, CheckState::Unchecked);
    // The check state is among the flags to keep, so the elements stay hidden after the
    // transaction.
    Tree->CommitTransaction(AttributeTree::SaveFlags::CheckState);
    EXPECT_EQ(Tree->GetCheckState(root), CheckState::Unchecked);

    Tree->BeginTransaction();
    Tree->BackupStates(Elements);
    Tree->SetCheckState(root, CheckState::Checked);
    // Just the color is to be kept, so the check state goes back to the one backed up above, which
    // is unchecked since the first commit.
    Tree->CommitTransaction(AttributeTree::SaveFlags::Color);
    EXPECT_EQ(Tree->GetCheckState(root), CheckState::Unchecked);
    EXPECT_FALSE(Tree->IsInTransaction());
}

TEST_F(AttributeTreeTest, TheSelectionTurnsAFolderGuidIntoTheElementsBelowIt) {
    Keys().SetAttributeKeys({"Type", "Tag"});
    const auto root = Tree->Root();
    Load(root);
    const auto folder = Folders(root).front().second;
    // Loaded one level further, so that the walk below meets folders inside the folder and not
    // just elements.
    Load(folder);
    AttributeTreeSelection selection(*Tree);
    const auto number = selection.GetAttributeNodeIdentifier(AttributeTree::GetFolderGUID(folder._id));
    ASSERT_TRUE(number);
    EXPECT_TRUE(selection.IsFolder(*number));
    std::vector<ElementIdentifier> found;
    // Walks down with a stack of its own, starting at the folder's number. Folders found are put
    // on the stack and elements are collected, until nothing is left to open.
    std::vector<interaction::IAttributeTree::NodeIdentifier> pending{*number};
    while (!pending.empty()) {
        const auto next = pending.back();
        pending.pop_back();
        for (const auto child : selection.GetChildren(next)) {
            if (selection.IsFolder(child)) {
                pending.push_back(child);
            } else {
                found.push_back(selection.GetElementIdentifier(child));
            }
        }
    }
    const auto below = Tree->GetSubElements(folder);
    // Compared as sets, because the walk takes the folder added last first and so does not keep
    // the order of GetSubElements.
    EXPECT_EQ(std::set<ElementIdentifier>(found.begin(), found.end()),
              std::set<ElementIdentifier>(below.begin(), below.end()));
    // An element GUID stands for its element; an unknown GUID for nothing.
    const auto element = selection.GetAttributeNodeIdentifier(Plant.Objects.front().Uid);
    ASSERT_TRUE(element);
    // The first object of the plant and the first entry of Elements are the same element.
    EXPECT_EQ(selection.GetElementIdentifier(*element), Elements.front());
    EXPECT_FALSE(selection.GetAttributeNodeIdentifier(core::Guid::NewGuid()));
}

TEST(AttributeTreeGuidTest, AFolderGuidCarriesItsIdInTheLastFourBytes) {
    EXPECT_EQ(AttributeTree::GetFolderGUID(0), core::Guid());
    EXPECT_EQ(AttributeTree::GetFolderGUID(255).ToString(), "00000000-0000-0000-0000-0000000000ff");
    // The id is written with its highest byte first, so 0x12345678 reads the same in the text as
    // in the code.
    EXPECT_EQ(AttributeTree::GetFolderGUID(0x12345678).ToString(), "00000000-0000-0000-0000-000012345678");
}

// A generated plant of many sites: the path to an element loads each folder on the way.
class LargePlantTreeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        Root() = std::filesystem::temp_directory_path() / ("qzr_trees_large_" + std::to_string(::getpid()));
        // Written once for the suite. The tests share these files, so one that moves them has to
        // put them back.
        testing::SamplePackage::Write(testing::SamplePlant::Build(3000), Root());
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(Root()); }
    static std::filesystem::path& Root() {
        // Made at the first call, so it is ready whenever the suite's set-up or a member
        // initializer asks for it.
        static std::filesystem::path root;
        return root;
    }
    // The keys read, the tree repository registered and the tree over the announced elements, grouped
    // by the path, then the type.
    void SetUp() override {
        Package.LoadKeys();
        core::InstanceLocator::RegisterInstance(repository, false);
        tree = std::make_unique<AttributeTree>(Package.Keys.get(), repository);
        core::InitializationObserver::Notify(Package.Elements.get());
        (*Package.Keys)[AttributeSource::Default].SetAttributeKeys({"Hierarchy path", "Type"});
    }
    void TearDown() override {
        tree.reset();
        core::InstanceLocator::UnregisterInstance(repository.get());
        core::InitializationObserver::Clear();
    }

    AttributeNodeIdentifier Element2500() const {
        return tree->GetAttributeNodeIdentifier(
            ElementIdentifier(2500, model::elements::ElementSource::ThreeD));
    }
    // The folders from the root down to the element's, all loaded.
    std::shared_ptr<std::vector<AttributeNodeIdentifier>> LoadPathTo(AttributeNodeIdentifier element) {
        auto path = std::make_shared<std::vector<AttributeNodeIdentifier>>();
        auto routine = tree->LoadPathTo(element, path);
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value. The path
        // is filled at the end of the routine, so one that stops early leaves it empty.
        EXPECT_TRUE(Package.Env.RunUntil([&] { return !routine.Step(); }));
        return path;
    }

    // Reads the directory that SetUpTestSuite has written by now. It stands before the repository,
    // whose initializer takes the executor from it.
    attributes::test::AttributePackage Package{Root(), testing::PackageWriter(Root()).Prefix()};
    std::shared_ptr<attributes::AttributeTreeRepository> repository =
        std::make_shared<attributes::AttributeTreeRepository>(Package.Env.Executor);
    std::unique_ptr<AttributeTree> tree;
};

TEST_F(LargePlantTreeTest, ThePathToAnElementLoadsEveryFolderOnTheWay) {
    // Nothing is grouped yet, so the elements are the root's direct children.
    ASSERT_EQ(tree->ChildCount(tree->Root()), 3000);
    const auto element = Element2500();
    const auto path = LoadPathTo(element);
    // The root, at least one segment of the path and a type folder.
    ASSERT_GT(path->size(), 2U);
    EXPECT_EQ(path->front(), tree->Root());
    // The parent is read after the load. Before it, the element still belonged to the root; each
    // level loaded moved it one folder further down.
    EXPECT_EQ(path->back(), tree->GetElement(element).GetParent());
    for (std::size_t i = 1; i < path->size(); ++i) {
        EXPECT_EQ(tree->GetFolder((*path)[i]).Parent(), (*path)[i - 1]);
        EXPECT_TRUE(tree->GetFolder((*path)[i - 1]).GetIsLoaded());
    }
    // The path's segments are levels of one key, then the type.
    EXPECT_EQ(tree->GetFolder((*path)[1]).AttributeIndex(), 0);
    // A path key makes several levels with the same attribute index; the sub-attribute index
    // counts the segments from 0.
    EXPECT_EQ(tree->GetFolder((*path)[1]).SubAttributeIndex(), 0);
    EXPECT_EQ(tree->GetFolder(path->back()).AttributeIndex(), 1);
    // Collected through the levels below, so the number is the same as before the elements moved
    // into folders.
    EXPECT_EQ(tree->GetSubElements(tree->Root()).size(), 3000U);
}

// The path to an element below unloaded levels: each level is loaded and expanded in turn, and the path
// runs from the root to the element.
TEST_F(LargePlantTreeTest, TheTreeStructureOfAnElementExpandsEveryFolderAboveIt) {
    const auto element = tree->GetElementNode(Element2500());
    std::vector<std::shared_ptr<AttributeNode>> path;
    auto routine = element->GetTreeStructure([&](const auto& nodes) { path = nodes; });
    ASSERT_TRUE(Package.Env.RunUntil([&] { return !routine.Step(); }));
    // One more than the folders alone, since this path ends with the element itself.
    ASSERT_GT(path.size(), 3U);
    EXPECT_EQ(path.front(), tree->RootNode());
    EXPECT_EQ(path.back(), element);
    // Stops before the last node, which is the element and not a folder. Adding on the left avoids
    // size() - 1, which would wrap around for an empty path.
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        auto* folder = dynamic_cast<AttributeFolderNode*>(path[i].get());
        ASSERT_NE(folder, nullptr);
        EXPECT_TRUE(folder->IsExpanded());
        EXPECT_EQ(path[i + 1]->Parent().get(), folder);
        EXPECT_TRUE(tree->NodeIsVisibleOnGui(path[i + 1]->NodeIdentifier()));
    }
}

// The sets of the levels are read once the keys are set, before anything is expanded; the folders still
// come only when expanded, from the sets read then, however the files have fared since.
TEST_F(LargePlantTreeTest, TheLevelsSetsAreReadAheadAndTheFoldersStillComeOnlyWhenExpanded) {
    EXPECT_TRUE(repository->IsReadingAhead());
    ASSERT_TRUE(Package.Env.RunUntil([&] { return !repository->IsReadingAhead(); }));
    // The root alone: reading ahead fetches values and makes no folders.
    EXPECT_EQ(tree->FolderCount(), 1);
    // What was read ahead is not in the tree's own cache yet; it gets there when a level is
    // grouped.
    EXPECT_TRUE(tree->AttributeSetCache().empty());

    // The set files are gone for the rest of the test: a level read now would find no values.
    const auto sets = Root() / "Data" / "attributeSets";
    // Renames the files back in its destructor, so they return even when an ASSERT leaves the test
    // early. The other tests of the suite read the same directory.
    struct Away {
        std::vector<std::pair<std::filesystem::path, std::filesystem::path>> Moved;
        ~Away() {
            for (const auto& [from, to] : Moved) {
                std::filesystem::rename(to, from);
            }
        }
    } away;
    for (const auto& entry : std::filesystem::directory_iterator(sets)) {
        if (entry.path().filename() != "AttributeSetMapping.bytes") {
            away.Moved.emplace_back(entry.path(), entry.path().string() + ".away");
            std::filesystem::rename(away.Moved.back().first, away.Moved.back().second);
        }
    }
    // With no file moved, the rest would pass without showing that the sets had been read before.
    ASSERT_FALSE(away.Moved.empty());

    const auto element = Element2500();
    const auto path = LoadPathTo(element);
    ASSERT_GT(path->size(), 2U);
    EXPECT_EQ(tree->GetFolder(path->back()).AttributeIndex(), 1);
    // Spelled differently from the key that was set, to show that the cache looks names up without
    // regard to case.
    EXPECT_TRUE(tree->AttributeSetCache().contains("hierarchy PATH"));
    EXPECT_TRUE(tree->AttributeSetCache().contains("Type"));
    // A key no longer active lets its set go; the one still active keeps it.
    (*Package.Keys)[AttributeSource::Default].SetAttributeKeys({"Type"});
    EXPECT_FALSE(tree->AttributeSetCache().contains("Hierarchy path"));
    const auto root = tree->Root();
    auto load = tree->LoadChildren(root);
    ASSERT_TRUE(Package.Env.RunUntil([&] { return !load.Step(); }));
    // The files are still away at this point, so the folders can come only from the set that was
    // kept for Type.
    EXPECT_GT(tree->GetFolder(root).GetChildFoldersCount(), 1);
}

// A load given up while its set is being read leaves the read to run to its end on its own; the next
// load takes it over.
TEST_F(LargePlantTreeTest, ALoadGivenUpWhileItsSetIsReadLeavesTheReadToTheNextLoad) {
    const auto root = tree->Root();
    {
        auto routine = tree->LoadChildren(root);
        // One step starts the load and leaves it unfinished. The routine is destroyed at the end
        // of the block, which is how a load is given up.
        ASSERT_TRUE(routine.Step());
        ASSERT_TRUE(repository->IsReadingAhead());
    }
    // LoadChildren clears the mark when its routine is destroyed. If it stayed set, the next load
    // of this folder would wait for a load that no longer runs.
    EXPECT_FALSE(tree->GetFolder(root).GetIsLoading());
    EXPECT_FALSE(tree->GetFolder(root).GetIsLoaded());
    ASSERT_TRUE(Package.Env.RunUntil([&] { return !repository->IsReadingAhead(); }));
    const auto path = LoadPathTo(Element2500());
    EXPECT_GT(path->size(), 2U);
}

}  // namespace
}  // namespace qzr::trees
