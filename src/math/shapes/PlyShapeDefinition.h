#pragma once

#include <memory>

#include "math/shapes/ShapeDefinition.h"

namespace qzr::math {

// A ready mesh, written to command lines as its ASCII PLY text.
class PlyShapeDefinition : public ShapeDefinition {
public:
    PlyShapeDefinition(std::int32_t aspect, std::shared_ptr<const PseudoMesh> triangleMesh);

    // Shared read-only: GetMesh hands out copies, so no caller can change the definition through them,
    // and meshes may be built on several threads at once.
    std::shared_ptr<const PseudoMesh> TriangleMesh;

    math::ShapeType ShapeType() const override { return math::ShapeType::Ply; }
    bool SupportsCircles() const override { return false; }
    bool SupportsEdges() const override { return false; }
    bool SupportsCornerPoints() const override { return false; }
    bool SupportsMeshGeneration() const override { return true; }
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
