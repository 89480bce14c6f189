/*
 * Checks how tabs are compared and hashed, using a table of pairs with the expected result, and
 * how coloured label text becomes HTML. The two subjects are independent and need no scene or
 * other set-up.
 */
#include "shell/TabInfo.h"

#include <gtest/gtest.h>

#include <memory>

#include "shell/RichText.h"

namespace qzr::shell {
namespace {

std::shared_ptr<const model::SerializationModel::DrawingElement> Drawing(const char* file, const char* name) {
    auto drawing = std::make_shared<model::SerializationModel::DrawingElement>();
    drawing->FileName = file;
    drawing->DisplayName = name;
    return drawing;
}

TEST(TabInfoTest, EqualityByDrawingThenIdentifierThenNonEmptyName) {
    const core::Guid id = core::Guid::NewGuid();
    struct Case {
        TabInfo a, b;
        bool equal;
    };
    // The pairs walk down the precedence: differing identifiers outweigh the shared name "a",
    // drawings match despite the letter case of file and name, and in the last pair only one side
    // has a drawing, so the names decide.
    const Case cases[] = {
        {{TabViewType::Settings, "S"}, {TabViewType::Settings, "S"}, true},
        {{TabViewType::Settings, "S"}, {TabViewType::Help, "S"}, false},
        {{TabViewType::Settings, ""}, {TabViewType::Settings, ""}, false},
        {{TabViewType::Photo, id, "a"}, {TabViewType::Photo, id, "b"}, true},
        {{TabViewType::Photo, id, "a"}, {TabViewType::Photo, core::Guid::NewGuid(), "a"}, false},
        {{TabViewType::DrawingPdf, Drawing("P1.pdf", "P1")},
         {TabViewType::DrawingPdf, Drawing("p1.PDF", "p1")},
         true},
        {{TabViewType::DrawingPdf, Drawing("P1.pdf", "P1")}, {TabViewType::DrawingPdf, "P1"}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.TabName << " / " << c.b.TabName;
        if (c.equal) {
            // Unordered containers rely on this; unequal records may share a hash, so that is not
            // checked.
            EXPECT_EQ(std::hash<TabInfo>()(c.a), std::hash<TabInfo>()(c.b)) << "equal records hash alike";
        }
    }
    EXPECT_FALSE(TabInfo(TabViewType::Help, "").IsValid());
    // An identifier is enough for a valid tab, even with an empty name.
    EXPECT_TRUE(TabInfo(TabViewType::Help, std::optional<core::Guid>(id), "").IsValid());
}

TEST(RichTextTest, ColourTagsBecomeSpansAndEverythingElseIsEscaped) {
    EXPECT_EQ(RichTextToHtml("<color=#FF0000>Failed: <b>x</b> & y</color>"),
              "<span style=\"color:#FF0000\">Failed: &lt;b&gt;x&lt;/b&gt; &amp; y</span>");
    // The refused opening tag opens no span, so its closing tag is escaped too.
    EXPECT_EQ(RichTextToHtml("<color=red>a</color> <img src=x>"),
              "&lt;color=red&gt;a&lt;/color&gt; &lt;img src=x&gt;");
    // The alpha digits "80" are dropped, and the span left open is closed at the end of the text.
    EXPECT_EQ(RichTextToHtml("<color=#ff990080>open"), "<span style=\"color:#ff9900\">open</span>");
}

}  // namespace
}  // namespace qzr::shell
