#pragma once

// The straight prisms over a regular polygon: the hexagonal and octagonal solids share everything but the
// numbers of their polygon, so both are declared here.

#include <cstdint>
#include <string>
#include <string_view>

#include "math/mesh/PseudoMesh.h"
#include "math/shapes/Body.h"
#include "math/shapes/PlacedShapeDefinition.h"
#include "math/types/Color32.h"

namespace qzr::math {

// A prism along local +X from x = 0 to `length` over a regular polygon of `sides` corners on a circle of
// `circumDiameter`, laid out like the cylinder mesh of as many segments (the first corner at local -Y,
// then towards +Z), but turned by `turn` about its own axis before the placement. The caps are the
// cylinder's; each flat side has four vertices of its own with its face normal, so the prism shades
// flat rather than round. 6·sides + 2 vertices and 4·sides triangles; the side triangles at the quarter
// points keep the cylinder's marked edge. Bad dimensions give an empty mesh and one warning naming
// `mesher`.
PseudoMesh PlaceRegularPrism(std::string_view mesher, double circumDiameter, double length, double turn,
                             double rx, double ry, double rz, double tx, double ty, double tz, int sides,
                             const types::Color32& color);

// The numbers that make one kind of prism solid.
struct RegularPrismLayout {
    ShapeType type;
    // The command of its command line, which also names the mesher in warnings.
    std::string_view command;
    // How the errors for the features it lacks begin.
    std::string_view hasNo;
    int sides;
    // Half a segment, so that flat sides face the axes.
    double turn;
    // sin(π / sides): the side length over the diameter of the circle through the corners.
    double sideOverDiameter;
};

// The mesh of a prism solid of length l1 and side l4; a negative side is reported as "l4".
PseudoMesh PlaceRegularPrismSolid(const RegularPrismLayout& layout, double l1, double l4, double rx,
                                  double ry, double rz, double tx, double ty, double tz,
                                  const types::Color32& color);

// The hexagon turns by π/6 and sits on a circle of twice its side; the octagon turns by π/8 and its side is
// sin(π/8) of its circle's diameter.
inline constexpr RegularPrismLayout kHexagonalSolidLayout{
    ShapeType::HexagonalSolid, "PlaceHexagonalSolid", "A hexagonal solid has no", 6, 0.5235987755982988, 0.5};
inline constexpr RegularPrismLayout kOctagonalSolidLayout{ShapeType::OctagonalSolid,   "PlaceOctagonalSolid",
                                                          "An octagonal solid has no", 8,
                                                          0.39269908169872414,         0.3826834323650898};

// A straight prism along local +X, from the end face centred on the local origin to x = Length1, over a
// regular polygon of side Length4 laid out as `Layout`.
template <class Derived, const RegularPrismLayout& Layout>
class RegularPrismSolidShapeDefinition : public PlacedShapeDefinition<Derived, ShapeFeatures::Mesh> {
public:
    static constexpr std::string_view kHasNo = Layout.hasNo;

    RegularPrismSolidShapeDefinition(std::int32_t aspect, double length1, double length4,
                                     const Vector3D& rotation, const Vector3D& translation)
        : Length1(length1), Length4(length4) {
        this->Aspect = aspect;
        this->SetRotation(rotation);
        this->SetTranslation(translation);
    }
    explicit RegularPrismSolidShapeDefinition(const Body& body) {
        this->ReadCommonFields(body);
        Length1 = body.Length1();
        Length4 = body.Length4();
        this->SetRotation(body.Rotation());
        this->SetTranslation(body.Translation());
    }

    double Length1 = 0.0;
    double Length4 = 0.0;

    math::ShapeType ShapeType() const override { return Layout.type; }

    // The command with the two lengths, the rotation in degrees (without the turn that puts the flat sides
    // in place) and the translation.
    Sequence<std::string> CommandString() const override { co_yield CommandLine(); }
    // Quality does not change the prism: it always has the layout's number of sides.
    PseudoMesh GetMesh(int /*quality*/) const override {
        const Vector3D& r = this->_rotation;
        const Vector3D& t = this->_translation;
        return PlaceRegularPrismSolid(Layout, Length1, Length4, r.X, r.Y, r.Z, t.X, t.Y, t.Z, this->Color);
    }

    // A cylinder mesh of as many segments as the polygon has sides, turned about its axis by half a segment,
    // with flat sides.
    static PseudoMesh Place(double l1, double l4, double rx, double ry, double rz, double tx, double ty,
                            double tz, const types::Color32& color) {
        return PlaceRegularPrismSolid(Layout, l1, l4, rx, ry, rz, tx, ty, tz, color);
    }

private:
    std::string CommandLine() const {
        const Vector3D& r = this->_rotation;
        const Vector3D& t = this->_translation;
        return ShapeDefinition::CommandString(
            this->Aspect, Layout.command,
            {Length1, Length4, ShapeDefinition::Degrees(r.X), ShapeDefinition::Degrees(r.Y),
             ShapeDefinition::Degrees(r.Z), t.X, t.Y, t.Z});
    }
};

// With no rotation two flat sides are perpendicular to Y and two corners lie on the Z axis.
class HexagonalSolidShapeDefinition
    : public RegularPrismSolidShapeDefinition<HexagonalSolidShapeDefinition, kHexagonalSolidLayout> {
public:
    using RegularPrismSolidShapeDefinition::RegularPrismSolidShapeDefinition;
    static constexpr auto PlaceHexagonalSolid = &Place;
};

// With no rotation its flat sides are perpendicular to Y and to Z.
class OctagonalSolidShapeDefinition
    : public RegularPrismSolidShapeDefinition<OctagonalSolidShapeDefinition, kOctagonalSolidLayout> {
public:
    using RegularPrismSolidShapeDefinition::RegularPrismSolidShapeDefinition;
    static constexpr auto PlaceOctagonalSolid = &Place;
};

}  // namespace qzr::math
