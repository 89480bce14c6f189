#include "math/polygons/Tesselator.h"

#include <GL/glu.h>
#include <clipper.hpp>

#include <array>
#include <cmath>
#include <deque>
#include <string>

#include "base/Errors.h"
#include "math/algebra/Helper.h"
#include "math/algebra/Vector3D.h"
#include "math/text/NumberText.h"

namespace qzr::math {

namespace {

// The clipping grid: 1e-4 in the caller's units, fine enough for millimetre profiles given in metres.
constexpr double GridScale = 10000.0;
constexpr double InverseGridScale = 0.0001;

constexpr double SimplifyDistance = 0.001;
constexpr double SimplifyAngle = 1e-5;

Vector2D UnitDirection(const Vector2D& from, const Vector2D& to) {
    return Vector2D::Normalize(to - from);
}

ClipperLib::cInt Snap(double coordinate) {
    const double scaled = RoundHalfEven(coordinate * GridScale);
    // The clipping library rejects larger values itself; this only keeps the conversion defined.
    if (!(std::fabs(scaled) <= static_cast<double>(ClipperLib::hiRange))) {
        throw base::OverflowError("Coordinate outside allowed range");
    }
    return static_cast<ClipperLib::cInt>(scaled);
}

ClipperLib::Path ToGrid(const Tesselator::Polygon& polygon) {
    ClipperLib::Path path;
    path.reserve(polygon.Vertices.size());
    for (const Vector2D& v : polygon.Vertices) {
        path.push_back(ClipperLib::IntPoint(Snap(v.X), Snap(v.Y)));
    }
    return path;
}

Tesselator::Polygon FromGrid(const ClipperLib::Path& path) {
    Tesselator::Polygon polygon;
    polygon.Vertices.reserve(path.size());
    for (const ClipperLib::IntPoint& p : path) {
        polygon.Vertices.emplace_back(static_cast<double>(p.X) * InverseGridScale,
                                      static_cast<double>(p.Y) * InverseGridScale);
    }
    return polygon;
}

// One run of the tessellation library. Its callbacks are C functions, so nothing may be thrown through
// them: a reported error is kept and raised once the library has returned.
class TessellationRun {
public:
    explicit TessellationRun(bool boundaryOnly) : _tess(gluNewTess()) {
        if (_tess == nullptr) {
            throw base::InvalidOperationError("The tessellator could not be created.");
        }
        using Callback = _GLUfuncptr;
        gluTessCallback(_tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&Begin));
        gluTessCallback(_tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&Vertex));
        gluTessCallback(_tess, GLU_TESS_END_DATA, reinterpret_cast<Callback>(&End));
        gluTessCallback(_tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&Combine));
        gluTessCallback(_tess, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&Error));
        if (!boundaryOnly) {
            // With an edge-flag callback the library emits independent triangles only (no fans or strips).
            gluTessCallback(_tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&EdgeFlag));
        }
        gluTessProperty(_tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
        gluTessProperty(_tess, GLU_TESS_BOUNDARY_ONLY, boundaryOnly ? GL_TRUE : GL_FALSE);
        gluTessNormal(_tess, 0.0, 0.0, 0.0);
    }
    ~TessellationRun() { gluDeleteTess(_tess); }
    TessellationRun(const TessellationRun&) = delete;
    TessellationRun& operator=(const TessellationRun&) = delete;

    // The corners of every begin/end group the library emits, in its order.
    std::vector<std::vector<Vector2D>> Run(const std::vector<Tesselator::Polygon>& contours) {
        gluTessBeginPolygon(_tess, this);
        for (const Tesselator::Polygon& contour : contours) {
            gluTessBeginContour(_tess);
            for (const Vector2D& v : contour.Vertices) {
                std::array<GLdouble, 3>& stored =
                    _points.emplace_back(std::array<GLdouble, 3>{v.X, v.Y, 0.0});
                gluTessVertex(_tess, stored.data(), stored.data());
            }
            gluTessEndContour(_tess);
        }
        gluTessEndPolygon(_tess);
        if (_error != 0) {
            const auto* text = reinterpret_cast<const char*>(gluErrorString(_error));
            throw base::InvalidOperationError(
                text != nullptr ? std::string(text) : "Tessellation error " + std::to_string(_error));
        }
        return std::move(_output);
    }

private:
    static void Begin(GLenum, void* self) { static_cast<TessellationRun*>(self)->_output.emplace_back(); }
    static void Vertex(void* vertexData, void* self) {
        const auto* p = static_cast<const GLdouble*>(vertexData);
        auto& run = *static_cast<TessellationRun*>(self);
        if (run._output.empty()) {
            run._output.emplace_back();
        }
        run._output.back().emplace_back(p[0], p[1]);
    }
    static void End(void*) {}
    static void EdgeFlag(GLboolean, void*) {}
    static void Combine(GLdouble coords[3], void* /*vertexData*/[4], GLfloat /*weight*/[4], void** outData,
                        void* self) {
        auto& run = *static_cast<TessellationRun*>(self);
        std::array<GLdouble, 3>& stored =
            run._points.emplace_back(std::array<GLdouble, 3>{coords[0], coords[1], 0.0});
        *outData = stored.data();
    }
    static void Error(GLenum error, void* self) {
        auto& run = *static_cast<TessellationRun*>(self);
        if (run._error == 0) {
            run._error = error;
        }
    }

    GLUtesselator* _tess;
    // A deque keeps the addresses the library holds on to stable while it grows.
    std::deque<std::array<GLdouble, 3>> _points;
    std::vector<std::vector<Vector2D>> _output;
    GLenum _error = 0;
};

}  // namespace

void Tesselator::Simplify(Polygon& polygon, double distanceDeviation, double angleDeviation) {
    const std::vector<Vector2D>& v = polygon.Vertices;
    const std::size_t n = v.size();
    if (n < 2) {
        return;
    }
    std::vector<Vector2D> kept;
    kept.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vector2D& p = v[i == 0 ? n - 1 : i - 1];
        const Vector2D& c = v[i];
        const Vector2D& next = v[i + 1 == n ? 0 : i + 1];
        const double angle = Helper::AngleTo(Vector3D(UnitDirection(p, c)), Vector3D(UnitDirection(c, next)));
        if (angle < angleDeviation) {
            continue;
        }
        if ((c - p).Magnitude() > distanceDeviation) {
            kept.push_back(c);
        }
    }
    polygon.Vertices = std::move(kept);
}

Mesh2D Tesselator::CreateTriangles(Polygon& polygon, std::vector<Polygon>* polygonsToSubtract) {
    std::optional<std::vector<Polygon>> contours;
    return CreateTriangles(polygon, polygonsToSubtract, contours, false);
}

Mesh2D Tesselator::CreateTriangles(Polygon& polygon, std::vector<Polygon>* polygonsToSubtract,
                                   std::vector<Polygon>& contours) {
    std::optional<std::vector<Polygon>> result;
    Mesh2D mesh = CreateTriangles(polygon, polygonsToSubtract, result, true);
    contours = std::move(*result);
    return mesh;
}

Mesh2D Tesselator::CreateTriangles(Polygon& polygon, std::vector<Polygon>* polygonsToSubtract,
                                   std::optional<std::vector<Polygon>>& contours, bool generateContours) {
    Simplify(polygon, SimplifyDistance, SimplifyAngle);
    const ClipperLib::Path subject = ToGrid(polygon);
    ClipperLib::Paths holes;
    if (polygonsToSubtract != nullptr) {
        for (Polygon& hole : *polygonsToSubtract) {
            Simplify(hole, SimplifyDistance, SimplifyAngle);
            holes.push_back(ToGrid(hole));
        }
    }

    ClipperLib::Clipper clipper;
    clipper.AddPath(subject, ClipperLib::ptSubject, true);
    if (!holes.empty()) {
        clipper.AddPaths(holes, ClipperLib::ptClip, true);
    }
    ClipperLib::Paths difference;
    clipper.Execute(ClipperLib::ctDifference, difference, ClipperLib::pftNonZero, ClipperLib::pftNonZero);

    // The clipping library winds holes opposite to the boundaries around them, which the non-zero rule
    // of the tessellation needs to leave them empty.
    std::vector<Polygon> paths;
    paths.reserve(difference.size());
    for (const ClipperLib::Path& path : difference) {
        paths.push_back(FromGrid(path));
    }

    Mesh2D mesh;
    // In triangle mode each begin/end group is a run of independent triangles, three corners apiece.
    for (const std::vector<Vector2D>& group : TessellationRun(false).Run(paths)) {
        for (std::size_t i = 0; i + 2 < group.size(); i += 3) {
            const auto a = static_cast<std::int32_t>(mesh.GetVertices().size());
            mesh.AddVertex(group[i]);
            mesh.AddVertex(group[i + 1]);
            mesh.AddVertex(group[i + 2]);
            mesh.AddTriangle(a, a + 2, a + 1);
        }
    }

    if (!generateContours) {
        contours.reset();
        return mesh;
    }
    contours.emplace();
    for (std::vector<Vector2D>& contour : TessellationRun(true).Run(paths)) {
        if (contour.size() > 2) {
            contours->push_back(Polygon{std::move(contour)});
        }
    }
    return mesh;
}

}  // namespace qzr::math
