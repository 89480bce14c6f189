/*
 * Turns a line of text into a triangle mesh by walking its UTF-8 characters with a running pen
 * position. Each character's outline parts are looked up by key, scaled, shifted by the pen and
 * built as wall quads along the sides plus two triangulated end faces, all collected in one mesh.
 * The definition object copies its inputs from a body once, then either hands them to the static
 * mesher or writes them out as command text.
 */
#include "math/shapes/ExtrudedTextShapeDefinition.h"

#include <cmath>
#include <string_view>

#include "math/algebra/Helper.h"
#include "math/polygons/Triangles2D.h"
#include "math/shapes/Body.h"
#include "math/shapes/DimensionCheck.h"
#include "math/splines/BezierSpline.h"

namespace qzr::math {
namespace {

// A font unit is a twentieth of the capital height.
constexpr double kCapitalHeight = 20.0;
// The highest number tried as a key suffix, so a character has at most six parts: the bare key and
// the keys ending in 1 to 5.
constexpr int kMostParts = 5;

// The bytes of the UTF-8 character that starts at `i`; a stray byte stands for itself.
std::string_view CharacterAt(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    if (lead >= 0xF0) {
        length = 4;
    } else if (lead >= 0xE0) {
        length = 3;
    } else if (lead >= 0xC0) {
        length = 2;
    }
    // A sequence cut off by the end of the text is shortened to the bytes that remain. `i` must
    // lie inside the text; then at least one byte comes back and the caller, which advances by
    // this size, cannot stall.
    return text.substr(i, std::min(length, text.size() - i));
}

// Corners in the turning sense that puts the face normal (±X) on the counter-clockwise side.
bool TurnsCounterClockwise(const Vector2D& a, const Vector2D& b, const Vector2D& c) {
    // Twice the signed area: (0,0), (1,0), (0,1) gives 1, and swapping the last two gives -1. A
    // degenerate triangle gives 0 and counts as counter-clockwise.
    return (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X) >= 0.0;
}

}  // namespace

ExtrudedTextShapeDefinition::ExtrudedTextShapeDefinition(const Body& body) {
    Text = body.Text();
    Visible = body.Visible();
    Color = body.Color;
    Name = body.Name;
    Path = body.Path;
    Aspect = body.Aspect;
    Length1 = body.Length1();
    Length2 = body.Length2();
    SetRotation(body.Rotation());
    SetTranslation(body.Translation());
}

std::string ExtrudedTextShapeDefinition::CommandLine() const {
    return ShapeDefinition::CommandString(
        Aspect, "PlaceExtrudedText",
        {Length1, Length2, Degrees(_rotation.X), Degrees(_rotation.Y), Degrees(_rotation.Z), _translation.X,
         _translation.Y, _translation.Z});
}

Sequence<std::string> ExtrudedTextShapeDefinition::CommandString() const {
    co_yield CommandLine();
    co_yield Text;
}

PseudoMesh ExtrudedTextShapeDefinition::GetMesh(int /*quality*/) const {
    return PlaceExtrudedText(Text, Length1, Length2, _rotation.X, _rotation.Y, _rotation.Z, _translation.X,
                             _translation.Y, _translation.Z, Color);
}

PseudoMesh ExtrudedTextShapeDefinition::PlaceExtrudedText(const std::string& text, double l1, double l2,
                                                          double rx, double ry, double rz, double tx,
                                                          double ty, double tz, const types::Color32& color) {
    DimensionCheck check("PlaceExtrudedText");
    check.Finite("l1", l1).Finite("l2", l2).Finite("rx", rx).Finite("ry", ry).Finite("rz", rz);
    check.Finite("tx", tx).Finite("ty", ty).Finite("tz", tz);
    if (!check.Passed()) {
        return {};
    }
    const auto& glyphs = Glyphs();
    const auto& widths = GlyphWidth();
    const Matrix4D m = Helper::GetTransformationMatrix(Vector3D(rx, ry, rz), Vector3D(tx, ty, tz));
    PseudoMesh mesh;
    // Scales font units so that a capital is l2 high: l2 = 10 gives 0.5, and an outline 2 wide and
    // 20 high becomes 1 by 10. The depth l1 is not scaled.
    const double s = l2 / kCapitalHeight;
    double pen = 0.0;
    auto add = [&](double x, const Vector2D& p, const Vector3D& normal) {
        mesh.VerticesAdd(Vector3D(x, p.X, p.Y), normal, color, m);
    };
    for (std::size_t c = 0; c < text.size();) {
        const std::string key(CharacterAt(text, c));
        // Must come before the lookup; otherwise the `continue` below would meet the same unknown
        // character forever.
        c += key.size();
        const auto width = widths.find(key);
        if (width == widths.end() || !glyphs.contains(key)) {
            continue;
        }
        for (int k = 0; k <= kMostParts; ++k) {
            // Parts must be numbered without a gap, because the first missing key ends the
            // character.
            const auto part = glyphs.find(k == 0 ? key : key + std::to_string(k));
            if (part == glyphs.end()) {
                break;
            }
            const std::vector<double>& g = part->second;
            if (g.empty()) {
                // A blank advances the pen here and again after the part loop, so a width of 4 at
                // scale 1 moves it by 8.
                pen += width->second * s;
                continue;
            }
            std::vector<Vector2D> points;
            // Skipping the first pair loses no corner, since the last pair repeats it. The ring is
            // closed again below.
            for (std::size_t i = 1; i < g.size() / 2; ++i) {
                points.emplace_back(pen + g[2 * i] * s, g[2 * i + 1] * s);
            }
            if (points.empty()) {
                break;
            }
            points.push_back(points.front());
            points = BezierSpline(0, std::move(points), false).Points;

            // Walls: one quad per outline side, facing out of the letter.
            for (std::size_t i = 1; i < points.size(); ++i) {
                const Vector2D& pj = points[i - 1];
                const Vector2D& pi = points[i];
                const Vector3D aj(0.0, pj.X, pj.Y), ai(0.0, pi.X, pi.Y), bj(l1, pj.X, pj.Y),
                    bi(l1, pi.X, pi.Y);
                // With l1 positive, an outline side (dy, dz) gets the direction (dz, -dy), which
                // points out of a counter-clockwise outline. A side going straight up faces +Y.
                const Vector3D normal = Vector3D::Cross(aj - bj, bi - bj).Normalized();
                const auto t = static_cast<std::int32_t>(mesh.GetVertices(false).Count());
                mesh.VerticesAdd(aj, normal, color, m);
                mesh.VerticesAdd(ai, normal, color, m);
                mesh.VerticesAdd(bj, normal, color, m);
                mesh.TrianglesAdd(t, t + 1, t + 2);
                mesh.VerticesAdd(ai, normal, color, m);
                mesh.VerticesAdd(bj, normal, color, m);
                mesh.VerticesAdd(bi, normal, color, m);
                // The vertices were added as ai, bj, bi, so the last two indices are swapped to
                // wind this triangle like the first.
                mesh.TrianglesAdd(t + 3, t + 5, t + 4);
            }

            // Faces: the end face at x = l1 and the start face at x = 0.
            Triangles2D faces;
            std::vector<Vector2D> outline = points;
            faces.LoadFromPolygon(outline);
            for (int side = 0; side < 2; ++side) {
                const bool end = side == 0;
                const double x = end ? l1 : 0.0;
                const Vector3D normal(end ? 1.0 : -1.0, 0.0, 0.0);
                for (const Triangle2D& triangle : faces.Triangles()) {
                    const bool ccw = TurnsCounterClockwise(triangle.Point1, triangle.Point2, triangle.Point3);
                    const auto t = static_cast<std::int32_t>(mesh.GetVertices(false).Count());
                    add(x, triangle.Point1, normal);
                    add(x, triangle.Point2, normal);
                    add(x, triangle.Point3, normal);
                    // Counter-clockwise in Y-Z is as seen from +X. The end face therefore keeps
                    // the order of such a triangle and the start face reverses it, while clockwise
                    // triangles are treated the other way round.
                    if (ccw == end) {
                        mesh.TrianglesAdd(t, t + 1, t + 2);
                    } else {
                        mesh.TrianglesAdd(t, t + 2, t + 1);
                    }
                }
            }
        }
        // Advanced only after all parts, so that the dots of a letter share the pen position of
        // its body.
        pen += width->second * s;
    }
    return mesh;
}

}  // namespace qzr::math
