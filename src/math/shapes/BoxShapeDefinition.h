#pragma once

#include <vector>

#include "math/shapes/ShapeDefinition.h"

namespace qzr::math {

// The rectangular solid: x from 0 to Length1, z centred over Length2, y centred over Length3. Its local
// origin is the centre of the face at x = 0.
class BoxShapeDefinition : public ShapeDefinition {
public:
    BoxShapeDefinition(std::int32_t aspect, double length1, double length2, double length3,
                       const Vector3D& rotation, const Vector3D& translation);
    explicit BoxShapeDefinition(const Body& body);

    double Length1 = 0.0;
    double Length2 = 0.0;
    double Length3 = 0.0;

    math::ShapeType ShapeType() const override { return math::ShapeType::Box; }
    bool SupportsCircles() const override { return false; }
    bool SupportsEdges() const override { return true; }
    bool SupportsCornerPoints() const override { return true; }
    bool SupportsMeshGeneration() const override { return true; }
    Vector3D Rotation() const override { return _rotation; }
    void SetRotation(const Vector3D& rotation) override { _rotation = rotation; }
    Vector3D Translation() const override { return _translation; }
    void SetTranslation(const Vector3D& translation) override { _translation = translation; }

    // "PlaceBox" with the lengths, the rotation in degrees and the translation.
    Sequence<std::string> CommandString() const override;
    Sequence<Circle3D> GetCircles() const override;
    // The twelve edges a–b, a–c, a–e, b–d, b–f, c–d, c–g, d–h, e–f, e–g, f–h, g–h.
    Sequence<Polygon3D> GetEdges() const override;
    // The corners a..h: x = 0 before x = Length1, then -y before +y, then -z before +z.
    Sequence<Vector3D> GetCornerPoints() const override;
    // Quality does not change a box.
    PseudoMesh GetMesh(int quality) const override;

    // 24 vertices (four of its own per face, so edges stay sharp) and 12 triangles.
    static PseudoMesh PlaceBox(double l1, double l2, double l3, double rx, double ry, double rz, double tx,
                               double ty, double tz, const types::Color32& color);

protected:
    std::unique_ptr<ShapeDefinition> MemberwiseClone() const override;

private:
    std::string CommandLine() const;
    // Placed corners a..h (a list: g++ 12 cannot keep a C array in a coroutine frame).
    std::vector<Vector3D> Corners() const;

    Vector3D _rotation;
    Vector3D _translation;
};

}  // namespace qzr::math
