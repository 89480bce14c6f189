#pragma once

// Grid measurement: three mutually perpendicular planes that cross at one point. The corner box between
// them in which the camera stands is cut out of the model (the inverted clipping volume), so that the user
// looks into the plant up to the crossing point. While the pointer is over a plane, a label tells how far
// the point under it lies from the crossing point along the three engineering directions.

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/messages/Event.h"
#include "engine/scene/Component.h"
#include "interaction/clipping/ClippingServices.h"
#include "interaction/clipping/HiddenPartsWalk.h"
#include "interaction/selection/Selection.h"
#include "math/types/Bounds.h"
#include "math/types/Ray.h"
#include "math/types/ScenePlane.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"
#include "model/ids/ElementIdentifier.h"
#include "model/meshes/ClippedPartSet.h"

namespace qzr::interaction {
class IMainCameraInterface;
}

namespace qzr::interaction::clipping {

class AxisPlaneBehaviour;
class GridMeasurementController;
class MeasureVolumeBehaviour;

// The grid in the scene: its object's position is the crossing point. Every frame it finds the corner box
// in which the camera stands and reports it to the controller when it or the planes changed.
class MeasureGridBehaviour final : public engine::Component {
public:
    // How far the corner boxes reach from the crossing point, in scene units.
    static constexpr float CornerReach = 10000.0F;
    // The planes' grid texture is tiled by the set scale times one of these: as set while the grid shows,
    // a thousand times more densely while it is hidden.
    static constexpr float _gridVisibleFactor = 1.0F;
    static constexpr float _gridHiddenFactor = 1000.0F;

    // The grid follows `camera` (none: it stays as it is).
    explicit MeasureGridBehaviour(const IMainCameraInterface* camera) : _camera(camera) {}

    void Init(GridMeasurementController* controller) { _controller = controller; }
    math::types::Vector3 Position() const;
    // Moves the crossing point (a drag of the planes) and cuts the new corner box out.
    void MoveTo(const math::types::Vector3& position);
    // Also shows the cubes' axis planes while editing, and hides them otherwise.
    void SetEditMode(bool active);
    bool EditMode() const { return _editMode; }
    void SetShowPlaneGrid(bool visible) { _showPlaneGrid = visible; }
    bool ShowPlaneGrid() const { return _showPlaneGrid; }
    void SetTextureScale(const math::types::Vector2& scale) { _textureScale = scale; }
    const math::types::Vector2& TextureScale() const { return _textureScale; }
    // The planes' texture scale with the visibility factor in it; setting it sets the scale before the
    // factor.
    math::types::Vector2 PlaneTextureScale() const { return _textureScale * _textureScaleFactor; }
    void SetPlaneTextureScale(const math::types::Vector2& value) { _textureScale = value; }
    // Shows or hides the grid on the planes, keeping the scale set before the factor.
    void SetPlaneGridVisibility(bool visible);
    // The three planes through the crossing point (normal and distance): XY across z, ZY across x and XZ
    // across y.
    math::types::ScenePlane XYPlane() const;
    math::types::ScenePlane ZYPlane() const;
    math::types::ScenePlane XZPlane() const;
    // The corner box on the camera's side of the three planes.
    static math::types::Bounds CornerBox(const math::types::Vector3& crossing,
                                         const math::types::Vector3& camera);
    // The nearest point where the ray meets one of the three planes as they are drawn: within the
    // controller's plane reach of the crossing point along both directions of the plane.
    std::optional<math::types::Vector3> RaycastPlanes(const math::types::Ray& ray) const;
    // The dragged plane across axis 0 (x), 1 (y) or 2 (z), which moves the grid along that axis; null
    // before the grid has its planes.
    AxisPlaneBehaviour* AxisPlane(int axis) const {
        return axis >= 0 && axis < 3 ? _axisPlanes[axis] : nullptr;
    }
    // Makes the three axis planes and the eight corner cubes (one per side of each plane) under the grid's
    // object.
    void CreateParts();
    const std::vector<MeasureVolumeBehaviour*>& Cubes() const { return _cubes; }
    // A part of the grid moved: the corner box is cut out anew where it changed.
    void ObjectMoved();

protected:
    void Update() override;

private:
    void Report(const math::types::Vector3& camera);

    const IMainCameraInterface* _camera;
    GridMeasurementController* _controller = nullptr;
    AxisPlaneBehaviour* _axisPlanes[3] = {nullptr, nullptr, nullptr};
    std::vector<MeasureVolumeBehaviour*> _cubes;
    std::optional<math::types::Bounds> _reported;
    bool _editMode = false;
    bool _showPlaneGrid = false;
    math::types::Vector2 _textureScale{1000.0F, 1000.0F};
    float _textureScaleFactor = 1.0F;
};

class GridMeasurementController final : public engine::Component {
public:
    static constexpr const char* _templateName = "MeasureGrid";
    static constexpr const char* GridMeasurePlaneLayer = "GridMeasurePlaneLayer";
    static constexpr float _rayDistance = 10000.0F;

    // The grid's corner box follows `camera`, and its coordinates show in the camera's picture; a new grid
    // stands round what is selected in `selection` (none: round nothing).
    GridMeasurementController(ClippingServices services, IMainCameraInterface* camera, Selection* selection);
    ~GridMeasurementController() override;

    static GridMeasurementController* Instance();

    bool Active() const { return _active; }
    void SetActive(bool value);
    bool EditModeActive() const { return _editModeActive; }
    void SetEditModeActive(bool value);
    bool ShowPlaneGrid() const { return _showPlaneGrid; }
    void SetShowPlaneGrid(bool value);
    math::types::Vector3 Position() const;
    math::types::Bounds InvertedVolumeClippingBounds() const;
    MeasureGridBehaviour* MeasurementGrid() const { return _measurementGrid; }

    // The pointer label: its text and whether it shows; what the 3D view draws beside the pointer.
    const std::string& CoordinateText() const { return _coordinateText; }
    bool CoordinateTextShown() const { return _coordinateTextShown; }
    core::Event<>& OnCoordinateTextChanged() { return _coordinateTextChanged; }

    model::meshes::ClippedPartSet::Parts GetClippedPartIdentifiersCopy() const;
    std::unordered_set<model::elements::ElementIdentifier> GetClippedObjectIdsCopy() const;

    // At the centre of the selection, else of the model's view box.
    void CreateGrid();
    void CreateGrid(const math::types::Vector3& position);
    void DeactivateGridMeasure();
    void SetEditMode(bool active);
    void SetPlaneGridVisibility(bool visible);
    void DoInvertedClippingAndUpdateScreen(const math::types::Bounds& volumeBounds);
    void UpdateCoordinateText();
    void UpdateGridScale();

    // "(East: 3m | North: 12m)": the distances along the engineering directions of `difference` (a scene
    // vector from the crossing point), in the user's unit; an axis of 0.0005 or less is left out.
    std::string BuildCoordinateText(const math::types::Vector3& difference) const;
    // The first of 1, 10, 100, 1000 for which distance / scale lies in (0, 10); none otherwise.
    static std::optional<float> ScaleForDistance(float distance);
    std::optional<float> CurrentScale() const { return _currentScale; }
    // How many grid steps the planes reach from the crossing point each way.
    static constexpr int GridLines = 10;
    // How far the drawn planes reach from the crossing point each way: ten grid steps, or before the grid
    // has a scale, as far as the view usually looks.
    float PlaneReach() const {
        return _currentScale ? static_cast<float>(GridLines) * *_currentScale : 50.0F;
    }
    // Waits for the walk over the model that a new cut-out started, and applies its result.
    void WaitForHiddenParts();

    // The pointer position the label is computed for (screen pixels); the view sets it as the pointer moves.
    void SetPointerPosition(const math::types::Vector2& position) { _pointer = position; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SetCoordinateText(std::string text, bool shown);

    ClippingServices _services;
    IMainCameraInterface* _camera;
    SelectionHandle _selection;
    std::optional<math::types::Bounds> _currentInvertedClippingBounds;
    std::shared_ptr<model::meshes::ClippedPartSet> _invertedVolumeClippedObjectIds =
        std::make_shared<model::meshes::ClippedPartSet>();
    MeasureGridBehaviour* _measurementGrid = nullptr;
    std::optional<float> _currentScale;
    bool _editModeActive = false;
    bool _showPlaneGrid = false;
    bool _active = false;
    std::string _coordinateText;
    bool _coordinateTextShown = false;
    core::Event<> _coordinateTextChanged;
    std::optional<math::types::Vector2> _pointer;
    // Finds the parts wholly inside the latest cut-out; last, so that it stops before anything else goes.
    HiddenPartsWalk _walk;
};

}  // namespace qzr::interaction::clipping
