// The pieces a sheet view is built from: the utilities' rotations, colours, corners, uids and text widths,
// the element factory's text sizes and flattened curves, the reader's holes, the gap handler's gap objects
// and the element container's line paths and colour key.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "attributes/customattributes/CustomAttributeTestSupport.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/Application.h"
#include "engine/input/InputProviders.h"
#include "engine/input/ScriptedInputProvider.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/FontLibrary.h"
#include "engine/text/TextGraphic.h"
#include "engine/ui2d/Canvas.h"
#include "engine/ui2d/RectTransform.h"
#include "model/elements/MasterElementStorage.h"
#include "pid/repositories/RepositoryTestSupport.h"
#include "pid/repositories/SorviPidElementStorage.h"
#include "pid/repositories/SorviPidSketchElementStorage.h"
#include "pid/view/ColorDefinitions.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidColorController.h"
#include "pid/view/SorviPidDeactivationHandler.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidGapHandler.h"
#include "pid/view/SorviPidIdContainer.h"
#include "pid/view/SorviPidKeyItem.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidReader.h"
#include "pid/view/SorviPidTextMarker.h"
#include "pid/view/SorviPidUiElementFactory.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/SorviPidView.h"
#include "pid/view/SorviPidZoomHandler.h"
#include "pid/view/ToSizeFitter.h"
#include "testing/core/CapturingLogger.h"
#include "testing/core/TestClock.h"

namespace qzr::pid {
namespace {

using math::types::Color;
using model::elements::ElementSource;

// None of these checks needs a scene: the functions are static, and a default SorviPidStores
// simply has no registry behind it.
TEST(SorviPidUtilitiesTest, RotationColoursCornersAndUids) {
    struct Case {
        Lintava::NTransform t;
        float degrees;
    };
    // The first three cases end at the check for a tiny B or C; the third has C = 0.3 but B =
    // 0.0005. The last passes it: A and D both give about 30 degrees, so the result is the arcsine
    // of -0.5, which is -30.
    for (const Case& c : {Case{{}, 0}, Case{{2, 0, 0, 3, 0, 0}, 0}, Case{{1, 0.0005, 0.3, 1, 0, 0}, 0},
                          Case{{0.866, 0.5, -0.5, 0.866, 0, 0}, -30}}) {
        EXPECT_NEAR(SorviPidUtilities::CalculateRotation(c.t), c.degrees, 0.01F);
    }
    // The differences add up to 0.1 + 0.1 + 0.05 = 0.25, below 0.3, although alpha differs by a
    // full 1. The next pair reaches 0.2 + 0.1 + 0.1 = 0.4.
    EXPECT_TRUE(SorviPidUtilities::ColorsNearlyEqual({1, 0, 0, 1}, {0.9F, 0.1F, 0.05F, 0}, 0.3F));
    EXPECT_FALSE(SorviPidUtilities::ColorsNearlyEqual({1, 0, 0, 1}, {0.8F, 0.1F, 0.1F, 1}, 0.3F));
    const SorviPidUtilities::Corners corners{math::types::Vector3(0, 0, 0), math::types::Vector3(0, 20, 0),
                                             math::types::Vector3(100, 20, 0),
                                             math::types::Vector3(100, 0, 0)};
    const auto rect = SorviPidUtilities::RectFromWorldCorners(corners);
    EXPECT_EQ(rect, math::types::Rect(-5, -5, 110, 30));
    // ThreeD belongs to neither of the two stores, so no store is chosen and the empty uid comes
    // back.
    EXPECT_EQ(SorviPidStores().GetUid(ElementIdentifier(3, ElementSource::ThreeD)), core::Guid::Empty());
    // The less-than sign is escaped twice here, so whatever decoding the ampersand leaves behind
    // has to be decoded as well.
    EXPECT_EQ(SorviPidUiElementFactory::HtmlDecode("a &amp;lt; b &quot;c&quot;"), "a < b \"c\"");
    // The projection falls 4 units along a segment of length 10, so the foot point is (4, 0). In
    // the next check it would fall at 14, past the end, and the end point is returned.
    const Vector2 near = SorviPidUtilities::ClosestPointOnLine({0, 0}, {10, 0}, {4, 3});
    EXPECT_EQ(near, Vector2(4, 0));
    EXPECT_EQ(SorviPidUtilities::ClosestPointOnLine({0, 0}, {10, 0}, {14, 3}), Vector2(10, 0));
}

TEST(SorviPidUiElementFactoryTest, TextSizesAndSpanWidths) {
    engine::FontLibrary fonts;
    engine::Scene scene;
    auto& factory = *engine::SceneObject::Create("Factory")->AddComponent<SorviPidUiElementFactory>(fonts);
    Lintava::Text text;
    text.Font.Size = 10;
    text.Spans = {{Lintava::Point{0, 0}, {}, "A"}};
    EXPECT_NEAR(factory.TextHeight(text), 124.2F, 1e-3F);
    text.Spans = {{Lintava::Point{0, 0}, {}, "A\nB"}};
    // The second line adds 102.6 to the 124.2 of the first, so the height is not simply the line
    // count times the height of one line.
    EXPECT_NEAR(factory.TextHeight(text), 226.8F, 1e-3F);
    EXPECT_FLOAT_EQ(SorviPidUiElementFactory::CalculateTextSize(text).width, 15.0F);
    text.Spans = {
        {Lintava::Point{0, 0}, {}, "a"}, {Lintava::Point{10, 0}, {}, "b"}, {Lintava::Point{20, 0}, {}, "c"}};
    // The spans start at 0, 10 and 20, yet the width is 30, more than the distance between the
    // first and the last start.
    EXPECT_FLOAT_EQ(SorviPidUiElementFactory::CalculateTextSize(text).width, 30.0F);
    text.Spans.clear();
    for (int i = 0; i < 8; ++i) {
        text.Spans.push_back({Lintava::Point{i * 10.0, 0}, {}, "x"});
    }
    // With eight spans the width equals the distance from the first start to the last, 70, unlike
    // the three spans above. Changing how spans are measured must keep both results.
    EXPECT_FLOAT_EQ(SorviPidUiElementFactory::CalculateTextSize(text).width, 70.0F);
}

TEST(SorviPidUiElementFactoryTest, FlatteningDropsRepeatsAndSamplesCurvesSixteenTimes) {
    engine::FontLibrary fonts;
    engine::Scene scene;
    auto& factory = *engine::SceneObject::Create("Factory")->AddComponent<SorviPidUiElementFactory>(fonts);
    Lintava::Path path;
    path.Operations = {Lintava::MoveTo{{0, 0}}, Lintava::LineTo{{10, 0}}, Lintava::LineTo{{10, 0}}};
    // The same vectors serve every call below without being cleared, so the size checks also show
    // that InitLinePathBaseValues discards what an earlier call left in them.
    std::vector<bool> moves;
    std::vector<Vector2> vertices;
    std::size_t used = 0;
    EXPECT_FALSE(factory.InitLinePathBaseValues(path, moves, vertices, used));
    EXPECT_EQ(vertices.size(), 2U);
    // A line back to its own start is a repeat too, but here both points stay, so that the path
    // still has two vertices.
    path.Operations = {Lintava::MoveTo{{5, 5}}, Lintava::LineTo{{5, 5}}};
    factory.InitLinePathBaseValues(path, moves, vertices, used);
    EXPECT_EQ(vertices.size(), 2U);
    path.Operations = {Lintava::MoveTo{{0, 0}}, Lintava::CurveTo{{0, 0}, {10, 10}, {20, 0}}};
    factory.InitLinePathBaseValues(path, moves, vertices, used);
    // The start point plus sixteen samples make 17 vertices, the last of them being the curve's
    // end.
    ASSERT_EQ(vertices.size(), 17U);
    EXPECT_EQ(vertices.back(), Vector2(20, 0));
    // One closed ring repeats its first point; a path with two rings leaves the rest to a sub-mesh.
    path.Operations = {Lintava::MoveTo{{0, 0}}, Lintava::LineTo{{10, 0}}, Lintava::LineTo{{10, 10}},
                       Lintava::ClosePath{}};
    EXPECT_FALSE(factory.InitLinePathBaseValues(path, moves, vertices, used));
    EXPECT_EQ(vertices.size(), 4U);
    EXPECT_EQ(vertices.back(), Vector2(0, 0));
    // The added ring turns the result to true, and the vertices now hold just the three corners of
    // the first ring, without the repeated start.
    path.Operations.push_back(Lintava::MoveTo{{20, 20}});
    path.Operations.push_back(Lintava::LineTo{{30, 20}});
    path.Operations.push_back(Lintava::ClosePath{});
    EXPECT_TRUE(factory.InitLinePathBaseValues(path, moves, vertices, used));
    EXPECT_EQ(vertices.size(), 3U);
    // Equals the number of operations in the first ring: one move, two lines and one close.
    EXPECT_EQ(used, 4U);
}

// The distance from p to the polyline through the points.
double DistanceToPolyline(const Lintava::Point& p, const std::vector<Lintava::Point>& line) {
    // A line of fewer than two points yields infinity, so a check that dropped too many vertices
    // fails instead of passing unnoticed.
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const double dx = line[i + 1].X - line[i].X;
        const double dy = line[i + 1].Y - line[i].Y;
        // This is the squared length. Dividing the plain dot product by it gives the position
        // along the segment as a fraction from 0 to 1, with no square root needed.
        const double length = dx * dx + dy * dy;
        // A segment of no length would divide 0 by 0; it is measured from its start point instead.
        const double t =
            length > 0.0 ? std::clamp(((p.X - line[i].X) * dx + (p.Y - line[i].Y) * dy) / length, 0.0, 1.0)
                         : 0.0;
        best = std::min(best, std::hypot(p.X - line[i].X - t * dx, p.Y - line[i].Y - t * dy));
    }
    return best;
}

// Each vertex has a scale in omitFrom, in units per pixel, from which it is left out of the
// drawing. The test draws each curve at eight scales with the vertices that remain and measures
// how far a finely sampled exact curve lies from that polyline.
TEST(SorviPidUiElementFactoryTest, ACurveLeavesOutSamplesOnlyWhileItsChordsStayWithinHalfAPixel) {
    engine::FontLibrary fonts;
    engine::Scene scene;
    auto& factory = *engine::SceneObject::Create("Factory")->AddComponent<SorviPidUiElementFactory>(fonts);
    struct Case {
        const char* what;
        Lintava::Point from, c1, c2, to;
        Lintava::NTransform transform;
    };
    // The scaled wave has the control points of the small one, so it shows that the limits are
    // worked out on transformed points; limits taken before the scaling would allow five times the
    // error.
    const Case cases[] = {
        {"small wave", {0, 0}, {10, -20}, {30, 20}, {40, 0}, {}},
        {"wide arch", {0, 0}, {0, 300}, {300, 300}, {300, 0}, {}},
        {"wave scaled five times", {0, 0}, {10, -20}, {30, 20}, {40, 0}, Lintava::NTransform::Scale(5, 5)},
        {"straight", {0, 0}, {10, 0}, {20, 0}, {30, 0}, {}},
    };
    for (const Case& c : cases) {
        Lintava::Path path;
        path.Transform = c.transform;
        path.Operations = {Lintava::MoveTo{c.from}, Lintava::CurveTo{c.c1, c.c2, c.to}};
        std::vector<bool> moves;
        std::vector<Vector2> vertices;
        std::vector<float> omitFrom;
        std::size_t used = 0;
        factory.InitLinePathBaseValues(path, moves, vertices, used, &omitFrom);
        ASSERT_EQ(omitFrom.size(), vertices.size()) << c.what;
        // Leaving out happens only through omitFrom; the vertex list itself keeps all 17 points
        // whatever the scale.
        ASSERT_EQ(vertices.size(), 17U) << c.what;
        // The curve's ends are always drawn.
        EXPECT_TRUE(std::isinf(omitFrom.front()) && std::isinf(omitFrom.back())) << c.what;
        std::vector<Lintava::Point> exact;
        // With 400 steps, every sixteenth of the parameter falls on a step, for example k = 25 at
        // 1/16, and 24 more points lie between two neighbouring sixteenths, where a chord strays
        // furthest.
        for (int k = 0; k <= 400; ++k) {
            const double t = k / 400.0;
            const double u = 1.0 - t;
            const Lintava::Point q{
                u * u * u * c.from.X + 3 * u * u * t * c.c1.X + 3 * u * t * t * c.c2.X + t * t * t * c.to.X,
                u * u * u * c.from.Y + 3 * u * u * t * c.c1.Y + 3 * u * t * t * c.c2.Y + t * t * t * c.to.Y};
            // The vertices come out already transformed, so the reference points must be
            // transformed too before distances are compared.
            exact.push_back(c.transform.TransformPoint(q));
        }
        std::size_t keptBefore = vertices.size();
        // The scales have to rise, because each count is compared with that of the scale before
        // it.
        for (const float unitsPerPixel : {0.01F, 0.1F, 0.5F, 1.0F, 2.0F, 4.0F, 16.0F, 100.0F}) {
            std::vector<Lintava::Point> kept;
            for (std::size_t i = 0; i < vertices.size(); ++i) {
                // A vertex disappears as soon as the scale reaches its limit. An infinite limit is
                // never reached, which is why the ends stay.
                if (!(unitsPerPixel >= omitFrom[i])) {
                    kept.push_back({vertices[i].x, vertices[i].y});
                }
            }
            // A larger scale never draws more points.
            EXPECT_LE(kept.size(), keptBefore) << c.what << " at " << unitsPerPixel;
            keptBefore = kept.size();
            double furthest = 0.0;
            for (const Lintava::Point& q : exact) {
                furthest = std::max(furthest, DistanceToPolyline(q, kept));
            }
            // Within half a pixel of the curve, or as close as all sixteen samples come.
            std::vector<Lintava::Point> all;
            for (const Vector2& v : vertices) {
                all.push_back({v.x, v.y});
            }
            // The error of the full set of samples is the floor for the check: at 0.01 units per
            // pixel half a pixel is only 0.005 units, which sixteen chords of a wide curve cannot
            // be expected to meet.
            double sixteen = 0.0;
            for (const Lintava::Point& q : exact) {
                sixteen = std::max(sixteen, DistanceToPolyline(q, all));
            }
            // The small allowance covers rounding, since the vertices are stored as float while
            // the reference curve is computed in double.
            EXPECT_LE(furthest, std::max(0.5 * unitsPerPixel, sixteen) + 1e-3)
                << c.what << " at " << unitsPerPixel;
        }
        if (std::string(c.what) == "straight") {
            // After the loop keptBefore holds the count at the coarsest scale, 100 units per
            // pixel, where only the two ends are left.
            EXPECT_EQ(keptBefore, 2U) << "a straight curve is one chord at any scale";
        }
        if (std::string(c.what) == "wide arch") {
            std::size_t kept = 0;
            for (const float from : omitFrom) {
                // Counts the vertices still drawn at 16 units per pixel, where the allowed error
                // is 8 units. Keeping every other one of 17 vertices, both ends included, leaves
                // 9.
                kept += 16.0F >= from ? 0 : 1;
            }
            EXPECT_EQ(kept, 9U) << "a wide curve keeps every other sample at 16 units a pixel";
        }
    }
}

TEST(SorviPidReaderTest, HoleTestSplitsOnlyOpenInnerRings) {
    Lintava::Path path;
    // A square with two triangles inside it, none of them closed. Each of the three moves starts a
    // ring, hence the three parts from SplitPath.
    path.Operations = {Lintava::MoveTo{{0, 0}},  Lintava::LineTo{{10, 0}}, Lintava::LineTo{{10, 10}},
                       Lintava::LineTo{{0, 10}}, Lintava::MoveTo{{2, 2}},  Lintava::LineTo{{3, 2}},
                       Lintava::LineTo{{3, 3}},  Lintava::MoveTo{{5, 5}},  Lintava::LineTo{{6, 5}},
                       Lintava::LineTo{{6, 6}}};
    EXPECT_TRUE(SorviPidReader::ExistsMultipleHoles(path));
    EXPECT_EQ(SorviPidReader::SplitPath(path).size(), 3U);
    Lintava::Path closed;
    for (std::size_t i = 0; i < path.Operations.size(); ++i) {
        closed.Operations.push_back(path.Operations[i]);
        // Operations 3, 6 and 9 are the last ones of the square and of the two triangles, so the
        // copy differs only in closing each ring.
        if (i == 3 || i == 6 || i == 9) {
            closed.Operations.push_back(Lintava::ClosePath{});
        }
    }
    EXPECT_FALSE(SorviPidReader::ExistsMultipleHoles(closed));
    // Three results are told apart: 1 for inside, 0 for outside and -1 for a point on the edge,
    // here (10, 5) on the right side. Testing the result as a plain truth value would take the
    // edge for inside.
    EXPECT_EQ(SorviPidReader::PointInPolygon({5, 5}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}), 1);
    EXPECT_EQ(SorviPidReader::PointInPolygon({15, 5}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}), 0);
    EXPECT_EQ(SorviPidReader::PointInPolygon({10, 5}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}), -1);
    // The scale of 2 is removed while its sign stays, so the mirrored axis remains at -1, and the
    // translation (10, 20) is carried over unscaled.
    EXPECT_EQ(SorviPidReader::CreateRotateTransform({-2, 0, 0, 2, 10, 20}),
              (Lintava::NTransform{-1, 0, 0, 1, 10, 20}));
}

TEST(SorviPidGapHandlerTest, OnlyOpaqueWhiteIsAGapObjectAndAnchorsAddUpThroughLinePaths) {
    engine::Scene scene;
    auto* outer = engine::Canvas::CreateObject("Outer", *engine::SceneObject::Create("Root"));
    outer->setAnchoredPosition({10, 20});
    auto* outerLine = outer->sceneObject().AddComponent<SorviPidLinePath>();
    // Only the outer object gets a colour part; the last check of this test depends on the inner
    // one having none.
    auto* part = outer->sceneObject().AddComponent<SorviPidColor>();
    auto* inner = engine::Canvas::CreateObject("Inner", outer->sceneObject());
    inner->setAnchoredPosition({1, 2});
    auto* innerLine = inner->sceneObject().AddComponent<SorviPidLinePath>();
    // The inner position (1, 2) is added to that of the enclosing line path, (10, 20). The root
    // has no line path and adds nothing to the outer one.
    EXPECT_EQ(SorviPidGapHandler::GetLinePathsAbsoluteAnchoredPosition(*innerLine), Vector2(11, 22));
    EXPECT_EQ(SorviPidGapHandler::GetLinePathsAbsoluteAnchoredPosition(*outerLine), Vector2(10, 20));
    // White is matched exactly: half transparency or a red of 0.99 is enough to fail, so a
    // tolerant colour comparison would break this.
    for (const auto& [colour, white] : std::vector<std::pair<Color, bool>>{
             {Color(1, 1, 1, 1), true}, {Color(1, 1, 1, 0.5F), false}, {Color(0.99F, 1, 1, 1), false}}) {
        part->SetInitialColor(colour);
        EXPECT_EQ(SorviPidGapHandler::IsGapObject(*outerLine), white) << colour.r << " " << colour.a;
    }
    // Without a colour part of its own, a line path is no gap object, and the colour of its parent
    // is not consulted.
    EXPECT_FALSE(SorviPidGapHandler::IsGapObject(*innerLine));
}

TEST(SorviPidElementContainerTest, TwoLinePathsWithOneIdKeepTheFirstAndLogOnce) {
    engine::FontLibrary fonts;
    engine::Scene scene;
    auto* root = engine::SceneObject::Create("Sheet");
    auto* container = root->AddComponent<SorviPidElementContainer>();
    const ElementIdentifier id(4, ElementSource::SorviPid);
    const ElementIdentifier parent(9, ElementSource::SorviPid);
    std::vector<SorviPidLinePath*> lines;
    for (int i = 0; i < 2; ++i) {
        auto* object = engine::SceneObject::Create("line" + std::to_string(i), root);
        lines.push_back(object->AddComponent<SorviPidLinePath>());
        auto* ids = object->AddComponent<SorviPidIdContainer>();
        ids->SetId(id);
        ids->SetParentId(parent);
    }
    // The capture has to exist before the lines are added, as the message is logged while the
    // second one goes in.
    testing::ScopedLogCapture log;
    container->AddLinePath(lines[0]);
    container->AddLinePath(lines[1]);
    // The lookup by id keeps the first line, but the second is not lost: it still appears among
    // all paths and among the children of the parent.
    EXPECT_EQ(container->GetPath(id), lines[0]);
    EXPECT_EQ(container->AllPaths().size(), 2U);
    EXPECT_EQ(container->GetChildrenPaths(parent).size(), 2U);
    EXPECT_TRUE(log->Contains("A entry for this key is already existing"));

    std::vector<engine::TextGraphic*> texts;
    for (int i = 0; i < 2; ++i) {
        auto* object = engine::SceneObject::Create("text" + std::to_string(i), root);
        texts.push_back(object->AddComponent<engine::TextGraphic>(fonts));
        object->AddComponent<SorviPidIdContainer>()->SetId(id);
    }
    container->AddText(texts[0]);
    container->AddText(texts[1]);
    // Unlike line paths, several texts may share an id, and they come back in the order in which
    // they were added.
    EXPECT_EQ(*container->GetTexts(id), texts);
    // The empty id names no element, yet the text leaves the list of its own id and the other text
    // stays, so removal does not depend on the caller passing the right id.
    container->RemoveTextById(texts[0], ElementIdentifier::Empty);
    EXPECT_EQ(*container->GetTexts(id), std::vector<engine::TextGraphic*>{texts[1]});
    container->AddText(texts[0]);
    // Both texts are in the list again at this point, but removing one of them this way leaves no
    // list for the id at all. RemoveTextById above takes out the single text only.
    container->RemoveText(texts[0], ElementIdentifier::Empty);
    EXPECT_EQ(container->GetTexts(id), nullptr);
}

TEST(SorviPidElementContainerTest, TheColourKeyIsColouredWithTheSheet) {
    engine::FontLibrary fonts;
    engine::Scene scene;
    auto* root = engine::SceneObject::Create("Sheet");
    auto* container = root->AddComponent<SorviPidElementContainer>();
    auto* rectangle = engine::SceneObject::Create("key", root);
    auto* text = engine::SceneObject::Create("key text", root);
    text->AddComponent<engine::TextGraphic>(fonts);
    auto* rectangleColor = rectangle->AddComponent<SorviPidColor>();
    auto* textColor = text->AddComponent<SorviPidColor>();
    container->AddKeyColorRect(rectangle->AddComponent<SorviPidKeyItem>());
    container->AddKey(text->AddComponent<SorviPidKeyTextItem>());
    // Key texts and key rectangles are kept in separate lists, so each count is 1 and not 2.
    EXPECT_EQ(container->AllKeyItems().size(), 1U);
    EXPECT_EQ(container->AllKeyColorRectItems().size(), 1U);
    // The rectangle was added first, so the order seen here comes from the kind of item and not
    // from the order of adding.
    EXPECT_EQ(container->GetAllPathsAndTexts(), (std::vector<SorviPidColor*>{textColor, rectangleColor}))
        << "key texts come before key rectangles";
}

TEST(SorviPidUtilitiesTest, TheWidthOfATextIsATenthOfItsAdvancesAndAFitterTakesItsSize) {
    engine::FontLibrary fonts;
    engine::Scene scene;
    auto* canvas = engine::SceneObject::Create("Canvas");
    engine::RectTransform* source = engine::Canvas::CreateObject("source", *canvas);
    auto* text = source->sceneObject().AddComponent<engine::TextGraphic>(fonts);
    text->setFontSize(20.0F);
    text->setText("ab");
    // Measures the two characters one after the other on the same TextGraphic, which changes its
    // text on the way.
    const float single = [&] {
        text->setText("a");
        const float a = SorviPidUtilities::CalculateWidthOfText(*text);
        text->setText("b");
        return a + SorviPidUtilities::CalculateWidthOfText(*text);
    }();
    // The measurement above left "b" in the graphic; without this line the sum would be compared
    // with the width of one character.
    text->setText("ab");
    EXPECT_GT(single, 0.0F);
    EXPECT_FLOAT_EQ(SorviPidUtilities::CalculateWidthOfText(*text), single) << "advances of each character";
    text->setText("a");
    // For a single character there is no neighbour to kern with, so the summed advance and the
    // preferred width differ only by the factor of ten.
    EXPECT_NEAR(SorviPidUtilities::CalculateWidthOfText(*text), text->preferredWidth() / 10.0F, 1e-4F);

    // A short text is fitted to the minimum size; a long one to its own width.
    engine::RectTransform* own = engine::Canvas::CreateObject("fitted", *canvas);
    auto* fitter = own->sceneObject().AddComponent<ToSizeFitter>();
    fitter->ElementToTakeSizeFrom = source;
    testing::TestClock clock;
    core::ExecutionController executor;
    // At size 4 a single letter is smaller than the minimum of 20 by 10, so the minimum is what
    // the fitter must apply.
    text->setFontSize(4.0F);
    // Eighty frames of a sixtieth of a second move the test clock on by about 1.3 seconds, within
    // which the fitter adapts without Fit being called.
    for (int i = 0; i < 80; ++i) {
        clock.Advance(1.0 / 60.0);
        engine::Application::Frame(executor);
    }
    EXPECT_FLOAT_EQ(own->rect().width, 20.0F);
    EXPECT_FLOAT_EQ(own->rect().height, 10.0F);
    text->setFontSize(40.0F);
    text->setText("a long heading");
    // A direct call takes effect at once, with no frame in between.
    fitter->Fit();
    EXPECT_NEAR(own->rect().width, text->preferredWidth(), 1e-3F);

    testing::ScopedLogCapture log;
    auto* lonely = engine::SceneObject::Create("lonely", canvas)->AddComponent<ToSizeFitter>();
    // One frame is enough for a fitter without a source to log its message and switch itself off,
    // so it does not repeat the attempt in every later frame.
    engine::Application::Frame(executor);
    EXPECT_FALSE(lonely->enabled());
    EXPECT_TRUE(log->Contains("Trying to use ToSizeFitter without elementToTakeSizeFrom..."));
}

}  // namespace
}  // namespace qzr::pid
