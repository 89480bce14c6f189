#include "math/polygons/StrokeTessellator.h"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "math/polygons/FillTessellator.h"

namespace qzr::math {

using types::Vector2;

namespace {

// Segments of a round cap or join: fine enough that the chord leaves the circle by at most a quarter of a
// unit, and never fewer than 8 nor more than 48 around the full circle.
int CircleSegments(float radius) {
    const double chord = std::acos(std::max(-1.0, 1.0 - 0.25 / std::max(0.25, static_cast<double>(radius))));
    const int n = static_cast<int>(std::ceil(2.0 * std::numbers::pi / std::max(chord * 2.0, 1e-3)));
    return std::clamp(n, 8, 48);
}

// A fan about `centre` from the direction `from` turning by `sweep` radians (counter-clockwise when
// positive), one triangle per step of at most `step` radians.
void AddFan(StrokeMesh& mesh, const Vector2& centre, float radius, double from, double sweep, double step) {
    const int steps = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / step - 1e-6)));
    const auto first = static_cast<std::int32_t>(mesh.Points.size());
    mesh.Points.push_back(centre);
    for (int i = 0; i <= steps; ++i) {
        const double angle = from + sweep * i / steps;
        mesh.Points.emplace_back(centre.x + radius * static_cast<float>(std::cos(angle)),
                                 centre.y + radius * static_cast<float>(std::sin(angle)));
    }
    for (int i = 0; i < steps; ++i) {
        mesh.Triangles.insert(mesh.Triangles.end(), {first, first + 1 + i, first + 2 + i});
    }
}

void AddQuad(StrokeMesh& mesh, const Vector2& a, const Vector2& b, float halfWidth) {
    const Vector2 d = b - a;
    const float length = d.magnitude();
    if (length <= 0.0F) {
        return;
    }
    const Vector2 n(-d.y / length * halfWidth, d.x / length * halfWidth);
    const auto first = static_cast<std::int32_t>(mesh.Points.size());
    mesh.Points.insert(mesh.Points.end(), {a + n, b + n, b - n, a - n});
    mesh.Triangles.insert(mesh.Triangles.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
}

// Quads along the segments, round joins on the outer side of every bend, half discs at open ends.
StrokeMesh Direct(const std::vector<Vector2>& input, float halfWidth, bool closed) {
    std::vector<Vector2> points;
    points.reserve(input.size());
    for (const Vector2& p : input) {
        if (points.empty() || (p - points.back()).sqrMagnitude() > 0.0F) {
            points.push_back(p);
        }
    }
    if (closed && points.size() > 1 && (points.front() - points.back()).sqrMagnitude() == 0.0F) {
        points.pop_back();
    }
    StrokeMesh mesh;
    const double step = 2.0 * std::numbers::pi / CircleSegments(halfWidth);
    const std::size_t count = points.size();
    if (count == 1) {
        AddFan(mesh, points[0], halfWidth, 0.0, 2.0 * std::numbers::pi, step);
        return mesh;
    }
    const bool loop = closed && count > 2;
    const std::size_t segments = loop ? count : count - 1;
    mesh.Points.reserve(segments * 8);
    mesh.Triangles.reserve(segments * 12);
    const auto direction = [&](std::size_t i) {
        const Vector2 d = points[(i + 1) % count] - points[i];
        return std::atan2(static_cast<double>(d.y), static_cast<double>(d.x));
    };
    for (std::size_t i = 0; i < segments; ++i) {
        AddQuad(mesh, points[i], points[(i + 1) % count], halfWidth);
    }
    const double half = std::numbers::pi / 2.0;
    for (std::size_t i = 0; i < count; ++i) {
        const bool start = !loop && i == 0;
        const bool end = !loop && i == count - 1;
        if (start) {
            const double a = direction(0);
            AddFan(mesh, points[0], halfWidth, a + half, std::numbers::pi, step);
            continue;
        }
        if (end) {
            const double a = direction(count - 2);
            AddFan(mesh, points[i], halfWidth, a - half, std::numbers::pi, step);
            continue;
        }
        const double in = direction((i + count - 1) % count);
        const double out = direction(i);
        double turn = out - in;
        while (turn > std::numbers::pi) {
            turn -= 2.0 * std::numbers::pi;
        }
        while (turn < -std::numbers::pi) {
            turn += 2.0 * std::numbers::pi;
        }
        if (std::fabs(turn) < 1e-6) {
            continue;
        }
        // A left turn opens a gap on the right, and the other way round.
        if (turn > 0.0) {
            AddFan(mesh, points[i], halfWidth, in - half, turn, step);
        } else {
            AddFan(mesh, points[i], halfWidth, in + half, turn, step);
        }
    }
    return mesh;
}

StrokeMesh Outline(const std::vector<Vector2>& points, float halfWidth, bool closed) {
    // Clipper works on integers: a 1/256 unit grid keeps the outline within the chord tolerance.
    constexpr double scale = 256.0;
    ClipperLib::Path path;
    path.reserve(points.size());
    for (const Vector2& p : points) {
        path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(p.x * scale)),
                          static_cast<ClipperLib::cInt>(std::llround(p.y * scale)));
    }
    ClipperLib::ClipperOffset offset(2.0, 0.25 * scale);
    offset.AddPath(path, ClipperLib::jtRound,
                   closed && points.size() > 2 ? ClipperLib::etClosedLine : ClipperLib::etOpenRound);
    ClipperLib::Paths solution;
    offset.Execute(solution, halfWidth * scale);
    std::vector<std::vector<Vector2>> rings;
    for (const ClipperLib::Path& ring : solution) {
        auto& out = rings.emplace_back();
        out.reserve(ring.size());
        for (const ClipperLib::IntPoint& p : ring) {
            out.emplace_back(static_cast<float>(p.X / scale), static_cast<float>(p.Y / scale));
        }
    }
    StrokeMesh mesh;
    for (const auto& ring : rings) {
        mesh.Points.insert(mesh.Points.end(), ring.begin(), ring.end());
    }
    mesh.Triangles = TessellateFill(rings, true, mesh.Points);
    return mesh;
}

}  // namespace

StrokeMesh TessellateStroke(const std::vector<Vector2>& points, float halfWidth, bool closed,
                            bool overlapFree) {
    if (points.empty() || !(halfWidth > 0.0F)) {
        return {};
    }
    return overlapFree ? Outline(points, halfWidth, closed) : Direct(points, halfWidth, closed);
}

bool TriangleContains(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& p) {
    const auto cross = [](const Vector2& o, const Vector2& u, const Vector2& v) {
        return static_cast<double>(u.x - o.x) * (v.y - o.y) - static_cast<double>(u.y - o.y) * (v.x - o.x);
    };
    const double area = cross(a, b, c);
    if (area == 0.0) {
        return false;
    }
    const double s1 = cross(a, b, p);
    const double s2 = cross(b, c, p);
    const double s3 = cross(c, a, p);
    return area > 0.0 ? (s1 >= 0.0 && s2 >= 0.0 && s3 >= 0.0) : (s1 <= 0.0 && s2 <= 0.0 && s3 <= 0.0);
}

}  // namespace qzr::math
