// The mapper: the picture angles and field of view of a focal length, the tile grid, axis pinning, the
// camera of a photo found again from pins of a known camera, a flat page laid onto its plane at its scale,
// the projections' table, and the drag of a projection along its normal.

#include <gtest/gtest.h>

#include <cmath>

#include "core/jobs/ExecutionController.h"
#include "engine/Application.h"
#include "engine/device/NullGraphicsDevice.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "math/conversions/CoordinateConversions.h"
#include "pid/view/IPdfRenderer.h"
#include "testing/core/TestClock.h"
#include "tools/ToolsInstaller.h"
#include "tools/mapping/TwoDToThreeDMapper.h"

namespace qzr::tools {
namespace {

using math::Vector2D;
using math::Vector3D;
using math::types::Vector3;

// Takes every render request and never answers.
struct SilentRenderer : pid::IPdfRenderer {
    // A null job here, with the callback dropped, leaves a page request open for good, so the
    // tests can look at the planes as they stand before any picture arrives.
    std::shared_ptr<pid::PdfRenderJob> RenderPartialPageToTexture2DAsynchronous(
        std::int32_t, std::int32_t, const math::types::Rect&, const pid::PartialPageRenderInfo&,
        RenderCallback) override {
        return nullptr;
    }
    std::shared_ptr<pid::PdfRenderJob> RenderPageToTexture2DAsynchronous(std::int32_t, std::int32_t,
                                                                         RenderCallback) override {
        return nullptr;
    }
    std::shared_ptr<engine::Texture2D> CreateTexture(const pid::AsyncTextureCreatorInfo&) override {
        return nullptr;
    }
    std::shared_ptr<pid::PdfRenderJob> ReadHyperlinksAsynchronous(std::int32_t, LinksCallback) override {
        return nullptr;
    }
};

// The tile cases pin down the rounding and the limits: 62.5 · 0.04 = 2.5 goes to the even 2 while
// 87.5 · 0.04 = 3.5 goes to the even 4, 0.2 and 0 are raised to 1, and 100 is cut to 7.
TEST(TwoDToThreeDMapperMathsTest, TilesFocalLengthsAndAngles) {
    struct Tiles {
        double PageMetres, Scale;
        int Count;
    };
    for (const Tiles& t :
         {Tiles{62.5, 1, 2}, Tiles{87.5, 1, 4}, Tiles{5, 1, 1}, Tiles{2500, 1, 7}, Tiles{0, 1, 1}}) {
        EXPECT_EQ(TwoDToThreeDMapper::TileCount(t.PageMetres, t.Scale), t.Count) << t.PageMetres;
    }
    // The frame of the equivalent camera is 24 mm high, so the field of view is 2 · atan(12 / f).
    // For 26 mm that is 49.55 degrees, and 49.55 / 180 = 0.27528.
    EXPECT_NEAR(TwoDToThreeDMapper::PictureScale(26), 0.27528, 5e-6);
    EXPECT_NEAR(TwoDToThreeDMapper::PictureScale(50), 0.14995, 5e-6);
    // Compared exactly, since a focal length of zero must take the 26 mm path and not merely come
    // close to it.
    EXPECT_EQ(TwoDToThreeDMapper::PictureScale(0), TwoDToThreeDMapper::PictureScale(26));

    struct Angle {
        Vector2D Picture;
        double FocalLength;
        Vector2D Degrees;
    };
    // The picture is square, so an edge lies 12 mm from the centre both across and down, and its
    // angle is atan(12 / f): 24.78 degrees at 26 mm and 26.57 degrees at 24 mm. The centre has no
    // angle at any focal length, and the negative length falls back to 26 mm just as zero does.
    const Angle angles[] = {
        {{0, 0.5}, 26, {std::atan(12.0 / 26.0) * 180 / M_PI, 0}},
        {{0, 0.5}, -3, {std::atan(12.0 / 26.0) * 180 / M_PI, 0}},
        {{0.5, 0.5}, 50, {0, 0}},
        {{0.5, 1.0}, 24, {0, -std::atan(0.5) * 180 / M_PI}},
    };
    for (const Angle& a : angles) {
        MappedCoordinates pair;
        pair.TwoD = a.Picture;
        pair.ThreeD = Vector3D(1, 2, 3);
        const auto made = TwoDToThreeDMapper::AnglesFromPictureCoordinates({pair}, 100, 100, a.FocalLength);
        ASSERT_EQ(made.size(), 1U);
        EXPECT_NEAR(made[0].TwoD.X, a.Degrees.X, 1e-9);
        EXPECT_NEAR(made[0].TwoD.Y, a.Degrees.Y, 1e-9);
        // Only the picture side of a pair is turned into angles; the model point has to come
        // through untouched because the solver needs it in model coordinates.
        EXPECT_EQ(made[0].ThreeD, pair.ThreeD);
    }
}

// Pinning to a plane clears the coordinate that is not in its name: XY clears Z, XZ clears Y and
// YZ clears X. With no pinning, or for a mapping that is not a flat page, the adjusted point is
// still filled in, as a plain copy of the given one.
TEST(TwoDToThreeDMapperMathsTest, PinningFlattensTheModelPointsOfFlatPagesOnly) {
    const std::vector<Vector3D> given = {{0, 0, 0}, {1, 0, 5}, {0, 1, 9}};
    struct Case {
        MappingType Type;
        OrthogonalMappingAxisPinning Pinning;
        std::vector<Vector3D> Adjusted;
    };
    const Case cases[] = {
        {MappingType::Orthogonal, OrthogonalMappingAxisPinning::XY, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
        {MappingType::Orthogonal, OrthogonalMappingAxisPinning::XZ, {{0, 0, 0}, {1, 0, 5}, {0, 0, 9}}},
        {MappingType::Orthogonal, OrthogonalMappingAxisPinning::YZ, {{0, 0, 0}, {0, 0, 5}, {0, 1, 9}}},
        {MappingType::Orthogonal, OrthogonalMappingAxisPinning::None, given},
        {MappingType::Picture360, OrthogonalMappingAxisPinning::XY, given},
    };
    for (const Case& c : cases) {
        std::vector<MappedCoordinates> pairs;
        for (const Vector3D& p : given) {
            // The adjusted point starts out empty, so the cases that expect the given points back
            // fail if the mapper skips the copy.
            pairs.push_back(MappedCoordinates{{}, p, {}});
        }
        TwoDToThreeDMapper::HandleAxisPinning(c.Type, c.Pinning, pairs);
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            EXPECT_EQ(pairs[k].ThreeDAxisPinningAdjusted, c.Adjusted[k])
                << static_cast<int>(c.Pinning) << " " << k;
            // The point the user pinned is kept beside the flattened one, so flattening must not
            // write over it.
            EXPECT_EQ(pairs[k].ThreeD, given[k]);
        }
    }
}

class TwoDToThreeDMapperTest : public ::testing::Test {
protected:
    // The members are already built when this runs, so the mapper is constructed before the device
    // becomes current. The geometry translation is shared by the whole process; without the reset,
    // a translation left by another test would shift the scene positions that the tile test
    // expects.
    void SetUp() override {
        engine::GraphicsDevice::setCurrent(device);
        math::Extensions::ResetGeometryTranslation();
        entry.Identifier = core::Guid::NewGuid();
        mapper.ShowMessage = [this](const std::string& text, bool isError) {
            messages.emplace_back(text, isError);
        };
    }
    void TearDown() override { engine::GraphicsDevice::setCurrent(nullptr); }

    // The pins of a photo from a camera at `camera` looking along engineering +x, upright, with the focal
    // length f on a picture of width × height.
    static Converter2DTo3DParameter Photo(const Vector3D& camera, const std::vector<Vector3D>& points,
                                          double f, int width, int height) {
        Converter2DTo3DParameter p;
        p.MappingType = MappingType::Picture;
        p.Width = width;
        p.Height = height;
        p.FocalLength35mm = f;
        const double aspect = static_cast<double>(width) / height;
        for (const Vector3D& point : points) {
            const Vector3D d = point - camera;
            MappedCoordinates pair;
            pair.ThreeD = point;
            // A pinhole projection with d.X as the depth: the offset over the depth times f is
            // millimetres on the frame, and dividing by 24 makes it a fraction of the height. The
            // horizontal part is divided by the aspect as well to become a fraction of the width.
            // From the origin with f = 26 on 4000 × 3000, the point (10, -2, 1) lands at 0.5 + 0.2
            // · 1.0833 / 1.3333 = 0.6625 and 0.5 + 0.1 · 1.0833 = 0.6083. Points must lie in front
            // of the camera, as a depth of zero has no image.
            pair.TwoD = Vector2D(0.5 - d.Y / d.X * f / 24.0 / aspect, 0.5 + d.Z / d.X * f / 24.0);
            p.Coordinates.push_back(pair);
        }
        return p;
    }

    std::shared_ptr<engine::NullGraphicsDevice> device = std::make_shared<engine::NullGraphicsDevice>();
    engine::Scene scene;
    // Has to stay declared before the mapper, which keeps a reference to it: members are built in
    // this order and destroyed in reverse.
    TwoDToThreeDController controller{nullptr, RegisteredMappingSources(), nullptr};
    // No job controller is given, so the redraw and hint routines do not run. The factory ignores
    // the bytes it receives, which lets a test pass any byte vector as the PDF.
    TwoDToThreeDMapper mapper{controller, nullptr, [](std::shared_ptr<const std::vector<std::uint8_t>>) {
                                  return std::make_shared<SilentRenderer>();
                              }};
    ProjectionMappingConfigurationEntry entry;
    std::vector<std::pair<std::string, bool>> messages;
};

TEST_F(TwoDToThreeDMapperTest, APhotosCameraIsFoundAgainFromItsPins) {
    // The five points differ in depth as well as sideways, so they do not share one plane and the
    // camera position is well determined.
    const std::vector<Vector3D> points = {{10, -2, 1}, {12, 3, -1}, {9, 1, 2.5}, {15, -4, -2}, {11, 0.5, 0}};
    struct Case {
        Vector3D Camera;
        double FocalLength;
        int Width, Height;
    };
    const Case cases[] = {
        {{0, 0, 0}, 26, 4000, 3000}, {{-3, 1, 0.5}, 35, 3000, 3000}, {{2, -1, 1}, 50, 1920, 1080}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.FocalLength);
        const Converter2DTo3DParameter parameter = Photo(c.Camera, points, c.FocalLength, c.Width, c.Height);
        const auto configuration = mapper.Convert2DTo3DSpace(parameter, entry);
        ASSERT_TRUE(configuration);
        EXPECT_NEAR(configuration->Origin3d.X, c.Camera.X, 0.1);
        EXPECT_NEAR(configuration->Origin3d.Y, c.Camera.Y, 0.1);
        EXPECT_NEAR(configuration->Origin3d.Z, c.Camera.Z, 0.1);
        for (const double angle :
             {configuration->Rotation.X, configuration->Rotation.Y, configuration->Rotation.Z}) {
            // The remainder brings an angle into -180 to 180, so a solver answer of 359.9 counts
            // as -0.1 and not as nearly a full turn.
            EXPECT_NEAR(std::remainder(angle, 360.0), 0, 1.0);
        }
        // The scale of a photo comes from its focal length alone and is not an estimate of the
        // solver, hence the tight comparison beside the loose ones above.
        EXPECT_DOUBLE_EQ(configuration->Scale, TwoDToThreeDMapper::PictureScale(c.FocalLength));
        ASSERT_TRUE(configuration->MappedCoordinates);
        for (std::size_t k = 0; k < points.size(); ++k) {
            EXPECT_EQ((*configuration->MappedCoordinates)[k].TwoD, parameter.Coordinates[k].TwoD)
                << "the picture fractions are stored, not the angles";
            // Pinning has no part in a photo, so the stored pairs keep the default value here.
            EXPECT_EQ((*configuration->MappedCoordinates)[k].ThreeDAxisPinningAdjusted, Vector3D());
        }
    }
}

// Three inputs without a solution: too few pins, a picture without a width, and pins on one line,
// which leave the turn of the page about that line open. Each call returns nothing, and the user
// is told through an error message.
TEST_F(TwoDToThreeDMapperTest, RefusalsSayWhy) {
    Converter2DTo3DParameter two = Photo({0, 0, 0}, {{10, 0, 0}, {10, 1, 0}}, 26, 100, 100);
    EXPECT_FALSE(mapper.Convert2DTo3DSpace(two, entry));
    Converter2DTo3DParameter noSize = Photo({0, 0, 0}, {{10, 0, 0}, {10, 1, 0}, {10, 0, 1}}, 26, 100, 100);
    // Cleared only after the pins are made, because the helper divides by the aspect ratio; the
    // pins are good and only the size is wrong.
    noSize.Width = 0;
    EXPECT_FALSE(mapper.Convert2DTo3DSpace(noSize, entry));
    Converter2DTo3DParameter inLine;
    inLine.MappingType = MappingType::Orthogonal;
    inLine.Bounds = math::Bounds2D({0.5, 0.5}, {1, 1});
    for (const double x : {0.0, 1.0, 2.0}) {
        inLine.Coordinates.push_back(MappedCoordinates{{x * 0.1, x * 0.1}, {x, 0, 0}, {}});
    }
    EXPECT_FALSE(mapper.Convert2DTo3DSpace(inLine, entry));
    ASSERT_EQ(messages.size(), 3U);
    for (const auto& [text, isError] : messages) {
        EXPECT_TRUE(isError);
        EXPECT_FALSE(text.empty());
    }
    // Different texts show that the refusals come from different checks and that the input is not
    // simply turned down for one common reason.
    EXPECT_NE(messages[0].first, messages[1].first);
    EXPECT_NE(messages[1].first, messages[2].first);
}

TEST_F(TwoDToThreeDMapperTest, AFlatPageIsLaidOntoItsPlaneAtItsScaleInTiles) {
    // A page 1 m × 0.5 m whose pins sit 100 times larger on the vertical model plane x = 5.
    Converter2DTo3DParameter p;
    p.MappingType = MappingType::Orthogonal;
    p.AxisPinning = OrthogonalMappingAxisPinning::None;
    p.AxisOffset = 50;
    p.Bounds = math::Bounds2D({0.5, 0.25}, {1.0, 0.5});
    const Vector2D page[] = {{0.1, 0.1}, {0.6, 0.1}, {0.1, 0.4}};
    for (const Vector2D& q : page) {
        // A page point (0.1, 0.4) is pinned to (5, 10, 40): page x runs along model y and page y
        // along model z, both 100 times larger.
        p.Coordinates.push_back(MappedCoordinates{q, Vector3D(5, 100 * q.X, 100 * q.Y), {}});
    }
    const auto configuration = mapper.Convert2DTo3DSpace(p, entry);
    ASSERT_TRUE(configuration) << (messages.empty() ? std::string() : messages.back().first);
    EXPECT_NEAR(configuration->Scale, 100, 1e-6);
    EXPECT_EQ(configuration->AxisOffset, 50);

    mapper.HandleProjectionPdfData(entry, std::vector<std::uint8_t>{1}, 0, configuration);
    ASSERT_TRUE(mapper.ProjectionActive(entry.Identifier));
    // A reference into the mapper's own table, so it is valid only until the projection is removed
    // further down.
    const auto& planes = mapper.ActiveProjections().at(entry.Identifier).ProjectionQuads;
    // The page is 100 m × 50 m in the model, which gives round(1 · 100 · 0.04) = 4 columns and
    // round(0.5 · 100 · 0.04) = 2 rows.
    ASSERT_EQ(planes.size(), 8U) << "4 columns of 25 m and 2 rows";
    // The normal of the plane x = 5 is the x axis; the offset of 50 cm moves every plane 0.5 m along it.
    const Vector3 normal = TwoDToThreeDMapper::GetNormalVector(&*configuration).normalized();
    for (std::size_t k = 0; k < planes.size(); ++k) {
        // Planes are stored column by column with the rows running fastest. Plane 5 is column 2,
        // row 1, so its centre is at y = 100 · 2.5 · 0.25 = 62.5 and z = 100 · 1.5 · 0.25 = 37.5.
        const int i = static_cast<int>(k) / 2;
        const int j = static_cast<int>(k) % 2;
        const Vector3D centre(5, 100 * ((i + 0.5) * 0.25), 100 * ((j + 0.5) * 0.25));
        const Vector3 expected = math::Extensions::ToSmallSceneCoordinates(centre) + normal * 0.5F;
        const Vector3 at = planes[k]->transform().position();
        EXPECT_NEAR(at.x, expected.x, 1e-3) << k;
        EXPECT_NEAR(at.y, expected.y, 1e-3) << k;
        EXPECT_NEAR(at.z, expected.z, 1e-3) << k;
        // The width may be negative, as a mirrored plane covers the same area, but the height has
        // to be positive.
        EXPECT_NEAR(std::abs(planes[k]->transform().localScale().x), 25, 1e-3);
        EXPECT_NEAR(planes[k]->transform().localScale().y, 25, 1e-3);
        // Facing along the normal or against it both count, so only the size of the product is
        // checked.
        EXPECT_NEAR(std::abs(Vector3::Dot(planes[k]->transform().forward(), normal)), 1, 1e-4)
            << "the plane lies in the mapped plane";
    }
    EXPECT_TRUE(mapper.IsOffsetShiftActive(entry.Identifier)) << "a new flat projection can be dragged";
    EXPECT_NE(planes[0]->GetComponent<AxisPinningOffsetDragHandler>(), nullptr);
    ASSERT_FALSE(messages.empty());
    EXPECT_FALSE(messages.back().second) << "the drag hint is a notice";

    mapper.RemoveProjection(entry.Identifier);
    EXPECT_FALSE(mapper.ProjectionActive(entry.Identifier));
    // Removing the projection must also end its drag state, which is kept in a table of its own
    // and would otherwise still list planes that are gone.
    EXPECT_FALSE(mapper.IsOffsetShiftActive(entry.Identifier));
    EXPECT_FALSE(mapper.ProjectionActive(core::Guid()));
}

TEST_F(TwoDToThreeDMapperTest, DraggingAPlaneAlongItsNormalAddsRoundedCentimetres) {
    struct Case {
        float Up;
        float Added;
    };
    engine::SceneObject* eye = engine::SceneObject::Create("Main Camera");
    auto* camera = eye->AddComponent<engine::Camera>();
    eye->transform().setPosition(Vector3(0, 0, -10));
    // Metres become whole centimetres with halves going to even: 0.237 gives 23.7 and so 24, and
    // 0.125 gives 12.5 and so 12. The negative case shows that the sign survives.
    for (const Case& c : {Case{0.237F, 24}, Case{-0.237F, -24}, Case{0.125F, 12}}) {
        engine::SceneObject* plane = engine::SceneObject::Create("plane");
        engine::SceneObject* other = engine::SceneObject::Create("other plane");
        auto* handler = plane->AddComponent<AxisPinningOffsetDragHandler>();
        // The handler sits on one plane but is given both, since a page is a grid of planes that
        // has to move as one piece.
        handler->Init(Vector3(0, 1, 0), {plane, other}, false);
        float added = 0;
        bool control = false;
        int toCamera = 0;
        handler->AddAxisOffset = [&](float cm) { added += cm; };
        handler->ControlHeld = [&] { return control; };
        handler->PassDragToCamera = [&](const AxisPinningPointerEvent&) { ++toCamera; };
        AxisPinningPointerEvent e;
        e.PressCamera = camera;
        e.PressPosition = math::types::Vector2(100, 100);
        e.Position = e.PressPosition;
        handler->OnBeginDrag(e);
        EXPECT_FALSE(handler->IsDragging()) << "without the Control key the camera takes the drag";
        handler->OnDrag(e);
        // The begin and the drag together hand exactly one event to the camera, and the plane
        // stays out of it.
        EXPECT_EQ(toCamera, 1);
        control = true;
        handler->OnBeginDrag(e);
        ASSERT_TRUE(handler->IsDragging());
        // The pointer moves straight up on the screen: both planes follow along the normal only.
        const Vector3 start = camera->WorldToScreenPoint(Vector3::zero);
        // The target also lies 0.3 to the side, a part that the handler has to drop. Taking the
        // difference of two projected points gives the pixel distance at the depth of the planes,
        // which can then be added to any press position.
        const Vector3 target = camera->WorldToScreenPoint(Vector3(0.3F, c.Up, 0));
        e.Position = math::types::Vector2(100 + (target.x - start.x), 100 + (target.y - start.y));
        handler->OnDrag(e);
        EXPECT_NEAR(plane->transform().position().x, 0, 1e-4) << "only along the normal";
        EXPECT_NEAR(plane->transform().position().y, c.Up, 1e-3);
        EXPECT_NEAR(other->transform().position().y, c.Up, 1e-3);
        // Letting the Control key go hands further drags to the camera; the end still counts the move.
        control = false;
        handler->OnDrag(e);
        // The trip through screen pixels is exact only to about a millimetre, enough to push 12.5
        // cm to either side of the half. Setting the height exactly keeps the rounding case a true
        // tie.
        plane->transform().setPosition(Vector3(0, c.Up, 0));
        EXPECT_EQ(toCamera, 2);
        handler->OnEndDrag(e);
        EXPECT_FALSE(handler->IsDragging());
        EXPECT_EQ(added, c.Added) << c.Up;
        engine::Destroy(plane);
        engine::Destroy(other);
    }
    engine::Destroy(eye);
    // The projection onto a unit normal is the normal times the dot product: 0.6 · (0.6, 0.8, 0) =
    // (0.36, 0.48, 0).
    EXPECT_EQ(
        AxisPinningOffsetDragHandler::AlignVectorAlongNormalVector(Vector3(1, 0, 0), Vector3(0.6F, 0.8F, 0)),
        Vector3(0.6F * 0.6F, 0.8F * 0.6F, 0));
    // Only the direction counts and not the length, so 0.2 along the normal matches and 0.2
    // against it does not.
    EXPECT_TRUE(AxisPinningOffsetDragHandler::VectorDirectionMatches(Vector3(0, 1, 0), Vector3(0, 0.2F, 0)));
    EXPECT_FALSE(
        AxisPinningOffsetDragHandler::VectorDirectionMatches(Vector3(0, 1, 0), Vector3(0, -0.2F, 0)));
    // The offset is given in centimetres and returned in scene metres. The normal of the model's
    // XY plane is its z axis, which is y in the scene, so 250 becomes 2.5 along y. Without pinning
    // no axis is fixed, and the result is zero.
    EXPECT_EQ(ActiveOrthogonalProjection::CalculateAxisPinningOffset(OrthogonalMappingAxisPinning::XY, 250),
              Vector3(0, 2.5F, 0));
    EXPECT_EQ(ActiveOrthogonalProjection::CalculateAxisPinningOffset(OrthogonalMappingAxisPinning::None, 250),
              Vector3::zero);
}

}  // namespace
}  // namespace qzr::tools
