#pragma once

// Hands the pointer on the 3D view to the drag handles of the mapped pages laid into the model: a
// left-button press with Control held on a plane that carries a handle starts a drag of its projection
// along its normal, and the moves and the release go to the same handle. Everything else reaches the view.

#include <QObject>
#include <QPoint>

#include <functional>
#include <memory>

#include "engine/scene/Ref.h"
#include "tools/mapping/ActiveOrthogonalProjection.h"

namespace qzr::engine {
class Camera;
class EngineView;
}  // namespace qzr::engine

namespace qzr::tools {

class TwoDToThreeDMapper;

class ProjectionShiftDrag final : public QObject {
public:
    // `mapper` gives the mapper whose planes carry the handles, `camera` the camera the 3D view shows (none:
    // the scene's main camera).
    ProjectionShiftDrag(engine::EngineView& view, std::function<const TwoDToThreeDMapper*()> mapper,
                        std::function<engine::Camera*()> camera);
    // The handle of the plane under a point of the view (Qt coordinates), or null.
    AxisPinningOffsetDragHandler* HandleAt(const QPoint& viewPoint) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AxisPinningPointerEvent Event(const QPoint& viewPoint) const;

    engine::Camera* ViewCamera() const;

    engine::EngineView& _view;
    std::function<const TwoDToThreeDMapper*()> _mapper;
    std::function<engine::Camera*()> _camera;
    engine::Ref<AxisPinningOffsetDragHandler> _held;
    math::types::Vector2 _pressPosition;
    // Whether Control is held, as the view's key and pointer events tell; shared with the held handle.
    std::shared_ptr<bool> _control = std::make_shared<bool>(false);
    bool _controlKey = false;
};

}  // namespace qzr::tools
