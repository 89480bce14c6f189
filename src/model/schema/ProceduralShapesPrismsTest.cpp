/*
 * Checks that the prismatic, polygonal and transition records hand their dimensions and placement
 * to definitions of the right class. Each block fills one record, turns it into a definition,
 * casts that to the expected class and compares members. Dimensions within a record get different
 * values, so two exchanged arguments show up wherever they are compared.
 */
#include <gtest/gtest.h>

#include "math/shapes/EccentricRectangularPrismShapeDefinition.h"
#include "math/shapes/EccentricTransitionElementShapeDefinition.h"
#include "math/shapes/HexagonalSolidShapeDefinition.h"
#include "math/shapes/OctagonalSolidShapeDefinition.h"
#include "math/shapes/TransitionElementShapeDefinition.h"
#include "math/shapes/TriangularSolidShapeDefinition.h"
#include "math/shapes/TruncatedRectangularPrismShapeDefinition.h"
#include "model/schema/ProceduralShapes.h"

namespace qzr::model {
namespace {

namespace PGS = SerializationModel::ProceduralGeometryShapes;

// Fills the part common to all kinds. The components differ from each other, so mixed-up axes or
// an exchange of rotation and translation cannot pass unnoticed where they are compared.
void Place(PGS::ProceduralBase& record, std::int32_t aspect) {
    record.Aspect = aspect;
    record.Rotation = {0.1, 0.2, 0.3};
    record.Translation = {10, 20, 30};
}

// The reference points into the object that the shared pointer owns, so callers keep `definition`
// in a named local for as long as they use the result.
template <class D>
const D& As(const std::shared_ptr<math::ShapeDefinition>& definition) {
    const auto* typed = dynamic_cast<const D*>(definition.get());
    // A null pointer ends here as well, since casting null yields null. Throwing stops the test
    // before it reads members of the wrong class.
    if (typed == nullptr) {
        throw std::logic_error("unexpected definition class");
    }
    return *typed;
}

// Takes the aspect as a parameter because each block uses another one. Exact comparison of doubles
// works here since the values are copied, not computed.
void ExpectPlaced(const math::ShapeDefinition& definition, std::int32_t aspect) {
    EXPECT_EQ(definition.Aspect, aspect);
    EXPECT_EQ(definition.Rotation().X, 0.1);
    EXPECT_EQ(definition.Rotation().Z, 0.3);
    EXPECT_EQ(definition.Translation().Y, 20);
    EXPECT_EQ(definition.Translation().Z, 30);
}

TEST(ProceduralShapesPrisms, RectangularKindsPassAnglesAndLengthsInOrder) {
    {
        PGS::ProceduralEccentricRectangularPrism record;
        Place(record, 2);
        // The comma operator makes these separate assignments. Each length equals its own number,
        // so a failure message shows which length arrived instead.
        record.Angle1 = 0.5, record.Angle2 = 0.25, record.Length1 = 1, record.Length2 = 2, record.Length3 = 3;
        record.Length4 = 4, record.Length5 = 5, record.Length6 = 6, record.Length7 = 7;
        const auto definition = record.GetShapeDefinition();
        const auto& prism = As<math::EccentricRectangularPrismShapeDefinition>(definition);
        EXPECT_EQ(prism.ShapeType(), math::ShapeType::EccentricRectangularPrism);
        EXPECT_EQ(prism.Angle1, 0.5);
        EXPECT_EQ(prism.Angle2, 0.25);
        EXPECT_EQ(prism.Length1, 1);
        // The first, middle and last lengths are enough to reveal a shift: if the arguments slid
        // by one place, `Length4` would read 3 or 5.
        EXPECT_EQ(prism.Length4, 4);
        EXPECT_EQ(prism.Length7, 7);
        ExpectPlaced(prism, 2);
    }
    {
        PGS::ProceduralTruncatedRectangularPrism record;
        Place(record, 3);
        record.Length1 = 1, record.Length2 = 2, record.Length3 = 3, record.Length4 = 4, record.Length5 = 5;
        const auto definition = record.GetShapeDefinition();
        const auto& prism = As<math::TruncatedRectangularPrismShapeDefinition>(definition);
        EXPECT_EQ(prism.Length1, 1);
        EXPECT_EQ(prism.Length3, 3);
        EXPECT_EQ(prism.Length5, 5);
        ExpectPlaced(prism, 3);
    }
    {
        PGS::ProceduralTriangularSolid record;
        Place(record, 4);
        // Three different lengths, because equal ones would hide an exchange.
        record.Length1 = 5, record.Length2 = 6, record.Length3 = 10;
        const auto definition = record.GetShapeDefinition();
        const auto& wedge = As<math::TriangularSolidShapeDefinition>(definition);
        EXPECT_EQ(wedge.Length1, 5);
        EXPECT_EQ(wedge.Length2, 6);
        EXPECT_EQ(wedge.Length3, 10);
        ExpectPlaced(wedge, 4);
    }
}

TEST(ProceduralShapesPrisms, PolygonAndTransitionKindsPassTheirDimensions) {
    {
        PGS::ProceduralHexagonalSolid record;
        Place(record, 1);
        // The values 10 and 1 must arrive as `Length1` and `Length4`, although these are
        // neighbours in the argument list.
        record.Length1 = 10, record.Length4 = 1;
        const auto definition = record.GetShapeDefinition();
        const auto& hexagon = As<math::HexagonalSolidShapeDefinition>(definition);
        EXPECT_EQ(hexagon.Length1, 10);
        EXPECT_EQ(hexagon.Length4, 1);
        ExpectPlaced(hexagon, 1);
    }
    {
        PGS::ProceduralOctagonalSolid record;
        Place(record, 5);
        record.Length1 = 3, record.Length4 = 0.5;
        const auto definition = record.GetShapeDefinition();
        const auto& octagon = As<math::OctagonalSolidShapeDefinition>(definition);
        EXPECT_EQ(octagon.Length1, 3);
        EXPECT_EQ(octagon.Length4, 0.5);
        ExpectPlaced(octagon, 5);
    }
    {
        PGS::ProceduralTransitionElement record;
        Place(record, 6);
        // The diameter is passed ahead of the lengths; were it passed last, `Diameter` would read
        // 4.
        record.Diameter = 2, record.Length1 = 4, record.Length2 = 6, record.Length3 = 10;
        const auto definition = record.GetShapeDefinition();
        const auto& transition = As<math::TransitionElementShapeDefinition>(definition);
        EXPECT_EQ(transition.Diameter, 2);
        EXPECT_EQ(transition.Length1, 4);
        EXPECT_EQ(transition.Length3, 10);
        ExpectPlaced(transition, 6);
    }
    {
        PGS::ProceduralEccentricTransitionElement record;
        Place(record, 7);
        record.Angle1 = 0.3, record.Angle2 = 0.4, record.Diameter = 2, record.Length1 = 4, record.Length2 = 6;
        // The negative length shows that the sign survives the conversion.
        record.Length3 = 10, record.Length4 = 1, record.Length5 = -1;
        const auto definition = record.GetShapeDefinition();
        const auto& transition = As<math::EccentricTransitionElementShapeDefinition>(definition);
        EXPECT_EQ(transition.Angle1, 0.3);
        EXPECT_EQ(transition.Angle2, 0.4);
        EXPECT_EQ(transition.Diameter, 2);
        EXPECT_EQ(transition.Length2, 6);
        EXPECT_EQ(transition.Length5, -1);
        ExpectPlaced(transition, 7);
        // Meshes the shape through the base class. The count belongs to the argument 8 and to the
        // present meshing, so a change in how this shape is divided has to update it.
        EXPECT_EQ(definition->GetMesh(8).GetVertices(false).Count(), 232);
    }
}

}  // namespace
}  // namespace qzr::model
