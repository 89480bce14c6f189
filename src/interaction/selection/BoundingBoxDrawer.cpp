/*
 * Draws wire boxes right after the main camera has rendered. Start subscribes a drawer to the
 * post-render event, and Draw then takes the plain boxes from Bounds and the self-describing ones
 * from BoundingBoxedObjects, once for each material pass. Derived drawers override these sources
 * and, for the diagnostic overlays, switch themselves in Update. Since the material is shared
 * among drawers, Draw sets colour and thickness anew each time. Changes to what is shown request a
 * redraw, and OnDestroy must reach the base class so that the subscription ends with the
 * component.
 */
#include "interaction/selection/BoundingBoxDrawer.h"

#include "core/services/InstanceLocator.h"
#include "core/time/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "math/types/Matrix4x4.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/OctreeRepository.h"
#include "model/render/IViewCamera.h"
#include "model/render/MeshController.h"
#include "model/render/RenderController.h"

namespace qzr::interaction::views {

namespace {

using math::types::Matrix4x4;
using model::render::RenderController;

// Null until the first drawer's Start fills it; later drawers find it there and share it.
std::shared_ptr<engine::Material>& LineMaterial() {
    static std::shared_ptr<engine::Material> material;
    return material;
}

// The mesh reaches from -1 to 1, so the half sizes serve directly as scale: a box 4 wide has an
// extent of 2 and is drawn from 2 left to 2 right of its centre.
void DrawBox(engine::Mesh& mesh, const math::types::Bounds& box, const math::types::Quaternion& rotation) {
    engine::Graphics::DrawMeshNow(mesh, Matrix4x4::TRS(box.center, rotation, box.extents));
}

void RequestRedraw() {
    RenderController::ForceScreenUpdate(RenderController::UpdateType::Responsive);
}

}  // namespace

bool DiagnosticChordHeld() {
    return engine::Input::GetKey(engine::KeyCode::LeftShift) &&
           engine::Input::GetKey(engine::KeyCode::CapsLock);
}

BoundingBoxDrawer::BoundingBoxDrawer(const IMainCameraInterface* camera) : _camera(camera) {}
BoundingBoxDrawer::~BoundingBoxDrawer() = default;

// No boxes by default; a derived drawer overrides this or BoundingBoxedObjects.
base::Generator<math::types::Bounds> BoundingBoxDrawer::Bounds() const {
    co_return;
}

// Built on the first call and then shared through the function's static.
std::shared_ptr<engine::Mesh> BoundingBoxDrawer::BoxMesh() {
    static const std::shared_ptr<engine::Mesh> mesh = [] {
        auto box = std::make_shared<engine::Mesh>("BoundingBox");
        box->SetVertices({{-1, 1, -1},
                          {1, 1, -1},
                          {-1, -1, -1},
                          {1, -1, -1},
                          {-1, 1, 1},
                          {1, 1, 1},
                          {-1, -1, 1},
                          {1, -1, 1}});
        // Pairs of corners, 24 indices for 12 edges: four round the face at z = -1, four round the
        // one at z = 1, then four joining corner i to corner i + 4.
        static constexpr std::int32_t kLines[] = {0, 1, 1, 3, 3, 2, 2, 0, 4, 5, 5, 7,
                                                  7, 6, 6, 4, 0, 4, 1, 5, 3, 7, 2, 6};
        box->SetIndices(kLines, engine::MeshTopology::Lines);
        return box;
    }();
    return mesh;
}

// The redraw is requested when switching off too, so that the boxes already on screen go away.
void BoundingBoxDrawer::SetActive(bool value) {
    _active = value;
    RequestRedraw();
}

void BoundingBoxDrawer::Start() {
    if (LineMaterial() == nullptr) {
        LineMaterial() = std::make_shared<engine::Material>("Lines/Color Multi");
        LineMaterial()->SetFloat("_Thickness", 4.0F);
    }
    // The callback holds a bare this, so it has to be unsubscribed before the component dies. The
    // material is created first because Draw dereferences it unchecked.
    _postRenderToken =
        RenderController::OnCameraPostRender().Subscribe([this](engine::Camera& camera) { Draw(camera); });
}

void BoundingBoxDrawer::OnDestroy() {
    // The token is empty if Start has not run, and then there is nothing to undo.
    if (_postRenderToken) {
        RenderController::OnCameraPostRender().Unsubscribe(*_postRenderToken);
        _postRenderToken.reset();
    }
}

void BoundingBoxDrawer::Draw(engine::Camera& camera) {
    if (!Active()) {
        return;
    }
    // The event is raised with the camera that rendered; pictures of cameras other than the main
    // one stay without boxes.
    if (_camera == nullptr || _camera->CameraComponent() != &camera) {
        return;
    }
    engine::Material& material = *LineMaterial();
    material.setColor(LineColor());
    material.SetFloat("_Thickness", 2.0F);
    const auto mesh = BoxMesh();
    const auto objects = BoundingBoxedObjects();
    // Reset once per draw and not per pass, so the count adds up over passes: 3 boxes in 2 passes
    // count as 6.
    _drawnBoxes = 0;
    for (std::int32_t pass = 0; pass < material.passCount(); ++pass) {
        // Cleared for each pass, because an object has to be drawn again in the next one while
        // repeats within a pass are skipped.
        _drawnObjects.clear();
        if (!material.SetPass(pass)) {
            continue;
        }
        for (const math::types::Bounds& box : Bounds()) {
            DrawBox(*mesh, box, math::types::Quaternion::identity);
            ++_drawnBoxes;
        }
        for (IBoundingBoxedObject* object : objects) {
            if (object != nullptr) {
                DrawObject(*object, material, pass);
            }
        }
    }
}

// Draws the children first, then the object itself. An object that ignores rendering takes its
// whole subtree with it, since the return comes before the children. The object is marked as drawn
// after its children, so the child links must not form a cycle.
void BoundingBoxDrawer::DrawObject(IBoundingBoxedObject& object, engine::Material& material,
                                   std::int32_t pass) {
    if (object.IgnoreRendering() || _drawnObjects.contains(&object)) {
        return;
    }
    for (std::int32_t i = 0; i < object.ChildCount(); ++i) {
        if (IBoundingBoxedObject* child = object.GetChild(i)) {
            DrawObject(*child, material, pass);
        }
    }
    if (const auto color = object.BoundingBoxColor();
        color && !(math::types::Color(*color) == material.color())) {
        // The pass is set again after the colour so that the immediate draw below picks the new
        // colour up; an equal colour skips both steps.
        material.setColor(math::types::Color(*color));
        material.SetPass(pass);
    }
    DrawBox(*BoxMesh(), object.Bounds(),
            object.RotatedObject() ? object.Rotation() : math::types::Quaternion::identity);
    ++_drawnBoxes;
    _drawnObjects.insert(&object);
}

void CustomAttributeBoundingBoxDrawer::Awake() {
    core::InstanceLocator::RegisterInstance<CustomAttributeBoundingBoxDrawer>(this, true);
}

// This override replaces the base one, so it has to call it: otherwise the post-render callback
// would stay subscribed to a destroyed component.
void CustomAttributeBoundingBoxDrawer::OnDestroy() {
    core::InstanceLocator::UnregisterInstance<CustomAttributeBoundingBoxDrawer>(this);
    BoundingBoxDrawer::OnDestroy();
}

base::Generator<math::types::Bounds> CustomAttributeBoundingBoxDrawer::Bounds() const {
    // Walks the live map while drawing, so its entries must not change during a draw.
    for (const auto& [id, box] : BoundsToRender) {
        co_yield box;
    }
}

// Handles the toggle first, then refreshes the cached boxes while active. Switching off drops the
// cache in the same call, so switching on again rebuilds at once instead of waiting out the
// second.
void DebugBoundingBoxDrawer::Update() {
    if (engine::Input::GetButtonDown("ShowBoundingBoxes") && DiagnosticChordHeld()) {
        RequestRedraw();
        SetActive(!Active());
        _lastUpdate = 0.0F;
    }
    if (!Active()) {
        _cachedBounds.reset();
        return;
    }
    const auto now = static_cast<float>(core::Time::RealtimeSinceStartup());
    // With a rebuild at 10.0 seconds, a call at 10.9 returns here and one at 11.0 rebuilds.
    if (_cachedBounds && now - _lastUpdate < 1.0F) {
        return;
    }
    // The cache is emptied before the services are asked, so with no model loaded it stays an
    // empty list and the old boxes disappear.
    _cachedBounds.emplace();
    const auto* elements = LoadedModelServices::Ask(_model.Elements);
    const auto* meshes = LoadedModelServices::Ask(_model.Meshes);
    if (elements != nullptr && meshes != nullptr) {
        for (const auto properties : elements->GetThreeDElementStorage().AllElementProperties()) {
            if (!properties.IsInScene()) {
                continue;
            }
            for (std::int32_t part = 0; part < properties.PartsCount(); ++part) {
                // A part counts when its element is in the scene and its mesh data is present.
                if (meshes->GetMeshData(model::streaming::PartIdentifier(properties.Id(), part))) {
                    _cachedBounds->push_back(properties.GetPartBounds(part));
                }
            }
        }
    }
    _lastUpdate = now;
    // New boxes show up only with a new picture, so one is requested after each rebuild.
    RequestRedraw();
}

// Reads the cache that Update filled, so drawing does not walk the model; before the first rebuild
// there is nothing to yield.
base::Generator<math::types::Bounds> DebugBoundingBoxDrawer::Bounds() const {
    if (!_cachedBounds) {
        co_return;
    }
    for (const math::types::Bounds& box : *_cachedBounds) {
        co_yield box;
    }
}

void OctreeBoundingBoxDrawer::Update() {
    if (engine::Input::GetButtonDown("ShowOctree") && DiagnosticChordHeld()) {
        RequestRedraw();
        SetActive(!Active());
    }
}

// Asks for the octree at each walk and holds no pointer to it between draws; without a repository
// or an octree the sequence is empty.
base::Generator<math::types::Bounds> OctreeBoundingBoxDrawer::Bounds() const {
    const auto* repository = LoadedModelServices::Ask(_model.Octree);
    const auto* octree = repository != nullptr ? repository->Octree() : nullptr;
    if (octree == nullptr) {
        co_return;
    }
    // The predicate accepts whatever node it is given, so no branch is filtered out.
    for (const auto& node : octree->GetNodesRecursive([](const auto&) { return true; })) {
        co_yield node._looseBoundarys;
    }
}

}  // namespace qzr::interaction::views
