#pragma once

#include "math/types/Color.h"

#include "math/shapes/ShapeDefinition.h"

namespace qzr::math {

// Not a shape: a colour switch in a sequence of shapes, which exports write as a colour line.
class ColorShapeDefinition : public ShapeDefinition {
public:
    // The channels are clamped to 0 … 1 and rounded to bytes, halves to even.
    ColorShapeDefinition(std::int32_t aspect, const types::Color& color);

    math::ShapeType ShapeType() const override { return math::ShapeType::Color; }
    bool SupportsCircles() const override { return false; }
    bool SupportsEdges() const override { return false; }
    bool SupportsCornerPoints() const override { return false; }
    bool SupportsMeshGeneration() const override { return false; }
    // Kept for the contract; nothing here applies them.
    Vector3D Rotation() const override { return _rotation; }
    void SetRotation(const Vector3D& rotation) override { _rotation = rotation; }
    Vector3D Translation() const override { return _translation; }
    void SetTranslation(const Vector3D& translation) override { _translation = translation; }

    Sequence<std::string> CommandString() const override;
    Sequence<Circle3D> GetCircles() const override;
    Sequence<Polygon3D> GetEdges() const override;
    Sequence<Vector3D> GetCornerPoints() const override;
    PseudoMesh GetMesh(int quality) const override;

protected:
    std::unique_ptr<ShapeDefinition> MemberwiseClone() const override;

private:
    Vector3D _rotation;
    Vector3D _translation;
};

}  // namespace qzr::math
