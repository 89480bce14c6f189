/*
 * Tests the stages of a drawing on pictures small enough to work the results out by hand: index
 * colours and depth decoding, edges, centre lines, scales, outlines, DXF text, the SVG page and
 * the template file. Pictures are grids of 32-bit values with BackgroundColor for an empty pixel.
 * The edge detector fills them with object indices, SetEdgeImage turns the indices into colours in
 * ResultImage, and CreateOutlineVhl or CreateMidLineVhl turns that picture into text in D. Most
 * expected values follow from the coordinates painted just above them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "math/tracer/Tracer.h"
#include "output/drawings/DrawingArea.h"
#include "output/drawings/DrawingTemplate.h"
#include "output/drawings/DrawingsTestSupport.h"
#include "output/drawings/EdgeDetector.h"
#include "output/drawings/MidLineDetector.h"
#include "output/drawings/SvgDrawing.h"

namespace qzr::output::drawings {
namespace {

using math::Vector2D;
using math::Vector3D;
using math::types::Color32;
using math::types::Vector3;

using testing::DrawingScene;
// Stands for an empty pixel both in grids of object indices and in coloured pictures.
constexpr std::uint32_t kNone = BackgroundColor;

// The colour holds the index plus one, with red as the lowest byte: 0 becomes red 1, 255 becomes
// 256 and so green 1, 65535 becomes blue 1, and 16777214 fills all three bytes. The shift by one
// keeps black free to mean no object.
TEST(PixelInfoTest, ObjectIndicesTravelAsColoursAndBlackIsNoObject) {
    struct Case {
        std::uint32_t id;
        Color32 color;
    };
    for (const Case& c : {Case{0, {1, 0, 0, 255}}, Case{255, {0, 1, 0, 255}}, Case{65535, {0, 0, 1, 255}},
                          Case{16777214, {255, 255, 255, 255}}}) {
        const Color32 color = PixelInfo::ConvertIdToColor(c.id);
        EXPECT_EQ(color, c.color) << c.id;
        EXPECT_EQ(PixelInfo::ConvertColorToId(color), c.id);
    }
    EXPECT_EQ(PixelInfo::ConvertColorToId({0, 0, 0, 255}), std::nullopt);
    // The next index would be painted black, the background, and its key would be the "no edge" marker.
    try {
        PixelInfo::ConvertIdToColor(16777215);
        FAIL() << "no error";
    } catch (const base::InvalidOperationError& error) {
        EXPECT_STREQ(error.what(), "Id must be lower than 16777215");
    }
}

// Depth runs linearly from the near to the far plane with the red byte: 128 gives 1 + 100 * 128 /
// 255, about 51.2. The last argument of CreateDepthMap reverses the direction, so byte 0 then
// means the far plane, 101.
TEST(PixelInfoTest, DecodesDepthBetweenTheClipPlanesAndStereographicNormals) {
    const Grid<Color32> picture = [] {
        Grid<Color32> image(3, 1);
        image(0, 0) = {0, 0, 0, 0};
        image(1, 0) = {255, 0, 0, 0};
        image(2, 0) = {128, 0, 0, 0};
        return image;
    }();
    const Grid<float> depth = CreateDepthMap(picture, 1.0F, 101.0F, false);
    EXPECT_FLOAT_EQ(depth(0, 0), 1.0F);
    EXPECT_FLOAT_EQ(depth(1, 0), 101.0F);
    EXPECT_NEAR(depth(2, 0), 1.0F + 100.0F * 128.0F / 255.0F, 1e-4);
    EXPECT_FLOAT_EQ(CreateDepthMap(picture, 1.0F, 101.0F, true)(0, 0), 101.0F);
    // The centre of the packing is the normal towards the viewer.
    const Vector3 facing = PixelInfo::DecodeViewNormalStereo(0.5F, 0.5F, 0, 0);
    EXPECT_FLOAT_EQ(facing.x, 0.0F);
    EXPECT_FLOAT_EQ(facing.z, 1.0F);
    // Away from the centre only the length is checked: a decoded normal has to be a unit vector
    // wherever the two packed values lie.
    for (const float x : {0.1F, 0.4F, 0.8F}) {
        EXPECT_NEAR(PixelInfo::DecodeViewNormalStereo(x, 0.3F, 0, 0).magnitude(), 1.0F, 1e-5) << x;
    }
}

// Two boxes overlap in columns 12 to 17. The nearer one is filled first, so the expected edges
// also need the second Fill to leave nearer pixels as they are.
TEST(EdgeDetectorTest, ANearerObjectOwnsTheEdgeAlongItsBorderAndFlatFacesHaveNone) {
    DrawingScene scene(30, 20);
    scene.Fill(1, 12, 4, 24, 16, 5.0F);  // nearer
    scene.Fill(0, 4, 2, 18, 18, 10.0F);  // farther, partly covered
    const Grid<std::uint32_t> edges = scene.Edges();
    // Where the nearer object begins in front of the farther one, both sides of the border carry 1.
    EXPECT_EQ(edges(11, 8), 1u);
    // Box 1 begins at column 12 and row 4. Both checked pixels lie one step outside it, on the
    // left and above, and still carry its index and not that of the box behind.
    EXPECT_EQ(edges(12, 3), 1u);
    // The farther object's own outline against the empty background is its own.
    EXPECT_EQ(edges(3, 10), 0u);
    // Column 3 is the empty pixel before box 0, whereas row 17 is the box's own last row. In both
    // cases the mark sits on the left or upper pixel of the pair that differs.
    EXPECT_EQ(edges(8, 17), 0u);
    // Inside the faces, and off the objects, nothing.
    EXPECT_EQ(edges(8, 10), kNone);
    EXPECT_EQ(edges(18, 10), kNone);
    EXPECT_EQ(edges(27, 10), kNone);
    // The last column and the last row never hold edges.
    DrawingScene full(10, 8);
    // The two boxes cover the whole picture, so faces reach the last row and column and the border
    // between them runs down to the last row.
    full.Fill(0, 0, 0, 5, 8, 3.0F);
    full.Fill(1, 5, 0, 10, 8, 4.0F);
    const Grid<std::uint32_t> fullEdges = full.Edges();
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(fullEdges(x, 7), kNone) << x;
    }
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(fullEdges(9, y), kNone) << y;
    }
}

// Two faces meet between columns 9 and 10 and are turned away from each other by the same angle,
// so the fold is twice halfAngleDegrees. The cases lie on either side of the limits: 90 and 30
// degrees without a step, 2 and 1.9 cm without a fold.
TEST(EdgeDetectorTest, FoldsAbove45DegreesAndDepthStepsOf2cmAreEdges) {
    struct Case {
        const char* name;
        float halfAngleDegrees;  // each face turned by this much, the other way round
        float step;              // depth step between the two faces
        bool edge;
    };
    for (const Case& c :
         {Case{"fold of 90 degrees", 45.0F, 0.0F, true},
          Case{"fold of 30 degrees with pixels of 1 mm", 15.0F, 0.0F, false},
          Case{"step of 2 cm", 0.0F, 0.02F, true}, Case{"step of 1.9 cm", 0.0F, 0.019F, false}}) {
        SCOPED_TRACE(c.name);
        const float a = c.halfAngleDegrees * std::numbers::pi_v<float> / 180.0F;
        const Vector3 left(-std::sin(a), 0, std::cos(a));
        const Vector3 right(std::sin(a), 0, std::cos(a));
        DrawingScene scene(20, 6);
        scene.Fill(0, 0, 0, 10, 6, 0.25F, left);
        // Continues the left face by one pixel of 1 mm, so that the right face starts exactly
        // where the left would go on. At 45 degrees that is 1 mm nearer for each column. Without
        // this term the slope itself would add to the step under test.
        const float atFold = scene.depths(9, 0) + left.x / left.z * 0.001F;
        scene.Fill(0, 10, 0, 20, 6, atFold + c.step, right);
        const Grid<std::uint32_t> edges = scene.Edges();
        // The edge belongs to column 9, the left pixel of the pair. Columns 5 and 14 lie within
        // the faces and show that a slope alone makes no edge.
        EXPECT_EQ(edges(9, 2), c.edge ? 0u : kNone);
        EXPECT_EQ(edges(5, 2), kNone);
        EXPECT_EQ(edges(14, 2), kNone);
    }
}

// Gives an empty list for a colour without a group, so a missing group shows up as a failed
// comparison.
std::vector<std::vector<Vector2D>> LinesOf(const MidLineDetector& detector, std::uint32_t color) {
    for (const auto& [c, lines] : detector.LineGroups) {
        if (c == color) {
            return lines;
        }
    }
    return {};
}

// Pixels in a row are reduced to the points where the direction changes. The ten red pixels become
// two points and the blue L becomes three, as one connected line and not as two.
TEST(MidLineDetectorTest, StraightRunsBecomeOneSegmentAndTurnsKeepTheirCorner) {
    constexpr std::uint32_t red = 0xFFFF0000u;
    constexpr std::uint32_t blue = 0xFF0000FFu;
    Grid<std::uint32_t> image(20, 12, kNone);
    for (int x = 2; x < 12; ++x) {
        image(x, 1) = red;
    }
    // An L of blue: down column 3 from row 4 to row 9, then right along row 9.
    for (int y = 4; y < 10; ++y) {
        image(3, y) = blue;
    }
    // Begins at column 4 because the corner (3, 9) is already blue.
    for (int x = 4; x < 9; ++x) {
        image(x, 9) = blue;
    }
    MidLineDetector detector;
    detector.GetLines(image);
    ASSERT_EQ(detector.LineGroups.size(), 2u);
    // Red lies in row 1, above the blue pixels, and is expected first although its value is the
    // larger one.
    EXPECT_EQ(detector.LineGroups[0].first, red);
    EXPECT_EQ(LinesOf(detector, red), (std::vector<std::vector<Vector2D>>{{{2, 1}, {11, 1}}}));
    EXPECT_EQ(LinesOf(detector, blue), (std::vector<std::vector<Vector2D>>{{{3, 4}, {3, 9}, {8, 9}}}));
    // The last row and column are not read.
    Grid<std::uint32_t> edge(5, 5, kNone);
    // In a picture of 5 by 5 these two pixels lie in column 4 and row 4, the last ones.
    edge(4, 2) = red;
    edge(2, 4) = red;
    MidLineDetector none;
    none.GetLines(edge);
    EXPECT_TRUE(none.LineGroups.empty());
}

// Follows one content box through scale, picture size, camera and page position, then checks the
// centre line resolution and the size limit. The first table shows the rounding: a scale goes up
// to the next standard one (2.1 to 5, 101 to 200), a standard scale stays, and a value above 10000
// is kept as it is.
TEST(DrawingAreaTest, StandardScalesAndPrintScaleOfTheContent) {
    for (const auto& [scale, standard] : std::vector<std::pair<double, double>>{
             {1.5, 2}, {2, 2}, {2.1, 5}, {101, 200}, {7000, 10000}, {10000, 10000}, {12345, 12345}}) {
        EXPECT_EQ(DrawingArea::GetStandardScale(scale), standard) << scale;
    }
    for (const bool fit : {false, true}) {
        DrawingArea area;
        area.Left = 10;
        area.Top = 20;
        area.Width = 100;
        area.Height = 50;
        area.Fit = fit;
        area.ViewDirection = ViewDirection::FromSouth;  // across the picture: east; up: up
        // Seen from the south, the box is 10 m wide and 2 m high; its 3 m of depth do not enter
        // the scale.
        area.AddPoint({0, 0, 0});
        area.AddPoint({10, 3, 2});
        area.CalculatePrintScale(false, false, 16384);
        // The width decides here: 10 m on 100 mm would be 1:100, and the formula gives about
        // 104.2. With Fit that value stays; without it, it is raised to the next standard scale,
        // 200.
        EXPECT_NEAR(area.PrintScale, fit ? 10.0 / (354.33082437275987 / 3692.322998046875) : 200.0, 1e-9);
        // The content takes 1000 × 5000 pixels, the margin lies around it; the camera sees both.
        constexpr int margin = DrawingArea::MarginPixels;
        EXPECT_GE(margin, 2);
        EXPECT_EQ(area.PictureHeight(), 1000 + 2 * margin);
        EXPECT_EQ(area.PictureWidth(), 5000 + 2 * margin);
        EXPECT_NEAR(area.ViewBox().Center.X, 5.0, 1e-12);
        EXPECT_NEAR(area.ViewBox().Center.Z, 1.0, 1e-12);
        // 2 m of content height on 1000 pixels is 2 mm a pixel, and the factor 1.001 is the small
        // surplus that the camera sees.
        EXPECT_NEAR(area.MetersPerPixel(), 2.0F * 1.001F / 1000.0F, 1e-7);
        // The camera height includes the margin, since it multiplies by the full picture height
        // and not by the 1000 content pixels.
        EXPECT_NEAR(area.OrthographicCameraHeight(), area.MetersPerPixel() * area.PictureHeight(), 1e-5);
        // On the page the view box is centred in the rectangle at the print scale: the content's first
        // pixel lies on its left and top edges, the margin outside them.
        const SvgDrawing::Placement placement = area.OutlinePlacement();
        // Millimetres on paper for one metre, times page units for one millimetre. At 1:200 a
        // metre is 5 mm.
        const double unitsPerMetre = 1000.0 / area.PrintScale * DrawingArea::PxToMm;
        EXPECT_NEAR(placement.Size, area.MetersPerPixel() * unitsPerMetre, 1e-9);
        // Half the content width, 5 m, is taken from the middle of the rectangle; the next line
        // does the same with half the height, 1 m.
        const double left = (area.Left + area.Width * 0.5) * DrawingArea::PxToMm - 5.0 * unitsPerMetre;
        const double top = (area.Top + area.Height * 0.5) * DrawingArea::PxToMm - 1.0 * unitsPerMetre;
        // Within the 0.1 % by which the camera sees more than the content.
        EXPECT_NEAR(placement.Offset.X + margin * placement.Size, left, 10.0 * unitsPerMetre * 0.001);
        EXPECT_NEAR(placement.Offset.Y + margin * placement.Size, top, 2.0 * unitsPerMetre * 0.001);
    }
    // Centre lines are drawn at 8 pixels a millimetre; the maximum texture size caps the picture.
    DrawingArea mid;
    mid.Height = 50;
    mid.Width = 100;
    mid.PrintScale = 50;
    mid.AddPoint({0, 0, 0});
    mid.AddPoint({1, 0, 1});
    // The first argument chooses centre lines: 50 mm at 8 pixels is 400. A print scale that is
    // already set, 50 here, is kept.
    mid.CalculatePrintScale(true, false, 16384);
    EXPECT_EQ(mid.PictureHeight(), 400 + 2 * DrawingArea::MarginPixels);
    EXPECT_EQ(mid.PrintScale, 50);
    // Makes the content 100 m wide and 1 m high, so that the width is the side that meets the
    // limit of 4096 pixels.
    mid.AddPoint({0, 0, 0});
    mid.AddPoint({100, 0, 1});
    mid.CalculatePrintScale(false, false, 4096);
    // The cap holds the margin too: 4088 pixels of content a hundred times as wide as high.
    EXPECT_EQ(mid.PictureWidth(), 4096);
    // 4088 / 100 is 40.88, which gives 41 rows of content; the margin is added afterwards.
    EXPECT_EQ(mid.PictureHeight(), 41 + 2 * DrawingArea::MarginPixels);
}

// Writes a picture with three coloured pixels, two of them in opposite corners, and reads it back.
// Comparing the whole grids also covers the empty pixels, which have to return as BackgroundColor.
// Bytes that are no picture raise FormatError.
TEST(DrawingAreaTest, PngPicturesComeBackAsTheyWereWithEmptyPixelsAsBackground) {
    DrawingArea area;
    area.ResultImage = Grid<std::uint32_t>(7, 5, kNone);
    area.ResultImage(0, 0) = 0xFF102030u;
    area.ResultImage(6, 4) = 0xFFFF0000u;
    area.ResultImage(3, 2) = 0xFF00FF00u;
    DrawingArea back;
    back.SetTexture(area.GetImage());
    EXPECT_EQ(back.ResultImage, area.ResultImage);
    EXPECT_THROW(back.SetTexture(std::vector<std::uint8_t>{1, 2, 3}), base::FormatError);
}

TEST(DrawingAreaTest, MakeFatterSpreadsColoursOverEmptyPixels) {
    Grid<std::uint32_t> source(6, 6, kNone);
    source(2, 2) = 0xFF0000FFu;
    Grid<std::uint32_t> result;
    // The result grid is handed over empty; MakeFatter gives it its size.
    DrawingArea::MakeFatter(source, result);
    int coloured = 0;
    for (const std::uint32_t v : result.Values()) {
        coloured += v == 0xFF0000FFu ? 1 : 0;
    }
    // Each block's value lands on its four pixels and the later blocks win, so a pixel ends up with the
    // largest value of the block to its lower right: one pixel becomes a square of two.
    EXPECT_EQ(coloured, 4);
    // Together with the count of 4 this shows that no other pixel was coloured: the pixel at (2,
    // 2) spreads up and to the left only.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{1, 1}, {2, 1}, {1, 2}, {2, 2}}) {
        EXPECT_EQ(result(x, y), 0xFF0000FFu) << x << "," << y;
    }
}

// Indices 0 and 2 share a colour, so red is listed once. The background comes first in the list
// although the first pixel is not empty. Index 7 has no colour: its pixel keeps the 7, and nothing
// is added to ExistingColors.
TEST(DrawingAreaTest, ColoursTheEdgeImageByObjectAndKeepsUnknownIndices) {
    Grid<std::uint32_t> edges(4, 3, kNone);
    edges(0, 0) = 0;
    edges(1, 0) = 2;
    edges(2, 1) = 1;
    edges(3, 2) = 7;  // no such object
    DrawingArea area;
    area.SetEdgeImage(edges, [](std::uint32_t index) -> std::optional<std::uint32_t> {
        static const std::uint32_t colors[] = {0xFFFF0000u, 0xFF00FF00u, 0xFFFF0000u};
        return index < 3 ? std::optional<std::uint32_t>(colors[index]) : std::nullopt;
    });
    EXPECT_EQ(area.ExistingColors, (std::vector<std::uint32_t>{kNone, 0xFFFF0000u, 0xFF00FF00u}));
    EXPECT_EQ(area.ResultImage(0, 0), 0xFFFF0000u);
    EXPECT_EQ(area.ResultImage(1, 0), 0xFFFF0000u);
    EXPECT_EQ(area.ResultImage(2, 1), 0xFF00FF00u);
    EXPECT_EQ(area.ResultImage(3, 2), 7u);
}

// An area whose picture maps one pixel to one page unit at offset (0, 0).
DrawingArea PlainArea(int width, int height) {
    DrawingArea area;
    area.ResultImage = Grid<std::uint32_t>(width, height, kNone);
    return area;
}

// Covers the three ways an outline run can go: one group for each colour, a single black group,
// and a run stopped by its callback. The callback receives a text and an advance, and returning
// false stops the work.
TEST(OutlineTest, OneGroupPerColourWithProgressOrOneBlackGroup) {
    constexpr std::uint32_t red = 0xFFFF0000u;
    constexpr std::uint32_t green = 0xFF00FF00u;
    DrawingArea area = PlainArea(40, 20);
    for (int x = 2; x < 12; ++x) {
        for (int y = 2; y < 8; ++y) {
            // Two rectangles of 10 by 6 pixels, the green one moved by 20 columns and 8 rows so
            // that they do not touch.
            area.ResultImage(x, y) = red;
            area.ResultImage(x + 20, y + 8) = green;
        }
    }
    // Set by hand because SetEdgeImage is not called here. The background is part of the list,
    // which is why the progress texts count to 3 while only two colours are announced.
    area.ExistingColors = {kNone, red, green};
    area.PrintScale = 1000;
    std::vector<std::string> texts;
    float progress = 0.0F;
    // Calls without a text only move the progress on, so they are added to the sum but not to the
    // list. The sum has to reach the share given as the second argument, 0.3.
    const auto report = [&](const std::string& text, float advance) {
        if (!text.empty()) {
            texts.push_back(text);
        }
        progress += advance;
        return true;
    };
    ASSERT_TRUE(area.CreateOutlineVhl(true, 0.3F, report));
    EXPECT_EQ(texts, (std::vector<std::string>{"Creating outline on object group: 1/3",
                                               "Creating outline on object group: 2/3"}));
    EXPECT_NEAR(progress, 0.3F, 1e-6);
    // 4294901760 is 0xFFFF0000 in decimal. Position 0 means that nothing stands before the first
    // group.
    EXPECT_EQ(area.D.find("<g id=\"Group4294901760\"><desc></desc><title></title><path d=\" M "), 0u)
        << area.D;
    EXPECT_NE(area.D.find("<g id=\"Group4278255360\">"), std::string::npos);
    EXPECT_NE(area.D.find("style=\"stroke:#FF0000;stroke-width:0.708661424;"), std::string::npos);
    EXPECT_NE(area.D.find("fill:#00FF00;fill-rule:evenodd;\""), std::string::npos);

    DrawingArea empty = PlainArea(10, 10);
    empty.ExistingColors = {kNone};
    empty.PrintScale = 1000;
    // With false the picture is traced as one group in black. It is written even when nothing was
    // found, with an empty path.
    ASSERT_TRUE(empty.CreateOutlineVhl(false, 0.2F, report));
    EXPECT_EQ(empty.D, "<g id=\"GroupOutline\"><desc></desc><title></title><path d=\"\" style=\"" +
                           SvgDrawing::OutlineStyle(0, 0, 0) + "\" /></g>");

    // Cancelled before the second colour: the first group stays.
    int asked = 0;
    // Only calls with a text are counted: the first gives 1 < 2 and goes on, the second gives 2 <
    // 2 and stops before green is traced.
    EXPECT_FALSE(area.CreateOutlineVhl(
        true, 0.3F, [&](const std::string& text, float) { return text.empty() || ++asked < 2; }));
    EXPECT_NE(area.D.find("Group4294901760"), std::string::npos);
    EXPECT_EQ(area.D.find("Group4278255360"), std::string::npos);
}

// Traces a rectangle and reads the numbers back out of the path text. With size 2 and offset (90,
// 40), columns 5 to 15 become 100 to 120 and rows 5 to 10 become 50 to 60.
TEST(OutlineTest, PathDataIsPlacedOnThePageWithThreeDecimals) {
    std::vector<std::uint32_t> bitmap(30 * 20, 0xFFFFFFFFu);
    for (int x = 5; x < 15; ++x) {
        for (int y = 5; y < 10; ++y) {
            bitmap[x + y * 30] = 0;
        }
    }
    math::Tracer tracer(bitmap, 30, 20);
    tracer.SetColor(0u);
    tracer.Trace();
    const std::string group = SvgDrawing::GetPath(tracer.CurveList, {2.0, {90, 40}}, "s", "G");
    std::size_t numbers = 0;
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    // Cuts the path data at its blanks and passes over the command letters, up to the quote that
    // closes the attribute.
    for (std::size_t at = group.find("d=\"") + 3; at < group.find("\" style");) {
        const std::size_t end = group.find(' ', at);
        const std::string word = group.substr(at, end - at);
        at = end + 1;
        if (word.empty() || std::isalpha(static_cast<unsigned char>(word[0]))) {
            continue;
        }
        // Counted from the point to the end, four characters are the point and three decimals.
        EXPECT_EQ(word.size() - word.find('.'), 4u) << word;
        const double value = std::stod(word);
        // Numbers alternate between x and y, so even counts are x. This holds because letters are
        // skipped and each command is followed by whole pairs.
        if (numbers++ % 2 == 0) {
            minX = std::min(minX, value);
            maxX = std::max(maxX, value);
        } else {
            minY = std::min(minY, value);
            maxY = std::max(maxY, value);
        }
    }
    EXPECT_GT(numbers, 8u);
    EXPECT_EQ(std::vector<double>({minX, maxX, minY, maxY}), std::vector<double>({100, 120, 50, 60}))
        << group;
    // The outline starts in the middle of the left side: row 7.5 becomes 2 * 7.5 + 40 = 55.
    EXPECT_NE(group.find(" M 100.000 55.000 C "), std::string::npos) << group;
    // A blot of two pixels is dropped by the tracer.
    std::vector<std::uint32_t> speck(10 * 10, 0xFFFFFFFFu);
    // In a picture 10 wide, 22 and 23 are the neighbours (2, 2) and (3, 2).
    speck[22] = speck[23] = 0;
    math::Tracer small(speck, 10, 10);
    small.SetColor(0u);
    small.Trace();
    EXPECT_EQ(SvgDrawing::GetPath(small.CurveList, {}, "s", "G"),
              "<g id=\"G\"><desc></desc><title></title><path d=\"\" style=\"s\" /></g>");
}

// A DXF file alternates a group code line with a value line. An empty picture still yields
// complete header and entity sections, with extents of zero.
TEST(MidLineDxfTest, AHorizontalRunIsOneLineAndAnEmptyPictureHasNoEntities) {
    DrawingArea area = PlainArea(120, 10);
    area.CreateMidLineVhl();
    EXPECT_EQ(area.D,
              "999\nVelqorin Skelvane\n0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n9\n$EXTMIN\n10\n0.000\n"
              "20\n0.000\n9\n$EXTMAX\n10\n0.000\n20\n0."
              "000\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n");
    // 100 pixels in row 3 of a picture 10 high: the line runs from 10 to 109 at y = 10 - 3 = 7.
    for (int x = 10; x < 110; ++x) {
        area.ResultImage(x, 3) = 0xFF000080u;
    }
    area.CreateMidLineVhl();
    EXPECT_NE(area.D.find("0\nLINE\n8\nEbene 1\n10\n10.000\n20\n7.000\n11\n109.000\n21\n7.000\n"),
              std::string::npos)
        << area.D;
    // The first and the last match are the same place, so the run was not split into several
    // lines.
    EXPECT_EQ(area.D.find("LINE"), area.D.rfind("LINE"));
}

// A scale shared through UseCommonScale stands in front and the others follow in brackets. Without
// a common scale several areas are all bracketed, but a single area is not. A scale equal to the
// common one is not repeated, values keep two decimals at most, and no areas give an empty text.
TEST(SvgDrawingTest, ScaleTextNamesTheCommonScaleAndTheOthers) {
    const auto areas = [](std::vector<std::pair<double, bool>> scales) {
        std::vector<DrawingArea> result(scales.size());
        for (std::size_t i = 0; i < scales.size(); ++i) {
            result[i].PrintScale = scales[i].first;
            result[i].UseCommonScale = scales[i].second;
        }
        return result;
    };
    EXPECT_EQ(SvgDrawing::GetScaleString(areas({{50, false}})), "1:50");
    EXPECT_EQ(SvgDrawing::GetScaleString(areas({{100, true}, {50, false}})), "1:100 (1:50)");
    EXPECT_EQ(SvgDrawing::GetScaleString(areas({{20, false}, {50, false}})), "(1:20, 1:50)");
    EXPECT_EQ(SvgDrawing::GetScaleString(areas({{104.2149, true}, {104.2149, false}})), "1:104.21");
    EXPECT_EQ(SvgDrawing::GetScaleString({}), "");
}

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Page sizes come out in points, 2.83465 for a millimetre: 420 mm gives 1190.553. Pixels and plain
// numbers count three quarters of a point, so 800 becomes 600, and a size that cannot be read
// becomes 0.
TEST(SvgDrawingTest, PageSizeInPointsFromTheRootsUnits) {
    struct Case {
        const char* width;
        const char* height;
        double w;
        double h;
    };
    for (const Case& c : {Case{"420mm", "297mm", 1190.553, 841.89105},
                          Case{"16.5in", "11in", 16.5 * 2.83465 * 25.4, 11 * 2.83465 * 25.4},
                          Case{"0.42m", "0.297m", 1190.553, 841.89105}, Case{"800px", "600px", 600, 450},
                          Case{"800", "600", 600, 450}, Case{"wide", "tall", 0, 0}}) {
        const auto size =
            SvgDrawing::ReadPageSize(Bytes(std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"") +
                                           c.width + "\" height=\"" + c.height + "\"/>"));
        EXPECT_NEAR(size.Width, c.w, 1e-6) << c.width;
        EXPECT_NEAR(size.Height, c.h, 1e-6) << c.height;
    }
}

// The name and scale go in as text and are escaped, while the outlines go in as markup. The plain
// label and groupmode attributes come back with the inkscape prefix, whose namespace the page then
// has to declare.
TEST(SvgDrawingTest, ThePageTakesNameScaleAndOutlinesAsTextAndMarkup) {
    const std::string page =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"420mm\" height=\"297mm\">"
        "<g id=\"layer1\" label=\"Frame\" groupmode=\"layer\"><text>###DRAWINGNAME###</text>"
        "<text>Scale ###SCALE###, a label</text></g><g id=\"layer3\" /></svg>";
    // The name already contains "&amp;". It is plain text to the writer, so its ampersand is
    // escaped once more and the page reads "&amp;amp;".
    const std::string written =
        SvgDrawing::WritePage(Bytes(page), "Tank <b>&amp; label", "1:50", "<g id=\"Group1\"></g>");
    EXPECT_NE(written.find("<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\""), std::string::npos);
    EXPECT_NE(written.find("id=\"SvgGdi_output\""), std::string::npos);
    EXPECT_NE(written.find("<text>Tank &lt;b&gt;&amp;amp; label</text>"), std::string::npos) << written;
    EXPECT_NE(written.find("<text>Scale 1:50, a label</text>"), std::string::npos);
    EXPECT_NE(written.find("inkscape:label=\"Frame\" inkscape:groupmode=\"layer\""), std::string::npos);
    EXPECT_NE(written.find("xmlns:inkscape="), std::string::npos);
    EXPECT_NE(written.find("<g id=\"layer3\"><g id=\"Group1\"></g></g>"), std::string::npos) << written;
    EXPECT_NE(written.find("<defs id=\"clips_hatches_and_gradients\""), std::string::npos);
    // Without the empty group the outlines have no place.
    const std::string bare =
        SvgDrawing::WritePage(Bytes("<svg xmlns=\"http://www.w3.org/2000/svg\"><g id=\"layer1\"/></svg>"),
                              "N", "1:5", "<g id=\"X\"/>");
    EXPECT_EQ(bare.find("id=\"X\""), std::string::npos);
    // Broken XML and well-formed XML with another root element are refused with the same error.
    EXPECT_THROW(SvgDrawing::WritePage(Bytes("<svg"), "N", "", ""), base::FormatError);
    EXPECT_THROW(SvgDrawing::WritePage(Bytes("<html/>"), "N", "", ""), base::FormatError);
}

}  // namespace
}  // namespace qzr::output::drawings

namespace qzr::output::drawings {
namespace {

// One valid file covers order and defaults, then a list of bad files covers the refusals. View
// direction 4 is FromTop, and 99 lies beyond the last accepted value, 13, and becomes FromNorth.
// An area without a PrintScale reads as 0.
TEST(DrawingTemplateTest, ReadsTemplatesInFileOrderWithDefaultsAndRefusesPagesOutsideTheirFolder) {
    const std::string file = R"([
        {"Name": "A3 two views", "BorderFile": "a3.svg", "DrawingAreas": [
            {"Left": 10, "Top": 20, "Width": 200, "Height": 120, "ViewDirection": 4, "UseCommonScale": true},
            {"Width": 100, "Height": 80, "PrintScale": 50, "Fit": true, "ViewDirection": 99}]},
        {"Name": "A4", "BorderFile": "a4.svg"}])";
    const auto templates = ReadDrawingTemplates(Bytes(file));
    ASSERT_EQ(templates.size(), 2u);
    EXPECT_EQ(templates[0].Name, "A3 two views");
    EXPECT_EQ(templates[1].Name, "A4");
    EXPECT_TRUE(templates[1].DrawingAreas.empty());
    ASSERT_EQ(templates[0].DrawingAreas.size(), 2u);
    const DrawingArea& first = templates[0].DrawingAreas[0];
    EXPECT_EQ(first.Left, 10);
    EXPECT_EQ(first.Height, 120);
    EXPECT_EQ(first.ViewDirection, ViewDirection::FromTop);
    EXPECT_TRUE(first.UseCommonScale);
    EXPECT_EQ(first.PrintScale, 0);
    EXPECT_EQ(templates[0].DrawingAreas[1].PrintScale, 50);
    EXPECT_EQ(templates[0].DrawingAreas[1].ViewDirection, ViewDirection::FromNorth);
    // In order: an object instead of an array, a path that climbs out of the folder, an absolute
    // path, a missing page name, an entry that is no object, and text that is not JSON.
    for (const char* bad :
         {R"({"Name": "x"})", R"([{"Name": "x", "BorderFile": "../../etc/passwd"}])",
          R"([{"Name": "x", "BorderFile": "/abs.svg"}])", R"([{"Name": "x"}])", "[1]", "not json"}) {
        EXPECT_THROW(ReadDrawingTemplates(Bytes(bad)), base::FormatError) << bad;
    }
}

}  // namespace
}  // namespace qzr::output::drawings
