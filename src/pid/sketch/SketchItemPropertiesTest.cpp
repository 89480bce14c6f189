// The properties a P&ID sketch item offers: which entries, the numbers the size entries take and refuse,
// and that every accepted change is one step of the sheet's undo history.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pid/sketch/SketchEditing.h"
#include "pid/sketch/SketchItemProperties.h"
#include "pid/sketch/SketchItems.h"
#include "pid/sketch/SketchTestSupport.h"

namespace qzr::pid::sketch {
namespace {

// Returns a shared pointer, so an entry stays usable after a temporary list it was found in is
// gone. An ID that is not in the list gives null.
std::shared_ptr<SketchItemProperty> Find(const SketchPropertiesList& list, const std::string& id) {
    for (const auto& p : list.Items) {
        if (p->ID == id) {
            return p;
        }
    }
    return nullptr;
}

// Drives the entries' Apply functions as an editor would and checks the item, its outline and the
// number of undo steps together.
TEST(SketchItemPropertiesTest, SizeEntriesTakeOnlyPositiveFiniteNumbersAndEachChangeIsAStep) {
    testsupport::OpenSheet sheet;
    SketchController* controller = SketchController::Current();
    auto* rectangle =
        dynamic_cast<RectangleItem*>(controller->CreateSketchItem(SketchItemType::Rectangle, {60, 40}));
    ASSERT_NE(rectangle, nullptr);
    SketchItemPropertiesProvider provider(*rectangle);
    const auto list = provider.GetProperties();
    std::vector<std::string> ids;
    for (const auto& p : list->GetVisibleItems()) {
        ids.push_back(p->ID);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"Type", "Name", "Width", "Height"}));
    EXPECT_EQ(Find(*list, "Type")->Type, SketchItemPropertyType::Label);
    EXPECT_FALSE(Find(*list, "Type")->IsEditable);
    const auto width = Find(*list, "Width");
    ASSERT_EQ(width->Type, SketchItemPropertyType::InputUnsignedFloat);
    EXPECT_EQ(width->Value, "20");

    // Counted after the rectangle was made, so that its creation does not enter into the
    // comparison below.
    const int steps = controller->UnReDoManager()->Snapshots().ChangeSetCount();
    struct Case {
        const char* text;
        bool accepted;
    };
    // The refusals cover different checks: no number at all, not positive, not finite, too large,
    // and a trailing blank. The one accepted text comes last, so the width checked afterwards is
    // the result of this loop.
    const std::vector<Case> cases = {{"", false},    {"abc", false}, {"-3", false},    {"0", false},
                                     {"nan", false}, {"inf", false}, {"1e300", false}, {"12 ", false},
                                     {"2e7", false}, {"35.25", true}};
    for (const Case& c : cases) {
        EXPECT_EQ(width->Apply(c.text), c.accepted) << '"' << c.text << '"';
    }
    EXPECT_FLOAT_EQ(rectangle->Width, 35.25F);
    // Points 0 and 1 are the ends of the top edge, so this shows that the outline was rebuilt and
    // not just the Width field.
    EXPECT_NEAR((rectangle->Vertices[1] - rectangle->Vertices[0]).magnitude(), 35.25F, 1e-4F);
    // Nine refusals and one accepted edit must add exactly one step.
    EXPECT_EQ(controller->UnReDoManager()->Snapshots().ChangeSetCount(), steps + 1)
        << "refusals record nothing";
    // Asks for a new list, since the entry used above still holds the "20" it was made with. Index
    // 2 is the width, after the type and the name.
    EXPECT_EQ(provider.GetProperties()->Items[2]->Value, "35.25");

    auto* circle = dynamic_cast<CircleItem*>(controller->CreateSketchItem(SketchItemType::Circle, {20, 20}));
    ASSERT_NE(circle, nullptr);
    SketchItemPropertiesProvider circleProperties(*circle);
    const auto radius = Find(*circleProperties.GetProperties(), "Radius");
    ASSERT_NE(radius, nullptr);
    ASSERT_TRUE(radius->Apply("17.5"));
    EXPECT_NEAR(circle->Radius, 17.5F, 1e-3F);
    // Points 9 and 27 lie opposite each other, so their midpoint is the centre; each rim point
    // must be 17.5 away from it.
    for (const Vector2& v : circle->Vertices) {
        EXPECT_NEAR((v - (circle->Vertices[9] + circle->Vertices[27]) / 2.0F).magnitude(), 17.5F, 1e-3F);
    }
}

// The cases cover stripped zeros, a rounded third, a negative value that rounds to zero, and a
// whole number whose own zeros must stay.
TEST(SketchItemPropertiesTest, NumbersAreShownWithAtMostThreeDecimals) {
    const std::vector<std::pair<double, std::string>> cases = {
        {20, "20"}, {35.25, "35.25"}, {1.0 / 3, "0.333"}, {-0.0001, "0"}, {1e6, "1000000"}};
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(FormatPropertyNumber(value), text) << value;
    }
}

}  // namespace
}  // namespace qzr::pid::sketch
