#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/jobs/Routine.h"
#include "engine/scene/Ref.h"
#include "engine/ui2d/MeshGraphic.h"
#include "math/types/Color.h"
#include "math/types/Vector2.h"

namespace qzr::pid {

class SorviPidElementContainer;

using math::types::Vector2;

struct LinePathSubMesh {
    std::vector<Vector2> MeshPoints;
    // One flag per kept source point (true: a new sub path starts); none for fills.
    std::optional<std::vector<bool>> IsMoveOp;
    // Strokes of flattened curves: per kept source point, the view scale (the stroke's own units per
    // pixel) from which the point may be left out, the curve's chord staying within
    // `SorviPidLinePath::CurveTolerancePixels` of it. Empty: every point is drawn.
    std::vector<float> OmitFrom = {};
};

// The drawable of every sheet path: fills as the area their rings cover by the path's fill rule, strokes as
// one quad per segment, and the 2D colliders through which the sheet picks it.
class SorviPidLinePath : public engine::MeshGraphic {
public:
    static constexpr std::size_t MaxPolygonColliderPoints = 500;
    static constexpr float MaxBoxColliderViewShare = 0.05F;
    static constexpr float CoincidenceDistance = 0.0001F;
    // How far, in pixels, a stroke drawn with fewer points of its flattened curves may lie from them.
    static constexpr float CurveTolerancePixels = 0.5F;

    SorviPidLinePath();

    bool IsPipe = false;
    std::optional<math::types::Color> FillColor;
    std::optional<math::types::Color> StrokeColor;
    std::vector<bool> OriginalMoveOp;
    std::vector<Vector2> OriginalVertices;
    bool Routing = false;
    float Thickness = 0.0F;
    bool GapFiller = false;

    // The stroke layout of the points: per segment start left, start right, end left, end right. Points
    // closer than 0.01 to the last kept one are dropped; `flags` becomes the kept points' flags.
    // `omitFrom`, when given, is one value per point and is kept like `flags`.
    static std::vector<Vector2> ValidateAndTrim(const std::string& pathId, const std::vector<Vector2>& points,
                                                std::vector<bool>& flags, float thickness,
                                                std::vector<float>* omitFrom = nullptr);
    static Vector2 CalculateOffset(const Vector2& start, const Vector2& end, float thickness);
    static Vector2 Rotate(const Vector2& vector, float degrees);

    void InitStroke(const std::vector<Vector2>& points, const std::vector<bool>& flags,
                    std::vector<float> omitFrom = {});
    void InitFill(const std::vector<Vector2>& vertices, bool nonZero);
    void AddSubMesh(std::vector<Vector2> points, std::optional<std::vector<bool>> flags,
                    std::vector<float> omitFrom = {});
    void InitSubMeshes() { _subMeshes.clear(); }
    const std::vector<LinePathSubMesh>& SubMeshes() const { return _subMeshes; }
    void SetSubMeshes(std::vector<LinePathSubMesh> subMeshes);
    bool NonZeroFill() const { return _nonZero; }

    float LineWidthFactor() const { return _lineWidthFactor; }

    // The scale the view shows the stroke at, in its own units per pixel (0: unknown, every point of its
    // curves is drawn). The stroke is drawn again only when that changes which points it leaves out.
    float UnitsPerPixel() const { return _unitsPerPixel; }
    void SetUnitsPerPixel(float value);
    void SetLineWidthFactor(float value);

    // Step routines: wait for the end of the frame, then add disabled colliders and enable them together.
    core::Routine AddEdgeCollider2D();
    core::Routine AddPolygonCollider(Vector2 viewSize);
    std::vector<std::vector<Vector2>> CalculateColliderPaths(bool stroke) const;
    static std::vector<std::vector<Vector2>> CalculateCollider2DPaths(
        const Vector2& offset, const std::vector<Vector2>& points,
        const std::optional<std::vector<bool>>& flags);
    void AddBoxCollider(const std::vector<std::vector<Vector2>>& paths, const Vector2& viewSize,
                        std::size_t count);
    void AddRigidBody();
    bool HasRigidBody() const { return _rigidBodyAdded; }
    void ActivateCollider2D();

    bool PointIntersects(const SorviPidLinePath& other) const;
    bool IsEmptyPath() const;
    std::vector<Vector2> GetEdgePoints() const;

    // The sheet's element container that indexes this path; it forgets the path when the path goes.
    engine::Ref<SorviPidElementContainer> IndexedIn;

protected:
    void OnPopulateMesh(engine::VertexHelper& vh) override;
    void OnDestroy() override;

private:
    void Deactivate();
    Vector2 AnchoredPosition() const;
    void PopulateFill(engine::VertexHelper& vh, const math::types::Color32& color);
    void PopulateStroke(engine::VertexHelper& vh, const math::types::Color32& color);
    static void PopulateQuads(engine::VertexHelper& vh, const math::types::Color32& color,
                              const std::vector<Vector2>& points, const std::vector<bool>* flags);

    std::vector<LinePathSubMesh> _subMeshes;
    float _lineWidthFactor = 1.0F;
    float _unitsPerPixel = 0.0F;
    bool _rigidBodyAdded = false;
    std::optional<std::vector<Vector2>> _savedMeshPoints;
    bool _nonZero = true;
};

}  // namespace qzr::pid
