#pragma once

// Checks shared by the shape tests: orientation by signed volume and by face normals, unit normals, and
// capture of the diagnostic trace.

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "math/algebra/DiagnosticTrace.h"
#include "math/algebra/Vector3D.h"
#include "math/mesh/PseudoMesh.h"

namespace qzr::math::testing {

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

}  // namespace qzr::math::testing
