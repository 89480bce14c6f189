#pragma once

// Line tracking: from a selected element the connected piping line is followed through the coincident
// circular rims of the procedural shapes (or a 90-degree weld), highlighted in red, and the start element's
// connections get clickable arrows that move the camera along the line.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/collections/OrderedMap.h"
#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "interaction/input/IPointerTarget.h"
#include "interaction/picking/SceneColliderRaycaster.h"
#include "math/algebra/Circle3D.h"
#include "math/types/Color32.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"
#include "model/ids/ElementIdentifier.h"
#include "model/ids/PartIdentifier.h"
#include "model/render/ElementColorSources.h"
#include "model/streaming/ShapeList.h"

namespace qzr::core {
class ExecutionController;
class GuiStateHandler;
}  // namespace qzr::core
namespace qzr::engine {
class IMaterialStorage;
class SceneObject;
}  // namespace qzr::engine
namespace qzr::model {
class OctreeRepository;
}
namespace qzr::model::elements {
class MasterElementStorage;
}
namespace qzr::model::render {
class MeshController;
}
namespace qzr::interaction {
class IMainCameraInterface;
}

namespace qzr::tools {

using model::elements::ElementIdentifier;
using LineTrackingNeighbors = core::OrderedMap<ElementIdentifier, std::vector<math::Circle3D>>;

// Where the search finds the circles of an element and of the elements around it (engineering axes).
class ILineTrackingCircleSource {
public:
    virtual ~ILineTrackingCircleSource() = default;
    // Fills `ownCircles` with the element's circles and `neighbors` with those of every other element whose
    // procedural parts may touch it; waits frame by frame for shapes that must be read first. Both outlive
    // the routine (its caller waits for it).
    virtual core::Routine GetCirclesToCheck(ElementIdentifier element,
                                            std::vector<math::Circle3D>& ownCircles,
                                            LineTrackingNeighbors& neighbors) = 0;
    // True when at least one part of the model is procedural.
    virtual bool HasProceduralPart() const = 0;
};

// The circles of the loaded model: neighbours from the parts' octree around the element's bounds grown by
// 0.1, filtered by node type and part bounds; shapes from the mesh controller, or read for the finest level
// through the mesh repository when they are not loaded.
class ModelLineTrackingCircles final : public ILineTrackingCircleSource {
public:
    // Shapes read through the repository are kept for at most this many parts.
    static constexpr std::size_t MaxReadParts = 20000;

    // The loaded model's elements, its part octree and its mesh controller; each getter gives none
    // before the model is loaded.
    struct Model {
        std::function<model::elements::MasterElementStorage*()> Elements;
        std::function<const model::OctreeRepository*()> Octree;
        std::function<model::render::MeshController*()> Meshes;
    };
    explicit ModelLineTrackingCircles(Model model) : _model(std::move(model)) {}

    core::Routine GetCirclesToCheck(ElementIdentifier element, std::vector<math::Circle3D>& ownCircles,
                                    LineTrackingNeighbors& neighbors) override;
    bool HasProceduralPart() const override;

private:
    Model _model;
    std::unordered_map<model::streaming::PartIdentifier, std::shared_ptr<const model::streaming::ShapeList>>
        _readShapes;
};

class LineTrackingController final : public engine::Component, public model::render::ILineTrackingColors {
public:
    static constexpr const char* ArrowTemplatePath = "Prefabs/LineTrackingArrow";

    // Where an arrow stands and points (circle axes), what it tracks next and where its click looks.
    struct ArrowInfo {
        ElementIdentifier OnClickTarget;
        math::Circle3D Circle;
        math::Vector3D ZoomPosition;
    };

    // The element a start tracks from: the selected object of the 3D view, when it is one.
    using SelectedObjectSource = std::function<std::optional<ElementIdentifier>()>;

    // What the tracking works with: the GUI state of its toggles, the executor of its routines, the mesh
    // controller that colours the highlighted line (a getter: none before the model's meshes) and the
    // materials of the arrows (none: the model's own).
    struct Services {
        core::GuiStateHandler* GuiState = nullptr;
        core::ExecutionController* Executor = nullptr;
        std::function<model::render::MeshController*()> Meshes;
        std::function<const engine::IMaterialStorage*()> Materials;
    };

    // `camera` (none: no camera moves) outlives the controller.
    LineTrackingController(interaction::IMainCameraInterface* camera, SelectedObjectSource selectedObject,
                           std::shared_ptr<ILineTrackingCircleSource> circles, Services services);
    ~LineTrackingController() override;

    void SetActive(bool active);
    bool Active() const { return _active; }
    void StartLineTracking(ElementIdentifier selectedObject, math::types::Vector3 zoomPosition,
                           math::types::Vector2 mousePosition, float zoomDistance, bool startLineTracking);

    // The elements currently highlighted.
    std::unordered_set<ElementIdentifier> Affected;
    math::types::Color32 LineHighlightColor() const override { return {255, 0, 0, 255}; }
    bool IsAffected(const ElementIdentifier& element) const override { return Affected.contains(element); }
    bool LineTrackingDisabled() const { return _lineTrackingDisabled; }
    interaction::IMainCameraInterface* Camera() const { return _camera; }

    void UpdateColors();
    void UpdateColors(const ElementIdentifier& element);
    void CleanUp(bool colorizeLine);
    void StopRunningLineTracking();
    // True while a tracking routine still runs.
    bool IsSearching() const;
    // The arrows shown now (destroyed ones test empty until the next clean-up).
    const std::vector<engine::Ref<engine::SceneObject>>& Arrows() const { return _resultList; }

    // The search's steps; each runs to its end through nested yields.
    core::Routine FindNeighbors(ElementIdentifier selectedObject, bool directNeighbors,
                                bool checkFurtherNeighbors,
                                std::shared_ptr<std::unordered_set<ElementIdentifier>> processed,
                                math::Vector3D zoomPosition);
    struct ArrowBookkeeping {
        std::unordered_set<ElementIdentifier> existingArrows;
        std::vector<ElementIdentifier> neighborQueue;
        std::optional<ArrowInfo> arrowInfo;
        std::vector<ArrowInfo> createdArrows;
    };
    core::Routine FindVerifiedNeighbors(math::Circle3D ownCircle, const LineTrackingNeighbors& neighbors,
                                        bool createArrows, bool checkFurtherNeighbors,
                                        ArrowBookkeeping& arrows, bool additionalCheck);
    core::Routine IsVerifiedNeighbor(math::Circle3D ownCircle, ElementIdentifier neighbor,
                                     const std::vector<math::Circle3D>& neighborCircles, bool createArrows,
                                     ArrowBookkeeping& arrows, bool additionalCheck, bool& answer);
    core::Routine GetStandardArrowInfo(math::Circle3D ownCircle, ElementIdentifier neighbor,
                                       const std::vector<math::Circle3D>& neighborCircles,
                                       std::size_t neighborCircleIndex, math::Vector3D neighborCirclesCog,
                                       std::optional<ArrowInfo>& result);

    static bool Is90DegWeld(const math::Circle3D& neighborCircle, const math::Circle3D& ownCircle);
    static ArrowInfo Get90DegWeldArrowInfo(const math::Circle3D& ownCircle, ElementIdentifier neighbor,
                                           const math::Circle3D& touchingCircle);
    // The second arrow of a straight piece with one connection: at the search's zoom position, back to the
    // single arrow's place.
    static ArrowInfo ExtraArrowInfo(const ArrowInfo& single, const math::Vector3D& zoomPosition);
    // The arrow direction of a coincident connection: the own circle's normal on the side of the
    // neighbour's circle centre G, unless the zoom position Z lies more than 60 degrees off it.
    static math::Vector3D StandardArrowDirection(const math::Circle3D& ownCircle, const math::Vector3D& cog,
                                                 const math::Vector3D& zoom);
    // The angle of the maths library in degrees (0 for vectors too short to tell).
    static double AngleDegrees(const math::Vector3D& a, const math::Vector3D& b);

    engine::SceneObject* NewArrow(const ArrowInfo& arrowInfo);

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    core::Routine Track(ElementIdentifier selectedObject, math::types::Vector3 zoomPosition,
                        math::types::Vector2 mousePosition, float zoomDistance, bool startLineTracking);
    void ZoomTo(const math::types::Vector3& zoomPosition, const math::types::Vector2& mousePosition,
                float zoomDistance);
    std::optional<ElementIdentifier> SelectedModelElement() const;
    void WriteDisabledKey();

    interaction::IMainCameraInterface* _camera;
    SelectedObjectSource _selectedObject;
    std::shared_ptr<ILineTrackingCircleSource> _circles;
    Services _services;
    std::vector<core::RoutineHandle> _runningRoutines;
    std::vector<engine::Ref<engine::SceneObject>> _resultList;
    bool _active = false;
    bool _lineTrackingDisabled = true;
    std::uint64_t _guiToken = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// The clickable arrow: stands on its circle, points along the circle's normal, keeps its size on screen, and
// a primary click goes on tracking at its target.
class LineTrackingArrow final : public engine::Component,
                                public interaction::IPointerClickHandler,
                                public interaction::ISelectionPriority {
public:
    std::optional<math::Circle3D> Circle;
    ElementIdentifier OnClickTarget;
    math::types::Vector3 ZoomPosition;
    // The controller that made the arrow, which its click goes on with.
    engine::Ref<LineTrackingController> Controller;

    std::uint32_t SelectionPriority() const override { return 6; }
    void OnPointerClick(const interaction::PointerEventData& eventData) override;
    void Update() override;
    // The placement of one frame for a camera at `cameraPosition`.
    void Place(const math::types::Vector3& cameraPosition);

    // The arrow template under ArrowTemplatePath: a cone along local +z with its collider, in a material of
    // the storage `materials` gives when an arrow is made (none: the model's own).
    static void RegisterTemplate(std::function<const engine::IMaterialStorage*()> materials);
    static void UnregisterTemplate();
};

}  // namespace qzr::tools
