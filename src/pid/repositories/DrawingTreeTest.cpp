// The browsing trees of drawings: folders from the entries' folder texts, their order, levels, hidden
// entries and what a click on a leaf opens.
#include "pid/repositories/DrawingTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Errors.h"

namespace qzr::pid {
namespace {

std::shared_ptr<DrawingElement> Entry(const std::string& name, std::optional<std::string> folder,
                                      bool hidden = false) {
    // DisplayName is always set here, so the leaves are named by it and not by a file name.
    auto entry = std::make_shared<DrawingElement>();
    entry->FileName = name;
    entry->DisplayName = name;
    entry->DrawingFolder = std::move(folder);
    entry->HideInTree = hidden;
    return entry;
}

// The tree as text: name, level in brackets, children in parentheses.
std::string Describe(const TreeFolder& folder) {
    // The folder's own name is not written, so an empty folder gives an empty text. A folder A
    // holding x, both at level 0, reads "A[0](x[0])".
    std::string text;
    for (const auto& child : folder.ChildElements()) {
        text += (text.empty() ? "" : ",") + child->DisplayName() + "[" + std::to_string(child->Level()) + "]";
        if (child->IsFolder()) {
            text += "(" + Describe(static_cast<const TreeFolder&>(*child)) + ")";
        }
    }
    return text;
}

// Each case compares the whole tree as one text, so a wrong order, level or parent shows up as
// well as a missing node. A folder text that is unset and one that is empty both put the leaf
// directly under the root.
TEST(DrawingTreeTest, FoldersComeFromBothSeparatorsByTheirWholePathAndEveryFolderIsOrdered) {
    const struct {
        std::vector<std::shared_ptr<DrawingElement>> entries;
        std::string tree;
        const char* what;
    } cases[] = {
        {{Entry("x", "A\\B"), Entry("y", "A/B")}, "A[0](B[1](x[1],y[1]))", "both separators, one folder"},
        {{Entry("x", "A\\B"), Entry("y", "AB")}, "A[0](B[1](x[1])),AB[0](y[0])", "A\\B and AB differ"},
        {{Entry("x", "\\A")}, "[0](A[1](x[1]))", "a leading separator makes an unnamed folder"},
        {{Entry("C1", std::nullopt), Entry("x", "B"), Entry("A1", "")},
         "A1[0],B[0](x[0]),C1[0]",
         "a folder between leaves by name"},
        {{Entry("x", "A\\B"), Entry("y", "C\\B")},
         "A[0](B[1](x[1])),C[0](B[1](y[1]))",
         "equal names under different parents"},
        {{Entry("v", ""), Entry("h", "", true)}, "v[0]", "hidden entries are left out"},
        {{}, "", "no entries"},
    };
    // A fresh tree for each case, because Initialize builds only the first time it is called.
    for (const auto& c : cases) {
        BreadcrumpTree tree("Drawings");
        tree.Initialize(c.entries);
        EXPECT_EQ(Describe(tree.Root()), c.tree) << c.what;
        // Describe leaves the root out, so its name and level are checked on their own.
        EXPECT_EQ(tree.Root().DisplayName(), "Drawings");
        EXPECT_EQ(tree.Root().Level(), 0);
    }
}

TEST(DrawingTreeTest, LeavesAreFoundByTheirEntryAndOpenItWhenClicked) {
    // Declared before the tree because the opener holds a reference to it.
    std::vector<std::string> opened;
    BreadcrumpTree tree("SorviPID",
                        [&](const std::shared_ptr<DrawingElement>& e) { opened.push_back(*e->FileName); });
    const auto shown = Entry("P-1", "Area\\Pumps");
    const auto hidden = Entry("P-2", "Area", true);
    tree.Initialize({shown, hidden});
    // A second build changes nothing.
    tree.Initialize({Entry("late", "")});
    // Looks up with a separate object in other letter case; the leaf found must still hold the
    // very entry that was passed to Initialize.
    TreeElement* leaf = tree.GetTreeElementForDrawing(Entry("p-1", "area\\pumps"));
    ASSERT_NE(leaf, nullptr) << "entries compare as drawings do, without regard to case";
    EXPECT_EQ(leaf->Element, shown);
    EXPECT_EQ(tree.GetTreeElementForDrawing(hidden), nullptr);
    EXPECT_EQ(leaf->Parent()->DisplayName(), "Pumps");
    // Two steps up from the leaf is Area, the root's only child, so the parent links and the child
    // list must agree.
    EXPECT_EQ(leaf->Parent()->Parent(), &tree.Root().ElementAt(0));
    // The leaf lies two folders down and is no direct child of the root.
    EXPECT_EQ(tree.Root().IndexOf(leaf), -1);
    // With one child at 0, position 1 is the first one outside.
    EXPECT_THROW(tree.Root().ElementAt(1), base::ArgumentOutOfRangeError);

    const auto rows = tree.Rows();
    // Area, Pumps and P-1, in that order. A leaf for the hidden P-2 or for "late" from the second
    // build would make a fourth row.
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[2], leaf);
    // Row 0 is the folder Area, which keeps the empty click handler of TreeNode.
    rows[0]->OnElementClicked();
    EXPECT_TRUE(opened.empty()) << "a folder opens nothing";
    leaf->OnElementClicked();
    EXPECT_EQ(opened, std::vector<std::string>{"P-1"});
}

}  // namespace
}  // namespace qzr::pid
