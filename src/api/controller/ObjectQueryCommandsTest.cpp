#include "api/controller/ObjectQueryCommands.h"

#include <gtest/gtest.h>

namespace qzr::api {
namespace {

using math::types::Vector3;

// Scene coordinates have y up; engineering ones z up. The scene has no geometry translation here.
TEST(ObjectQueryCommandsTest, SnapGeometryIsReportedInEngineeringTermsAndOnlyTheKindsItHas) {
    struct Case {
        IViewerCommands::SnapGeometry Geometry;
        std::string Json;
    };
    const std::vector<Case> cases{
        {{{}, {}, {}, {}}, "{}"},
        // A circle in the engineering XY plane has the normal (0, 0, ±1); without edges there is no "Edges".
        {{{}, {Vector3(1, 2, 3)}, {}, {{Vector3(4, 5, 6), Vector3(0, -1, 0), 0.5F}}},
         R"({"Points":[{"X":1.0,"Y":3.0,"Z":2.0}],"Circles":[{"Center":{"X":4.0,"Y":6.0,"Z":5.0},"Radius":0.5,"Normal":{"X":0.0,"Y":0.0,"Z":-1.0}}]})"},
        {{{}, {}, {{Vector3(0, 0, 0), Vector3(1, 0, 0)}}, {}},
         R"({"Edges":[[{"X":0.0,"Y":0.0,"Z":0.0},{"X":1.0,"Y":0.0,"Z":0.0}]]})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ObjectQueryCommands::TransformToSerializableStructure(c.Geometry).dump(), c.Json);
    }
}

}  // namespace
}  // namespace qzr::api
