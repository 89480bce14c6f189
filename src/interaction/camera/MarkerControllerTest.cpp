/*
 * Checks the marker on a small scene of a picture and a child marker object. Most cases place the
 * marker by its local position, call Initialize or send pointer events by hand, and then read the
 * shared point back. The fixture has no canvas, so pointer positions there count as world
 * positions; the last case builds a canvas with a camera to cover the conversion from screen
 * pixels.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui2d/Canvas.h"
#include "engine/ui2d/RectTransform.h"
#include "interaction/camera/MarkerController.h"

namespace qzr::interaction {
namespace {

using math::Vector2D;
using math::types::Vector2;
using math::types::Vector3;

// The tolerance absorbs the error of positions that pass through float before they reach the
// point's doubles.
void ExpectTwoD(const MappedCoordinates& point, double x, double y) {
    EXPECT_NEAR(point.TwoD.X, x, 1e-6);
    EXPECT_NEAR(point.TwoD.Y, y, 1e-6);
}

PointerEventData Pointer(float x, float y) {
    PointerEventData data;
    data.position = {x, y};
    return data;
}

// A 200 x 100 picture whose local origin is its centre, with a marker on it.
class MarkerControllerTest : public ::testing::Test {
protected:
    MarkerControllerTest() {
        picture = engine::SceneObject::Create("Picture");
        markerObject = engine::SceneObject::Create("Marker", picture);
        marker = markerObject->AddComponent<MarkerController>();
    }
    void Place(float x, float y) { markerObject->transform().setLocalPosition({x, y, 0}); }

    engine::Scene scene;
    engine::SceneObject* picture = nullptr;
    engine::SceneObject* markerObject = nullptr;
    MarkerController* marker = nullptr;
    std::shared_ptr<MappedCoordinates> point = std::make_shared<MappedCoordinates>();
};

TEST_F(MarkerControllerTest, TheLocalPositionBecomesImageCoordinatesWithYGrowingDownwards) {
    struct Case {
        Vector2 local;
        double x, y;
    };
    // The corners pin down both the shift by half the size and the flip of y; the last row is off
    // both axes, so swapped axes or a wrong sign would show.
    const Case cases[] = {
        {{-100, -50}, 0.0, 1.0},  // bottom left corner
        {{0, 0}, 0.5, 0.5},       // centre
        {{100, 50}, 1.0, 0.0},    // top right corner
        {{50, -25}, 0.75, 0.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.local.x << ", " << c.local.y);
        Place(c.local.x, c.local.y);
        marker->Initialize(point, {200, 100});
        ExpectTwoD(*point, c.x, c.y);
    }
}

TEST_F(MarkerControllerTest, ADragMovesTheMarkerWithThePointerWithoutJumpingAndWritesThePoint) {
    Place(10, 20);
    marker->Initialize(point, {200, 100});
    // Grabbed off its centre: the offset is kept while dragging.
    marker->OnPointerDown(Pointer(15, 25));
    // A drag event at the very place of the grab has to leave the marker still; without the stored
    // offset it would jump to (15, 25).
    marker->OnDrag(Pointer(15, 25));
    EXPECT_TRUE(markerObject->transform().localPosition() == Vector3(10, 20, 0));
    // The grab left an offset of (10, 20) - (15, 25) = (-5, -5), so the pointer at (-85, -5) puts
    // the marker at (-90, -10). In the picture that is 10 / 200 = 0.05 and 1 - 40 / 100 = 0.6.
    marker->OnDrag(Pointer(-85, -5));
    EXPECT_TRUE(markerObject->transform().localPosition() == Vector3(-90, -10, 0));
    ExpectTwoD(*point, 0.05, 0.6);
    // Only the picture position is the marker's to write.
    EXPECT_TRUE(point->ThreeD == math::Vector3D());
}

TEST_F(MarkerControllerTest, ComparesPointsByTheirPicturePositionWithinTheTolerance) {
    Place(0, 0);
    marker->Initialize(point, {200, 100});
    MappedCoordinates other;
    // The marker at the centre holds (0.5, 0.5). The two offsets, 1e-6 and 1e-4, lie on either
    // side of the tolerance with which Vector2D compares, so tightening or loosening it beyond
    // them fails here.
    other.TwoD = Vector2D(0.5, 0.5 + 1e-6);
    EXPECT_TRUE(marker->Compare(other));
    other.TwoD = Vector2D(0.5, 0.5 + 1e-4);
    EXPECT_FALSE(marker->Compare(other));
    auto* unset = engine::SceneObject::Create("Unset", picture)->AddComponent<MarkerController>();
    EXPECT_FALSE(unset->Compare(other));  // no point yet
}

TEST_F(MarkerControllerTest, AnEmptyPictureLeavesThePointAsItWas) {
    // A start value other than the default makes an unwanted write visible. With a size of zero
    // CalculatePosition returns before it divides.
    point->TwoD = Vector2D(0.25, 0.25);
    Place(10, 10);
    marker->Initialize(point, {0, 0});
    ExpectTwoD(*point, 0.25, 0.25);
}

TEST_F(MarkerControllerTest, OnACanvasThePointerIsTakenFromScreenPixelsThroughTheCanvasCamera) {
    engine::Screen::SetSize(800, 600);
    engine::SceneObject* root = engine::SceneObject::Create("Canvas");
    auto* canvas = root->AddComponent<engine::Canvas>();
    canvas->setSize({400, 300});  // two screen pixels to a canvas unit
    canvas->setWorldCamera(engine::SceneObject::Create("Eye")->AddComponent<engine::Camera>());
    picture->SetParent(root, false);
    picture->AddComponent<engine::RectTransform>()->setSizeDelta({200, 100});
    Place(0, 0);
    marker->Initialize(point, {200, 100});
    // The grab is at the centre of the 800 x 600 screen, where the marker sits. The drag moves 100
    // pixels right and 50 down, which at two pixels to a unit is (50, -25) on the canvas, hence
    // 0.75 and 0.75 in the picture.
    marker->OnPointerDown(Pointer(400, 300));
    marker->OnDrag(Pointer(500, 250));
    const Vector3 local = markerObject->transform().localPosition();
    EXPECT_NEAR(local.x, 50.0F, 1e-3F);
    EXPECT_NEAR(local.y, -25.0F, 1e-3F);
    ExpectTwoD(*point, 0.75, 0.75);
}

}  // namespace
}  // namespace qzr::interaction
