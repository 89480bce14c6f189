/*
 * Feeds small SVG texts to the sheet reader and compares the resulting tree of elements, its
 * logged warnings and its errors with expected values. Fragments are mostly wrapped in a root
 * element by one helper and picked out of the graphic by another, which also checks the element's
 * type. Number, colour, transform and style parsing is called directly on a reader built from an
 * empty root. Larger generated sheets go straight to the constructor to exercise the depth and
 * segment limits. Tests build their own readers, so no cached style or spent budget passes from
 * one test to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/Errors.h"
#include "pid/vector/HostileSheets.h"
#include "pid/vector/SvgReader.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::pid::Lintava {
namespace {

// At this resolution 1in, 2.54cm, 72pt and 6pc all come to 160, while a unit that ignores the
// resolution, such as px, keeps its plain number. Expected values in millimetres are derived from
// it: 2mm is 160 / 25.4 * 2, about 12.6.
constexpr double kPpi = 160.0;

// The body and the root attributes are pasted in unescaped, so a case can pass broken markup such
// as an unclosed group. The graphic is held by shared pointer and outlives both the temporary
// reader and the local text.
std::shared_ptr<Graphic> ReadSvg(const std::string& body, const std::string& root = "") {
    const std::string text = "<svg xmlns=\"http://www.w3.org/2000/svg\" " + root + ">" + body + "</svg>";
    return SvgReader(std::string_view(text), kPpi).Graphic;
}

// Takes the top-level child at the index, not the first child of the wanted type. The result is
// null when that child has another type, so tests that dereference it rely on the element order of
// their markup. Children of a group are not searched and need a cast of their own.
template <class T>
std::shared_ptr<T> First(const std::shared_ptr<Graphic>& graphic, std::size_t index = 0) {
    return std::dynamic_pointer_cast<T>(graphic->Children.at(index));
}

Point Apply(const NTransform& t, Point p) {
    return t.TransformPoint(p);
}

TEST(SvgReaderTest, DocumentSizeAndViewBox) {
    struct Case {
        const char* root;
        Size size;
        Rect viewBox;
    };
    // A percentage is a share of the view box: 100% by 50% of 400 by 300 gives 400 by 150. With
    // neither width nor height the size is the view box's, and without a view box the view box is
    // built from the size. Commas in the view box leave it empty. In the last case the missing
    // fourth number stays 0, and the width stays 0 although the view box is 9 wide, because a
    // height was given.
    const Case cases[] = {
        {"width=\"800\" height=\"600\" viewBox=\"0 0 400 300\"", {800, 600}, {0, 0, 400, 300}},
        {"width=\"100%\" height=\"50%\" viewBox=\"0 0 400 300\"", {400, 150}, {0, 0, 400, 300}},
        {"viewBox=\"0 0 400 300\"", {400, 300}, {0, 0, 400, 300}},
        {"viewPort=\"1 2 40 30\"", {40, 30}, {1, 2, 40, 30}},
        {"width=\"400\"", {400, 0}, {0, 0, 400, 0}},
        {"width=\"1in\" height=\"2.54cm\"", {160, 160}, {0, 0, 160, 160}},
        {"viewBox=\"0,0,400,300\" width=\"5\" height=\"5\"", {5, 5}, {0, 0, 0, 0}},
        {"height=\"7\" viewBox=\"0 0 9\"", {0, 7}, {0, 0, 9, 0}},
    };
    for (const Case& c : cases) {
        const auto g = ReadSvg("", c.root);
        EXPECT_EQ(g->Size, c.size) << c.root;
        EXPECT_EQ(g->ViewBox, c.viewBox) << c.root;
    }
}

TEST(SvgReaderTest, LengthsAndRootAttributes) {
    SvgReader reader(std::string_view("<svg/>"), kPpi);
    // Text without a readable number gives 0 instead of an error, and surrounding blanks are
    // ignored. A percentage becomes a fraction, so 50% is 0.5.
    const std::pair<const char*, double> lengths[] = {
        {"1in", 160},   {"2.54cm", 160}, {"72pt", 160}, {"6pc", 160}, {"12px", 12}, {"12em", 12},
        {" 50% ", 0.5}, {"", 0},         {"abc", 0},    {"1e2", 100}, {"+3", 3},    {"-2.5", -2.5},
    };
    for (const auto& [text, value] : lengths) {
        EXPECT_NEAR(reader.ReadNumber(text), value, 1e-9) << text;
    }
    // The expected value is rounded to eight decimals and lies about 4e-9 from the exact 1600 /
    // 25.4, hence a wider tolerance than in the loop above.
    EXPECT_NEAR(reader.ReadNumber("10mm"), 62.99212598, 1e-6);

    const auto g = ReadSvg("",
                           "SymbolOriginX=\"1.5\" SymbolOriginY=\"2\" LeaderX=\"1\" LeaderY=\"2\" "
                           "LeaderVectorX=\"3\" DrawingFactor=\"100\" KeepColor=\"1\"");
    EXPECT_EQ(g->SymbolOriginX, 1.5F);
    EXPECT_EQ(g->SymbolOriginY, 2.0F);
    EXPECT_EQ(g->LeaderX, 0.0F);  // only with all four
    EXPECT_EQ(g->DrawingFactor, 100.0F);
    EXPECT_TRUE(g->KeepColor);
    // A root that names no drawing factor gets this default, not zero. KeepColor is set by "1"
    // alone, so the word "true" in the next check leaves it off.
    EXPECT_EQ(ReadSvg("")->DrawingFactor, 1167.186F);
    EXPECT_FALSE(ReadSvg("", "KeepColor=\"true\"")->KeepColor);
}

TEST(SvgReaderTest, TransformsComposeLeftToRight) {
    SvgReader reader(std::string_view("<svg/>"), kPpi);
    // The rightmost operation reaches the point first: (1,1) is scaled to (2,2) and then moved to
    // (12,22). Composing the other way round would give (22,42).
    EXPECT_EQ(Apply(reader.ReadTransform("translate(10,20) scale(2)"), {1, 1}), (Point{12, 22}));
    // Seen from the centre (10,10) the point lies at (10,0). A quarter turn takes that to (0,10),
    // which is (10,20) on the sheet, so positive angles turn from the x axis towards the y axis.
    const Point r = Apply(reader.ReadTransform("rotate(90 10 10)"), {20, 10});
    EXPECT_NEAR(r.X, 10, 1e-9);
    EXPECT_NEAR(r.Y, 20, 1e-9);
    EXPECT_EQ(reader.ReadTransform("matrix(1 0 0 1 5 6)"), NTransform::Translate(5, 6));
    EXPECT_EQ(reader.ReadTransform("scale(2,3)"), NTransform::Scale(2, 3));
    // Empty argument lists are accepted here and change nothing, whereas rotate() without
    // arguments is an error in the failure table.
    EXPECT_EQ(reader.ReadTransform("translate() scale()"), NTransform::Identity());
    EXPECT_EQ(reader.ReadTransform("  "), NTransform::Identity());
}

TEST(SvgReaderTest, ElementsTakingTurnsWithMoreStylesThanAreRecalledEachGetTheirOwn) {
    // Seven styles, their texts of one length, in an order that comes back to each of them after
    // others: every path takes the width and colour of its own style.
    const int order[] = {0, 1, 2, 0, 3, 4, 5, 6, 1, 6, 2, 5, 0, 0, 4, 3, 6, 1};
    std::string body;
    for (const int style : order) {
        // The digit sets both the last colour byte and the width, which is one more than the
        // digit, so a style mixed up with another shows in two values. The reader recalls four
        // recent styles; seven of equal length force slots to be reused and make a comparison by
        // length alone fail.
        body += "<path d=\"M 0 0 L 1 1\" style=\"fill:none;stroke:#00000" + std::to_string(style) +
                ";stroke-width:" + std::to_string(style + 1) + "\"/>";
    }
    const auto graphic = ReadSvg(body);
    ASSERT_EQ(graphic->Children.size(), std::size(order));
    for (std::size_t i = 0; i < std::size(order); ++i) {
        const auto path = First<Path>(graphic, i);
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->StrokeWidth, static_cast<float>(order[i] + 1)) << i;
        EXPECT_EQ(path->Color, Color::FromBytes(0, 0, static_cast<std::uint8_t>(order[i]))) << i;
    }
}

TEST(SvgReaderTest, ColoursByTheirThreeForms) {
    SvgReader reader(std::string_view("<svg/>"), kPpi);
    EXPECT_EQ(reader.ReadColor("#123456"), Color::FromBytes(0x12, 0x34, 0x56));
    // A short hex colour takes its digits as they stand: #123 is the bytes 1, 2 and 3, not the
    // doubled 0x11, 0x22 and 0x33 of CSS.
    EXPECT_EQ(reader.ReadColor("#123"), Color::FromBytes(1, 2, 3));
    // Components above 255 are clamped, so 300 becomes 255 instead of wrapping to 44.
    EXPECT_EQ(reader.ReadColor("rgb(10, 20, 300)"), Color::FromBytes(10, 20, 255));
    EXPECT_EQ(reader.ReadColor("12345"), Color::FromBytes(123, 4, 5));
    EXPECT_EQ(reader.ReadColor("Blue"), Colors::Blue);
    EXPECT_EQ(reader.ReadColor("none"), Colors::Clear);
    EXPECT_EQ(reader.ReadColor(""), Colors::Clear);
}

// One sheet that must be refused, given as its body and root attributes. An empty message means
// that any error of the base type will do; otherwise the text must match exactly.
struct FailureCase {
    std::string body;
    std::string root;
    std::string message;
};

TEST(SvgReaderTest, FailuresStopTheReadingWithTheirMessages) {
    // Errors in attributes, styles, transforms and the root are covered side by side because they
    // are raised in different steps of the reading. Attributes count as repeated by their local
    // name, so a:stroke clashes with stroke even though the prefix differs. A matrix is counted by
    // itself: the translate before it adds nothing to the 8 in the message.
    const FailureCase cases[] = {
        {"<path d=\"M 0 0 T 1 1\"/>", "", "Path Operation T"},
        {"<path d=\"M 0 0\" stroke=\"reddish\"/>", "", "Color reddish"},
        {"<path d=\"M 0 0\" style=\"fill:#zzzzzz\"/>", "", ""},
        {"<path d=\"M 0 0\" style=\"stroke:magneta\"/>", "", "Color magneta"},
        {"<text style=\"fill:reddish\">a</text>", "", "Color reddish"},
        {"<g transform=\"matrix(1 2 3)\"/>", "", "Matrices are expected to have 6 elements, this one has 3"},
        {"<g transform=\"translate(1) matrix(1 0 0 1 2 3 4 5)\"/>", "",
         "Matrices are expected to have 6 elements, this one has 8"},
        {"<g transform=\"skewX(30)\"/>", "", "Can't transform skewX"},
        {"<g transform=\"rotate()\"/>", "", ""},
        {"<path d=\"M 0 0\" fill=\"url(#a)\"/>", "", "Invalid fill url reference: a"},
        {"", "SymbolOriginX=\"x\" SymbolOriginY=\"1\"", ""},
        {"<path d=\"M 0 0\" xmlns:a=\"urn:a\" a:stroke=\"red\" stroke=\"red\"/>", "", ""},
        // The first attribute whose local name came before is named, whether the reader asks for it by
        // name or not.
        {"<path d=\"M 0 0\" a:key=\"1\" a:stroke=\"red\" b:stroke=\"red\" b:key=\"2\"/>", "",
         "An item with the same key has already been added. Key: stroke"},
        {"<path d=\"M 0 0\" a:key=\"1\" b:key=\"2\" a:stroke=\"red\" b:stroke=\"red\"/>", "",
         "An item with the same key has already been added. Key: key"},
        {"<path a:key=\"1\" d=\"M 0 0\" k=\"2\" b:k=\"3\" b:key=\"4\"/>", "",
         "An item with the same key has already been added. Key: k"},
        // Many attributes are checked as surely as a few.
        {"<path d=\"M 0 0\" n0=\"0\" n1=\"1\" n2=\"2\" n3=\"3\" n4=\"4\" n5=\"5\" n6=\"6\" n7=\"7\" n8=\"8\" "
         "n9=\"9\" n10=\"10\" n11=\"11\" n12=\"12\" n13=\"13\" n14=\"14\" n15=\"15\" n16=\"16\" n17=\"17\" "
         "n18=\"18\" n19=\"19\" n7=\"again\"/>",
         "", "An item with the same key has already been added. Key: n7"},
        {"<g>", "", ""},
    };
    for (const auto& c : cases) {
        try {
            ReadSvg(c.body, c.root);
            // Reached only when the sheet was read without an error. An exception outside the base
            // type is not caught below and fails the whole test.
            ADD_FAILURE() << c.body << c.root;
        } catch (const base::Error& e) {
            if (!c.message.empty()) {
                EXPECT_EQ(e.what(), c.message);
            }
        }
    }
}

TEST(SvgReaderTest, HostileFilesAreRefusedOrReadWithoutReachingOut) {
    // An external entity is never loaded: the DOCTYPE is skipped and the reference stays unexpanded.
    const std::string xxe =
        R"svg(<?xml version="1.0"?><!DOCTYPE svg [<!ENTITY x SYSTEM "file:///etc/passwd">]>)svg"
        R"svg(<svg><text>&x;</text></svg>)svg";
    // Both outcomes are accepted, a graphic or an error. What must not happen is that the file's
    // contents turn up in a text; a passwd file normally has a root entry, so that word serves as
    // the sign.
    try {
        const auto g = SvgReader(std::string_view(xxe), kPpi).Graphic;
        for (const auto& e : g->Children) {
            if (auto t = std::dynamic_pointer_cast<Text>(e)) {
                EXPECT_EQ(t->String().find("root"), std::string::npos);
            }
        }
    } catch (const base::Error&) {
    }
    // The groups are all closed again, so the sheet is well formed and the depth limit is the only
    // reason left to refuse it: 256 + 5 levels are 261.
    std::string deep = "<svg>";
    for (int i = 0; i < SvgReader::MaxDepth + 5; ++i) {
        deep += "<g>";
    }
    for (int i = 0; i < SvgReader::MaxDepth + 5; ++i) {
        deep += "</g>";
    }
    deep += "</svg>";
    EXPECT_THROW(SvgReader(std::string_view(deep), kPpi), base::FormatError);
}

TEST(SvgReaderTest, MarkupNestedDeepInsideASpanIsReadWithoutRecursion) {
    // Sixty thousand levels overflowed the stack while the span's text was gathered.
    const std::string sheet = HostileSheets::NestedSpanMarkup(60000);
    // The depth limit of 256 does not cover markup inside a span, so this sheet must be read and
    // not refused.
    const auto g = SvgReader(std::string_view(sheet), kPpi).Graphic;
    const auto text = First<Text>(g);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->String(), "deep");
}

TEST(SvgReaderTest, ASpanPlacedByManyXValuesCostsMemoryInProportion) {
    // Every per-character span once carried a copy of the whole text: 100 000 values took gigabytes.
    const std::string sheet = HostileSheets::SpanWithManyXValues(100000);
    const auto g = SvgReader(std::string_view(sheet), kPpi).Graphic;
    const auto text = First<Text>(g);
    ASSERT_TRUE(text);
    ASSERT_EQ(text->Spans.size(), 100000u);
    std::size_t bytes = 0;
    std::size_t held = 0;
    // Size counts the characters in use and capacity the room reserved. Both are summed, since a
    // span could show one character and still hold a buffer as long as the whole text.
    for (const auto& span : text->Spans) {
        bytes += span.Text.size();
        held += span.Text.capacity();
    }
    EXPECT_EQ(bytes, 100000u);
    // A one-character text needs no memory of its own beyond the string object.
    EXPECT_LE(held, 100000u * sizeof(std::string));
    EXPECT_EQ(text->Spans[27].Text, "b");
    // The x value comes from the span's own place in the list, while the single y value is shared
    // along the line.
    EXPECT_EQ(text->Spans[27].Position, (Point{27, 5}));
}

TEST(SvgReaderTest, DashesShareOneBudgetPerSheetAndTheRestAreSolid) {
    // A thousand lines of ten thousand dashes each: within each line's own cap, beyond the sheet's.
    testing::ScopedLogCapture log;
    // Dashing everything would take about 1000 * 10000 = 10 million segments against a budget of 4
    // million, so roughly the first 400 lines keep their dashes.
    const std::string sheet = HostileSheets::DashedLines(1000, 10000);
    const auto g = SvgReader(std::string_view(sheet), kPpi).Graphic;
    ASSERT_EQ(g->Children.size(), 1000u);
    std::size_t operations = 0;
    std::size_t solid = 0;
    for (const auto& element : g->Children) {
        const auto path = std::dynamic_pointer_cast<Path>(element);
        operations += path->Operations.size();
        // A solid line is one move and one line, two operations. A dashed one here has thousands,
        // so the count tells them apart.
        solid += path->Operations.size() == 2 ? 1 : 0;
    }
    EXPECT_LE(operations, SvgReader::MaxSegments);
    EXPECT_GT(solid, 0u);
    EXPECT_LT(solid, 1000u);
    EXPECT_EQ(First<Path>(g, 0)->Operations.size(), 10001u);
    EXPECT_EQ(First<Path>(g, 999)->Operations.size(), 2u);
    // Hundreds of lines fall back to solid, yet the warning appears once for the sheet.
    EXPECT_EQ(log->Count(core::LogLevel::Warning, "drawn solid"), 1);

    // Paths beyond the budget refuse the sheet with the limit in the message.
    std::string curves = "<svg><path d=\"M0 0";
    // The loop runs once more than the budget allows: 4000000 / 16 is 250000 curves, and the extra
    // one brings the total to 4000016 segments. Keep the "<=", since with "<" the sheet would just
    // fit.
    for (std::size_t i = 0; i <= SvgReader::MaxSegments / SvgReader::SegmentsPerCurve; ++i) {
        curves += "c1 1 2 2 3 3";
    }
    curves += "\"/></svg>";
    try {
        SvgReader(std::string_view(curves), kPpi);
        ADD_FAILURE() << "a sheet beyond the segment budget was read";
    } catch (const base::FormatError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The sheet has more than " + std::to_string(SvgReader::MaxSegments) + " line segments");
    }
}

TEST(SvgReaderTest, NumbersThatAreNotFiniteAreInvalid) {
    SvgReader reader(std::string_view("<svg/>"), kPpi);
    // The list mixes spelled-out values, numbers too large for a double such as 1e999, and both
    // kinds with a unit or percent sign behind them, because the unit is handled separately from
    // the number.
    for (const char* text : {"nan", "NaN", "inf", "-inf", "infinity", "1e999", "-1e999", "infmm", "nan%"}) {
        EXPECT_EQ(reader.ReadNumber(text), 0.0) << text;
    }
    const std::string sheet = HostileSheets::NotFiniteNumbers();
    const auto g = SvgReader(std::string_view(sheet), kPpi).Graphic;
    EXPECT_EQ(g->Size, (Size{0, 0}));
    EXPECT_EQ(g->ViewBox, (Rect{0, 0, 0, 0}));
    const auto path = First<Path>(g, 0);
    ASSERT_TRUE(path);
    // A bad width ends as 0 and a bad dash list as empty, so neither carries a non-finite value on
    // into drawing.
    EXPECT_EQ(path->StrokeWidth, 0.0F);
    EXPECT_TRUE(path->DashValues.empty());
    for (const auto& op : path->Operations) {
        EXPECT_TRUE(std::isfinite(EndPoint(op).X)) << ToString(op);
    }
    const auto text = First<Text>(g, 1);
    ASSERT_TRUE(text);
    EXPECT_TRUE(std::isfinite(text->Frame.X));
    EXPECT_TRUE(std::isfinite(text->Frame.Y));
    // Where the reader requires a number, one that is not finite fails like any other bad text.
    EXPECT_THROW(ReadSvg("", "SymbolOriginX=\"nan\" SymbolOriginY=\"1\""), base::FormatError);
    // 1e300 is finite as a double but far above the largest float, about 3.4e38. The factor is
    // kept as a float, so the range has to hold for the narrower type too.
    EXPECT_THROW(ReadSvg("", "DrawingFactor=\"1e300\""), base::FormatError);
}

TEST(SvgReaderTest, PensAndBrushesInheritAndOverride) {
    const auto g = ReadSvg(
        R"svg(<g stroke="red"><path d="M 0 0 L 1 1"/><path d="M 0 0" stroke="none"/></g>)svg"
        R"svg(<path d="M 0 0" stroke="red" style="fill:#00ff00"/>)svg"
        R"svg(<path d="M 0 0" stroke="#0000ff" stroke-opacity="0.5" stroke-width="2mm"/>)svg"
        R"svg(<path d="M 0 0" style="fill:lightgreen"/><path d="M 0 0" style="fill:url(#gradient1)"/>)svg"
        R"svg(<path d=" "/><circle r="3"/><defs><path d="M 0 0"/></defs>)svg");
    // Five of the eight top-level elements remain: the path with blank data, the circle and the
    // defs block add no child.
    ASSERT_EQ(g->Children.size(), 5U);
    const auto group = First<Group>(g);
    ASSERT_TRUE(group);
    const auto inherited = std::dynamic_pointer_cast<Path>(group->Children.at(0));
    ASSERT_TRUE(inherited->Pen());
    EXPECT_EQ(inherited->Pen()->Color, Colors::Red);
    // Compares pointers, not colours: a path without a stroke of its own shares the group's pen
    // object. Changing that pen through one of them would change the other.
    EXPECT_EQ(inherited->Pen(), group->Pen());
    EXPECT_FALSE(std::dynamic_pointer_cast<Path>(group->Children.at(1))->Pen());

    // The style sets no stroke, so the pen is the inherited one; the stroke attribute still gives Color.
    const auto mixed = First<Path>(g, 1);
    EXPECT_FALSE(mixed->Pen());
    EXPECT_EQ(std::dynamic_pointer_cast<SolidBrush>(mixed->Brush())->Color, Color::FromBytes(0, 255, 0));
    EXPECT_EQ(mixed->Color, Colors::Red);
    EXPECT_EQ(mixed->FillColor, Color::FromBytes(0, 255, 0));

    const auto translucent = First<Path>(g, 2);
    // An opacity of 0.5 is 127.5 of 255 and is rounded up to 128.
    EXPECT_EQ(translucent->Pen()->Color, Color::FromBytes(0, 0, 255, 128));
    EXPECT_NEAR(translucent->Pen()->Width, 160 / 25.4 * 2, 1e-9);

    // Fills are cut to seven characters: long names and references log a warning and keep the brush.
    EXPECT_EQ(First<Path>(g, 3)->Brush(), Brushes::Black());
    EXPECT_EQ(First<Path>(g, 4)->Brush(), Brushes::Black());
}

TEST(SvgReaderTest, WarningsForUnsupportedElementsAndFills) {
    // The capture has to exist before the sheet is read, since the warnings are logged during the
    // reading.
    testing::ScopedLogCapture log;
    ReadSvg(
        R"svg(<circle r="3"/><path d="M 0 0" style="fill:lightgreen"/><path d="M0 0" fill="url(#gradient1)"/>)svg");
    EXPECT_TRUE(log->Contains("SVG element \"circle\" is not supported"));
    // The message shows the fill after the cut to seven characters. That length matters for
    // references as well: url(#a) is exactly seven characters long and is refused in the failure
    // table, while the longer reference here only logs a warning.
    EXPECT_TRUE(log->Contains("Fill lightgr"));
    EXPECT_TRUE(log->Contains("Fill url(#gr"));
}

TEST(SvgReaderTest, RectanglesAreClosedPathsAndTitlesAreSkippedQuietly) {
    testing::ScopedLogCapture log;
    const auto g = ReadSvg(
        R"svg(<title>Frame</title><desc>A3 page</desc><rect id="frame" x="10" y="20" width="30" height="5mm" )svg"
        R"svg(style="fill:none;stroke:#ff0000;stroke-width:2" transform="translate(1,2)"/>)svg"
        R"svg(<rect x="1" y="1" width="0" height="4"/><rect x="1" y="1" width="4"/><rect width="2" height="3"/>)svg");
    // Of the four rectangles, the one of zero width and the one without a height are left out.
    ASSERT_EQ(g->Children.size(), 2U) << "rectangles without area draw nothing";
    const auto frame = First<Path>(g);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Id, "frame");
    // 5mm is 5 / 25.4 * 160, about 31.5, added to the y of 20. It is computed as a double in the
    // same way so that the exact comparison of operations below can hold.
    const double bottom = 20 + 5 / 25.4 * kPpi;
    const std::vector<PathOp> expected{MoveTo{{10, 20}}, LineTo{{40, 20}}, LineTo{{40, bottom}},
                                       LineTo{{10, bottom}}, ClosePath{}};
    EXPECT_EQ(frame->Operations, expected);
    ASSERT_NE(frame->Pen(), nullptr);
    EXPECT_EQ(frame->Pen()->Color, Colors::Red);
    EXPECT_EQ(frame->Brush(), nullptr) << "fill:none";
    // The transform is kept beside the path and not worked into its points: the operations above
    // still start at (10,20), and only the matrix carries the shift by (1,2).
    EXPECT_EQ(Apply(frame->Transform, Point{0, 0}), (Point{1, 2}));
    const auto plain = First<Path>(g, 1);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Brush(), Brushes::Black()) << "filled black as a path without style";
    // A rectangle without x and y starts at the origin.
    EXPECT_EQ(plain->Operations.front(), PathOp(MoveTo{{0, 0}}));
    EXPECT_FALSE(log->Contains("not supported"));
}

// The pen and brush of a path with a style, as text for comparing: none, or colour and width.
std::string DrawingOf(const Path& path) {
    std::string text = "pen ";
    if (const auto pen = path.Pen()) {
        text += std::to_string(pen->Color.R) + "," + std::to_string(pen->Color.G) + "," +
                std::to_string(pen->Color.B) + "," + std::to_string(pen->Color.A) + " " +
                std::to_string(pen->Width);
    } else {
        text += "none";
    }
    text += "; brush ";
    if (const auto solid = std::dynamic_pointer_cast<SolidBrush>(path.Brush())) {
        text += std::to_string(solid->Color.R) + "," + std::to_string(solid->Color.G) + "," +
                std::to_string(solid->Color.B) + "," + std::to_string(solid->Color.A);
    } else {
        // The cast above gives null both for a missing brush and for one of another type. Naming
        // them differently keeps the comparison from treating the two as equal.
        text += path.Brush() ? "other" : "none";
    }
    return text;
}

// A style that many elements share gives each of them what it gives an element read on its own, whether
// or not presentation attributes come before it, and logs its warning for each of them.
TEST(SvgReaderTest, ARepeatedStyleGivesEveryElementWhatItGivesOneAlone) {
    // The list pairs styles that set both pen and brush with ones that set only a part, such as a
    // width without a stroke, where the result depends on what the element already has.
    const std::string styles[] = {"fill:lightgreen", "stroke:#0000ff;stroke-width:2;fill:#00ff00",
                                  "stroke:none;fill:none", "stroke-opacity:0.5;stroke:red;fill-opacity:0.25",
                                  "stroke-width:3mm"};
    for (const std::string& style : styles) {
        SCOPED_TRACE(style);
        const std::string plain = "<path d=\"M 0 0\" style=\"" + style + "\"/>";
        const std::string attributed = "<path d=\"M 0 0\" stroke=\"#00ff00\" style=\"" + style + "\"/>";
        // Each call builds a new reader with an empty style table, so this is the result of a
        // first use. The path stays valid while its text is made because the temporary graphic
        // lives to the end of the full expression.
        const std::string alone = DrawingOf(*First<Path>(ReadSvg(plain)));
        const std::string attributedAlone = DrawingOf(*First<Path>(ReadSvg(attributed)));
        // Declared after the two single readings so that their warnings are not counted below.
        testing::ScopedLogCapture log;
        // The path with a stroke attribute stands between plain ones to show that the drawing kept
        // for plain elements is neither used for it nor changed by it. The group is child 3; its
        // path inherits a red pen and may differ from the lone one, so only its warning is
        // checked.
        const auto g = ReadSvg(plain + attributed + plain + "<g stroke=\"red\">" + plain + "</g>" + plain);
        EXPECT_EQ(DrawingOf(*First<Path>(g, 0)), alone);
        EXPECT_EQ(DrawingOf(*First<Path>(g, 1)), attributedAlone);
        EXPECT_EQ(DrawingOf(*First<Path>(g, 2)), alone);
        EXPECT_EQ(DrawingOf(*First<Path>(g, 4)), alone);
        const int warnings = log->Count(core::LogLevel::Warning, "Fill lightgr");
        // Five elements use the style: three plain, one with an attribute and one in the group.
        // The kept result must therefore repeat its warning on each use.
        EXPECT_EQ(warnings, style == "fill:lightgreen" ? 5 : 0);
    }
}

TEST(SvgReaderTest, PathStyleValuesIdsAndDashes) {
    const auto g = ReadSvg(
        R"svg(<path id=" p1 " uid="{11111111-2222-3333-4444-555555555555}" parentUid="P" IsPipe="1" )svg"
        R"svg(d="M 0 0 L 10 0" style="stroke:#ff0000;stroke-width:0.5;stroke-dasharray:2,3;fill:none;fill-rule:evenodd">)svg"
        R"svg(<a><Uid uid="aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"/><Uid uid="nope"/></a></path>)svg"
        R"svg(<path d="M 0 0 L 1 0 L 2 2" style="stroke-dasharray:5,x;stroke:NONE;fill:#00ff00;fill-rule:NonZero"/>)svg"
        R"svg(<path d="M 0 0 L 1 0 L 2 2" style="stroke-dasharray:5,2; stroke-dashoffset:1.5"/>)svg");
    const auto p = First<Path>(g);
    // The blanks around the id are trimmed, while the braces of the uid are kept as written.
    EXPECT_EQ(p->Id, "p1");
    EXPECT_EQ(p->Uid, "{11111111-2222-3333-4444-555555555555}");
    EXPECT_EQ(p->ParentUid, "P");
    EXPECT_TRUE(p->IsPipe);
    EXPECT_EQ(p->Color, Colors::Red);
    EXPECT_EQ(p->StrokeWidth, 0.5F);
    EXPECT_FALSE(p->HasFill);
    EXPECT_TRUE(p->HasStroke);
    EXPECT_EQ(p->FillRule, FillRule::Evenodd);
    ASSERT_TRUE(p->ReferenceUids);
    // Reference uids are found below a nested element too, and an entry that is not a well-formed
    // uid is dropped without an error.
    EXPECT_EQ(p->ReferenceUids->size(), 1U);
    // With 2 on and 3 off along a length of 10, the dashes run from 0 to 2 and from 5 to 7, and
    // the last move lands on the end at 10.
    EXPECT_EQ(p->Operations.size(), 5U);  // dashed into move, line, move, line, move

    const auto q = First<Path>(g, 1);
    // One unreadable item discards the whole dash list, so the 5 before it does not survive.
    EXPECT_TRUE(q->DashValues.empty());
    // Keywords in a style ignore case: NONE removes the stroke and NonZero is read as a fill rule.
    EXPECT_FALSE(q->HasStroke);
    EXPECT_EQ(q->FillColor, Color::FromBytes(0, 255, 0));
    EXPECT_EQ(q->FillRule, FillRule::Nonzero);
    EXPECT_EQ(q->Color, Colors::Black);
    // A path without references has no list at all, not an empty one, so callers must test the
    // pointer first.
    EXPECT_FALSE(q->ReferenceUids);

    const auto r = First<Path>(g, 2);
    EXPECT_EQ(r->DashValues, (std::vector<float>{5, 2}));
    EXPECT_EQ(r->DashOffset, 1.5F);
}

TEST(SvgReaderTest, TextsFontsAndSpans) {
    const auto g = ReadSvg(
        R"svg(<text x="5" y="7" style="font-size:12px;fill:#0000ff;font-family:'Arial'" uid="U" attribute="Tag">A</text>)svg"
        R"svg(<text text-anchor="middle"><tspan x="1 2 3" y="4">abcd</tspan></text>)svg"
        R"svg(<text font-size="20" text-anchor="end"> <tspan font-family="Liberation Sans" font-size="8"> hi </tspan>)svg"
        R"svg(<tspan x="9" y="9" style="-inkscape-font-specification:'Sans Bold'">!</tspan>  </text>)svg"
        R"svg(<text><tspan x="1 2 3 4 5" y="0">ab</tspan></text>)svg");
    const auto a = First<Text>(g);
    EXPECT_EQ(a->Frame.X, 5);
    EXPECT_EQ(a->Frame.Y, 7);
    EXPECT_EQ(a->Font.Name, "Arial");
    EXPECT_EQ(a->Font.Size, 12);
    EXPECT_EQ(a->Color, Colors::Blue);
    EXPECT_EQ(a->String(), "A");
    EXPECT_EQ(a->Uid, "U");
    EXPECT_EQ(a->Attribute, "Tag");
    EXPECT_EQ(a->Alignment, TextAlignment::Left);

    const auto spans = First<Text>(g, 1);
    EXPECT_EQ(spans->Alignment, TextAlignment::Center);
    // The number of spans is the smaller of x values and characters. Three values for "abcd" give
    // a, b and c.
    ASSERT_EQ(spans->Spans.size(), 3U);
    EXPECT_EQ(spans->Spans[2].Text, "c");
    EXPECT_EQ(spans->Spans[2].Position, (Point{3, 4}));
    // A text that names no font gets this family and size 16.
    EXPECT_EQ(spans->Font.Name, "Georgia");
    EXPECT_EQ(spans->Font.Size, 16);

    const auto fonts = First<Text>(g, 2);
    EXPECT_EQ(fonts->Alignment, TextAlignment::Right);
    // The blanks before, between and after the two spans make no span of their own. Within a span
    // the leading blank goes and the trailing one stays, as "hi " shows.
    ASSERT_EQ(fonts->Spans.size(), 2U);
    EXPECT_EQ(fonts->Spans[0].Text, "hi ");
    ASSERT_TRUE(fonts->Spans[0].Font);
    EXPECT_EQ(fonts->Spans[0].Font->Name, "Liberation Sans");
    EXPECT_EQ(fonts->Spans[0].Font->Size, 8);
    ASSERT_TRUE(fonts->Spans[1].Font);
    // The editor's font name keeps its quotes in this field, whereas the family name Arial above
    // loses them.
    EXPECT_EQ(fonts->Spans[1].Font->FamilyInkscape, "'Sans Bold'");
    EXPECT_EQ(fonts->Spans[1].Position, (Point{9, 9}));

    // More x values than characters: one span per character, no more.
    EXPECT_EQ(First<Text>(g, 3)->Spans.size(), 2U);
}

TEST(SvgReaderTest, ImagesAndGroups) {
    const auto g = ReadSvg(
        R"svg(<g id="G" opacity="0.5" transform="matrix(20 0 0 10 3 4)">)svg"
        R"svg(<image xlink:href="data:image/png;base64,iVBORw0K" xmlns:xlink="http://www.w3.org/1999/xlink"/>)svg"
        R"svg(<image width="3"/><image HREF="nothing"/></g>)svg");
    const auto group = First<Group>(g);
    EXPECT_EQ(group->Id, "G");
    EXPECT_EQ(group->Opacity(), 0.5);
    EXPECT_EQ(group->Transform, (NTransform{20, 0, 0, 10, 3, 4}));
    // The three image elements give only two children, and a child may still hold no bytes, so an
    // image's data can be empty.
    ASSERT_EQ(group->Children.size(), 2U);
    const auto image = std::dynamic_pointer_cast<EmbeddedImage>(group->Children[0]);
    // Without a size of its own the image fills the unit square, and the group's matrix turns that
    // into its frame: 20 by 10 at (3,4).
    EXPECT_EQ(image->Frame, (Rect{3, 4, 20, 10}));
    // Eight base64 characters carry 48 bits, which makes six bytes.
    EXPECT_EQ(image->Image, (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n'}));
    EXPECT_TRUE(std::dynamic_pointer_cast<EmbeddedImage>(group->Children[1])->Image.empty());
}

TEST(SvgReaderTest, StylesAreCachedPerText) {
    SvgReader reader(std::string_view("<svg/>"), kPpi);
    const auto& first = reader.ParseStyle("a : 1; b:2;a:3 ;;");
    // A later item replaces an earlier one of the same name. Blanks around names are removed, but
    // the blank after a value stays, and the empty items between semicolons are ignored.
    EXPECT_EQ(first.at("a"), "3 ");
    EXPECT_EQ(first.at("b"), "2");
    // Equal addresses show that the second call found the first entry. The reference stays usable
    // across calls because an unordered map does not move its elements when it grows.
    EXPECT_EQ(&reader.ParseStyle("a : 1; b:2;a:3 ;;"), &first);
}

}  // namespace
}  // namespace qzr::pid::Lintava
