/*
 * Ties each kind of procedural shape to its wire form and to the class of the definition built
 * from it. The tables at the end give every record class its field numbers, and the subtype table
 * gives each kind the number that tells it from the others. Once a record is filled, callers need
 * only its base: they ask for a shared definition, or for size and alignment first and then for a
 * build in their own storage. For kinds of plain dimensions, the order of entries in the field
 * table is also the order of the definition's arguments, so editing a table can change geometry.
 */
#pragma once

// The shape records of the procedural node files: one record per parametric solid, line or set of
// detection circles, with the dimensions the converter wrote. A record is only the file form; what the
// viewer meshes, places and measures is the shape definition it turns into.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

#include "model/schema/FieldTable.h"
#include "model/schema/ValueMessages.h"

namespace qzr::math {
// Names alone are enough here, since the definitions serve only as template arguments and behind
// pointers. Code that reads a definition's members has to include that definition's own header, as
// the tests do.
class BoxShapeDefinition;
class ConeShapeDefinition;
class CylinderShapeDefinition;
class DetectionCirclesShapeDefinition;
class EccentricCircularConeShapeDefinition;
class EccentricRectangularPrismShapeDefinition;
class EccentricTransitionElementShapeDefinition;
class ExtrudedSolidShapeDefinition;
class HexagonalSolidShapeDefinition;
class LineShapeDefinition;
class OctagonalSolidShapeDefinition;
class PolygonObjectShapeDefinition;
class RectangularTorusShapeDefinition;
class RotationalSolidShapeDefinition;
class ShapeDefinition;
class SphereShapeDefinition;
class SphericalSegmentShapeDefinition;
class TorusShapeDefinition;
class TransitionElementShapeDefinition;
class TriangularSolidShapeDefinition;
class TruncatedRectangularPrismShapeDefinition;
}  // namespace qzr::math

namespace qzr::model::SerializationModel::ProceduralGeometryShapes {

// Every record carries its aspect and its placement; the own fields of each kind follow in the
// subclasses. Lists start empty: the wire cannot tell an absent list from an empty one, and a record
// with no vertices simply has nothing to draw.
struct ProceduralBase {
    // Virtual so that a record of unknown kind can be deleted through a pointer to its base, which
    // matters for the kinds that own vectors.
    virtual ~ProceduralBase() = default;

    // Passed on to the definition as stored, except by the eccentric circular cone, whose
    // definition gets 1 whatever stands here.
    std::int32_t Aspect = 0;
    // Radians about the engineering X, Y and Z axes.
    Vector3D Rotation;
    // The shape's origin in the model's axes (z up).
    Vector3D Translation;

    // A new definition that shares nothing with the record, made in one block with its count.
    virtual std::shared_ptr<math::ShapeDefinition> GetShapeDefinition() const = 0;
    // The same definition built in storage the caller owns, of the size and alignment that
    // DefinitionSize and DefinitionAlignment give: a loaded plant keeps all the shapes of a part in one
    // block. The caller destroys it.
    virtual math::ShapeDefinition* EmplaceShapeDefinition(void* storage) const = 0;
    // Both values are virtual because the caller lays out a block while knowing only the base. Ask
    // for them before building, and round each offset up to the alignment: with an alignment of 8,
    // a shape due at offset 20 has to start at 24.
    virtual std::size_t DefinitionSize() const = 0;
    virtual std::size_t DefinitionAlignment() const = 0;

protected:
    // Protected, so that nobody can copy or assign a bare base and slice off the dimensions. Whole
    // records remain copyable through their own classes, and moving a record still moves its
    // vectors although the base part is copied.
    ProceduralBase() = default;
    ProceduralBase(const ProceduralBase&) = default;
    ProceduralBase& operator=(const ProceduralBase&) = default;
};

// A record whose definition is of class `Definition`, made from the arguments that the record's
// `DefinitionArguments` gives (in ProceduralShapes.cpp).
template <class Record, class Definition>
struct ProceduralShape : ProceduralBase {
    // Final at this level, so a kind cannot override the building; it differs only in its two
    // template arguments and in the arguments it supplies. The bodies are not in this header, so a
    // new pair of record and definition must be instantiated where they are visible.
    std::shared_ptr<math::ShapeDefinition> GetShapeDefinition() const final;
    // Keep the returned pointer instead of casting `storage`: the language does not promise that
    // the base part of a definition lies at the very start of the object.
    math::ShapeDefinition* EmplaceShapeDefinition(void* storage) const final;
    std::size_t DefinitionSize() const final;
    std::size_t DefinitionAlignment() const final;
};

// A record of dimensions only: its definition takes the aspect, the record's dimensions in the order
// of its wire fields (`wire::MessageTable<Record>`) and its placement.
template <class Record, class Definition>
struct ProceduralDimensions : ProceduralShape<Record, Definition> {};

// With aspect 3 and lengths 1, 2 and 3, the definition is built from 3, then 1, 2, 3, then the
// rotation and the translation.
struct ProceduralBox final : ProceduralDimensions<ProceduralBox, math::BoxShapeDefinition> {
    double Length1 = 0;
    double Length2 = 0;
    double Length3 = 0;
};

// Both diameters come before the length in the wire fields and so in the definition's arguments.
struct ProceduralCone final : ProceduralDimensions<ProceduralCone, math::ConeShapeDefinition> {
    double Diameter1 = 0;
    double Diameter2 = 0;
    double Length = 0;
};

// Diameter first, then length. All arguments of this kind are doubles, so exchanging them would
// still compile.
struct ProceduralCylinder final : ProceduralDimensions<ProceduralCylinder, math::CylinderShapeDefinition> {
    double Diameter = 0;
    double Length = 0;
};

// Derives from `ProceduralShape` directly because its definition does not take the record's
// aspect, which `ProceduralDimensions` would pass on: a record with aspect 5 still yields a
// definition with aspect 1.
struct ProceduralEccentricCircularCone final
    : ProceduralShape<ProceduralEccentricCircularCone, math::EccentricCircularConeShapeDefinition> {
    double Angle1 = 0;
    double Angle2 = 0;
    double Diameter1 = 0;
    double Diameter2 = 0;
    double Length1 = 0;
    double Length2 = 0;
    double Length3 = 0;
    // A round section unless the file says otherwise.
    double AspectRatio1 = 1.0;
    // Both ratios must start at the same 1.0 that fields 118 and 119 name as their default,
    // because a field absent from the message leaves its member at the initial value.
    double AspectRatio2 = 1.0;
};

// The order of the members here has no effect on the definition; the table's order counts, from
// `Angle1` at 111 to `Length7` at 119.
struct ProceduralEccentricRectangularPrism final
    : ProceduralDimensions<ProceduralEccentricRectangularPrism,
                           math::EccentricRectangularPrismShapeDefinition> {
    double Angle1 = 0;
    double Angle2 = 0;
    double Length1 = 0;
    double Length2 = 0;
    double Length3 = 0;
    double Length4 = 0;
    double Length5 = 0;
    double Length6 = 0;
    double Length7 = 0;
};

// The diameter stands between the angles and the lengths. Lengths may carry a sign: a `Length5` of
// -1 reaches the definition as -1.
struct ProceduralEccentricTransitionElement final
    : ProceduralDimensions<ProceduralEccentricTransitionElement,
                           math::EccentricTransitionElementShapeDefinition> {
    double Angle1 = 0;
    double Angle2 = 0;
    double Diameter = 0;
    double Length1 = 0;
    double Length2 = 0;
    double Length3 = 0;
    double Length4 = 0;
    double Length5 = 0;
};

// Not a record of plain dimensions, since it mixes a length, a list of points and an integer; its
// arguments are therefore given for this kind on its own.
struct ProceduralExtrudedSolid final
    : ProceduralShape<ProceduralExtrudedSolid, math::ExtrudedSolidShapeDefinition> {
    double Length = 0;
    // The profile.
    std::vector<Vector2D> Vertices;
    // Stays 0 when the message has no such field. Nothing in the record ties it to the number of
    // vertices.
    std::int32_t BSplineDegree = 0;
};

// The names jump from 1 to 4 as the field numbers jump from 111 to 114. The gap is not passed on:
// the definition gets two dimensions, one right after the other.
struct ProceduralHexagonalSolid final
    : ProceduralDimensions<ProceduralHexagonalSolid, math::HexagonalSolidShapeDefinition> {
    double Length1 = 0;
    double Length4 = 0;
};

// Has the same members and field numbers as the hexagonal solid, so only the subtype number, 38
// against 37, tells the two apart in a file.
struct ProceduralOctagonalSolid final
    : ProceduralDimensions<ProceduralOctagonalSolid, math::OctagonalSolidShapeDefinition> {
    double Length1 = 0;
    double Length4 = 0;
};

// Two independent lists; the record does not require them to have the same length.
struct ProceduralPolygonObject final
    : ProceduralShape<ProceduralPolygonObject, math::PolygonObjectShapeDefinition> {
    std::vector<Vector3D> Vertices1;
    std::vector<Vector3D> Vertices2;
};

// The angle leads and the radius closes the arguments, with the two lengths between them.
struct ProceduralRectangularTorus final
    : ProceduralDimensions<ProceduralRectangularTorus, math::RectangularTorusShapeDefinition> {
    double Angle = 0;
    double Length1 = 0;
    double Length2 = 0;
    double Radius = 0;
};

// Laid out like the extruded solid, but with an angle in place of the length as field 111.
struct ProceduralRotationalSolid final
    : ProceduralShape<ProceduralRotationalSolid, math::RotationalSolidShapeDefinition> {
    double Angle = 0;
    // The profile.
    std::vector<Vector2D> Vertices;
    std::int32_t BSplineDegree = 0;
};

// The one kind with a single dimension, so its definition takes the aspect, the diameter and the
// placement.
struct ProceduralSphere final : ProceduralDimensions<ProceduralSphere, math::SphereShapeDefinition> {
    double Diameter = 0;
};

// Diameter and radius are separate inputs, not two forms of one value: a record may hold 4 and 5,
// and both are passed on.
struct ProceduralSphericalSegment final
    : ProceduralDimensions<ProceduralSphericalSegment, math::SphericalSegmentShapeDefinition> {
    double Angle1 = 0;
    double Angle2 = 0;
    double Angle3 = 0;
    double Diameter = 0;
    double Radius = 0;
};

// Here too the diameter and the radius are independent, and the diameter comes first.
struct ProceduralTorus final : ProceduralDimensions<ProceduralTorus, math::TorusShapeDefinition> {
    double Angle = 0;
    double Diameter = 0;
    double Radius = 0;
};

// The diameter is the first field here, while the eccentric kind puts two angles in front of it.
// Code written for one table does not fit the other.
struct ProceduralTransitionElement final
    : ProceduralDimensions<ProceduralTransitionElement, math::TransitionElementShapeDefinition> {
    double Diameter = 0;
    double Length1 = 0;
    double Length2 = 0;
    double Length3 = 0;
};

// Has the members and field numbers of a box, but subtype 46 where the box has 30.
struct ProceduralTriangularSolid final
    : ProceduralDimensions<ProceduralTriangularSolid, math::TriangularSolidShapeDefinition> {
    double Length1 = 0;
    double Length2 = 0;
    double Length3 = 0;
};

// Five lengths in numeric order, which is also the order of the table and of the arguments.
struct ProceduralTruncatedRectangularPrism final
    : ProceduralDimensions<ProceduralTruncatedRectangularPrism,
                           math::TruncatedRectangularPrismShapeDefinition> {
    double Length1 = 0;
    double Length2 = 0;
    double Length3 = 0;
    double Length4 = 0;
    double Length5 = 0;
};

// Parallel lists, one entry per circle. The circles carry no mesh: picking and pipe tracking read them.
struct ProceduralDetectionCircles final
    : ProceduralShape<ProceduralDetectionCircles, math::DetectionCirclesShapeDefinition> {
    // Index i joins the lists: circle 0 is `Radiuses[0]`, `Normals[0]` and `Translations[0]`. The
    // record does not enforce equal lengths, so code that fills one list has to fill all three.
    // `Translations` holds a position per circle and is distinct from the single `Translation` of
    // the base.
    std::vector<double> Radiuses;
    std::vector<Vector3D> Normals;
    std::vector<Vector3D> Translations;
};

// A polyline.
struct ProceduralLine final : ProceduralShape<ProceduralLine, math::LineShapeDefinition> {
    // Full 3D points, unlike the 2D profiles of the extruded and rotational solids.
    std::vector<Vector3D> Vertices;
};

}  // namespace qzr::model::SerializationModel::ProceduralGeometryShapes

namespace qzr::model::wire {

namespace PGS = SerializationModel::ProceduralGeometryShapes;

// These three fields belong to every kind, so a change of number or encoding here affects all of
// them at once.
template <>
struct MessageTable<PGS::ProceduralBase> {
    using T = PGS::ProceduralBase;
    // Each entry may have a type of its own, so a table is a tuple, walked with `std::apply` and a
    // fold, not with a loop.
    static inline const auto Fields = std::tuple{
        NonDefault<Int32>(1, &T::Aspect), Always<Message<SerializationModel::Vector3D>>(2, &T::Rotation),
        Always<Message<SerializationModel::Vector3D>>(3, &T::Translation)};
};

template <>
struct SubtypeTable<PGS::ProceduralBase> {
    // The number, not the position, identifies a kind in a file: entries may be reordered, but a
    // number in use must keep its kind. The range 30 to 49 stays clear of the base fields 1 to 3
    // and holds 20 kinds, a count that ProceduralShapesTest.cpp pins.
    static inline const auto Subtypes = std::tuple{
        Subtype<PGS::ProceduralBox>{30},
        Subtype<PGS::ProceduralCone>{31},
        Subtype<PGS::ProceduralCylinder>{32},
        Subtype<PGS::ProceduralEccentricCircularCone>{33},
        Subtype<PGS::ProceduralEccentricRectangularPrism>{34},
        Subtype<PGS::ProceduralEccentricTransitionElement>{35},
        Subtype<PGS::ProceduralExtrudedSolid>{36},
        Subtype<PGS::ProceduralHexagonalSolid>{37},
        Subtype<PGS::ProceduralOctagonalSolid>{38},
        Subtype<PGS::ProceduralPolygonObject>{39},
        Subtype<PGS::ProceduralRectangularTorus>{40},
        Subtype<PGS::ProceduralRotationalSolid>{41},
        Subtype<PGS::ProceduralSphere>{42},
        Subtype<PGS::ProceduralSphericalSegment>{43},
        Subtype<PGS::ProceduralTorus>{44},
        Subtype<PGS::ProceduralTransitionElement>{45},
        Subtype<PGS::ProceduralTriangularSolid>{46},
        Subtype<PGS::ProceduralTruncatedRectangularPrism>{47},
        Subtype<PGS::ProceduralDetectionCircles>{48},
        Subtype<PGS::ProceduralLine>{49},
    };
};

// Own fields start at 111, clear of the base fields and the subtype numbers. The entries' order
// fixes the arguments' order, so swapping the first two here would exchange `Length1` and
// `Length2` in every definition without a compile error.
template <>
struct MessageTable<PGS::ProceduralBox> {
    using T = PGS::ProceduralBox;
    static inline const auto Fields =
        std::tuple{NonDefault<Double>(111, &T::Length1), NonDefault<Double>(112, &T::Length2),
                   NonDefault<Double>(113, &T::Length3)};
};

template <>
struct MessageTable<PGS::ProceduralCone> {
    using T = PGS::ProceduralCone;
    static inline const auto Fields =
        std::tuple{NonDefault<Double>(111, &T::Diameter1), NonDefault<Double>(112, &T::Diameter2),
                   NonDefault<Double>(113, &T::Length)};
};

// A number has meaning only within its kind: 112 is the length here and the second diameter in the
// cone.
template <>
struct MessageTable<PGS::ProceduralCylinder> {
    using T = PGS::ProceduralCylinder;
    static inline const auto Fields =
        std::tuple{NonDefault<Double>(111, &T::Diameter), NonDefault<Double>(112, &T::Length)};
};

template <>
struct MessageTable<PGS::ProceduralEccentricCircularCone> {
    using T = PGS::ProceduralEccentricCircularCone;
    // The trailing 1.0 is the value that counts as default for the two ratios. With zero as the
    // default, a ratio of 0 would be left out on writing and come back as the member's initial
    // 1.0.
    static inline const auto Fields = std::tuple{
        NonDefault<Double>(111, &T::Angle1),           NonDefault<Double>(112, &T::Angle2),
        NonDefault<Double>(113, &T::Diameter1),        NonDefault<Double>(114, &T::Diameter2),
        NonDefault<Double>(115, &T::Length1),          NonDefault<Double>(116, &T::Length2),
        NonDefault<Double>(117, &T::Length3),          NonDefault<Double>(118, &T::AspectRatio1, 1.0),
        NonDefault<Double>(119, &T::AspectRatio2, 1.0)};
};

template <>
struct MessageTable<PGS::ProceduralEccentricRectangularPrism> {
    using T = PGS::ProceduralEccentricRectangularPrism;
    static inline const auto Fields =
        std::tuple{NonDefault<Double>(111, &T::Angle1),  NonDefault<Double>(112, &T::Angle2),
                   NonDefault<Double>(113, &T::Length1), NonDefault<Double>(114, &T::Length2),
                   NonDefault<Double>(115, &T::Length3), NonDefault<Double>(116, &T::Length4),
                   NonDefault<Double>(117, &T::Length5), NonDefault<Double>(118, &T::Length6),
                   NonDefault<Double>(119, &T::Length7)};
};

template <>
struct MessageTable<PGS::ProceduralEccentricTransitionElement> {
    using T = PGS::ProceduralEccentricTransitionElement;
    // The diameter is 113 here but 111 in the plain transition element.
    static inline const auto Fields =
        std::tuple{NonDefault<Double>(111, &T::Angle1),   NonDefault<Double>(112, &T::Angle2),
                   NonDefault<Double>(113, &T::Diameter), NonDefault<Double>(114, &T::Length1),
                   NonDefault<Double>(115, &T::Length2),  NonDefault<Double>(116, &T::Length3),
                   NonDefault<Double>(117, &T::Length4),  NonDefault<Double>(118, &T::Length5)};
};

template <>
struct MessageTable<PGS::ProceduralExtrudedSolid> {
    using T = PGS::ProceduralExtrudedSolid;
    // The point list sits between two scalars, so code that walks this table has to cope with
    // three different field types.
    static inline const auto Fields =
        std::tuple{NonDefault<Double>(111, &T::Length),
                   Repeated<Message<SerializationModel::Vector2D>>(112, &T::Vertices),
                   NonDefault<Int32>(113, &T::BSplineDegree)};
};

// The hexagonal and octagonal solids have no fields 112 and 113.
template <>
struct MessageTable<PGS::ProceduralHexagonalSolid> {
    using T = PGS::ProceduralHexagonalSolid;
    static inline const auto Fields =
        std::tuple{NonDefault<Double>(111, &T::Length1), NonDefault<Double>(114, &T::Length4)};
};

template <>
struct MessageTable<PGS::ProceduralOctagonalSolid> {
    using T = PGS::ProceduralOctagonalSolid;
    static inline const auto Fields =
        std::tuple{NonDefault<Double>(111, &T::Length1), NonDefault<Double>(114, &T::Length4)};
};

template <>
struct MessageTable<PGS::ProceduralPolygonObject> {
    using T = PGS::ProceduralPolygonObject;
    // Each list has its own number, so the points of one cannot run into those of the other, and
    // either may be empty.
    static inline const auto Fields =
        std::tuple{Repeated<Message<SerializationModel::Vector3D>>(111, &T::Vertices1),
                   Repeated<Message<SerializationModel::Vector3D>>(112, &T::Vertices2)};
};

template <>
struct MessageTable<PGS::ProceduralRectangularTorus> {
    using T = PGS::ProceduralRectangularTorus;
    static inline const auto Fields =
        std::tuple{NonDefault<Double>(111, &T::Angle), NonDefault<Double>(112, &T::Length1),
                   NonDefault<Double>(113, &T::Length2), NonDefault<Double>(114, &T::Radius)};
};

template <>
struct MessageTable<PGS::ProceduralRotationalSolid> {
    using T = PGS::ProceduralRotationalSolid;
    static inline const auto Fields =
        std::tuple{NonDefault<Double>(111, &T::Angle),
                   Repeated<Message<SerializationModel::Vector2D>>(112, &T::Vertices),
                   NonDefault<Int32>(113, &T::BSplineDegree)};
};

template <>
struct MessageTable<PGS::ProceduralSphere> {
    using T = PGS::ProceduralSphere;
    // Still a tuple, with one entry, so the same walking code serves it.
    static inline const auto Fields = std::tuple{NonDefault<Double>(111, &T::Diameter)};
};

template <>
struct MessageTable<PGS::ProceduralSphericalSegment> {
    using T = PGS::ProceduralSphericalSegment;
    static inline const auto Fields =
        std::tuple{NonDefault<Double>(111, &T::Angle1), NonDefault<Double>(112, &T::Angle2),
                   NonDefault<Double>(113, &T::Angle3), NonDefault<Double>(114, &T::Diameter),
                   NonDefault<Double>(115, &T::Radius)};
};

template <>
struct MessageTable<PGS::ProceduralTorus> {
    using T = PGS::ProceduralTorus;
    static inline const auto Fields =
        std::tuple{NonDefault<Double>(111, &T::Angle), NonDefault<Double>(112, &T::Diameter),
                   NonDefault<Double>(113, &T::Radius)};
};

template <>
struct MessageTable<PGS::ProceduralTransitionElement> {
    using T = PGS::ProceduralTransitionElement;
    static inline const auto Fields =
        std::tuple{NonDefault<Double>(111, &T::Diameter), NonDefault<Double>(112, &T::Length1),
                   NonDefault<Double>(113, &T::Length2), NonDefault<Double>(114, &T::Length3)};
};

template <>
struct MessageTable<PGS::ProceduralTriangularSolid> {
    using T = PGS::ProceduralTriangularSolid;
    static inline const auto Fields =
        std::tuple{NonDefault<Double>(111, &T::Length1), NonDefault<Double>(112, &T::Length2),
                   NonDefault<Double>(113, &T::Length3)};
};

template <>
struct MessageTable<PGS::ProceduralTruncatedRectangularPrism> {
    using T = PGS::ProceduralTruncatedRectangularPrism;
    static inline const auto Fields =
        std::tuple{NonDefault<Double>(111, &T::Length1), NonDefault<Double>(112, &T::Length2),
                   NonDefault<Double>(113, &T::Length3), NonDefault<Double>(114, &T::Length4),
                   NonDefault<Double>(115, &T::Length5)};
};

template <>
struct MessageTable<PGS::ProceduralDetectionCircles> {
    using T = PGS::ProceduralDetectionCircles;
    // The radii are bare doubles while normals and positions are nested messages. As three
    // separate lists, the wire does not pair them up; the pairing rests on order alone.
    static inline const auto Fields =
        std::tuple{Repeated<Double>(111, &T::Radiuses),
                   Repeated<Message<SerializationModel::Vector3D>>(112, &T::Normals),
                   Repeated<Message<SerializationModel::Vector3D>>(113, &T::Translations)};
};

template <>
struct MessageTable<PGS::ProceduralLine> {
    using T = PGS::ProceduralLine;
    // Field 111 is a list here, though it is a double in the kinds made of dimensions only.
    static inline const auto Fields =
        std::tuple{Repeated<Message<SerializationModel::Vector3D>>(111, &T::Vertices)};
};

}  // namespace qzr::model::wire
