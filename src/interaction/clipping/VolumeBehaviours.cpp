/*
 * Lets a user resize or move a box by dragging its corner and face handles, and keeps box, handles
 * and listener in step. A drag goes from the handle to its box, which shifts the corner handles,
 * measures the box they now span, writes that to its transform and then tells its manager. The
 * corner handles carry the shape during a drag, while the face handles are children of the box
 * object and follow its scale. The manager creates the box when it is first needed and controls
 * whether it is shown.
 */
#include "interaction/clipping/VolumeBehaviours.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "interaction/camera/MainCameraController.h"
#include "model/render/IViewCamera.h"
#include "model/render/RenderController.h"

namespace qzr::interaction::clipping {

namespace {

using math::types::Bounds;
using math::types::Vector3;
using model::render::RenderController;

// Coordinates closer than this count as lying on the same face, since values that went through
// scaling and centring need not match to the last bit.
constexpr float kSameCoordinate = 0.001F;
// GetPointBounds widens an axis no longer than this, which keeps opposite faces farther apart than
// kSameCoordinate. Otherwise dragging one face could grab the corners of both.
constexpr float kThinnestAxis = 0.1F;

void RequestRedraw() {
    RenderController::ForceScreenUpdate(RenderController::UpdateType::Responsive);
}

float Axis(const Vector3& v, int axis) {
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

void SetAxis(Vector3& v, int axis, float value) {
    (axis == 0 ? v.x : (axis == 1 ? v.y : v.z)) = value;
}

// A face handle's name and the axis it moves along. The axis has no side, so left and right share
// (1, 0, 0).
struct Face {
    const char* Name;
    Vector3 Direction;
};

// Must keep the order of kFaceCentres, as InitPlanes reads both with one index.
constexpr std::array<Face, 6> kFaces = {{{BaseVolumeBehaviour::_quadLeftName, {1, 0, 0}},
                                         {BaseVolumeBehaviour::_quadRightName, {1, 0, 0}},
                                         {BaseVolumeBehaviour::_quadFrontName, {0, 0, 1}},
                                         {BaseVolumeBehaviour::_quadBackName, {0, 0, 1}},
                                         {BaseVolumeBehaviour::_quadTopName, {0, 1, 0}},
                                         {BaseVolumeBehaviour::_quadBottomName, {0, 1, 0}}}};

// Where each face object sits in the unit box of the box object.
constexpr std::array<Vector3, 6> kFaceCentres = {
    {{-0.5F, 0, 0}, {0.5F, 0, 0}, {0, 0, -0.5F}, {0, 0, 0.5F}, {0, 0.5F, 0}, {0, -0.5F, 0}}};

// A translucent handle material of the box's line colour; `name` is its resource path. Kept for the whole
// run on purpose: its shader's programs must not be released after the drawing context is gone.
const std::shared_ptr<engine::Material>& HandleMaterial(const char* name, float opacity) {
    // Each call builds another material that is not freed, so the accessors below keep the
    // reference in a function static and call this once each.
    auto* material =
        new std::shared_ptr<engine::Material>(std::make_shared<engine::Material>("Lines/Color Blended"));
    (*material)->setName(name);
    (*material)->SetColor("_Color", math::types::Color{0.0F, 0.9F, 0.9F, opacity});
    return *material;
}

// The face of the unit box across `normal` (one of the axes), as two triangles through the face object's
// origin; the box object's scale stretches it to the box's face.
std::shared_ptr<engine::Mesh> FaceQuad(const Vector3& normal) {
    // u and v are the axes the quad lies in: y and z for an x normal, x and z for a y normal, x
    // and y for a z normal.
    const Vector3 u = normal.x != 0.0F ? Vector3{0, 1, 0} : Vector3{1, 0, 0};
    const Vector3 v = normal.z != 0.0F ? Vector3{0, 1, 0} : Vector3{0, 0, 1};
    auto mesh = std::make_shared<engine::Mesh>("VolumeFace");
    // The vertices go round the edge, for a z normal (-0.5, -0.5), (0.5, -0.5), (0.5, 0.5), (-0.5,
    // 0.5), so the two triangles share the diagonal from 0 to 2.
    mesh->SetVertices({(u + v) * -0.5F, (u - v) * 0.5F, (u + v) * 0.5F, (v - u) * 0.5F});
    mesh->SetColors32(std::vector<math::types::Color32>(4, math::types::Color32(255, 255, 255, 255)));
    const std::array<std::int32_t, 6> triangles{0, 1, 2, 2, 3, 0};
    mesh->SetTriangles(triangles);
    return mesh;
}

}  // namespace

// --- VolumePointBehaviour ---------------------------------------------------------------------------

void VolumePointBehaviour::Init(IVolumePointParent* volume, std::optional<Vector3> direction) {
    _volume = volume;
    // Without a direction the handle acts on all three axes, which is how the corner handles are
    // set up.
    _direction = direction.value_or(Vector3{1, 1, 1});
}

Vector3 VolumePointBehaviour::Position() const {
    return sceneObject().transform().position();
}

void VolumePointBehaviour::SetPosition(const Vector3& position) {
    sceneObject().transform().setPosition(position);
}

void VolumePointBehaviour::SetMaterial(const std::shared_ptr<engine::Material>& material) {
    if (auto* renderer = sceneObject().GetComponent<engine::Renderer>()) {
        renderer->setSharedMaterial(material);
    }
}

std::shared_ptr<engine::Material> VolumePointBehaviour::DefaultMaterial() const {
    // Opacity is 0.08 at rest, 0.3 for the face under the pointer and 0.04 for the others
    // meanwhile, so the others fade as one lights up.
    static const std::shared_ptr<engine::Material>& material = HandleMaterial(_defaultMaterialPath, 0.08F);
    return material;
}

std::shared_ptr<engine::Material> VolumePointBehaviour::MouseOverMaterial() const {
    static const std::shared_ptr<engine::Material>& material = HandleMaterial(_mouseOverMaterialPath, 0.3F);
    return material;
}

std::shared_ptr<engine::Material> VolumePointBehaviour::MouseOverSideMaterial() const {
    static const std::shared_ptr<engine::Material>& material =
        HandleMaterial(_mouseOverSideMaterialPath, 0.04F);
    return material;
}

bool VolumePointBehaviour::HasVolume() const {
    if (_volume == nullptr) {
        core::Logger().LogError("Volume is not set correctly!");
    }
    return _volume != nullptr;
}

void VolumePointBehaviour::BeginDrag(bool shift) {
    if (!HasVolume()) {
        return;
    }
    _volume->SetTransparency(true, this);
    _dragging = true;
    // A parent that is not also an IVolumeListener still gets the highlight call but no resize
    // calls.
    if (auto* listener = dynamic_cast<IVolumeListener*>(_volume)) {
        listener->BeginResize(*this, IsMovingOnDrag(shift));
    }
}

void VolumePointBehaviour::Drag(const Vector3& offset, bool shift) {
    if (!HasVolume()) {
        return;
    }
    // Set again on each step, because a SetHovered(false) during the drag puts the faces back to
    // their resting look.
    _volume->SetTransparency(true, this);
    if (auto* listener = dynamic_cast<IVolumeListener*>(_volume)) {
        listener->Resize(*this, offset, IsMovingOnDrag(shift));
    }
}

void VolumePointBehaviour::EndDrag(bool shift) {
    if (_volume == nullptr) {
        return;
    }
    _dragging = false;
    if (auto* listener = dynamic_cast<IVolumeListener*>(_volume)) {
        listener->FinishResize(*this, IsMovingOnDrag(shift));
    }
}

void VolumePointBehaviour::SetHovered(bool value) {
    if (!HasVolume()) {
        return;
    }
    _hovered = value;
    _volume->SetTransparency(value, this);
}

// --- BaseVolumeBehaviour ----------------------------------------------------------------------------

BaseVolumeBehaviour::BaseVolumeBehaviour() {
    _points.reserve(8);
    _planes.reserve(6);
}

BaseVolumeBehaviour::~BaseVolumeBehaviour() = default;

// The index tells the corner: bit 0 is set for high x, bit 1 for low y, bit 2 for high z. Index 5
// is binary 101, so x, y and z are all high. Handles are matched to corners by this order, both
// when they are created and when they are moved.
std::array<Vector3, 8> BaseVolumeBehaviour::GetCornerPositions(const Bounds& bounds) {
    const Vector3 lo = bounds.min();
    const Vector3 hi = bounds.max();
    return {{{lo.x, hi.y, lo.z},
             {hi.x, hi.y, lo.z},
             {lo.x, lo.y, lo.z},
             {hi.x, lo.y, lo.z},
             {lo.x, hi.y, hi.z},
             {hi.x, hi.y, hi.z},
             {lo.x, lo.y, hi.z},
             {hi.x, lo.y, hi.z}}};
}

// Created on the first request, at the scene's root if the box has no parent. Not being a child of
// the box, it has to be shown, hidden and repositioned separately.
engine::SceneObject& BaseVolumeBehaviour::Parent() {
    if (_parent == nullptr) {
        // The corner handles live beside the box object, so that its scale does not stretch them.
        _parent = engine::SceneObject::Create("VolumePoints",
                                              sceneObject().transform().parent() != nullptr
                                                  ? &sceneObject().transform().parent()->sceneObject()
                                                  : nullptr);
    }
    return *_parent;
}

// A corner handle as sender equals no face, so during its drag the faces all take the fainter side
// look.
void BaseVolumeBehaviour::SetTransparency(bool isTransparent, VolumePointBehaviour* sender) {
    // The faces show which one the pointer is on; the corner handles keep their look.
    for (VolumePointBehaviour* face : _planes) {
        if (!isTransparent) {
            face->SetMaterial(face->DefaultMaterial());
        } else if (face == sender) {
            face->SetMaterial(face->MouseOverMaterial());
        } else {
            face->SetMaterial(face->MouseOverSideMaterial());
        }
    }
    RequestRedraw();
}

// Takes the local scale as the size in the world, which holds while the parent objects are not
// scaled. Position (1, 2, 3) with scale (4, 4, 4) gives x from -1 to 3.
Bounds BaseVolumeBehaviour::GetBounds() const {
    const auto& transform = sceneObject().transform();
    return Bounds(transform.position(), transform.localScale());
}

void BaseVolumeBehaviour::Init(IVolumeListener* volumeManager) {
    _volumeManager = volumeManager;
    InitPoints(GetBounds());
}

void BaseVolumeBehaviour::InitPoints(const Bounds& bounds) {
    InitCornerPoints(bounds);
    InitPlanes();
}

void BaseVolumeBehaviour::InitCornerPoints(const Bounds& bounds) {
    _points.clear();
    for (const Vector3& corner : GetCornerPositions(bounds)) {
        auto* point = VolumePointBehaviour::CreatePoint<VolumePointBehaviour>(Parent(), corner);
        point->Init(this, std::nullopt);
        _points.push_back(point);
    }
}

VolumePointBehaviour* BaseVolumeBehaviour::CreateFace(const std::string& name) {
    engine::SceneObject* face = engine::SceneObject::Create(name, &sceneObject());
    auto* point = face->AddComponent<VolumePointBehaviour>();
    // A translucent quad over the face shows its look (idle, under the pointer, beside the one under it).
    const auto* known =
        std::find_if(kFaces.begin(), kFaces.end(), [&](const Face& f) { return name == f.Name; });
    if (known != kFaces.end()) {
        face->AddComponent<engine::MeshFilter>()->setSharedMesh(FaceQuad(known->Direction));
        face->AddComponent<engine::MeshRenderer>();
        // Needs the renderer added just above, since SetMaterial does nothing without one.
        point->SetMaterial(point->DefaultMaterial());
    }
    return point;
}

// Reuses face objects already under the box, leaving their position alone, and creates the rest. A
// new face sits in the unit box, so the box's scale places it: -0.5 on a box 4 wide lies 2 left of
// the centre. Resizing therefore needs no step for the faces.
void BaseVolumeBehaviour::InitPlanes() {
    _planes.clear();
    for (std::size_t i = 0; i < kFaces.size(); ++i) {
        VolumePointBehaviour* face = GetChild(kFaces[i].Name);
        if (face == nullptr) {
            face = CreateFace(kFaces[i].Name);
            face->sceneObject().transform().setLocalPosition(kFaceCentres[i]);
        }
        face->Init(this, kFaces[i].Direction);
        _planes.push_back(face);
    }
}

// Stops at the first direct child with the name, so the result is also null if that child has no
// handle component.
VolumePointBehaviour* BaseVolumeBehaviour::GetChild(const std::string& name) const {
    for (engine::SceneObject* child : sceneObject().children()) {
        if (child->name() == name) {
            return child->GetComponent<VolumePointBehaviour>();
        }
    }
    return nullptr;
}

void BaseVolumeBehaviour::UpdatePointPositions(std::optional<Bounds> bounds) {
    UpdateCornerPointPositions(bounds);
    RequestRedraw();
}

void BaseVolumeBehaviour::UpdateCornerPointPositions(std::optional<Bounds> bounds) {
    const auto corners = GetCornerPositions(bounds.value_or(GetBounds()));
    // Before Init there are no handles, so 8 corners against 0 log the error and nothing moves.
    if (corners.size() != _points.size()) {
        core::Logger().LogError("Can't Update Point Positions. The Element Count do not match!");
        return;
    }
    for (std::size_t i = 0; i < corners.size(); ++i) {
        _points[i]->SetPosition(corners[i]);
    }
}

void BaseVolumeBehaviour::SetBounds(const Bounds& bounds) {
    auto& transform = sceneObject().transform();
    transform.setPosition(bounds.center);
    transform.setLocalScale(bounds.size());
    UpdatePointPositions(bounds);
}

void BaseVolumeBehaviour::OnEnable() {
    for (auto* point : _points) {
        point->sceneObject().SetActive(true);
    }
    for (auto* plane : _planes) {
        plane->sceneObject().SetActive(true);
    }
}

void BaseVolumeBehaviour::OnDisable() {
    for (auto* point : _points) {
        // The corner handles hang on another object and may be destroyed before the box, so each
        // is checked before use.
        if (!point->isDestroyed()) {
            point->sceneObject().SetActive(false);
        }
    }
    RequestRedraw();
}

void BaseVolumeBehaviour::BeginResize(VolumePointBehaviour& trigger, bool moveAll) {
    if (_volumeManager != nullptr) {
        _volumeManager->BeginResize(trigger, moveAll);
    }
}

// The order matters: the corner handles move, the box is measured from them, and writing the
// corners back puts them on the box even where it was widened. The manager hears last, so it finds
// the new box in place.
void BaseVolumeBehaviour::Resize(VolumePointBehaviour& trigger, const Vector3& offset, bool moveAll) {
    MovePoints(trigger, offset, moveAll);
    const Bounds box = GetPointBounds();
    auto& transform = sceneObject().transform();
    transform.setLocalScale(box.size());
    transform.setPosition(box.center);
    UpdatePointPositions(box);
    if (_volumeManager != nullptr) {
        _volumeManager->Resize(trigger, offset, moveAll);
    }
}

void BaseVolumeBehaviour::FinishResize(VolumePointBehaviour& trigger, bool moveAll) {
    if (_volumeManager != nullptr) {
        _volumeManager->FinishResize(trigger, moveAll);
    }
}

// An axis counts when the handle's direction has a part on it; moveAll turns that choice round. On
// a box from 0 to 4, dragging the right face by (2, 5, 0) takes the corners at x = 4 to 6. With
// moveAll, k becomes (0, 1, 1) and the whole box slides 5 along y.
void BaseVolumeBehaviour::MovePoints(VolumePointBehaviour& source, const Vector3& offset, bool moveAll) {
    // Copied before the loop, since a corner handle is itself in _points and moves during it.
    const Vector3 base = source.Position();
    const Vector3 direction = source.Direction();
    Vector3 k{std::ceil(std::fabs(direction.x)), std::ceil(std::fabs(direction.y)),
              std::ceil(std::fabs(direction.z))};
    if (moveAll) {
        k = {std::fabs(k.x - 1.0F), std::fabs(k.y - 1.0F), std::fabs(k.z - 1.0F)};
    }
    for (int axis = 0; axis < 3; ++axis) {
        for (VolumePointBehaviour* point : _points) {
            Vector3 position = point->Position();
            // Testing axis by axis lets a corner handle move its three faces: dragging (4, 4, 4)
            // of a box starting at 0 by (1, 2, 0) gives one reaching (5, 6, 4).
            if (moveAll || std::fabs(Axis(position, axis) - Axis(base, axis)) < kSameCoordinate) {
                SetAxis(position, axis, Axis(position, axis) + Axis(offset, axis) * Axis(k, axis));
                point->SetPosition(position);
            }
        }
    }
}

// Taking minimum and maximum keeps the size positive even when a face was dragged past the
// opposite one. The corner handles must exist, as lo and hi start at the far ends of the float
// range.
Bounds BaseVolumeBehaviour::GetPointBounds() const {
    Vector3 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
               std::numeric_limits<float>::max()};
    Vector3 hi{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
               std::numeric_limits<float>::lowest()};
    for (const VolumePointBehaviour* point : _points) {
        const Vector3 p = point->Position();
        lo = Vector3::Min(lo, p);
        hi = Vector3::Max(hi, p);
    }
    for (int axis = 0; axis < 3; ++axis) {
        // A span of 0.05 grows by 0.1 on each side to 0.25, while a span of 0.2 stays.
        if (Axis(hi, axis) - Axis(lo, axis) <= kThinnestAxis) {
            SetAxis(lo, axis, Axis(lo, axis) - kThinnestAxis);
            SetAxis(hi, axis, Axis(hi, axis) + kThinnestAxis);
        }
    }
    const Vector3 size = hi - lo;
    return Bounds(lo + size * 0.5F, size);
}

// Splits the corners on each axis into those level with the first corner and the rest, four and
// four for a box with some depth, which gives six planes.
std::vector<PlaneInfo> BaseVolumeBehaviour::GetCubePlanes() const {
    std::vector<PlaneInfo> planes;
    if (_points.empty()) {
        return planes;
    }
    const Vector3 p = _points.front()->Position();
    for (int axis = 0; axis < 3; ++axis) {
        std::vector<Vector3> first;
        std::vector<Vector3> second;
        for (const VolumePointBehaviour* point : _points) {
            const Vector3 position = point->Position();
            (std::fabs(Axis(position, axis) - Axis(p, axis)) < kSameCoordinate ? first : second)
                .push_back(position);
        }
        for (const auto* face : {&first, &second}) {
            if (face->size() >= 3) {
                // Points come in handle order, so both faces of an axis get the same normal, (-1,
                // 0, 0) for x. A caller cannot take it as pointing outward.
                planes.push_back(GeneratePlane((*face)[0], (*face)[1], (*face)[2]));
            }
        }
    }
    return planes;
}

// The normal depends on the order of the points: swapping b and c turns it round. The three must
// not lie on one line, or the cross product has no direction.
PlaneInfo BaseVolumeBehaviour::GeneratePlane(const Vector3& a, const Vector3& b, const Vector3& c) {
    const Vector3 normal = Vector3::Cross(b - a, c - a).normalized();
    return PlaneInfo(math::types::ScenePlane(normal, a), a);
}

// --- BaseVolumeManager ------------------------------------------------------------------------------

BaseVolumeManager::BaseVolumeManager(IMainCameraInterface* camera) : _camera(camera) {}
BaseVolumeManager::~BaseVolumeManager() = default;

// Creates the box on first use and again after it was destroyed. It starts hidden, until
// ChangeVolumeVisibility shows it.
engine::SceneObject* BaseVolumeManager::VolumeObject() {
    if (_volumeObject != nullptr && !_volumeObject->isDestroyed()) {
        return _volumeObject;
    }
    _volumeObject = engine::SceneObject::Create(TemplatePath(), &sceneObject());
    _volume = AddVolume(*_volumeObject);
    _volume->Init(this);
    _volumeObject->SetActive(false);
    return _volumeObject;
}

BaseVolumeBehaviour* BaseVolumeManager::Volume() {
    // Has to run before the return, because it is what sets _volume.
    VolumeObject();
    return _volume;
}

void BaseVolumeManager::InitializeVolume(const Bounds& bounds) {
    engine::SceneObject* object = VolumeObject();
    object->transform().setPosition(bounds.center);
    object->transform().setLocalScale(bounds.size());
    Volume()->UpdatePointPositions(bounds);
    _initialized = true;
}

void BaseVolumeManager::ChangeVolumeVisibility(bool state) {
    if (engine::SceneObject* object = VolumeObject()) {
        object->SetActive(state);
        if (_volume != nullptr) {
            // The corner handles live beside the box object and follow its visibility.
            _volume->Parent().SetActive(state);
        }
    }
    RenderController::ForceScreenUpdate(RenderController::UpdateType::Responsive);
}

// Applies the present visibility again after a camera move, which also requests a redraw. The
// members are read directly, since VolumeObject() would create a box merely because the camera
// moved.
void BaseVolumeManager::Update() {
    if (_camera != nullptr && _camera->CameraMoved() && _volumeObject != nullptr && _volume != nullptr) {
        ChangeVolumeVisibility(_volumeObject->activeSelf() && _volume->enabled());
    }
}

void BaseVolumeManager::OnDestroy() {
    _volumeObject = nullptr;
    _volume = nullptr;
}

}  // namespace qzr::interaction::clipping
