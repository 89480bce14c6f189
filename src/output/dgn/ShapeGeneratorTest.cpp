/*
 * Checks the elements that shape definitions turn into, from placement and level to how a large
 * mesh is split. The tests pass their shapes through Elements, which drains the whole sequence,
 * and cast the results to concrete element types where the content matters. The shared factory is
 * set up with 1000, so a model length of 2 is expected as 2000.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/EccentricCircularConeShapeDefinition.h"
#include "math/shapes/PlyShapeDefinition.h"
#include "math/shapes/SphericalSegmentShapeDefinition.h"
#include "output/dgn/ShapeGenerator.h"

namespace qzr::output::dgn {
namespace {

using math::Vector3D;

const PrimitivesFactory kFactory(1000, {0, 0, 0});
// The level test expects this linkage as eight bytes, each 16-bit word with its low byte first:
// 0x8000 becomes 00 80 and 21 becomes 21 0.
const Linkage kLinkage{static_cast<std::int16_t>(0x8000), 21, 9, 0};

// Runs the lazy sequence to its end. The extended shape is a local that lives past the loop, as
// the sequence needs, and each element is moved out so that it survives the sequence.
std::vector<std::unique_ptr<DispElementBase>> Elements(std::shared_ptr<const math::ShapeDefinition> shape,
                                                       std::uint8_t color = 7) {
    const ExtendedShapeDefinition extended{std::move(shape), kLinkage};
    std::vector<std::unique_ptr<DispElementBase>> elements;
    for (auto& element : ShapeGenerator().CreateShape(kFactory, color, extended)) {
        elements.push_back(std::move(element));
    }
    return elements;
}

// Every triangle gets three vertices of its own, so triangle 2 uses indices 6, 7 and 8. A count of
// 0 gives a mesh without vertices or indices.
std::shared_ptr<const math::PseudoMesh> Triangles(int count) {
    std::vector<Vector3D> vertices;
    std::vector<std::int32_t> indices;
    for (int i = 0; i < count; ++i) {
        vertices.insert(vertices.end(), {{double(i), 0, 0}, {double(i) + 1, 0, 0}, {double(i), 1, 0}});
        indices.insert(indices.end(), {3 * i, 3 * i + 1, 3 * i + 2});
    }
    return std::make_shared<const math::PseudoMesh>(std::move(vertices), std::move(indices));
}

TEST(ShapeGeneratorTest, AspectsOutsideTheLevelsGoToLevelOne) {
    // Pairs of aspect and expected level. 0 and 64 lie just outside the kept range and 63 is its
    // last value.
    const std::pair<int, int> cases[] = {{0, 1}, {64, 1}, {-5, 1}, {63, 63}, {12, 12}};
    for (const auto& [aspect, level] : cases) {
        SCOPED_TRACE(aspect);
        const auto elements =
            Elements(std::make_shared<math::BoxShapeDefinition>(aspect, 2, 1, 3, Vector3D(), Vector3D()));
        ASSERT_EQ(elements.size(), 1U);
        const auto& solid = static_cast<const ElementSolidOrSurface&>(*elements[0]);
        for (const auto& child : solid.Children()) {
            EXPECT_EQ(child->Header.Level, level);
            EXPECT_EQ(child->DispHeader.ColorIndex, 7);
            EXPECT_EQ(child->AttributeData, Bytes({0x00, 0x80, 21, 0, 9, 0, 0, 0}));
        }
    }
}

TEST(ShapeGeneratorTest, ABoxRunsAlongItsFirstLength) {
    const auto elements =
        Elements(std::make_shared<math::BoxShapeDefinition>(1, 2, 1, 3, Vector3D(), Vector3D()));
    const auto& solid = static_cast<const ElementSolidOrSurface&>(*elements[0]);
    const auto& first = static_cast<const ElementMultiPoint&>(*solid.Children()[0]);
    const auto& second = static_cast<const ElementMultiPoint&>(*solid.Children()[1]);
    // 3 wide along local Y, 1 high along local Z; the second face at x = 2.
    EXPECT_EQ(first.Header.boundingBox, IntBoundingBox3D({0, -1500, -500}, {0, 1500, 500}));
    EXPECT_EQ(second.Header.boundingBox, IntBoundingBox3D({2000, -1500, -500}, {2000, 1500, 500}));
}

TEST(ShapeGeneratorTest, AnEccentricConeKeepsOneSideFlat) {
    // The expected centre height of 1000 is half the difference of 4 and 2, in thousandths. With
    // the first circle centred at height 0, the lowest points are 0 - 1000 and 1000 - 2000, both
    // -1000.
    const auto elements = Elements(std::make_shared<math::EccentricCircularConeShapeDefinition>(
        1, 0, 0, 2, 4, 0, 0, 5, 0, 0, Vector3D(), Vector3D()));
    const auto& solid = static_cast<const ElementSolidOrSurface&>(*elements[0]);
    EXPECT_EQ(static_cast<const ElementEllipse&>(*solid.Children()[1]).Center, Vector3D(5000, 0, 1000));
    EXPECT_EQ(solid.Children()[0]->Header.boundingBox.Low.Z, solid.Children()[1]->Header.boundingBox.Low.Z);
}

TEST(ShapeGeneratorTest, AMeshBecomesCellsOfTrianglesWithinTheCellLimit) {
    EXPECT_TRUE(Elements(std::make_shared<math::PlyShapeDefinition>(0, Triangles(0))).empty());
    const auto few = Elements(std::make_shared<math::PlyShapeDefinition>(0, Triangles(3)));
    ASSERT_EQ(few.size(), 1U);
    EXPECT_EQ(few[0]->Header.Type, ElementCell::TypeNumber);
    // A triangle is a shape of 4 vertices, 94 bytes: 695 of them fill a cell.
    const auto many = Elements(std::make_shared<math::PlyShapeDefinition>(0, Triangles(1500)));
    // 695 triangles take 695 * 94 = 65330 bytes and one more would make 65424, over the limit of
    // 65390. So 1500 split into 695, 695 and 110.
    ASSERT_EQ(many.size(), 3U);
    std::size_t triangles = 0;
    for (const auto& element : many) {
        const auto& cell = static_cast<const ElementCell&>(*element);
        EXPECT_LE(cell.FullLength() - cell.Length(), 65390U);
        EXPECT_EQ(cell.Children().front()->Header.Level, 1);
        EXPECT_EQ(cell.DispHeader.ColorIndex, 7);
        triangles += cell.Children().size();
    }
    EXPECT_EQ(static_cast<const ElementCell&>(*many[0]).Children().size(), 695U);
    EXPECT_EQ(triangles, 1500U);
}

TEST(ShapeGeneratorTest, AMeshWithAnIndexBeyondItsVerticesFails) {
    auto mesh = std::make_shared<const math::PseudoMesh>(
        std::vector<Vector3D>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, std::vector<std::int32_t>{0, 1, 5});
    // Index 5 points past the three vertices. Elements reads to the end, so an error raised only
    // while elements are made is seen too.
    EXPECT_THROW(Elements(std::make_shared<math::PlyShapeDefinition>(0, mesh)),
                 base::ArgumentOutOfRangeError);
}

TEST(ShapeGeneratorTest, ShapesWithoutAGeneratorGiveNothing) {
    EXPECT_TRUE(Elements(std::make_shared<math::SphericalSegmentShapeDefinition>(1, 0, 0, 0, 1, 1, Vector3D(),
                                                                                 Vector3D()))
                    .empty());
}

}  // namespace
}  // namespace qzr::output::dgn
