// Sketch items made by their factories on an open sheet, read back from the sheet camera's picture.
#include <gtest/gtest.h>

#include "pid/sketch/SketchItemFactory.h"
#include "pid/sketch/SketchItems.h"
#include "pid/view/SheetDrawingTestSupport.h"

namespace qzr::pid::sketch {
namespace {

using sheettest::DrawnSheet;

// Places an item centred on a sheet point given as the file has it (y down).
template <typename D>
std::shared_ptr<D> At(SorviPidView& view, SketchItemType type, float x, float y) {
    auto d = SketchItemFactory::CreateStandardDescriptor<D>(type);
    d->Position = {x, view.SvgHeight - y};
    d->Color = {0.8F, 0, 0, 1};
    d->LineThickness = 2;
    return d;
}

TEST(SketchItemsGpuTest, RectanglesCirclesAndTextsAreDrawnWhereTheyWerePlaced) {
    QZR_REQUIRE_GPU();
    const DrawnSheet sheet(sheettest::VesselSheet(), [](SorviPidView& view) {
        const ScopedSketchItemServices services;
        services->CurrentView = [&view] { return &view; };
        services->Stores = view.Stores();
        auto rectangle = At<RectangleDescriptor>(view, SketchItemType::Rectangle, 150, 28);
        rectangle->Width = 30;
        rectangle->Height = 16;
        ASSERT_NE(rectangle->CreateSketchItem(), nullptr);
        auto circle = At<CircleDescriptor>(view, SketchItemType::Circle, 103, 77);
        ASSERT_NE(circle->CreateSketchItem(), nullptr);
        auto text = At<TextDescriptor>(view, SketchItemType::Text, 87, 100);
        text->TextContent = "NOTE";
        text->FontName = "Arial";
        text->FontSize = 120;
        ASSERT_NE(dynamic_cast<TextItem*>(text->CreateSketchItem()), nullptr);
    });
    // The rectangle's outline spans 135..165 by 20..36 (the picture is fitted to the sheet's own elements).
    EXPECT_GT(sheet.InkIn(140, 18, 160, 22), 0) << "top edge";
    EXPECT_GT(sheet.InkIn(140, 34, 160, 38), 0) << "bottom edge";
    EXPECT_GT(sheet.InkIn(133, 24, 137, 32), 0) << "left edge";
    EXPECT_EQ(sheet.InkIn(139, 24, 161, 32), 0) << "nothing inside";
    const auto edge = sheet.At(150, 20);
    EXPECT_GT(edge.r, 150) << "drawn in the item's colour";
    EXPECT_LT(edge.g, 80);
    // The circle's rim, radius 10 around (103, 77).
    EXPECT_GT(sheet.InkIn(101, 65, 105, 69), 0) << "top of the rim";
    EXPECT_GT(sheet.InkIn(111, 75, 115, 79), 0) << "right of the rim";
    EXPECT_EQ(sheet.InkIn(99, 73, 107, 81), 0) << "its middle is empty";
    EXPECT_EQ(sheet.InkIn(86, 20, 115, 40), 0) << "away from every item";
    // The text starts at (87, 100).
    EXPECT_GT(sheet.InkIn(85, 90, 115, 118), 10) << "the text's letters";
}

}  // namespace
}  // namespace qzr::pid::sketch
