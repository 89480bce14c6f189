/*
 * Checks stroke and text commands, the size and colour tables, the style presets and the undo
 * history by fixed numeric examples. Three small helpers turn 2D points into command points and
 * back, and compare them with a tolerance, so that the erase and move tests can be written as
 * plain point lists. ScreenTarget stands between commands and screen in these tests. Expected
 * lists depend on order: a change in the order of pieces, attributes or presets makes them fail.
 */
#include "annotations/markup/RenderCommands.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "annotations/markup/MarkupTestSupport.h"
#include "annotations/markup/Style.h"
#include "base/Errors.h"

namespace qzr::annotations {
namespace {

using math::types::Color32;
using math::types::Vector2;
using math::types::Vector3;

// Lifts 2D points to the 3D points a line command takes, with z = 0. PointsOf drops z again, so an
// offset in z goes unnoticed by the comparisons made through it.
std::vector<Vector3> Flat(std::initializer_list<Vector2> points) {
    std::vector<Vector3> out;
    for (const Vector2& p : points) {
        out.emplace_back(p.x, p.y, 0.0F);
    }
    return out;
}

// The cast is to a reference, so a command that isn't a line throws std::bad_cast and fails the
// test instead of yielding an empty list.
std::vector<Vector2> PointsOf(const RenderCommandPtr& command) {
    std::vector<Vector2> out;
    for (const Vector3& p : dynamic_cast<const LineRenderCommand&>(*command).Points()) {
        out.emplace_back(p.x, p.y);
    }
    return out;
}

// Accepts a difference of up to 1e-3 per coordinate, since cut points come out of float
// arithmetic. Exact equality of commands is tested through AreEqual instead.
void ExpectNear(const std::vector<Vector2>& actual, const std::vector<Vector2>& expected) {
    // A size mismatch ends only this helper, before the loop could index past the shorter list;
    // the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-3) << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-3) << i;
    }
}

const Color32 kRed{255, 0, 0, 255};

TEST(RenderCommandsTest, ErasingCutsLinesIntoTheRightPiecesInTheRightOrder) {
    const testsupport::ScreenTarget target;
    RenderCommandList remaining;

    // Across the middle of an open three-point line: the part after the cut comes first.
    const LineRenderCommand open(Flat({{0, 0}, {100, 0}, {200, 0}}), false, kRed, 3);
    // The 20 is a diameter: around x = 50 the circle reaches 10 to each side, so the line is cut
    // at 40 and 60.
    ASSERT_TRUE(open.TryErase({50, 0}, 20.0F, target, nullptr, remaining));
    ASSERT_EQ(remaining.size(), 2U);
    ExpectNear(PointsOf(remaining[0]), {{60, 0}, {100, 0}, {200, 0}});
    ExpectNear(PointsOf(remaining[1]), {{0, 0}, {40, 0}});
    EXPECT_FALSE(dynamic_cast<const LineRenderCommand&>(*remaining[0]).ClosedLoop());
    EXPECT_EQ(dynamic_cast<const LineRenderCommand&>(*remaining[0]).LineColor(), kRed);

    // One cut into a closed rectangle: one open line from the far side of the cut round to its near side.
    const LineRenderCommand rectangle(Flat({{0, 0}, {0, 100}, {100, 100}, {100, 0}}), true, kRed, 3);
    ASSERT_TRUE(rectangle.TryErase({0, 50}, 20.0F, target, nullptr, remaining));
    // The list still held the two pieces of the first cut when it was passed in. A size of 1 shows
    // that TryErase replaces its contents and doesn't append.
    ASSERT_EQ(remaining.size(), 1U);
    ExpectNear(PointsOf(remaining[0]), {{0, 60}, {0, 100}, {100, 100}, {100, 0}, {0, 0}, {0, 40}});

    // A circle that covers both ends of every segment takes the line away whole.
    const LineRenderCommand tiny(Flat({{0, 0}, {4, 0}, {4, 4}}), false, kRed, 3);
    // The corners lie about 2.83 from the centre (2, 2), well inside the radius of 10. The result
    // is true with an empty list, so callers must tell "erased whole" from "not touched" by the
    // return value.
    ASSERT_TRUE(tiny.TryErase({2, 2}, 20.0F, target, nullptr, remaining));
    EXPECT_TRUE(remaining.empty());

    // A circle whose nearest distance equals its radius does not touch; a line of one point never.
    EXPECT_FALSE(open.TryErase({50, 10}, 20.0F, target, nullptr, remaining));
    EXPECT_FALSE(LineRenderCommand(Flat({{0, 0}}), false, kRed, 3)
                     .TryErase({0, 0}, 20.0F, target, nullptr, remaining));
}

TEST(RenderCommandsTest, SvgExportWritesTheSheetStylesAndNumbers) {
    // The counter is passed by reference and moves on by one per written element: the path takes
    // 4, the three text lines take 5 to 7, and 8 is left for the next command.
    std::int32_t id = 4;
    const LineRenderCommand line(Flat({{1, 2}, {3.0005F, 4}, {5, 6}}), true, Color32(255, 0, 0, 128), 9);
    const std::vector<SvgElement> path = line.ToSvgElement(100.0F, id, 0.5F);
    ASSERT_EQ(path.size(), 1U);
    EXPECT_EQ(path[0].Name, "path");
    EXPECT_EQ(path[0].Attributes[0], (std::pair<std::string, std::string>{"id", "path4"}));
    EXPECT_EQ(path[0].Attributes[1].second,
              "fill:none;stroke:#FF0000;stroke-width:20;stroke-linecap:butt;stroke-linejoin:round;"
              "stroke-miterlimit:10;stroke-dasharray:none;stroke-opacity:0.5019608");
    // Y is flipped against the sheet height of 100, so y = 2 becomes 98, and 3.0005 is written as
    // 3.
    EXPECT_EQ(path[0].Attributes[2].second, "M 1,98 3,96 5,94 1,98 ") << "closed: the first point again";
    EXPECT_EQ(id, 5);

    const TextRenderCommand text("one\n\nthree", Color32(0, 0, 255, 255), 3, Vector3(10, 50, 0));
    const std::vector<SvgElement> lines = text.ToSvgElement(100.0F, id, 0.5F);
    ASSERT_EQ(lines.size(), 3U) << "empty lines are kept";
    EXPECT_EQ(lines[2].Text, "three");
    EXPECT_EQ(lines[0].Attributes[0].second, "text5");
    EXPECT_NE(lines[0].Attributes[1].second.find("font-size:6.51px;"), std::string::npos);
    EXPECT_NE(lines[0].Attributes[1].second.find("fill:#0000FF;fill-opacity:1;"), std::string::npos);
    // The first line sits 7.628 units below the origin: y = 50 - 7.628, flipped: 100 - 42.372.
    EXPECT_EQ(lines[0].Attributes[2].second, "matrix(1, 0, 0, 1,10,57.628)");
    EXPECT_EQ(id, 8);

    std::int32_t unused = 1;
    // A line without points still yields one element, but with no attributes, and it uses up no
    // id.
    EXPECT_TRUE(LineRenderCommand({}, false, kRed, 3).ToSvgElement(10, unused, 1)[0].Attributes.empty());
    EXPECT_EQ(unused, 1);
}

TEST(RenderCommandsTest, CommandsAreValuesComparedExactly) {
    const testsupport::ScreenTarget target;
    const auto line = std::make_shared<LineRenderCommand>(Flat({{0, 0}, {10, 0}}), false, kRed, 3);
    EXPECT_TRUE(line->AreEqual(line.get()));
    EXPECT_TRUE(
        line->AreEqual(std::make_shared<LineRenderCommand>(Flat({{0, 0}, {10, 0}}), false, kRed, 3).get()));
    // A difference of 1e-4 would pass ExpectNear, yet it makes two commands unequal, because
    // AreEqual allows no tolerance.
    EXPECT_FALSE(line->AreEqual(
        std::make_shared<LineRenderCommand>(Flat({{0, 0}, {10, 1e-4F}}), false, kRed, 3).get()));
    EXPECT_FALSE(
        line->AreEqual(std::make_shared<LineRenderCommand>(Flat({{0, 0}, {10, 0}}), true, kRed, 3).get()));
    EXPECT_FALSE(line->AreEqual(nullptr));
    const RenderCommandPtr moved = line->Translate({5, -2}, target);
    ExpectNear(PointsOf(moved), {{5, -2}, {15, -2}});
    ExpectNear(PointsOf(line), {{0, 0}, {10, 0}});  // the original stays as it was
    const TextRenderCommand text("a", kRed, 2, {1, 2, 0});
    EXPECT_FALSE(text.AreEqual(line.get()));
    EXPECT_TRUE(RenderCommandEqualityComparer().Equals(nullptr, nullptr));
    EXPECT_FALSE(RenderCommandEqualityComparer().Equals(line.get(), nullptr));
    // Commands have equality but no hash through this comparer, so it can't serve a hashed
    // container.
    EXPECT_THROW(RenderCommandEqualityComparer().GetHashCode(*line), base::NotSupportedError);
}

TEST(RenderCommandsTest, SizesAndColoursFollowTheirTables) {
    EXPECT_EQ(ConvertLineSizeToRenderSize(8), 30.0F);
    EXPECT_NEAR(ConvertSizeToFontSize(8), 84.0F, 1e-4);
    EXPECT_EQ(ConvertSizeToEraserSize(3), 30.0F);
    // Sizes end at 9, the upper bound that Style clamps to; a size past the table throws instead
    // of being clamped.
    EXPECT_THROW(ConvertLineSizeToRenderSize(10), base::ArgumentOutOfRangeError);
    // The alpha byte comes last: 80 in hex is 128. Without it the colour is opaque, and the
    // leading # is optional.
    EXPECT_EQ(ColorFromPersistence("#FF000080"), Color32(255, 0, 0, 128));
    EXPECT_EQ(ColorFromPersistence("FF0000"), Color32(255, 0, 0, 255));
    // The three-digit short form isn't expanded. Like text with digits that aren't hex, it gives
    // opaque black and no error.
    EXPECT_EQ(ColorFromPersistence("#F00"), Color32(0, 0, 0, 255));
    EXPECT_EQ(ColorFromPersistence("#GG0000"), Color32(0, 0, 0, 255));
    EXPECT_EQ(ColorToPersistence(Color32(255, 235, 4, 128)), "#FFEB0480");
}

TEST(MarkupStyleTest, StylesPresetsAndUndo) {
    EXPECT_EQ(Style(kRed, 15).Size(), 9);
    EXPECT_EQ(Style(kRed, 0).Size(), 1);
    const std::vector<Style>& presets = PresetHandler::Presets();
    ASSERT_EQ(presets.size(), 8U);
    EXPECT_EQ(presets[0], Style(Color32(0, 0, 0, 255), 3));
    EXPECT_EQ(presets[7], Style(Color32(255, 235, 4, 128), 7));
    EXPECT_NE(presets[1], presets[2]);
    // Traced: 0.2 + 0.8 * (7 - 1) * 0.125 = 0.8.
    EXPECT_FLOAT_EQ(PresetHandler::SwatchScale(7), 0.8F);

    // Three strokes, two undos, one redo brings the second back; a new stroke empties the redo stack.
    UndoStorage undo;
    const auto a = std::make_shared<TextRenderCommand>("a", kRed, 1, Vector3());
    const auto b = std::make_shared<TextRenderCommand>("b", kRed, 1, Vector3());
    const auto c = std::make_shared<TextRenderCommand>("c", kRed, 1, Vector3());
    RenderCommandList drawing;
    for (const auto& stroke : {a, b, c}) {
        // The snapshot is taken before the stroke is added, so the stack holds {}, {a} and {a, b}
        // while the drawing ends as {a, b, c}.
        undo.AddSnapshot(drawing);
        drawing.push_back(stroke);
    }
    drawing = *undo.Undo(drawing);
    drawing = *undo.Undo(drawing);
    // Lists compare their shared pointers, so this also shows that undo hands back the same
    // command objects and no copies.
    EXPECT_EQ(drawing, (RenderCommandList{a}));
    drawing = *undo.Redo(drawing);
    EXPECT_EQ(drawing, (RenderCommandList{a, b}));
    undo.AddSnapshot(drawing);
    // {a, b, c} was still waiting on the redo stack; only the clearing in AddSnapshot makes this
    // empty.
    EXPECT_FALSE(undo.Redo(drawing).has_value());
    UndoStorage empty;
    EXPECT_FALSE(empty.Undo({}).has_value());
}

}  // namespace
}  // namespace qzr::annotations
