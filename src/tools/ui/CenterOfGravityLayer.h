#pragma once

// The centre of gravity in the running program: the controller and the report export with their
// collaborators, the menu command ExportCOG, and a layer over the 3D view that draws the two markers (a
// cone at each centre) with their labels.

#include <QPointer>
#include <QRectF>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "math/types/Vector3.h"
#include "shell/ui/ViewOverlay.h"

namespace qzr::engine {
class EngineView;
}
namespace qzr::interaction {
class CameraFittingController;
class IMainCameraInterface;
}  // namespace qzr::interaction
namespace qzr::model::elements {
class ElementStorage;
}

namespace qzr::tools {

class CenterOfGravityController;
class COGExporter;

class CenterOfGravityLayer : public shell::ViewOverlay {
    Q_OBJECT
public:
    // `fitting` (or none) fits the camera to the model after each calculation; it outlives the layer.
    // `camera` (or none) is the main camera the markers are seen through.
    CenterOfGravityLayer(engine::EngineView& view, interaction::CameraFittingController* fitting,
                         interaction::IMainCameraInterface* camera);
    ~CenterOfGravityLayer() override;

    CenterOfGravityController& Controller() { return *_controller; }
    COGExporter& Exporter() { return *_exporter; }
    // Where the label of a marker was drawn last (layer coordinates); none when it was not drawn.
    std::optional<QRectF> TotalLabelRect() const { return _totalLabel; }
    std::optional<QRectF> ApproximatedLabelRect() const { return _approximatedLabel; }

    // Moves the labels (view coordinates) into `view` and apart: every label that sticks out of the view
    // is moved back in (one larger than the view stays where it is); then each overlapping one, farthest
    // from the view's centre first, is pushed in steps of half its size, outwards from the centre or,
    // where the view's edge stops that, up, down or inwards, until it overlaps none of the others (at
    // most 1000 steps a direction, never out of the view).
    static void TidyLabels(std::vector<QRectF>& labels, const QRectF& view);

protected:
    void paintEvent(QPaintEvent* event) override;
    void FollowFrame() override;

private:
    std::optional<QPointF> ToView(const math::types::Vector3& scenePoint) const;
    void AttachToModel();

    interaction::IMainCameraInterface* _camera = nullptr;
    std::unique_ptr<CenterOfGravityController> _controller;
    std::unique_ptr<COGExporter> _exporter;
    std::uint64_t _paintedRevision = 0;
    std::optional<QRectF> _totalLabel;
    std::optional<QRectF> _approximatedLabel;
    // The 3D element storage watched for shown and hidden elements.
    std::shared_ptr<model::elements::ElementStorage> _watchedStorage;
    std::uint64_t _propertyToken = 0;
    // Set on the thread that showed or hid an element.
    std::shared_ptr<std::atomic<bool>> _shownChanged = std::make_shared<std::atomic<bool>>(false);
    std::uint64_t _settingsToken = 0;
};

// Makes the layer over `view` and the command ExportCOG.
CenterOfGravityLayer* InstallCenterOfGravity(engine::EngineView& view,
                                             interaction::CameraFittingController* fitting,
                                             interaction::IMainCameraInterface* camera);

}  // namespace qzr::tools
