/*
 * Parses short literals and checks the handles against the tree they should show. Reading,
 * gathering and editing each get a document of their own, which must stay in scope while its
 * handles are used. The last test covers input that fails to parse or carries a DTD.
 */
#include "shared/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace qzr::shared {
namespace {

TEST(XmlDocument, WalksChildrenAndAttributesInDocumentOrder) {
    XmlDocument document;
    ASSERT_TRUE(document.load_string(R"(<svg a="1" b="2"><g id="x">text<![CDATA[more]]></g><rect/></svg>)"));
    XmlNode root = document.document_element();
    EXPECT_STREQ(root.name(), "svg");
    std::vector<std::string> attributes;
    for (XmlAttribute attribute : root.attributes()) {
        attributes.push_back(std::string(attribute.name()) + "=" + attribute.value());
    }
    EXPECT_EQ(attributes, (std::vector<std::string>{"a=1", "b=2"}));
    // Only direct children count: g and rect, not the text inside g.
    EXPECT_EQ(std::distance(root.children().begin(), root.children().end()), 2);
    XmlNode g = root.first_child();
    EXPECT_EQ(g.type(), XmlNodeType::Element);
    EXPECT_STREQ(g.attribute("id").value(), "x");
    // A missing attribute gives an empty handle whose value is "", never null, so the comparison
    // is valid.
    EXPECT_STREQ(g.attribute("missing").value(), "");
    EXPECT_EQ(g.first_child().type(), XmlNodeType::PCData);
    // Text and CDATA stay two neighbouring nodes and are not merged.
    EXPECT_EQ(g.first_child().next_sibling().type(), XmlNodeType::CData);
    EXPECT_TRUE(g.parent() == root);
    EXPECT_STREQ(g.next_sibling().name(), "rect");
    EXPECT_FALSE(g.next_sibling().next_sibling());
}

TEST(XmlDocument, GathersTheElementChildrenOfANodeAfterWhatTheListHolds) {
    XmlDocument document;
    // Text, a comment and CDATA stand between the elements to show that they are left out; "<x/>"
    // follows the root to show that its siblings are not gathered.
    ASSERT_TRUE(document.load_string("<svg>a<g/><!--c--><rect/>b<![CDATA[d]]><text>e</text></svg><x/>"));
    const XmlNode root = document.document_element();
    // The list starts with the root, so "svg" at the front of the result proves that gathering
    // appends.
    std::vector<XmlNode> children{root};
    root.element_children(children);
    std::vector<std::string> names;
    for (const XmlNode& child : children) {
        names.emplace_back(child.name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"svg", "g", "rect", "text"}));
    std::vector<XmlNode> none;
    // Entry 1 is the childless g; the empty handle after it must add nothing either.
    children[1].element_children(none);
    XmlNode().element_children(none);
    EXPECT_TRUE(none.empty());
}

TEST(XmlDocument, EditsNodesInPlace) {
    XmlDocument document;
    ASSERT_TRUE(document.load_string("<node><a/><b/></node>"));
    XmlNode root = document.document_element();
    XmlNode added = root.append_child("node");
    // The assignment goes to a temporary handle, yet set_value writes through its pointer into the
    // document.
    added.append_attribute("Name") = "Ratio";
    // New children go to the end, so the first child is still a; b and the added node remain.
    EXPECT_TRUE(root.remove_child(root.first_child()));
    std::vector<std::string> names;
    for (XmlNode child : root.children()) {
        names.push_back(child.name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"b", "node"}));
    EXPECT_STREQ(added.attribute("Name").as_string(), "Ratio");
}

TEST(XmlDocument, ReportsWhereATextStopsParsingAndExpandsNoEntityOfADoctype) {
    XmlDocument broken;
    // "</a>" arrives while b is open, so parsing stops past the start of the text.
    const XmlParseResult result = broken.load_string("<a><b></a>");
    EXPECT_FALSE(result);
    EXPECT_FALSE(result.description.empty());
    EXPECT_GT(result.offset, 0);

    XmlDocument withDoctype;
    const std::string text = R"(<!DOCTYPE a [<!ENTITY e SYSTEM "file:///etc/passwd">]><a>&e;</a>)";
    const auto bytes =
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    // A refused document passes as well. If it parses, the text of a must hold nothing from the
    // file the entity names; "root:" would show that it had been read.
    if (withDoctype.load_buffer(bytes)) {
        EXPECT_EQ(std::string(withDoctype.document_element().first_child().value()).find("root:"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace qzr::shared
