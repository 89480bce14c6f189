/*
 * Checks how records become definitions: the box and the round kinds member by member, the
 * eccentric cone with its fixed aspect, and the copying of unusual values. The last test walks the
 * wire tables themselves, so a kind added there is covered without naming it, and compares a
 * definition built in the caller's storage with one made on its own. That comparison goes through
 * a text fingerprint, because the kinds have no common set of dimensions to compare.
 */
#include "model/schema/ProceduralShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "base/Errors.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/ConeShapeDefinition.h"
#include "math/shapes/CylinderShapeDefinition.h"
#include "math/shapes/EccentricCircularConeShapeDefinition.h"
#include "math/shapes/RectangularTorusShapeDefinition.h"
#include "math/shapes/SphereShapeDefinition.h"
#include "math/shapes/SphericalSegmentShapeDefinition.h"
#include "math/shapes/TorusShapeDefinition.h"
#include "model/schema/FieldTable.h"

namespace qzr::model {
namespace {

namespace PGS = SerializationModel::ProceduralGeometryShapes;

// Leaves the kind's own dimensions alone, so it can be called before or after they are set.
void Place(PGS::ProceduralBase& record, std::int32_t aspect) {
    record.Aspect = aspect;
    record.Rotation = {0.1, 0.2, 0.3};
    record.Translation = {10, 20, 30};
}

// Leaves the aspect to the caller, because the eccentric cone's definition does not keep the
// record's aspect.
void ExpectPlacement(const math::ShapeDefinition& definition) {
    EXPECT_EQ(definition.Rotation().X, 0.1);
    EXPECT_EQ(definition.Rotation().Y, 0.2);
    EXPECT_EQ(definition.Rotation().Z, 0.3);
    EXPECT_EQ(definition.Translation().X, 10);
    EXPECT_EQ(definition.Translation().Y, 20);
    EXPECT_EQ(definition.Translation().Z, 30);
}

// Doubles as a check of the dynamic class: a definition of another class ends the test with an
// exception. The result is valid only while the shared pointer's object lives.
template <class D>
const D& As(const std::shared_ptr<math::ShapeDefinition>& definition) {
    const auto* typed = dynamic_cast<const D*>(definition.get());
    if (typed == nullptr) {
        throw std::logic_error("unexpected definition class");
    }
    return *typed;
}

TEST(ProceduralShapesTest, BoxPassesAspectLengthsAndPlacement) {
    PGS::ProceduralBox record;
    Place(record, 3);
    record.Length1 = 1, record.Length2 = 2, record.Length3 = 3;
    const auto definition = record.GetShapeDefinition();
    // Asked through the base pointer, before any cast, so it tests the virtual call that a viewer
    // without knowledge of the class would make.
    EXPECT_EQ(definition->ShapeType(), math::ShapeType::Box);
    const auto& box = As<math::BoxShapeDefinition>(definition);
    EXPECT_EQ(box.Aspect, 3);
    EXPECT_EQ(box.Length1, 1);
    EXPECT_EQ(box.Length2, 2);
    EXPECT_EQ(box.Length3, 3);
    ExpectPlacement(box);
}

// Every block uses another aspect, from 4 to 9, so a failed comparison also tells which kind it
// came from.
TEST(ProceduralShapesTest, RoundKindsPassTheirDimensionsInTheirOwnOrder) {
    {
        PGS::ProceduralCone record;
        Place(record, 4);
        record.Diameter1 = 0.5, record.Diameter2 = 0.25, record.Length = 2;
        const auto definition = record.GetShapeDefinition();
        const auto& cone = As<math::ConeShapeDefinition>(definition);
        EXPECT_EQ(cone.ShapeType(), math::ShapeType::Cone);
        EXPECT_EQ(cone.Aspect, 4);
        EXPECT_EQ(cone.Diameter1, 0.5);
        EXPECT_EQ(cone.Diameter2, 0.25);
        EXPECT_EQ(cone.Length, 2);
        ExpectPlacement(cone);
    }
    {
        PGS::ProceduralCylinder record;
        Place(record, 5);
        record.Diameter = 0.3, record.Length = 4;
        const auto definition = record.GetShapeDefinition();
        const auto& cylinder = As<math::CylinderShapeDefinition>(definition);
        EXPECT_EQ(cylinder.ShapeType(), math::ShapeType::Cylinder);
        EXPECT_EQ(cylinder.Aspect, 5);
        EXPECT_EQ(cylinder.Diameter, 0.3);
        EXPECT_EQ(cylinder.Length, 4);
        ExpectPlacement(cylinder);
    }
    {
        PGS::ProceduralRectangularTorus record;
        Place(record, 6);
        // Four different values in table order; a radius passed first would show up as an `Angle`
        // of 1.
        record.Angle = 1.5, record.Length1 = 0.2, record.Length2 = 0.3, record.Radius = 1;
        const auto definition = record.GetShapeDefinition();
        const auto& torus = As<math::RectangularTorusShapeDefinition>(definition);
        EXPECT_EQ(torus.ShapeType(), math::ShapeType::RectangularTorus);
        EXPECT_EQ(torus.Aspect, 6);
        EXPECT_EQ(torus.Angle, 1.5);
        EXPECT_EQ(torus.Length1, 0.2);
        EXPECT_EQ(torus.Length2, 0.3);
        EXPECT_EQ(torus.Radius, 1);
        ExpectPlacement(torus);
    }
    {
        PGS::ProceduralSphere record;
        Place(record, 7);
        record.Diameter = 1.2;
        const auto definition = record.GetShapeDefinition();
        const auto& sphere = As<math::SphereShapeDefinition>(definition);
        EXPECT_EQ(sphere.ShapeType(), math::ShapeType::Sphere);
        EXPECT_EQ(sphere.Aspect, 7);
        EXPECT_EQ(sphere.Diameter, 1.2);
        ExpectPlacement(sphere);
    }
    {
        PGS::ProceduralSphericalSegment record;
        Place(record, 8);
        // The values 1 to 5 follow the table, so a wrong number in a failure names the position
        // the argument came from.
        record.Angle1 = 1, record.Angle2 = 2, record.Angle3 = 3, record.Diameter = 4, record.Radius = 5;
        const auto definition = record.GetShapeDefinition();
        const auto& segment = As<math::SphericalSegmentShapeDefinition>(definition);
        EXPECT_EQ(segment.ShapeType(), math::ShapeType::SphericalSegment);
        EXPECT_EQ(segment.Aspect, 8);
        EXPECT_EQ(segment.Angle1, 1);
        EXPECT_EQ(segment.Angle2, 2);
        EXPECT_EQ(segment.Angle3, 3);
        EXPECT_EQ(segment.Diameter, 4);
        EXPECT_EQ(segment.Radius, 5);
        ExpectPlacement(segment);
    }
    {
        PGS::ProceduralTorus record;
        Place(record, 9);
        record.Angle = 1.57, record.Diameter = 0.2, record.Radius = 0.6;
        const auto definition = record.GetShapeDefinition();
        const auto& torus = As<math::TorusShapeDefinition>(definition);
        EXPECT_EQ(torus.ShapeType(), math::ShapeType::Torus);
        EXPECT_EQ(torus.Aspect, 9);
        EXPECT_EQ(torus.Angle, 1.57);
        EXPECT_EQ(torus.Diameter, 0.2);
        EXPECT_EQ(torus.Radius, 0.6);
        ExpectPlacement(torus);
    }
}

TEST(ProceduralShapesTest, EccentricConeAlwaysGetsAspectOneAndKeepsItsRatios) {
    PGS::ProceduralEccentricCircularCone record;
    // Aspect 5 is set on purpose: the expectation of 1 below would prove nothing had the record
    // held 1 already.
    Place(record, 5);
    record.Angle1 = 0.1, record.Angle2 = 0.2, record.Diameter1 = 1, record.Diameter2 = 2;
    record.Length1 = 3, record.Length2 = 4, record.Length3 = 5;
    // Neither ratio is 1, so the definition cannot pass by falling back on the default.
    record.AspectRatio1 = 0.5, record.AspectRatio2 = 2;
    const auto definition = record.GetShapeDefinition();
    const auto& cone = As<math::EccentricCircularConeShapeDefinition>(definition);
    EXPECT_EQ(cone.ShapeType(), math::ShapeType::EccentricCircularCone);
    EXPECT_EQ(cone.Aspect, 1);
    EXPECT_EQ(cone.Angle1, 0.1);
    EXPECT_EQ(cone.Angle2, 0.2);
    EXPECT_EQ(cone.Diameter1, 1);
    EXPECT_EQ(cone.Diameter2, 2);
    EXPECT_EQ(cone.AspectRatio1, 0.5);
    EXPECT_EQ(cone.AspectRatio2, 2);
    EXPECT_EQ(cone.Length1, 3);
    EXPECT_EQ(cone.Length2, 4);
    EXPECT_EQ(cone.Length3, 5);
    ExpectPlacement(cone);

    // An untouched record shows the defaults: both ratios must reach the definition as 1.0, not as
    // the 0 that the other dimensions start from.
    const PGS::ProceduralEccentricCircularCone fresh;
    const auto freshDefinition = fresh.GetShapeDefinition();
    EXPECT_EQ(As<math::EccentricCircularConeShapeDefinition>(freshDefinition).AspectRatio1, 1.0);
    EXPECT_EQ(As<math::EccentricCircularConeShapeDefinition>(freshDefinition).AspectRatio2, 1.0);
}

TEST(ProceduralShapesTest, ValuesPassUncheckedAndTheDefinitionIsIndependentOfTheRecord) {
    PGS::ProceduralCylinder record;
    // Conversion does not validate: a diameter that is not a number and a negative length go
    // through unchanged, so code that uses a definition cannot count on sensible dimensions.
    record.Diameter = std::numeric_limits<double>::quiet_NaN();
    record.Length = -2;
    const auto definition = record.GetShapeDefinition();
    const auto& cylinder = As<math::CylinderShapeDefinition>(definition);
    // A NaN is unequal even to itself, so `EXPECT_EQ` could not check this.
    EXPECT_TRUE(std::isnan(cylinder.Diameter));
    EXPECT_EQ(cylinder.Length, -2);

    // Changing the record afterwards must not reach the definition made earlier, which still reads
    // -2.
    record.Length = 7;
    EXPECT_EQ(cylinder.Length, -2);
    // Both objects are alive during the comparison, so different addresses prove that a second
    // call builds a new definition and does not hand out a shared one.
    EXPECT_NE(record.GetShapeDefinition().get(), definition.get());
}

// What a definition shows of itself: its command lines (or the failure to give them) and its mesh.
std::vector<std::string> Fingerprint(const math::ShapeDefinition& definition) {
    std::vector<std::string> lines;
    // A kind that throws here is still comparable: its error message becomes a line, so two
    // definitions that fail alike match and two that fail differently do not.
    try {
        lines = definition.CommandString().ToVector();
    } catch (const std::exception& error) {
        lines.push_back(std::string("failed: ") + error.what());
    }
    // `std::to_string` prints six decimals, so 0.3 becomes "0.300000" and differences far below a
    // millionth do not show.
    lines.push_back(std::to_string(definition.Aspect) + " " + std::to_string(definition.Rotation().Z) + " " +
                    std::to_string(definition.Translation().Y));
    // Kinds without a mesh, such as the detection circles, are compared by the lines above alone.
    if (definition.SupportsMeshGeneration()) {
        const math::PseudoMesh mesh = definition.GetMesh(8);
        for (const auto& v : mesh.GetVertices(false)) {
            lines.push_back(std::to_string(v.X) + " " + std::to_string(v.Y) + " " + std::to_string(v.Z));
        }
    }
    return lines;
}

// A loaded part keeps its definitions in one block: every kind of record builds there the very definition
// it makes on its own, and the block's definition is destroyed by its caller.
TEST(ProceduralShapesTest, EveryKindBuildsInPlaceTheDefinitionItMakesOnItsOwn) {
    // Counts the kinds that ran to the end of the check.
    int kinds = 0;
    std::apply(
        [&](const auto&... subtypes) {
            // The argument only carries the record's type; its value, the subtype number, is not
            // used.
            const auto check = [&]<class Record>(const wire::Subtype<Record>&) {
                Record record;
                Place(record, 2);
                // Each double field gets the next value in table order: a box gets 0.5, 0.75 and
                // 1, and the cone's two ratios end up at 2.25 and 2.5. Different values keep
                // exchanged dimensions visible.
                double value = 0.5;
                std::apply(
                    [&](const auto&... fields) {
                        const auto set = [&](const auto& field) {
                            // Only plain double members are set. The branch has to be `if
                            // constexpr`, since the assignment would not compile for a list.
                            // Integers such as `BSplineDegree` keep their 0.
                            if constexpr (std::is_same_v<
                                              std::remove_cvref_t<decltype(record.*(field.Member))>,
                                              double>) {
                                record.*(field.Member) = value;
                                value += 0.25;
                            }
                        };
                        (set(fields), ...);
                    },
                    wire::MessageTable<Record>::Fields);
                // The walk above skips lists, so the kinds that need points get a minimal set by
                // hand: two points for a line, one full circle, and a triangle as a profile. The
                // polygon object keeps its empty lists.
                if constexpr (std::is_same_v<Record, PGS::ProceduralLine>) {
                    record.Vertices = {{0, 0, 0}, {1, 2, 3}};
                } else if constexpr (std::is_same_v<Record, PGS::ProceduralDetectionCircles>) {
                    record.Radiuses = {0.5};
                    record.Normals = {{0, 0, 1}};
                    record.Translations = {{1, 2, 3}};
                } else if constexpr (std::is_same_v<Record, PGS::ProceduralExtrudedSolid> ||
                                     std::is_same_v<Record, PGS::ProceduralRotationalSolid>) {
                    record.Vertices = {{0, 0}, {1, 0}, {1, 1}};
                }
                // From here on the record is used only through its base, as by a loader that does
                // not know the kind.
                const PGS::ProceduralBase& base = record;
                const auto alone = base.GetShapeDefinition();
                // A failed assertion returns from this lambda only, so the other kinds still run;
                // the skipped increment then shows in the final count as well.
                ASSERT_GE(base.DefinitionAlignment(), 1U);
                // Rounds the size up to whole `std::max_align_t` units. With units of 16 bytes, 40
                // bytes become (40 + 15) / 16 = 3 units, or 48 bytes. The array is aligned for any
                // definition that asks for no more than the alignment of that type.
                const auto storage = std::make_unique<std::max_align_t[]>(
                    (base.DefinitionSize() + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
                const math::ShapeDefinition* placed = base.EmplaceShapeDefinition(storage.get());
                const math::ShapeDefinition& placedShape = *placed;
                const math::ShapeDefinition& aloneShape = *alone;
                // On a reference to a polymorphic object, `typeid` gives the dynamic class, so
                // this compares the real kinds and not the common base.
                EXPECT_EQ(typeid(placedShape), typeid(aloneShape)) << typeid(Record).name();
                EXPECT_EQ(Fingerprint(*placed), Fingerprint(*alone)) << typeid(Record).name();
                // The array frees only raw memory, so the definition has to be destroyed by hand,
                // after its last use and before `storage` goes out of scope. The virtual
                // destructor runs that of the real class.
                placed->~ShapeDefinition();
                ++kinds;
            };
            (check(subtypes), ...);
        },
        wire::SubtypeTable<PGS::ProceduralBase>::Subtypes);
    // One for each subtype number from 30 to 49. Adding a kind to the table means raising this
    // number, and a kind whose check stopped early leaves the count short.
    EXPECT_EQ(kinds, 20);
}

}  // namespace
}  // namespace qzr::model
