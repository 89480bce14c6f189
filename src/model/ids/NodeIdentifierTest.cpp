/*
 * Checks which fields separate the node, part and mesh keys, and pins their hashes to exact
 * numbers. A change of the hash formulas fails here even if equality still holds.
 */
#include "model/ids/NodeIdentifier.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "model/ids/MeshIdentifier.h"
#include "model/ids/PartIdentifier.h"

namespace qzr::model::streaming {
namespace {

using elements::ElementIdentifier;
using elements::ElementSource;

TEST(NodeIdentifierTest, ProceduralNodesIgnoreTheLevelOtherNodesDoNot) {
    const NodeIdentifier procedural0(12, NodeType::Procedural, 0);
    const NodeIdentifier procedural3(12, NodeType::Procedural, 3);
    EXPECT_EQ(procedural0, procedural3);
    EXPECT_EQ(procedural0.GetHashCode(), procedural3.GetHashCode());
    EXPECT_EQ(procedural0.GetHashCode(), 4766);  // 2 ^ (12 * 397)

    EXPECT_NE(NodeIdentifier(12, NodeType::Mesh, 0), NodeIdentifier(12, NodeType::Mesh, 3));
    EXPECT_NE(NodeIdentifier(12, NodeType::Mesh, 0), procedural0);
    EXPECT_NE(NodeIdentifier(13, NodeType::Procedural, 0), procedural0);
    // 12 * 397 = 4764, and ^ 1 for Mesh gives 4765; times 397 that is 1891705, and ^ 3 for the
    // level gives 1891706.
    EXPECT_EQ(NodeIdentifier(12, NodeType::Mesh, 3).GetHashCode(), 1891706);

    const std::unordered_set<NodeIdentifier> nodes = {
        procedural0, procedural3, {12, NodeType::Mesh, 0}, {12, NodeType::Mesh, 3}};
    // Four identifiers go in, but the two procedural ones are equal and take one place.
    EXPECT_EQ(nodes.size(), 3U);
}

TEST(NodeIdentifierTest, PartAndMeshKeysSeparateSourcesAndWrapTheirHashes) {
    // Both parts share the id 4 and the second value 1, so only the source can tell them apart.
    const PartIdentifier model(ElementIdentifier(4, ElementSource::ThreeD), 1);
    const PartIdentifier sketch(ElementIdentifier(4, ElementSource::Sketch), 1);
    EXPECT_NE(model, sketch);
    EXPECT_EQ(model, PartIdentifier(ElementIdentifier(4, ElementSource::ThreeD), 1));
    EXPECT_EQ(std::unordered_set<PartIdentifier>({model, sketch}).size(), 2U);

    // Element id 10,000,000 multiplied by 397 twice wraps around in 32 bits.
    const ElementIdentifier large(10'000'000, ElementSource::ThreeD);
    // The element's hash is 3970000001 unsigned. Times 397 it leaves 4131970061 in 32 bits, which
    // reads as -162997235 when signed.
    EXPECT_EQ(PartIdentifier(large, 0).GetHashCode(), -162997235);
    EXPECT_EQ(MeshIdentifier(PartIdentifier(large, 5), 2).GetHashCode(), -285394838);

    EXPECT_EQ(MeshIdentifier(model, 2), MeshIdentifier(model, 2));
    EXPECT_NE(MeshIdentifier(model, 2), MeshIdentifier(model, 1));
    // A mesh identifier is never equal to a part identifier, even with the same values.
    EXPECT_FALSE(MeshIdentifier(model, 0).Equals(model));
}

}  // namespace
}  // namespace qzr::model::streaming
