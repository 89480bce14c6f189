#pragma once

// Checks shared by the shape tests: points within a tolerance, orientation by signed volume and by face
// normals, unit normals, and capture of the diagnostic trace.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "math/algebra/DiagnosticTrace.h"
#include "math/algebra/Vector3D.h"
#include "math/mesh/PseudoMesh.h"
#include "math/shapes/ShapeDefinition.h"

namespace qzr::math::testing {

// Each coordinate of `actual` within `tolerance` of `expected`; for EXPECT_TRUE, so that a failure names
// the line of the check and both points.
inline ::testing::AssertionResult Near(const Vector3D& actual, const Vector3D& expected,
                                       double tolerance = 1e-12) {
    const double error = std::max({std::fabs(actual.X - expected.X), std::fabs(actual.Y - expected.Y),
                                   std::fabs(actual.Z - expected.Z)});
    if (error <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    std::ostringstream text;
    text.precision(17);
    text << "(" << actual.X << ", " << actual.Y << ", " << actual.Z << ") is " << error << " from ("
         << expected.X << ", " << expected.Y << ", " << expected.Z << "), more than " << tolerance;
    return ::testing::AssertionFailure() << text.str();
}

inline std::vector<Vector3D> Positions(const PseudoMesh& mesh) {
    return mesh.GetVertices(false).ToVector();
}

inline std::vector<Vector3D> Normals(const PseudoMesh& mesh) {
    return mesh.GetNormals(false).ToVector();
}

// Positive for a closed surface wound counter-clockwise about its outward normal.
inline double SignedVolume(const PseudoMesh& mesh) {
    const auto p = Positions(mesh);
    double volume = 0.0;
    for (std::size_t t = 0; t + 2 < mesh.Triangles.size(); t += 3) {
        const Vector3D& a = p[mesh.Triangles[t]];
        const Vector3D& b = p[mesh.Triangles[t + 1]];
        const Vector3D& c = p[mesh.Triangles[t + 2]];
        volume += Vector3D::Dot(a, Vector3D::Cross(b, c)) / 6.0;
    }
    return volume;
}

// The number of triangles (of some area) whose winding disagrees with the normals of their vertices.
inline int TrianglesFacingAgainstNormals(const PseudoMesh& mesh) {
    const auto p = Positions(mesh);
    const auto n = Normals(mesh);
    int against = 0;
    for (std::size_t t = 0; t + 2 < mesh.Triangles.size(); t += 3) {
        const int ia = mesh.Triangles[t], ib = mesh.Triangles[t + 1], ic = mesh.Triangles[t + 2];
        const Vector3D face = Vector3D::Cross(p[ib] - p[ia], p[ic] - p[ia]);
        if (face.Magnitude() < 1e-9) {
            continue;
        }
        if (Vector3D::Dot(face, n[ia] + n[ib] + n[ic]) <= 0.0) {
            ++against;
        }
    }
    return against;
}

inline bool AllIndicesInRange(const PseudoMesh& mesh) {
    const auto count = mesh.GetVertices(false).Count();
    for (std::int32_t index : mesh.Triangles) {
        if (index < 0 || index >= count) {
            return false;
        }
    }
    return true;
}

inline double LargestNormalLengthError(const PseudoMesh& mesh) {
    double error = 0.0;
    for (const auto& normal : Normals(mesh)) {
        error = std::max(error, std::fabs(normal.Magnitude() - 1.0));
    }
    return error;
}

// A shape that builds meshes and nothing else: no circles, edges or corner points, and asking for them
// is an error.
inline void ExpectMeshesOnly(const ShapeDefinition& shape) {
    EXPECT_FALSE(shape.SupportsCircles());
    EXPECT_FALSE(shape.SupportsEdges());
    EXPECT_FALSE(shape.SupportsCornerPoints());
    EXPECT_TRUE(shape.SupportsMeshGeneration());
    EXPECT_THROW(shape.GetCircles().ToVector(), base::NotSupportedError);
    EXPECT_THROW(shape.GetEdges().ToVector(), base::NotSupportedError);
    EXPECT_THROW(shape.GetCornerPoints().ToVector(), base::NotSupportedError);
}

// Collects the diagnostic trace while alive.
class TraceCapture {
public:
    TraceCapture() {
        DiagnosticTrace::SetSink(
            [this](std::string_view message, std::string_view) { Lines.emplace_back(message); });
    }
    ~TraceCapture() { DiagnosticTrace::SetSink({}); }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::vector<std::string> Lines;
};

// `makeMesh` refuses its dimensions: it builds an empty mesh and traces exactly `warning`.
template <typename MakeMesh>
::testing::AssertionResult RefusesWithWarning(MakeMesh&& makeMesh, const std::string& warning) {
    TraceCapture trace;
    const PseudoMesh mesh = makeMesh();
    if (mesh.GetVertices(false).Count() != 0 || !mesh.Triangles.empty()) {
        return ::testing::AssertionFailure()
               << "a mesh of " << mesh.GetVertices(false).Count() << " vertices and "
               << mesh.Triangles.size() / 3 << " triangles was built";
    }
    if (trace.Lines != std::vector<std::string>{warning}) {
        auto failure = ::testing::AssertionFailure()
                       << trace.Lines.size() << " trace lines instead of \"" << warning << "\":";
        for (const std::string& line : trace.Lines) {
            failure << " \"" << line << "\"";
        }
        return failure;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace qzr::math::testing
