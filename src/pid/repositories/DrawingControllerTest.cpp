// The XML companion of a drawing read into clickable areas: what is read, the conversion into page
// coordinates, the order of the objects and what is left out.
#include "pid/repositories/DrawingController.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/Errors.h"

namespace qzr::pid {
namespace {

using model::elements::ElementIdentifier;
using model::elements::ElementSource;

// Digits only, so the lookup by GUID text in Model does not depend on letter case.
const std::string kA = "11111111-1111-1111-1111-111111111111";
const std::string kB = "22222222-2222-2222-2222-222222222222";
const std::string kC = "33333333-3333-3333-3333-333333333333";

// A and B are in the model, C is not.
ElementResolver Model() {
    return [](const core::Guid& guid) -> std::optional<ElementIdentifier> {
        // Built on the first lookup and kept for later ones.
        static const std::map<std::string, int> known{{kA, 1}, {kB, 2}};
        const auto found = known.find(guid.ToString());
        if (found == known.end()) {
            return std::nullopt;
        }
        return ElementIdentifier(found->second, ElementSource::ThreeD);
    };
}

// A companion page of 200 by 100 around the given objects. Sizes of 0.1 make the size factor 1, so
// the scale in the tests comes from the image ratio and the fixed factor alone.
std::string Page(const std::string& objects) {
    return "<Drawing><Width>200</Width><Height>100</Height><OffsetX>1</OffsetX><OffsetY>2</OffsetY>"
           "<SizeX>0.1</SizeX><SizeY>0.1</SizeY>" +
           objects + "</Drawing>";
}

TEST(DrawingControllerTest, TheCompanionIsReadWithItsRulesForNamesNumbersAndObjects) {
    // The text mixes the cases of tag names, gives a number with blanks and a thousands separator,
    // puts a rectangle before any object and gives one object two ids that differ in the case of
    // the attribute name.
    const CompanionPage page = DrawingController::ParseXML(
        "<D><Width> 1,000 </Width><Height>x</Height><SizeX>2e1</SizeX>"
        "<BoundingRectangle Left='5' Right='6'/>"
        "<object id='" +
        kA + "' ID='" + kB +
        "'><boundingrectangle Left='10' Right='2' Top='3'/>"
        "<Line StartX='1' StartY='2' EndX='3' EndY='4'/><Line EndX='9'/><UID Uid='u1'/><Uid "
        "uid='u2'/></object>"
        "<Object/><Uid uid='u3'/></D>");
    EXPECT_EQ(page.Width, 1000.0F);
    EXPECT_EQ(page.Height, 0.0F) << "a text that is no number counts as 0";
    EXPECT_EQ(page.SizeX, 20.0F);
    // Not in the text, so the default stays.
    EXPECT_EQ(page.OffsetX, -1.0F);
    ASSERT_EQ(page.Information.size(), 2U) << "one object filed under both of its ids";
    EXPECT_EQ(page.Information[0].first, kA);
    EXPECT_EQ(page.Information[1].first, kB);
    for (const auto& [id, areas] : page.Information) {
        ASSERT_EQ(areas.size(), 1U) << id;
        const CompanionArea& a = areas.front();
        // Left 10 and Right 2 are swapped. Only Top is given, so the range 3 to 0 is swapped as
        // well and becomes 0 to 3.
        EXPECT_EQ(a.MinX, 2.0F);
        EXPECT_EQ(a.MaxX, 10.0F);
        EXPECT_EQ(a.MinY, 0.0F);
        EXPECT_EQ(a.MaxY, 3.0F);
        // The second line overwrites only the end it names.
        EXPECT_EQ(a.Start, Vector2(1, 2));
        EXPECT_EQ(a.End, Vector2(9, 4));
        // An object without attributes starts no area: its uid goes to the one before.
        EXPECT_EQ(a.Uids, (std::set<std::string>{"u1", "u2", "u3"}));
    }
    // A tag that is never closed is refused by the parser, before any element is walked.
    EXPECT_THROW(DrawingController::ParseXML("<D><Object"), base::FormatError);
}

TEST(DrawingControllerTest, AreasArePlacedOnThePageLargestObjectsFirstAndUnknownObjectsLeftOut) {
    // A has three small areas, B one large one, C is not in the model.
    const std::string xml = Page(
        "<Object Id='" + kA +
        "'><BoundingRectangle Left='0' Right='1' Top='0' Bottom='1'/></Object>"
        "<Object Id='" +
        kA +
        "'><BoundingRectangle Left='0' Right='1' Top='0' Bottom='1'/></Object>"
        "<Object Id='" +
        kA +
        "'><BoundingRectangle Left='0' Right='1' Top='0' Bottom='1'/>"
        "<Line StartX='0' StartY='0' EndX='0' EndY='-5'/></Object>"
        "<Object Id='" +
        kB + "'><BoundingRectangle Left='10' Right='20' Top='10' Bottom='30'/><Uid uid='" + kB +
        "'/></Object>"
        "<Object Id='" +
        kC +
        "'><BoundingRectangle Left='0' Right='100' Top='0' Bottom='100'/></Object>"
        "<Object Id='not-a-guid'><BoundingRectangle Left='0' Right='100' Top='0' Bottom='100'/></Object>");
    const ClickAreaMap areas = DrawingController::HandleXMLFile(xml, {400, 200}, {200, 100}, true, Model());
    // The two objects left out are the largest, 100 by 100 each: C fails in the resolver, the
    // other one already when its id is read as a GUID.
    ASSERT_EQ(areas.size(), 2U);
    // B comes first although it is later in the text: 10 * 10 + 20 * 20 = 500 against 3 * (1 + 1)
    // = 6 for A.
    EXPECT_EQ(areas[0].first, ElementIdentifier(2, ElementSource::ThreeD));
    EXPECT_EQ(areas[1].first, ElementIdentifier(1, ElementSource::ThreeD));
    // Three objects with the same id are joined in document order, so the one with the line is at
    // position 2.
    ASSERT_EQ(areas[1].second.size(), 3U);
    const DrawingClickArea& b = areas[0].second.front();
    // ratio 2; scale 0.1 / 0.1 * 2 * 1.2475075; offset (1, 2) * 2 * 1.2475075.
    const float k = 2.0F * 1.2475075F;
    EXPECT_NEAR(b.BoundingBox.x, 10 * k + 1 * k, 1e-3F);
    EXPECT_NEAR(b.BoundingBox.y, 10 * k + 2 * k, 1e-3F);
    EXPECT_NEAR(b.BoundingBox.width, 10 * k, 1e-3F);
    EXPECT_NEAR(b.BoundingBox.height, 20 * k, 1e-3F);
    // 0.05 + 2.495015 = 2.545015.
    EXPECT_NEAR(b.RelativeBoundRect.x, 10.0F / 200 + 1 * k, 1e-4F) << "with pdf the offset is added";
    // The width is a plain fraction of the page, without the offset.
    EXPECT_NEAR(b.RelativeBoundRect.width, 10.0F / 200, 1e-6F);
    EXPECT_EQ(b.ids, std::set<std::string>{kB});
    // B has no line, so both of its ends land on the same point, the offset.
    EXPECT_FALSE(b.IsLine());
    const DrawingClickArea& line = areas[1].second[2];
    EXPECT_TRUE(line.IsLine());
    EXPECT_TRUE(line.PointingDown());
    EXPECT_NEAR(line.Angle(), -90.0F, 1e-3F);
    // The offset is in both ends and cancels out, leaving 5 * 2.495015 = 12.475.
    EXPECT_NEAR(line.LineLength(), 5 * k, 1e-3F);

    const ClickAreaMap plain = DrawingController::HandleXMLFile(xml, {400, 200}, {200, 100}, false, Model());
    EXPECT_NEAR(plain[0].second.front().RelativeBoundRect.x, 10.0F / 200, 1e-6F) << "without pdf no offset";
    // The line's end at -5 on a page 100 high is -0.05: values outside the page are kept, not
    // clamped.
    EXPECT_NEAR(plain[1].second[2].RelativeLineEnd.y, -5.0F / 100, 1e-6F);

    // A page without a size has no areas rather than infinite ones.
    EXPECT_TRUE(
        DrawingController::HandleXMLFile("<D><Object Id='" + kA + "'/></D>", {1, 1}, {1, 1}, true, Model())
            .empty());
}

}  // namespace
}  // namespace qzr::pid
