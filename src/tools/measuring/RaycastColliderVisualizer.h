#pragma once

// The picture of one snap candidate while a measure handle is dragged: a circle collider as a ring of 64
// points with a point at its centre, an edge collider as a line through its points, a point collider as a
// point; all as helper overlays of constant size on the screen, taken from the dragged node's pools. The
// one the handle snapped to shows in the colours of the active hit.

#include <memory>
#include <vector>

#include "engine/scene/Ref.h"
#include "math/types/Vector3.h"

namespace qzr::interaction {
class IRaycastCollider;
}

namespace qzr::shell {
class LineRendererHelper;
class LineRendererWrapper;
class PointRendererHelper;
class PointRendererWrapper;
}  // namespace qzr::shell

namespace qzr::tools {

class RaycastColliderVisualizer {
public:
    static constexpr float LineWidth = 0.002F;
    static constexpr float PointWidth = 0.02F;

    RaycastColliderVisualizer(const interaction::IRaycastCollider& collider, shell::LineRendererHelper& lines,
                              shell::PointRendererHelper& points, bool drawAsActiveHit);
    virtual ~RaycastColliderVisualizer();
    RaycastColliderVisualizer(const RaycastColliderVisualizer&) = delete;
    RaycastColliderVisualizer& operator=(const RaycastColliderVisualizer&) = delete;

    bool DrawAsActiveHit() const { return _drawAsActiveHit; }
    // Recolours the lines and points.
    void SetDrawAsActiveHit(bool value);
    bool IsCenterline() const { return _isCenterline; }
    const std::vector<std::shared_ptr<shell::LineRendererWrapper>>& Lines() const {
        return _lineRendererWrappers;
    }
    const std::vector<std::shared_ptr<shell::PointRendererWrapper>>& Points() const {
        return _pointRendererWrappers;
    }

    // Gives every line and point back to its pool; later calls do nothing.
    virtual void Dispose();

    // A unit vector perpendicular to a normal.
    static math::types::Vector3 Perpendicular(const math::types::Vector3& normal);

private:
    void AddLine(const std::vector<math::types::Vector3>& positions, bool closed);
    void AddPoint(const math::types::Vector3& position);
    void Recolor();

    bool _drawAsActiveHit = false;
    bool _isCenterline = false;
    std::vector<std::shared_ptr<shell::LineRendererWrapper>> _lineRendererWrappers;
    std::vector<std::shared_ptr<shell::PointRendererWrapper>> _pointRendererWrappers;
    engine::Ref<shell::LineRendererHelper> _lineRendererHelper;
    engine::Ref<shell::PointRendererHelper> _pointRendererHelper;
};

}  // namespace qzr::tools
