/*
 * Follows a line through the 3D model by finding elements whose circles meet, marks them in
 * Affected and places clickable arrows at the starting element. The circle source reads circles
 * from procedural shapes near an element; the controller walks breadth-first in a routine spread
 * over frames. An arrow click moves the camera and starts a small search at the clicked neighbour,
 * which replaces the arrows but keeps the marks. The GUI toggle, or a double click while active,
 * starts afresh from the selected element, and then running routines are stopped before arrows and
 * marks are cleared.
 */
#include "tools/analysis/LineTracking.h"

#include <cmath>
#include <numbers>

#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/time/FrameUtils.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/resources/IMaterialStorage.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/input/GestureController.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/OctreeRepository.h"
#include "model/meshes/MeshRepository.h"
#include "model/render/MaterialStorage.h"
#include "model/render/MeshController.h"
#include "model/render/RenderController.h"
#include "model/streaming/MeshIdentifierSet.h"

namespace qzr::tools {

using math::Circle3D;
using math::Vector3D;
using math::types::Vector3;

namespace {

// Engineering axes (z up) and scene axes (y up) differ by a swap of y and z.
Vector3 ToScene(const Vector3D& p) {
    // The point (1, 2, 3) becomes (1, 3, 2). Swapping twice restores the order, so ToCircleAxes is
    // the inverse, apart from the precision lost to float.
    return {static_cast<float>(p.X), static_cast<float>(p.Z), static_cast<float>(p.Y)};
}
Vector3D ToCircleAxes(const Vector3& p) {
    return {p.x, p.z, p.y};
}

double Distance(const Vector3D& a, const Vector3D& b) {
    return (a - b).Magnitude();
}

void RequestResponsiveUpdate() {
    model::render::RenderController::ForceScreenUpdate(
        model::render::RenderController::UpdateType::Responsive);
}

bool IsProceduralPartOf(const model::streaming::PartInfo& part) {
    return part.NodeType() == model::streaming::NodeType::Procedural;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------

core::Routine ModelLineTrackingCircles::GetCirclesToCheck(ElementIdentifier element,
                                                          std::vector<Circle3D>& ownCircles,
                                                          LineTrackingNeighbors& neighbors) {
    // Circles are appended to the caller's containers: those of the element itself to ownCircles,
    // those of others to neighbors under their identifier. With a source absent, no octree built
    // or an element that is not 3D, both stay as they were. The references point into the calling
    // routine's frame, which has to live until this routine has finished.
    model::elements::MasterElementStorage* master = _model.Elements ? _model.Elements() : nullptr;
    const model::OctreeRepository* octree = _model.Octree ? _model.Octree() : nullptr;
    model::render::MeshController* meshes = _model.Meshes ? _model.Meshes() : nullptr;
    if (master == nullptr || octree == nullptr || octree->Octree() == nullptr || meshes == nullptr ||
        element.Source != model::elements::ElementSource::ThreeD) {
        co_return;
    }
    model::elements::ElementStorage& storage = master->GetThreeDElementStorage();
    math::types::Bounds bounds = storage.GetElementProperties(element).Bounds();
    // Grown so that parts that merely touch the element, or end just short of it, still intersect.
    bounds.Expand(0.1F);

    using model::streaming::PartIdentifier;
    std::vector<std::pair<PartIdentifier, std::shared_ptr<const model::streaming::ShapeList>>> shapes;
    // Parts read for an earlier element come after the loaded ones, as if they had arrived first.
    std::vector<std::pair<PartIdentifier, std::shared_ptr<const model::streaming::ShapeList>>> cached;
    auto requests = std::make_shared<model::streaming::MeshIdentifierSet>();
    for (const PartIdentifier& part : octree->Octree()->FindPossibleItemsIntersectingBounds(bounds)) {
        const model::streaming::PartInfo info =
            storage.GetElementProperties(part.ElementIdentifier).GetPartInfo(part.PartId);
        // The octree only yields possible candidates, so the part's own bounds are tested again
        // here.
        if (!IsProceduralPartOf(info) || !info.Bounds().Intersects(bounds)) {
            continue;
        }
        // A part's shapes come from one of three places: read for an earlier call, already loaded,
        // or requested from the repository. The chain of branches keeps a part from entering the
        // list twice.
        if (const auto read = _readShapes.find(part); read != _readShapes.end()) {
            cached.emplace_back(part, read->second);
        } else if (auto loaded = meshes->GetShapeDefinitions(part)) {
            shapes.emplace_back(part, std::move(loaded));
        } else {
            requests->Add(model::streaming::MeshIdentifier(part, 0));
        }
    }
    shapes.insert(shapes.end(), cached.begin(), cached.end());
    if (!requests->Empty() && meshes->MeshRepository()) {
        // Kept in this frame of the routine, so the repository outlives the walk over its answers.
        const std::shared_ptr<model::meshes::MeshRepository> repository = meshes->MeshRepository();
        auto results =
            repository->RequestMeshesInputData(requests, std::make_shared<core::CancellationToken>());
        for (const auto& result : results) {
            if (!result) {
                // An empty result carries nothing to use yet; yielding here gives the frame back
                // instead of blocking it while answers are outstanding.
                co_yield nullptr;
                continue;
            }
            if (result->ShapeDefinitions) {
                shapes.emplace_back(result->MeshIdentifier.PartIdentifier, result->ShapeDefinitions);
                // Kept for the arrows' look one piece further and the next steps along the line; a long walk
                // starts the store over rather than holding the shapes of the whole plant.
                if (_readShapes.size() >= MaxReadParts) {
                    // Shapes gathered for this call survive the clearing, as the list holds shared
                    // pointers of its own.
                    _readShapes.clear();
                }
                _readShapes.emplace(result->MeshIdentifier.PartIdentifier, result->ShapeDefinitions);
            }
        }
    }
    for (const auto& [part, definitions] : shapes) {
        for (const auto& shape : *definitions) {
            if (!shape.Definition || !shape.Definition->SupportsCircles()) {
                continue;
            }
            // The neighbour's entry is created by its first shape that supports circles, and
            // further parts of the same element add to it, so an element counts as one neighbour
            // however many parts it has. A shape that returns no circles can leave an empty list
            // behind.
            std::vector<Circle3D>& target =
                part.ElementIdentifier == element ? ownCircles : neighbors[part.ElementIdentifier];
            for (const Circle3D& circle : shape.Definition->GetCircles()) {
                target.push_back(circle);
            }
        }
    }
}

// Stops at the first procedural part, so only a model without one is walked to the end. This runs
// in one go, not as a routine.
bool ModelLineTrackingCircles::HasProceduralPart() const {
    model::elements::MasterElementStorage* master = _model.Elements ? _model.Elements() : nullptr;
    if (master == nullptr) {
        return false;
    }
    model::elements::ElementStorage& storage = master->GetThreeDElementStorage();
    for (const ElementIdentifier& element : master->AllThreeDElements()) {
        const auto properties = storage.GetElementProperties(element);
        for (std::int32_t part = 0; part < properties.PartsCount(); ++part) {
            if (IsProceduralPartOf(properties.GetPartInfo(part))) {
                return true;
            }
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------

LineTrackingController::LineTrackingController(interaction::IMainCameraInterface* camera,
                                               SelectedObjectSource selectedObject,
                                               std::shared_ptr<ILineTrackingCircleSource> circles,
                                               Services services)
    : _camera(camera),
      _selectedObject(std::move(selectedObject)),
      _circles(std::move(circles)),
      _services(std::move(services)) {}

LineTrackingController::~LineTrackingController() {
    *_alive = false;
}

void LineTrackingController::Start() {
    // Judges the elements present at this moment, so the model should be loaded before Start is
    // called. Without a circle source tracking counts as disabled.
    _lineTrackingDisabled = !(_circles && _circles->HasProceduralPart());
    WriteDisabledKey();
    _guiToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this, alive = std::weak_ptr<bool>(_alive)](core::GuiStateHandler&,
                                                    const core::GuiStateChangedEventArgs& e) {
            // Returns before touching this once no owner of the flag is left.
            if (alive.expired()) {
                return;
            }
            if (e.Key == core::ConfigKey::LineTrackingDisabled &&
                e.GetNewValue<bool>() != _lineTrackingDisabled) {
                // A differing value set from elsewhere is written over with the controller's own.
                // An event that carries the equal value does not get here, so the write does not
                // set off another one.
                WriteDisabledKey();
            } else if (e.Key == core::ConfigKey::LineTrackingActivation) {
                const bool on = e.GetNewValue<bool>();
                if (on != _active) {
                    SetActive(on);
                }
            }
        });
    core::InstanceLocator::RegisterInstance<LineTrackingController>(this, true);
    core::InstanceLocator::RegisterInstance<model::render::ILineTrackingColors>(this, true);
}

// Unsubscribing comes first so that no toggle event can start a new search during the teardown.
// Routines stop before CleanUp so that none adds arrows to a list already emptied.
void LineTrackingController::OnDestroy() {
    core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_guiToken);
    StopRunningLineTracking();
    CleanUp(true);
    core::InstanceLocator::UnregisterInstance<model::render::ILineTrackingColors>(this);
    core::InstanceLocator::UnregisterInstance<LineTrackingController>(this);
}

void LineTrackingController::WriteDisabledKey() {
    if (core::GuiStateHandler* state = _services.GuiState) {
        state->Set(core::ConfigKey::LineTrackingDisabled, core::Value(_lineTrackingDisabled));
    }
}

// Elements of other sources count as no selection, because GetCirclesToCheck yields circles for 3D
// elements only.
std::optional<ElementIdentifier> LineTrackingController::SelectedModelElement() const {
    const auto selected = _selectedObject ? _selectedObject() : std::nullopt;
    if (!selected || selected->Source != model::elements::ElementSource::ThreeD) {
        return std::nullopt;
    }
    return selected;
}

// Switching on needs a selected 3D element; without one _active is left as it is and the toggle is
// set back. Switching off stops the walk first, then drops arrows and marks, and repaints last,
// when Affected is already empty.
void LineTrackingController::SetActive(bool active) {
    if (active) {
        const auto selected = SelectedModelElement();
        if (!selected) {
            // Nothing to track: the toggle shows off again.
            if (core::GuiStateHandler* state = _services.GuiState;
                state != nullptr && state->GetValue<bool>(core::ConfigKey::LineTrackingActivation)) {
                state->Set(core::ConfigKey::LineTrackingActivation, core::Value(false));
            }
            return;
        }
        _active = true;
        // The camera's own position together with distance 0 makes ZoomTo leave the camera where
        // it is.
        StartLineTracking(*selected, _camera != nullptr ? _camera->Position() : Vector3::zero, {0.0F, 0.0F},
                          0.0F, true);
        return;
    }
    _active = false;
    StopRunningLineTracking();
    CleanUp(true);
    UpdateColors();
}

// While tracking is active, a double click starts over from whatever is selected then. With no 3D
// element selected, the present line and its arrows stay.
void LineTrackingController::Update() {
    if (!_active || !interaction::GestureController::HasDoubleClicked()) {
        return;
    }
    if (const auto selected = SelectedModelElement()) {
        StopRunningLineTracking();
        CleanUp(true);
        UpdateColors();
        StartLineTracking(*selected, _camera != nullptr ? _camera->Position() : Vector3::zero, {0.0F, 0.0F},
                          0.0F, true);
    }
}

// With startLineTracking true the search is a full one: earlier routines are stopped, Affected is
// emptied and the walk goes on through connected elements. With false, as after an arrow click,
// walks in progress go on colouring and only the given element is examined for new arrows.
void LineTrackingController::StartLineTracking(ElementIdentifier selectedObject, Vector3 zoomPosition,
                                               math::types::Vector2 mousePosition, float zoomDistance,
                                               bool startLineTracking) {
    if (startLineTracking) {
        StopRunningLineTracking();
    }
    // Handles of finished routines stay in the list until StopRunningLineTracking empties it,
    // which is why IsSearching asks the executor about them.
    _runningRoutines.push_back(core::ExecutionController::StartRoutine(
        Track(selectedObject, zoomPosition, mousePosition, zoomDistance, startLineTracking)));
}

bool LineTrackingController::IsSearching() const {
    const core::ExecutionController* executor = _services.Executor;
    if (executor == nullptr) {
        return false;
    }
    for (const auto& handle : _runningRoutines) {
        if (handle && executor->IsRunning(handle)) {
            return true;
        }
    }
    return false;
}

// The parameters are taken by value because the routine can outlive the call, and the arrow that
// supplied them is destroyed by CleanUp.
core::Routine LineTrackingController::Track(ElementIdentifier selectedObject, Vector3 zoomPosition,
                                            math::types::Vector2 mousePosition, float zoomDistance,
                                            bool startLineTracking) {
    ZoomTo(zoomPosition, mousePosition, zoomDistance);
    CleanUp(startLineTracking);
    co_yield FindNeighbors(selectedObject, true, startLineTracking,
                           std::make_shared<std::unordered_set<ElementIdentifier>>(),
                           ToCircleAxes(zoomPosition));
    UpdateColors();
}

// Backs the camera away from the target along the ray under the cursor, so the target appears at
// the spot that was clicked. With a ray along (0, 0, 1), distance 12 and target (0, 0, 30), the
// camera goes to (0, 0, 18). Distance 0 puts it on the target itself.
void LineTrackingController::ZoomTo(const Vector3& zoomPosition, const math::types::Vector2& mousePosition,
                                    float zoomDistance) {
    if (_camera == nullptr) {
        return;
    }
    Vector3 direction = Vector3::zero;
    if (const engine::Camera* camera = _camera->CameraComponent();
        camera != nullptr && zoomDistance != 0.0F) {
        direction =
            camera->ScreenPointToRay({mousePosition.x, mousePosition.y, 0.0F}).direction().normalized();
    }
    _camera->SetPosition(zoomPosition - direction * zoomDistance);
}

// Arrows go in either case. The marked elements go only with colorizeLine true, so that an arrow
// click keeps the line found so far.
void LineTrackingController::CleanUp(bool colorizeLine) {
    for (auto& arrow : _resultList) {
        if (arrow) {
            engine::Scene::current().Destroy(arrow.Get());
        }
    }
    _resultList.clear();
    if (colorizeLine) {
        Affected.clear();
    }
    RequestResponsiveUpdate();
}

void LineTrackingController::StopRunningLineTracking() {
    for (const auto& handle : _runningRoutines) {
        if (handle) {
            core::ExecutionController::StopRoutine(handle);
        }
    }
    _runningRoutines.clear();
}

void LineTrackingController::UpdateColors() {
    if (auto* meshes = _services.Meshes ? _services.Meshes() : nullptr) {
        meshes->UpdateColors();
    }
    RequestResponsiveUpdate();
}

// Recolours one element as the walk reaches it, without asking for a screen update as the overload
// for the whole model does.
void LineTrackingController::UpdateColors(const ElementIdentifier& element) {
    if (auto* meshes = _services.Meshes ? _services.Meshes() : nullptr) {
        meshes->UpdateColors(element);
    }
}

// Arrows are made for the first element only, because directNeighbors is switched off after it;
// later elements are just marked. If checkFurtherNeighbors is false, nothing is added to the queue
// and the walk ends after that first element.
core::Routine LineTrackingController::FindNeighbors(
    ElementIdentifier selectedObject, bool directNeighbors, bool checkFurtherNeighbors,
    std::shared_ptr<std::unordered_set<ElementIdentifier>> processed, Vector3D zoomPosition) {
    std::vector<ElementIdentifier> queue{selectedObject};
    std::size_t next = 0;
    while (next < queue.size()) {
        const ElementIdentifier element = queue[next++];
        if (directNeighbors) {
            processed->clear();
        }
        // Two elements can queue the same neighbour, and the element a step came from is found
        // again as a neighbour too. This test drops both kinds of repeat and lets the walk end on
        // closed loops.
        if (!processed->contains(element)) {
            Affected.insert(element);
            UpdateColors(element);
            processed->insert(element);
            std::vector<Circle3D> ownCircles;
            LineTrackingNeighbors neighbors;
            if (_circles) {
                co_yield _circles->GetCirclesToCheck(element, ownCircles, neighbors);
            }
            ArrowBookkeeping arrows;
            for (const Circle3D& circle : ownCircles) {
                co_yield FindVerifiedNeighbors(circle, neighbors, directNeighbors, checkFurtherNeighbors,
                                               arrows, true);
            }
            // With two circles but only one arrow, a second arrow to the same neighbour is put at
            // the zoom position the search was started with.
            if (ownCircles.size() == 2 && arrows.createdArrows.size() == 1) {
                arrows.createdArrows.push_back(ExtraArrowInfo(arrows.createdArrows.front(), zoomPosition));
            }
            queue.insert(queue.end(), arrows.neighborQueue.begin(), arrows.neighborQueue.end());
            for (const ArrowInfo& info : arrows.createdArrows) {
                if (engine::SceneObject* arrow = NewArrow(info)) {
                    _resultList.emplace_back(arrow);
                }
            }
        }
        directNeighbors = false;
        // Visited elements are kept; the queue's head is dropped now and then so a long line needs no more
        // memory than its front.
        if (next > 4096 && next * 2 > queue.size()) {
            // With next at 4097 and fewer than 8194 entries, the first 4097 are cut off and
            // counting restarts at 0. Waiting until more than half is used up keeps the cost of
            // moving the rest small.
            queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(next));
            next = 0;
        }
        // Giving way only when asked to lets several elements share a frame, while a long walk
        // still does not hold up drawing.
        if (core::FrameUtils::CurrentFrameNeedsABreak()) {
            co_yield nullptr;
        }
    }
}

// Tests one circle against the neighbours and queues those that meet it. Without arrows, a
// neighbour meeting two circles is queued twice, which the visited set in FindNeighbors absorbs.
// GetStandardArrowInfo calls this with throwaway bookkeeping, just to learn whether the queue
// stays empty.
core::Routine LineTrackingController::FindVerifiedNeighbors(Circle3D ownCircle,
                                                            const LineTrackingNeighbors& neighbors,
                                                            bool createArrows, bool checkFurtherNeighbors,
                                                            ArrowBookkeeping& arrows, bool additionalCheck) {
    for (const auto& [neighbor, circles] : neighbors) {
        bool verified = false;
        co_yield IsVerifiedNeighbor(ownCircle, neighbor, circles, createArrows, arrows, additionalCheck,
                                    verified);
        if (verified && checkFurtherNeighbors) {
            arrows.neighborQueue.push_back(neighbor);
        }
    }
}

// A neighbour matches when one of its circle centres lies within 0.01 of the own centre or, with
// additionalCheck, when the two circles pass Is90DegWeld. If arrows are wanted, the first match
// creates one and ends the search; otherwise only the answer is set.
core::Routine LineTrackingController::IsVerifiedNeighbor(Circle3D ownCircle, ElementIdentifier neighbor,
                                                         const std::vector<Circle3D>& neighborCircles,
                                                         bool createArrows, ArrowBookkeeping& arrows,
                                                         bool additionalCheck, bool& answer) {
    answer = false;
    // A neighbour that already has its arrow answers false, so it gets neither a second arrow nor
    // a second place in the queue.
    if (arrows.existingArrows.contains(neighbor)) {
        co_return;
    }
    Vector3D cog = Vector3D::Zero;
    for (const Circle3D& circle : neighborCircles) {
        cog += circle.Translation;
    }
    // An empty list would otherwise divide by zero. Centres at (0, 0, 0) and (4, 0, 0) give (2, 0,
    // 0).
    if (!neighborCircles.empty()) {
        cog = cog / static_cast<double>(neighborCircles.size());
    }
    for (std::size_t i = 0; i < neighborCircles.size(); ++i) {
        const Circle3D& circle = neighborCircles[i];
        if (Distance(circle.Translation, ownCircle.Translation) < 0.01) {
            answer = true;
            if (!createArrows) {
                continue;
            }
            arrows.existingArrows.insert(neighbor);
            std::optional<ArrowInfo> info;
            co_yield GetStandardArrowInfo(ownCircle, neighbor, neighborCircles, i, cog, info);
            if (info) {
                arrows.arrowInfo = info;
                arrows.createdArrows.push_back(*info);
            }
            co_return;
        }
        if (additionalCheck && Is90DegWeld(circle, ownCircle)) {
            answer = true;
            if (!createArrows) {
                continue;
            }
            arrows.existingArrows.insert(neighbor);
            arrows.arrowInfo = Get90DegWeldArrowInfo(ownCircle, neighbor, circle);
            arrows.createdArrows.push_back(*arrows.arrowInfo);
            co_return;
        }
    }
}

// Chooses where a click on the arrow takes the camera: to a circle of the neighbour other than the
// touching one. The surroundings of the neighbour are fetched once, and its remaining circles are
// tested against them for a further element.
core::Routine LineTrackingController::GetStandardArrowInfo(Circle3D ownCircle, ElementIdentifier neighbor,
                                                           const std::vector<Circle3D>& neighborCircles,
                                                           std::size_t neighborCircleIndex,
                                                           Vector3D neighborCirclesCog,
                                                           std::optional<ArrowInfo>& result) {
    std::vector<Circle3D> discarded;
    LineTrackingNeighbors indirect;
    if (_circles) {
        // The neighbour's own circles land in discarded, so indirect holds no entry for the
        // neighbour itself and it cannot match its own circles.
        co_yield _circles->GetCirclesToCheck(neighbor, discarded, indirect);
    }
    std::optional<Vector3D> zoom;
    for (std::size_t j = 0; j < neighborCircles.size(); ++j) {
        if (j == neighborCircleIndex) {
            continue;
        }
        ArrowBookkeeping further;
        // Arrow creation is off, which also keeps this from calling back into GetStandardArrowInfo
        // without end. With additionalCheck off, only circles meeting centre to centre count as a
        // continuation.
        co_yield FindVerifiedNeighbors(neighborCircles[j], indirect, false, true, further, false);
        const bool continues = !further.neighborQueue.empty();
        const Vector3D& centre = neighborCircles[j].Translation;
        // The first other circle is taken even if the line ends there; later ones replace it only
        // if the line goes on and they lie farther away. With circles at distance 3, then 5
        // without a continuation, then 4 with one, the choice is 4.
        if (!zoom) {
            zoom = centre;
        } else if (continues &&
                   Distance(ownCircle.Translation, centre) > Distance(ownCircle.Translation, *zoom)) {
            zoom = centre;
        }
    }
    // A neighbour without a further rim (a cap, a dead end) is looked at through its own centre.
    const Vector3D zoomPosition = zoom.value_or(neighborCirclesCog);
    result = ArrowInfo{
        neighbor,
        Circle3D(ownCircle.Translation, StandardArrowDirection(ownCircle, neighborCirclesCog, zoomPosition),
                 ownCircle.Radius),
        zoomPosition};
}

// A vector of nearly no length gives 0 instead of a division by zero. Rounding removes noise, so a
// cosine of 1.0000000002 becomes 1, and the clamp keeps acos inside its domain, beyond which it
// yields NaN.
double LineTrackingController::AngleDegrees(const Vector3D& a, const Vector3D& b) {
    const double lengths = a.Magnitude() * b.Magnitude();
    if (lengths < 1e-7) {
        return 0.0;
    }
    const double cosine = std::round(Vector3D::Dot(a, b) / lengths * 1e9) / 1e9;
    return std::acos(std::clamp(cosine, -1.0, 1.0)) * 57.29578;
}

// Picks the side of the circle's plane that faces the neighbour's centre, then gives way to the
// straight line to the zoom position if that is more than 60 degrees off. For a circle at the
// origin with normal (0, 0, 1), a centre at (0, 0, -2) gives (0, 0, -1). A zoom position at (5, 0,
// -1) lies about 79 degrees from that, so the direction becomes (5, 0, -1).
Vector3D LineTrackingController::StandardArrowDirection(const Circle3D& ownCircle, const Vector3D& cog,
                                                        const Vector3D& zoom) {
    const Vector3D towards = (cog - ownCircle.Translation).Normalized();
    const Vector3D normal = ownCircle.Normal();
    Vector3D direction = AngleDegrees(towards, normal) < AngleDegrees(towards, -normal) ? normal : -normal;
    const Vector3D toZoom = zoom - ownCircle.Translation;
    if (AngleDegrees(toZoom, direction) > 60.0) {
        direction = toZoom;
    }
    return direction;
}

// The centres must be closer than the larger radius, the normals roughly at right angles, and the
// offset within 1 degree of one normal's axis. Take an own circle at the origin with radius 1 and
// normal along x, and a neighbour at (0.5, 0, 0) with radius 0.3 and normal along z: the offset is
// 0.5, its angles are 0 and 90, and the normals are 90 apart, so it matches.
bool LineTrackingController::Is90DegWeld(const Circle3D& neighborCircle, const Circle3D& ownCircle) {
    const Vector3D v = neighborCircle.Translation - ownCircle.Translation;
    // Written as a negated less-than, so an offset of NaN is rejected as well.
    if (!(v.Magnitude() < std::max(neighborCircle.Radius, ownCircle.Radius))) {
        return false;
    }
    const double a = AngleDegrees(v, ownCircle.Normal());
    const double b = AngleDegrees(v, neighborCircle.Normal());
    const double w = AngleDegrees(ownCircle.Normal(), neighborCircle.Normal());
    return w >= 79.0 && w <= 91.0 && (a <= 1.0 || a >= 179.0 || b <= 1.0 || b >= 179.0);
}

// The arrow stands at the own circle's centre and points at the touching circle, where the camera
// goes as well. No look at further elements is needed, so unlike GetStandardArrowInfo this is not
// a routine.
LineTrackingController::ArrowInfo LineTrackingController::Get90DegWeldArrowInfo(
    const Circle3D& ownCircle, ElementIdentifier neighbor, const Circle3D& touchingCircle) {
    return {
        neighbor,
        Circle3D(ownCircle.Translation, touchingCircle.Translation - ownCircle.Translation, ownCircle.Radius),
        touchingCircle.Translation};
}

// Swaps the two places of the single arrow: this one stands at the given zoom position and sends
// the camera to the first arrow's circle. Rotation and radius are taken over, so both arrows point
// the same way.
LineTrackingController::ArrowInfo LineTrackingController::ExtraArrowInfo(const ArrowInfo& single,
                                                                         const Vector3D& zoomPosition) {
    return {single.OnClickTarget, Circle3D(single.Circle.Radius, single.Circle.Rotation, zoomPosition),
            single.Circle.Translation};
}

engine::SceneObject* LineTrackingController::NewArrow(const ArrowInfo& arrowInfo) {
    if (!engine::Templates::Contains(ArrowTemplatePath)) {
        LineTrackingArrow::RegisterTemplate(_services.Materials);
    }
    engine::SceneObject* object = engine::Templates::Instantiate(ArrowTemplatePath, nullptr);
    auto* arrow = object->GetComponent<LineTrackingArrow>();
    arrow->Controller = this;
    arrow->OnClickTarget = arrowInfo.OnClickTarget;
    // The template is built at scale 8, so this brings the arrow to 1. Place sets its own scale
    // when there is a camera.
    object->transform().setLocalScale(object->transform().localScale() / 8.0F);
    arrow->Circle = arrowInfo.Circle;
    arrow->ZoomPosition = ToScene(arrowInfo.ZoomPosition);
    if (_camera != nullptr) {
        // Has to follow the assignment of Circle, since Place does nothing without one.
        arrow->Place(_camera->Position());
    }
    return object;
}

// ---------------------------------------------------------------------------------------------------------

void LineTrackingArrow::Place(const Vector3& cameraPosition) {
    if (!Circle) {
        return;
    }
    engine::Transform& t = transform();
    t.setPosition(ToScene(Circle->Translation));
    constexpr double toDegrees = 180.0 / std::numbers::pi;
    // With zero rotation the tip on local -x needs a half turn to point along +x. The swap of y
    // and z reverses the sense of the turn, hence the minus: a Rotation.Z of pi / 2 gives 90
    // degrees about y.
    t.setEulerAngles({0.0F, static_cast<float>(180.0 - Circle->Rotation.Z * toDegrees),
                      static_cast<float>(Circle->Rotation.Y * toDegrees)});
    // The scale grows with the distance from the camera, so the arrow keeps its apparent size: 40
    // units away gives 2. It reads the position set above, so that has to come first.
    t.setLocalScale(Vector3::one * (Vector3::Distance(t.position(), cameraPosition) / 20.0F));
}

void LineTrackingArrow::Update() {
    const LineTrackingController* controller = Controller.Get();
    if (controller != nullptr && controller->Camera() != nullptr) {
        // Placed again on each update, because the scale depends on where the camera is now.
        Place(controller->Camera()->Position());
    }
}

void LineTrackingArrow::OnPointerClick(const interaction::PointerEventData& eventData) {
    if (eventData.button != 0) {
        return;
    }
    LineTrackingController* controller = Controller.Get();
    if (controller == nullptr) {
        return;
    }
    // Without a raycast the distance stays 0 and the camera lands on the zoom position itself.
    float distance = 0.0F;
    if (eventData.pointerCurrentRaycast) {
        distance = eventData.pointerCurrentRaycast->distance;
    }
    // Passing false keeps the marked line. The new search destroys the arrows in the controller's
    // list, this one included, so nothing after this call touches the arrow.
    controller->StartLineTracking(OnClickTarget, ZoomPosition, eventData.position, distance, false);
}

// A later call with another material source changes nothing until UnregisterTemplate has run. The
// source is kept by copy and asked for its storage when an arrow is instantiated, so the storage
// may be set up after registration.
void LineTrackingArrow::RegisterTemplate(std::function<const engine::IMaterialStorage*()> materials) {
    if (engine::Templates::Contains(LineTrackingController::ArrowTemplatePath)) {
        return;
    }
    engine::Templates::Register(
        LineTrackingController::ArrowTemplatePath, [materials](engine::SceneObject* parent) {
            engine::SceneObject* object = engine::SceneObject::Create("LineTrackingArrow", parent);
            // A cone with its tip on local -x, which the placement turns onto the circle's normal.
            static const std::shared_ptr<engine::Mesh> cone = [] {
                // Built once on the first instantiation and shared by later arrows, so a change to
                // the mesh would show on all of them.
                constexpr int segments = 16;
                // Vertex 0 is the tip, 1 the centre of the base, and 2 to 17 form the ring around
                // the base.
                std::vector<Vector3> vertices{{-2.0F, 0.0F, 0.0F}, {0.0F, 0.0F, 0.0F}};
                for (int i = 0; i < segments; ++i) {
                    const float a = 2.0F * std::numbers::pi_v<float> * static_cast<float>(i) / segments;
                    vertices.emplace_back(0.0F, std::cos(a) * 0.6F, std::sin(a) * 0.6F);
                }
                std::vector<std::int32_t> triangles;
                for (int i = 0; i < segments; ++i) {
                    const int a = 2 + i;
                    // The modulo closes the ring: for i = 15, a is 17 and b is 2. The side and
                    // base triangles list a and b in opposite order because they face opposite
                    // ways.
                    const int b = 2 + (i + 1) % segments;
                    triangles.insert(triangles.end(), {0, a, b, 1, b, a});
                }
                auto mesh = std::make_shared<engine::Mesh>("LineTrackingArrow");
                // Taken now because vertices is moved away before the colours are made from the
                // count.
                const std::size_t count = vertices.size();
                std::vector<Vector3> normals{{-1.0F, 0.0F, 0.0F}, {1.0F, 0.0F, 0.0F}};
                for (std::size_t i = 2; i < count; ++i) {
                    normals.push_back(Vector3(-0.3F, vertices[i].y, vertices[i].z).normalized());
                }
                mesh->SetVertices(std::move(vertices));
                mesh->SetNormals(std::move(normals));
                mesh->SetColors32(
                    std::vector<math::types::Color32>(count, math::types::Color32{255, 200, 0, 255}));
                mesh->SetTriangles(triangles);
                mesh->RecalculateBounds();
                return mesh;
            }();
            object->AddComponent<engine::MeshFilter>()->setSharedMesh(cone);
            auto* renderer = object->AddComponent<engine::MeshRenderer>();
            // Serves as the fallback when no source was given or it returns null. Being static, it
            // is shared by the arrows that need it.
            static const model::MaterialStorage modelMaterials;
            const engine::IMaterialStorage* storage = materials ? materials() : nullptr;
            renderer->setSharedMaterial((storage != nullptr ? storage : &modelMaterials)
                                            ->GetMaterialByColor(math::types::Color(1.0F, 0.8F, 0.0F, 1.0F)));
            // Twice the cone's base radius of 0.6, which makes the arrow easier to hit with the
            // pointer.
            object->AddComponent<engine::SphereCollider>()->radius = 1.2F;
            object->transform().setLocalScale(Vector3::one * 8.0F);
            object->AddComponent<LineTrackingArrow>();
            return object;
        });
}

// After this, the next NewArrow registers the template again with the material source of its
// controller.
void LineTrackingArrow::UnregisterTemplate() {
    engine::Templates::Unregister(LineTrackingController::ArrowTemplatePath);
}

}  // namespace qzr::tools
