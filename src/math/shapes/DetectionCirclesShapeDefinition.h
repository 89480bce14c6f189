#pragma once

#include <memory>
#include <vector>

#include "math/shapes/ShapeDefinition.h"

namespace qzr::math {

// Circles for picking and snapping, with nothing to draw.
class DetectionCirclesShapeDefinition : public ShapeDefinition {
public:
    DetectionCirclesShapeDefinition(std::int32_t aspect, std::shared_ptr<std::vector<Circle3D>> circles);

    // Shared with the caller: circles added to the list later are picked too.
    std::shared_ptr<std::vector<Circle3D>> DetectionCircles;

    math::ShapeType ShapeType() const override { return math::ShapeType::DetectionCircles; }
    bool SupportsCircles() const override { return true; }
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
