#include "testing/sample/SamplePlant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "math/mesh/PseudoMesh.h"
#include "math/shapes/ShapeDefinition.h"

namespace qzr::testing {
namespace {

namespace SM = model::SerializationModel;
using Commands = std::vector<std::shared_ptr<SM::ProceduralGeometryShapes::ProceduralBase>>;

double Distance(const SM::Vector3D& a, const math::Vector3D& b) {
    return std::hypot(a.X - b.X, a.Y - b.Y, a.Z - b.Z);
}

// The placement of every bend comes from turning local axes onto the pipe directions; a wrong turn
// sends the bend's far end off by twice its radius, well clear of the pipe it should meet.
TEST(SamplePlant, EveryBendEndsWhereTheNextPipeOfItsLineStarts) {
    const auto plant = SamplePlant::Build();
    std::map<core::Guid, const Commands*> commands;
    for (const auto& [node, collection] : plant.ProceduralNodes) {
        for (const auto& object : collection.ProceduralObjects) {
            commands[object.Uid] = &object.ProceduralCommands;
        }
    }
    int bends = 0;
    for (std::size_t i = 0; i + 1 < plant.Objects.size(); ++i) {
        if (plant.Objects[i].Name.find("-Elbow-") == std::string::npos) {
            continue;
        }
        ++bends;
        const auto& bend = commands.at(plant.Objects[i].Uid)->front();
        const auto& next = commands.at(plant.Objects[i + 1].Uid)->front();
        const auto mesh = bend->GetShapeDefinition()->GetMesh(24);
        double nearest = std::numeric_limits<double>::max();
        double radius = 0;
        for (const auto& vertex : mesh.GetVertices(false)) {
            nearest = std::min(nearest, Distance(next->Translation, vertex));
        }
        const auto* torus = dynamic_cast<const SM::ProceduralGeometryShapes::ProceduralTorus*>(bend.get());
        ASSERT_TRUE(torus) << plant.Objects[i].Name;
        radius = torus->Diameter / 2;
        // The next pipe starts at the centre of the bend's end face: its cap or rim is at most a tube radius
        // away.
        EXPECT_LE(nearest, radius * 1.05) << plant.Objects[i].Name;
    }
    EXPECT_GT(bends, 40);
}

// The tank is one closed surface: every edge borders exactly two triangles that run it in opposite
// directions, and no two vertices share a place, so the smooth normals of the viewer run round the shell
// and over the roof's apex without a seam or a crease.
TEST(SamplePlant, TheTankIsAClosedMeshWithoutDuplicateVertices) {
    const auto plant = SamplePlant::Build();
    core::Guid tank;
    for (const auto& object : plant.Objects) {
        if (object.Name == "T-201") {
            tank = object.Uid;
        }
    }
    int levels = 0;
    for (const auto& nodes : plant.MeshNodes) {
        for (const auto& [node, collection] : nodes) {
            for (const auto& mesh : collection.MeshObjects) {
                if (mesh.Uid != tank) {
                    continue;
                }
                ++levels;
                std::set<std::tuple<double, double, double>> places;
                for (const auto& v : mesh.Vertices) {
                    EXPECT_TRUE(places.insert({v.X, v.Y, v.Z}).second)
                        << "a second vertex at " << v.X << ", " << v.Y << ", " << v.Z;
                }
                ASSERT_EQ(mesh.TriangleIndexes.size() % 3, 0U);
                std::map<std::pair<int, int>, int> directed;
                for (std::size_t i = 0; i < mesh.TriangleIndexes.size(); i += 3) {
                    for (int e = 0; e < 3; ++e) {
                        const int a = mesh.TriangleIndexes[i + e];
                        const int b = mesh.TriangleIndexes[i + (e + 1) % 3];
                        ASSERT_NE(a, b) << "triangle " << i / 3 << " has no area";
                        ++directed[{a, b}];
                    }
                }
                for (const auto& [edge, count] : directed) {
                    EXPECT_EQ(count, 1) << "edge " << edge.first << "-" << edge.second;
                    EXPECT_EQ(directed.count({edge.second, edge.first}), 1U)
                        << "edge " << edge.first << "-" << edge.second << " borders one triangle only";
                }
                EXPECT_EQ(mesh.UVs.size(), mesh.Vertices.size());
            }
        }
    }
    EXPECT_EQ(levels, SamplePlant::LevelCount);
}

}  // namespace
}  // namespace qzr::testing
