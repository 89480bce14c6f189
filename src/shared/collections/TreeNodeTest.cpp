/*
 * Checks the order of the walk and the printed picture on a small tree with one absent value, and
 * the number form on a single node.
 */
#include "shared/collections/TreeNode.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qzr::shared {
namespace {

TEST(TreeNodeTest, TraversesDepthFirstAndPrintsItsPicture) {
    using Node = TreeNode<std::optional<std::string>>;
    Node root("root");
    auto a = std::make_shared<Node>("a");
    // The absent value shows as "-" in the order, through the lambda's value_or, and as "no value"
    // in the picture.
    auto b = std::make_shared<Node>(std::nullopt);
    a->AddChild(std::make_shared<Node>("a1"));
    a->AddChild(std::make_shared<Node>("a2"));
    b->AddChild(std::make_shared<Node>("b1"));
    root.AddChild(a);
    root.AddChild(b);
    EXPECT_EQ(a->Parent(), &root);
    EXPECT_EQ(root.Parent(), nullptr);

    std::vector<std::string> order;
    root.Traverse([&](const auto& value) { order.push_back(value.value_or("-")); });
    EXPECT_EQ(order, (std::vector<std::string>{"root", "a", "a1", "a2", "-", "b1"}));

    std::string picture;
    // Printed as a last node, the root indents its children by two blanks. Node a has a sibling
    // after it, so its own children get a bar as well.
    root.PrintPretty("", true, picture);
    EXPECT_EQ(picture,
              "\\-[root]\n"
              "  |-[a]\n"
              "  | |-[a1]\n"
              "  | \\-[a2]\n"
              "  \\-[no value]\n"
              "    \\-[b1]\n");
}

TEST(TreeNodeTest, NumbersPrintInTheInvariantForm) {
    TreeNode<double> node(1.5);
    std::string picture;
    // The given indent stands before the branch mark.
    node.PrintPretty("> ", false, picture);
    EXPECT_EQ(picture, "> |-[1.5]\n");
}

}  // namespace
}  // namespace qzr::shared
