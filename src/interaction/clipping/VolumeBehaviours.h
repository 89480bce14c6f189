#pragma once

// An editable box in the 3D scene: a box object whose position is the box's centre and whose scale is its
// size, eight corner handles and six face handles that the user drags to resize or move it, and a manager
// that creates the box, shows and hides it and hears about every drag. Volume clipping derives from these.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "math/types/Bounds.h"
#include "math/types/ScenePlane.h"
#include "math/types/Vector3.h"

namespace qzr::engine {
class Material;
class SceneObject;
}  // namespace qzr::engine
namespace qzr::interaction {
class IMainCameraInterface;
}

namespace qzr::interaction::clipping {

class VolumePointBehaviour;

// Whoever follows drags of a box's handles.
class IVolumeListener {
public:
    virtual ~IVolumeListener() = default;
    virtual void BeginResize(VolumePointBehaviour& trigger, bool moveAll) = 0;
    virtual void Resize(VolumePointBehaviour& trigger, const math::types::Vector3& offset, bool moveAll) = 0;
    virtual void FinishResize(VolumePointBehaviour& trigger, bool moveAll) = 0;
};

// A box as its handles see it.
class IVolumePointParent {
public:
    virtual ~IVolumePointParent() = default;
    virtual engine::SceneObject& Parent() = 0;
    virtual void SetTransparency(bool isTransparent, VolumePointBehaviour* sender) = 0;
    virtual math::types::Bounds GetBounds() const = 0;
};

// The plane of one box face with a point on it.
struct PlaneInfo {
    math::types::ScenePlane Plane;
    math::types::Vector3 Origin;
    PlaneInfo(const math::types::ScenePlane& plane, const math::types::Vector3& origin)
        : Plane(plane), Origin(origin) {}
};

// One handle of a box: a corner (no direction: moves on all three axes) or a face (its axis). A drag
// reaches the box as BeginDrag, Drag (the pointer's scene-space offset) and EndDrag.
class VolumePointBehaviour : public engine::Component {
public:
    // Creates a handle object at `position` under `parent` and calls InitPointObject on it.
    template <typename T>
    static T* CreatePoint(engine::SceneObject& parent, const math::types::Vector3& position);

    virtual void Init(IVolumePointParent* volume, std::optional<math::types::Vector3> direction);

    IVolumePointParent* Volume() const { return _volume; }
    const math::types::Vector3& Direction() const { return _direction; }
    void SetDirection(const math::types::Vector3& value) { _direction = value; }
    bool MoveOnDrag() const { return _moveOnDrag; }
    void SetMoveOnDrag(bool value) { _moveOnDrag = value; }
    bool Dragging() const { return _dragging; }
    bool IsDragging() const { return _dragging; }
    // The order of raycast hits on handles.
    static constexpr int SelectionPriority() { return 1; }
    // Whether a drag moves the whole box: MoveOnDrag, or a Shift key held (`shift`).
    bool IsMovingOnDrag(bool shift) const { return _moveOnDrag || shift; }
    bool Hovered() const { return _hovered; }

    math::types::Vector3 Position() const;
    void SetPosition(const math::types::Vector3& position);
    // Gives the handle object's renderer `material` as its shared material; a handle without a renderer
    // keeps none.
    void SetMaterial(const std::shared_ptr<engine::Material>& material);

    // The handle's look when idle, under the pointer, and beside the handle under the pointer; made on
    // first use and shared by every handle.
    static constexpr const char* _defaultMaterialPath = "Materials/VolumeClippingBoxMaterial";
    static constexpr const char* _mouseOverMaterialPath = "Materials/VolumeClippingBoxHoverMaterial";
    static constexpr const char* _mouseOverSideMaterialPath = "Materials/VolumeClippingBoxHoverSideMaterial";
    virtual std::shared_ptr<engine::Material> DefaultMaterial() const;
    virtual std::shared_ptr<engine::Material> MouseOverMaterial() const;
    virtual std::shared_ptr<engine::Material> MouseOverSideMaterial() const;

    // The drag of this handle; `shift` (Left Shift held) moves the whole box like MoveOnDrag.
    void BeginDrag(bool shift = false);
    void Drag(const math::types::Vector3& offset, bool shift = false);
    void EndDrag(bool shift = false);
    void SetHovered(bool value);

protected:
    virtual void InitPointObject() {}

private:
    // Whether the handle belongs to a box; logs the error when it does not.
    bool HasVolume() const;

    IVolumePointParent* _volume = nullptr;
    math::types::Vector3 _direction{1, 1, 1};
    bool _moveOnDrag = false;
    bool _dragging = false;
    bool _hovered = false;
};

class BaseVolumeBehaviour : public engine::Component, public IVolumePointParent, public IVolumeListener {
public:
    static constexpr const char* _quadLeftName = "QuadLeft";
    static constexpr const char* _quadRightName = "QuadRight";
    static constexpr const char* _quadFrontName = "QuadFront";
    static constexpr const char* _quadBackName = "QuadBack";
    static constexpr const char* _quadTopName = "QuadTop";
    static constexpr const char* _quadBottomName = "QuadBottom";

    BaseVolumeBehaviour();
    ~BaseVolumeBehaviour() override;

    // The corners of a box in corner order.
    static std::array<math::types::Vector3, 8> GetCornerPositions(const math::types::Bounds& bounds);

    engine::SceneObject& Parent() override;
    void SetTransparency(bool isTransparent, VolumePointBehaviour* sender) override;
    math::types::Bounds GetBounds() const override;

    const std::vector<VolumePointBehaviour*>& Points() const { return _points; }
    const std::vector<VolumePointBehaviour*>& Planes() const { return _planes; }

    virtual void Init(IVolumeListener* volumeManager);
    virtual void InitPoints(const math::types::Bounds& bounds);
    void InitCornerPoints(const math::types::Bounds& bounds);
    void InitPlanes();
    virtual void UpdatePointPositions(std::optional<math::types::Bounds> bounds);
    void UpdateCornerPointPositions(std::optional<math::types::Bounds> bounds);
    void SetBounds(const math::types::Bounds& bounds);

    void BeginResize(VolumePointBehaviour& trigger, bool moveAll) override;
    void Resize(VolumePointBehaviour& trigger, const math::types::Vector3& offset, bool moveAll) override;
    void FinishResize(VolumePointBehaviour& trigger, bool moveAll) override;

    std::vector<PlaneInfo> GetCubePlanes() const;
    static PlaneInfo GeneratePlane(const math::types::Vector3& a, const math::types::Vector3& b,
                                   const math::types::Vector3& c);
    math::types::Bounds GetPointBounds() const;
    void MovePoints(VolumePointBehaviour& source, const math::types::Vector3& offset, bool moveAll);

    // The face handle under a face name (for tests and the drawer).
    VolumePointBehaviour* GetChild(const std::string& name) const;

protected:
    void OnEnable() override;
    void OnDisable() override;

    // Makes one face handle object under the box object; the base builds a plain handle.
    virtual VolumePointBehaviour* CreateFace(const std::string& name);

    std::vector<VolumePointBehaviour*> _points;
    std::vector<VolumePointBehaviour*> _planes;
    IVolumeListener* _volumeManager = nullptr;

private:
    engine::SceneObject* _parent = nullptr;
};

// Creates a box object with a box behaviour, shows and hides it, and follows drags (the overrides).
class BaseVolumeManager : public engine::Component, public IVolumeListener {
public:
    // The box is shown in the picture of `camera`.
    explicit BaseVolumeManager(IMainCameraInterface* camera);
    ~BaseVolumeManager() override;

    // The box object, created on first use and hidden; null while it cannot be made.
    engine::SceneObject* VolumeObject();
    BaseVolumeBehaviour* Volume();
    bool Initialized() const { return _initialized; }

    virtual std::string TemplatePath() const = 0;
    virtual void InitializeVolume(const math::types::Bounds& bounds);
    virtual void ChangeVolumeVisibility(bool state);

    void BeginResize(VolumePointBehaviour&, bool) override {}
    void Resize(VolumePointBehaviour&, const math::types::Vector3&, bool) override {}
    void FinishResize(VolumePointBehaviour&, bool) override {}

protected:
    void Update() override;
    void OnDestroy() override;
    // Adds the box behaviour of this kind of manager to the new box object.
    virtual BaseVolumeBehaviour* AddVolume(engine::SceneObject& object) = 0;
    IMainCameraInterface* Camera() const { return _camera; }

private:
    IMainCameraInterface* _camera;
    bool _initialized = false;
    engine::SceneObject* _volumeObject = nullptr;
    BaseVolumeBehaviour* _volume = nullptr;
};

}  // namespace qzr::interaction::clipping

#include "engine/scene/SceneObject.h"

namespace qzr::interaction::clipping {

template <typename T>
T* VolumePointBehaviour::CreatePoint(engine::SceneObject& parent, const math::types::Vector3& position) {
    engine::SceneObject* object = engine::SceneObject::Create("VolumePoint", &parent);
    object->transform().setPosition(position);
    T* point = object->AddComponent<T>();
    point->InitPointObject();
    return point;
}

}  // namespace qzr::interaction::clipping
