// The pins of the mapping view: pairs made, selected and deleted by index with their colours, the page
// coordinates of each mapping type, the pairs a stored mapping restores, the pair that goes with the
// measuring mode, and the border lines of the visible page part.

#include <gtest/gtest.h>

#include <cmath>

#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/Scene.h"
#include "tools/ToolsInstaller.h"
#include "tools/mapping/PageVisibleBorderHandler.h"
#include "tools/mapping/TwoDThreeDMappingMeasureController.h"
#include "tools/measuring/Measurements.h"

namespace qzr::tools {
namespace {

using math::types::Color;
using math::types::Rect;
using math::types::Vector2;
using math::types::Vector3;

// Stands in for the page view with a page of 200 by 100 units. Centring requests are recorded
// instead of carried out, so a test can read the fractions it was asked for.
struct FakePageViewer : IMappingPageViewer {
    Vector2 Size{200, 100};
    std::optional<Vector2> Placement = Vector2(150, 50);
    std::vector<Vector2> Centred;
    Vector2 PageSize() const override { return Size; }
    std::optional<Vector2> PlacementPoint() const override { return Placement; }
    void CenterToPdfPageCoordinate(const Vector2& fraction) override { Centred.push_back(fraction); }
};

class MappingPinsTest : public ::testing::Test {
protected:
    // The controller gets a callback that reads the pose at each call and a plain pointer to the
    // viewer, so both must outlive it.
    MappingPinsTest() {
        pins.SetCameraProvider([this] { return pose; });
        pins.SetPageViewer(&viewer);
    }
    // The locator is static and would carry registrations into the next test. This body runs
    // before the members are destroyed, so the locator is emptied while they still exist.
    ~MappingPinsTest() override { core::InstanceLocator::ClearAll(); }

    core::GuiStateHandler state;
    engine::Scene scene;
    // Looks along +z from z = -10. A new model point goes 5 ahead and 1.5 to the left, so it lands
    // at z = -10 + 5 = -5 and x = -1.5, the position the first test expects.
    MeasureCameraPose pose{{0, 0, -10}, {0, 0, 1}, {1, 0, 0}};
    FakePageViewer viewer;
    // Declared last, so it is destroyed first, before the viewer and the pose it refers to.
    TwoDThreeDMappingMeasureController pins{nullptr, ProgramMeasureRaycasting()};
};

void ExpectColor(const Color& actual, const Color& expected) {
    EXPECT_FLOAT_EQ(actual.r, expected.r);
    EXPECT_FLOAT_EQ(actual.g, expected.g);
    EXPECT_FLOAT_EQ(actual.b, expected.b);
    EXPECT_FLOAT_EQ(actual.a, expected.a);
}

TEST_F(MappingPinsTest, FourPairsAreMadeInTheirColoursAndAFifthChangesNothing) {
    std::vector<int> raised;
    // Subscribed before the first pair is made, so the list shows that making pair 0 raises
    // nothing: the event tells of a change, and the index was 0 already.
    pins.CurrentIndexChanged.Subscribe([&](int index) { raised.push_back(index); });
    // One round more than there are colours. The fifth call must neither add a pair nor move the
    // current index nor raise the event.
    for (int i = 0; i < 5; ++i) {
        pins.CreateMappingMeasurement();
    }
    EXPECT_EQ(pins.PairIndexes(), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(pins.CurrentIndex(), 3);
    EXPECT_EQ(raised, (std::vector<int>{1, 2, 3})) << "index 0 was current from the start";
    EXPECT_EQ(pins.ExistingMappingCount(), 4);
    // The colour belongs to the index, not to the order of creation: red, green, blue and yellow
    // for 0 to 3. The model point's tint has to agree with it.
    const Color expected[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 235.0F / 255, 4.0F / 255, 1}};
    for (int i = 0; i < 4; ++i) {
        ExpectColor(pins.GetColorForIndex(i), expected[i]);
        ASSERT_NE(pins.ThreeDNode(i), nullptr);
        ASSERT_TRUE(pins.ThreeDNode(i)->Node()->Tint.has_value());
        ExpectColor(*pins.ThreeDNode(i)->Node()->Tint, expected[i]);
        EXPECT_EQ(pins.ThreeDNode(i)->Node()->Label, nullptr) << "no coordinate label on a pin";
        // Model points ahead of the camera and to its left; page points where the view shows the page.
        EXPECT_EQ(pins.ThreeDNode(i)->Node()->Position(), Vector3(-1.5F, 0, -5));
        EXPECT_EQ(pins.TwoDNode(i)->Position(), Vector2(150, 50));
    }
    // Outside 0 to 3 the answer is white and not an error; -1 does occur, as the current index
    // when no pair is left.
    ExpectColor(pins.GetColorForIndex(-1), Color(1, 1, 1, 1));
    ExpectColor(pins.GetColorForIndex(4), Color(1, 1, 1, 1));
}

TEST_F(MappingPinsTest, AFreedIndexIsTakenAgainAndPairsListInIndexOrder) {
    // Page x is ten times model x in each pair. That link lets the loop below tell whether a model
    // point is still listed beside its own page point.
    for (int i = 0; i < 4; ++i) {
        pins.CreateMappingMeasurement(Vector3(static_cast<float>(i), 0, 0), Vector2(10.0F * i, 0));
    }
    pins.SetCurrentIndex(1);
    pins.DeleteMappingMeasurement();
    EXPECT_EQ(pins.CurrentIndex(), 0) << "the smallest index left";
    // Index 1 is the lowest free one, so the new pair takes it together with its green, although 2
    // and 3 exist. It keeps the rule of page x being ten times model x.
    pins.CreateMappingMeasurement(Vector3(7, 0, 0), Vector2(70, 0));
    EXPECT_EQ(pins.CurrentIndex(), 1);
    ExpectColor(*pins.ThreeDNode(1)->Node()->Tint, Color(0, 1, 0, 1));
    const auto pairs = pins.GetCoordinates(MappingType::Orthogonal);
    ASSERT_EQ(pairs.size(), 4U);
    // The new pair, 7, stands second: the list follows the indexes and not the time of creation.
    // Its page x of 70 points is expected as 70 / 72 * 0.0254, about 0.0247 metres.
    const double model[] = {0, 7, 2, 3};
    for (std::size_t k = 0; k < 4; ++k) {
        EXPECT_DOUBLE_EQ(pairs[k].ThreeD.X, model[k]);
        EXPECT_NEAR(pairs[k].TwoD.X, model[k] * 10 / 72 * 0.0254, 1e-7) << "beside its own page point";
    }
}

TEST_F(MappingPinsTest, DeletingFallsBackToTheSmallestIndexLeftThenToNone) {
    for (int i = 0; i < 3; ++i) {
        pins.CreateMappingMeasurement();
    }
    // From pairs 0, 1 and 2, deleting 1 makes 0 current, and deleting 2 leaves 0 current again.
    // Removing the last pair gives -1, after which a further deletion has nothing to act on.
    pins.SetCurrentIndex(1);
    pins.DeleteMappingMeasurement();
    pins.SetCurrentIndex(2);
    pins.DeleteMappingMeasurement();
    EXPECT_EQ(pins.PairIndexes(), (std::vector<int>{0}));
    EXPECT_EQ(pins.CurrentIndex(), 0);
    pins.DeleteMappingMeasurement();
    EXPECT_TRUE(pins.PairIndexes().empty());
    EXPECT_EQ(pins.CurrentIndex(), -1);
    EXPECT_TRUE(pins.GetMeasurements().empty());
    pins.DeleteMappingMeasurement();
    EXPECT_EQ(pins.CurrentIndex(), -1) << "nothing selected, nothing deleted";
    // Focusing a pair that does not exist is answered with false, without a throw.
    EXPECT_FALSE(pins.Focus3DNode(0));
}

TEST_F(MappingPinsTest, MovingEitherPointOfAPairSelectsIt) {
    for (int i = 0; i < 3; ++i) {
        pins.CreateMappingMeasurement();
    }
    // Pair 2 is current after the loop. Setting the node's position directly is enough to select
    // pair 0, so the controller follows the node itself and not just its own calls.
    pins.ThreeDNode(0)->Node()->SetPosition(Vector3(4, 4, 4));
    EXPECT_EQ(pins.CurrentIndex(), 0);
    // A drag is added to the position: (150, 50) plus (5, -5) is (155, 45).
    pins.TwoDNode(1)->Drag(Vector2(5, -5));
    EXPECT_EQ(pins.CurrentIndex(), 1);
    EXPECT_EQ(pins.TwoDNode(1)->Position(), Vector2(155, 45));
    // The viewer is given fractions of the page, not page units: 155 / 200 = 0.775 and 45 / 100 =
    // 0.45, with y not turned over.
    pins.Focus2DNode(1);
    ASSERT_EQ(viewer.Centred.size(), 1U);
    EXPECT_FLOAT_EQ(viewer.Centred[0].x, 155.0F / 200);
    EXPECT_FLOAT_EQ(viewer.Centred[0].y, 45.0F / 100);
}

TEST_F(MappingPinsTest, TheMeasuringModeSwitchedOffTakesWholePairs) {
    state.Set(core::ConfigKey::Measure, core::Value(true));
    pins.CreateMappingMeasurement();
    pins.CreateMappingMeasurement();
    // Leaving the measuring mode takes the model points away, and each page point has to go with
    // its partner; a page point left behind would keep its index occupied.
    state.Set(core::ConfigKey::Measure, core::Value(false));
    EXPECT_TRUE(pins.PairIndexes().empty());
    EXPECT_EQ(pins.TwoDNode(0), nullptr) << "no page point without its model point";
    EXPECT_EQ(pins.CurrentIndex(), -1);
    EXPECT_TRUE(pins.GetCoordinates(MappingType::Picture).empty());
    // Pairs can be made again with the mode still off, and numbering starts at 0 because every
    // index was freed.
    pins.CreateMappingMeasurement();
    EXPECT_EQ(pins.PairIndexes(), (std::vector<int>{0}));
}

TEST_F(MappingPinsTest, PagePointsBecomeTheCoordinatesOfEachMappingTypeAndBack) {
    struct Case {
        MappingType Type;
        Vector2 Page;
        Vector2 Mapped;
    };
    // On the 200 by 100 page a picture takes plain fractions. A 360 picture takes angles that fall
    // from left to right and with growing y: x = 0 is 180, x = 200 is -180, and the middle is 0.
    // An orthogonal plan takes metres at 72 points to the inch, so 72 points are 0.0254.
    const Case cases[] = {
        {MappingType::Picture, {100, 50}, {0.5F, 0.5F}},
        {MappingType::Picture, {0, 100}, {0, 1}},
        {MappingType::Picture360, {0, 0}, {180, 90}},
        {MappingType::Picture360, {200, 100}, {-180, -90}},
        {MappingType::Picture360, {100, 50}, {0, 0}},
        {MappingType::Orthogonal, {72, 144}, {0.0254F, 0.0508F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Type));
        // Clears the previous row's pair, so exactly one pair is listed and it is this row's.
        pins.DeleteCompleteMappingMeasurement();
        pins.CreateMappingMeasurement(Vector3(1, 2, 3), c.Page);
        const auto pairs = pins.GetCoordinates(c.Type);
        ASSERT_EQ(pairs.size(), 1U);
        EXPECT_NEAR(pairs[0].TwoD.X, c.Mapped.x, 1e-5);
        EXPECT_NEAR(pairs[0].TwoD.Y, c.Mapped.y, 1e-5);
        // Converting back must return the page point. The tolerance is wider than above because
        // page units run up to 200 while the mapped values are single floats.
        const Vector2 back =
            TwoDThreeDMappingMeasureController::ConfigToUI2DCoordinate(c.Mapped, viewer.Size, c.Type, 26);
        EXPECT_NEAR(back.x, c.Page.x, 1e-3);
        EXPECT_NEAR(back.y, c.Page.y, 1e-3);
    }
    EXPECT_EQ(TwoDThreeDMappingMeasureController::ConfigToUI2DCoordinate(Vector2(3, 4), viewer.Size,
                                                                         static_cast<MappingType>(7), 26),
              Vector2(3, 4))
        << "an unknown type leaves the coordinate";
}

TEST_F(MappingPinsTest, AStoredPairIsRestoredInEngineeringAndPageCoordinates) {
    MappedCoordinates stored;
    // As fractions of the 200 by 100 page this is (50, 75), the position expected of the page
    // point below.
    stored.TwoD = math::Vector2D(0.25, 0.75);
    stored.ThreeD = math::Vector3D(1, 2, 3);
    IMappingMeasurementPoints& points = pins;
    points.CreateMappingMeasurement(MappingType::Picture, stored, viewer.Size, 26);
    ASSERT_NE(pins.ThreeDNode(0), nullptr);
    EXPECT_EQ(pins.ThreeDNode(0)->Node()->Position(), Vector3(1, 3, 2)) << "engineering z is scene y";
    EXPECT_EQ(pins.TwoDNode(0)->Position(), Vector2(50, 75));
    // Reading the pair out undoes both conversions: y and z are swapped back, so Z is 3 again, and
    // the page point becomes a fraction.
    const auto pairs = pins.GetCoordinates(MappingType::Picture);
    ASSERT_EQ(pairs.size(), 1U);
    EXPECT_DOUBLE_EQ(pairs[0].ThreeD.Z, 3);
    EXPECT_NEAR(pairs[0].TwoD.Y, 0.75, 1e-6);
}

TEST_F(MappingPinsTest, ATypeOrPinningChangeIsToldOnlyWhenItChanges) {
    std::vector<MappingType> types;
    std::vector<OrthogonalMappingAxisPinning> pinnings;
    // The handler asks the controller for the type while it is being told, so the setter has to
    // store the value before it raises the event.
    pins.CurrentMappingTypeChanged.Subscribe([&](MappingType type) {
        EXPECT_EQ(pins.CurrentMappingType(), type) << "stored before it is told";
        types.push_back(type);
    });
    pins.CurrentOrthogonalMappingAxisPinningChanged.Subscribe(
        [&](OrthogonalMappingAxisPinning pinning) { pinnings.push_back(pinning); });
    // Picture is the type from the start, so this call is silent, and so is the repeated
    // Orthogonal. Three calls leave one event.
    pins.SetCurrentMappingType(MappingType::Picture);
    pins.SetCurrentMappingType(MappingType::Orthogonal);
    pins.SetCurrentMappingType(MappingType::Orthogonal);
    pins.SetCurrentOrthogonalMappingAxisPinning(OrthogonalMappingAxisPinning::XY);
    pins.SetCurrentOrthogonalMappingAxisPinning(OrthogonalMappingAxisPinning::XY);
    EXPECT_EQ(types, (std::vector<MappingType>{MappingType::Orthogonal}));
    EXPECT_EQ(pinnings, (std::vector<OrthogonalMappingAxisPinning>{OrthogonalMappingAxisPinning::XY}));
}

TEST(PageVisibleBorderHandlerTest, LinesArePlacedForTheVisibleRectangleAndReadBack) {
    struct Case {
        Rect Border;
        Vector2 West, South, East, North;
        float FractionWest, FractionSouth, FractionEast, FractionNorth;
    };
    // The rectangle is x, y, width and height in page fractions. In the second row west lies at
    // 0.1 * 200 = 20 and south at 0.2 * 100 = 20. The right edge is at 0.1 + 0.5 = 0.6, so east is
    // 0.4 * 200 = 80 inward, written -80; north is likewise -20. The fractions are the same
    // distances without a sign.
    const Case cases[] = {
        {{0, 0, 1, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, 0, 0, 0, 0},
        {{0.1F, 0.2F, 0.5F, 0.6F}, {20, 0}, {0, 20}, {-80, 0}, {0, -20}, 0.1F, 0.2F, 0.4F, 0.2F},
    };
    for (const Case& c : cases) {
        PageVisibleBorderHandler west(VisibleBorder::West);
        PageVisibleBorderHandler south(VisibleBorder::South);
        PageVisibleBorderHandler east(VisibleBorder::East);
        PageVisibleBorderHandler north(VisibleBorder::North);
        // Each line is given the whole rectangle and takes from it the side it was built for.
        for (PageVisibleBorderHandler* line : {&west, &south, &east, &north}) {
            line->Init(Vector2(200, 100), c.Border);
        }
        EXPECT_NEAR(west.AnchoredPosition().x, c.West.x, 1e-4);
        EXPECT_NEAR(south.AnchoredPosition().y, c.South.y, 1e-4);
        EXPECT_NEAR(east.AnchoredPosition().x, c.East.x, 1e-4);
        EXPECT_NEAR(north.AnchoredPosition().y, c.North.y, 1e-4);
        EXPECT_NEAR(west.GetFractionalBorderSize(), c.FractionWest, 1e-6);
        EXPECT_NEAR(south.GetFractionalBorderSize(), c.FractionSouth, 1e-6);
        EXPECT_NEAR(east.GetFractionalBorderSize(), c.FractionEast, 1e-6);
        EXPECT_NEAR(north.GetFractionalBorderSize(), c.FractionNorth, 1e-6);
    }
}

TEST(PageVisibleBorderHandlerTest, ALineMovesOnlyAcrossItselfAndStopsAtTheFarEdge) {
    PageVisibleBorderHandler north(VisibleBorder::North);
    north.Init(Vector2(200, 100), Rect(0, 0, 1, 1));
    north.Drag(Vector2(30, 0));
    EXPECT_EQ(north.AnchoredPosition(), Vector2(0, 0)) << "sideways does not move a north line";
    north.Drag(Vector2(0, 10));
    EXPECT_EQ(north.AnchoredPosition(), Vector2(0, 0)) << "not beyond its own edge";
    // A north line moves inward with negative y: 30 of 100 is 0.3. The next drag would go far past
    // the page and is held at the full height, 1.0.
    north.Drag(Vector2(0, -30));
    EXPECT_FLOAT_EQ(north.GetFractionalBorderSize(), 0.3F);
    north.Drag(Vector2(0, -500));
    EXPECT_FLOAT_EQ(north.GetFractionalBorderSize(), 1.0F) << "stops at the opposite edge";
    PageVisibleBorderHandler east(VisibleBorder::East);
    east.Init(Vector2(200, 100), Rect(0, 0, 1, 1));
    // Only the x part counts for an east line, so the 40 is dropped. Its offset is measured from
    // the right edge, which puts it at 200 - 50 = 150 on the page.
    east.Drag(Vector2(-50, 40));
    EXPECT_EQ(east.AnchoredPosition(), Vector2(-50, 0));
    EXPECT_FLOAT_EQ(east.PagePosition(), 150);
}

TEST(PageVisibleBorderHandlerTest, TheControllerReadsTheDraggedLinesAndKeepsThemApart) {
    TwoDToThreeDController mapping(nullptr, {}, nullptr);
    auto& lines = mapping.VisiblePageBorders();
    ASSERT_EQ(lines.size(), 4U);
    for (PageVisibleBorderHandler& line : lines) {
        line.Init(Vector2(200, 100), Rect(0, 0, 1, 1));
    }
    // Finds a line by its side, so the test does not depend on the order in which the controller
    // keeps them. A missing side throws and fails the test.
    auto line = [&](VisibleBorder side) -> PageVisibleBorderHandler& {
        for (PageVisibleBorderHandler& l : lines) {
            if (l.BorderType == side) {
                return l;
            }
        }
        throw std::logic_error("no line");
    };
    // West moves in by 20 / 200 = 0.1 and north by 40 / 100 = 0.4, which leaves a width of 0.9 and
    // a height of 0.6. Only the north line gets a pointer exit, yet the west drag counts too: one
    // exit reads all four lines.
    line(VisibleBorder::West).Drag(Vector2(20, 0));
    line(VisibleBorder::North).Drag(Vector2(0, -40));
    line(VisibleBorder::North).PointerExit();
    const Rect& b = mapping.VisibleBorder();
    EXPECT_FLOAT_EQ(b.x, 0.1F);
    EXPECT_FLOAT_EQ(b.y, 0);
    EXPECT_FLOAT_EQ(b.width, 0.9F);
    EXPECT_FLOAT_EQ(b.height, 0.6F);
    // The east line dragged past the west one: the border keeps a sliver and the lines follow it.
    line(VisibleBorder::East).Drag(Vector2(-190, 0));
    // The drag puts east at 200 - 190 = 10, left of west at 20, so the plain difference would be a
    // width of -0.05. The exit is where that is corrected and the line is moved to match the
    // border kept.
    line(VisibleBorder::East).PointerExit();
    EXPECT_GT(mapping.VisibleBorder().width, 0);
    EXPECT_NEAR(line(VisibleBorder::East).PagePosition(),
                (mapping.VisibleBorder().x + mapping.VisibleBorder().width) * 200, 1e-3);
}

}  // namespace
}  // namespace qzr::tools
