#pragma once

// Points of interest: named markers the user puts on the model in the 3D view. Each is a scene object with
// a see-through sphere and a sphere collider, a selectable element of its own element source, and an
// attribute store whose "Name" and "Position X/Y/Z" values the attributes panel shows and edits. A new
// point follows the pointer over the model until a click fixes it (ThreeDPositionSetter); the controller
// makes, fits the camera to and removes points.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ids/Guid.h"
#include "core/messages/Lifetime.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "interaction/picking/ObjectInfo.h"
#include "interaction/picking/SceneColliderRaycaster.h"
#include "interaction/selection/ISelectable.h"
#include "interaction/selection/Selection.h"
#include "interaction/views/ViewTarget.h"
#include "math/algebra/Vector3D.h"
#include "math/types/Bounds.h"
#include "math/types/Color32.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"
#include "model/elements/SceneElementStorages.h"

namespace qzr::attributes {
class ChangeableAttributeRepository;
class ElementAttributeStore;
class IAttributeValueProvider;
}  // namespace qzr::attributes
namespace qzr::engine {
class IMaterialStorage;
class SceneObject;
}  // namespace qzr::engine
namespace qzr::interaction {
class CameraFittingController;
class IMainCameraInterface;
class RaycastManager;
}  // namespace qzr::interaction
namespace qzr::model::elements {
class MasterElementStorage;
}
namespace qzr::shell {
class StatusMessage;
}

namespace qzr::tools {

class PointOfInterest;
class PointOfInterestController;
struct PersistedPointOfInterest;
class PointOfInterestPersistenceManager;

using PointTarget = interaction::ViewTargetPtr;

// The attribute values of one point: its name and its engineering coordinates as editable texts. An
// edited coordinate moves the point; an edited name renames it.
class PointOfInterestAttributes {
public:
    // Writes one component of a scene-axis vector.
    using Vector3DOutAction = void (*)(math::Vector3D& vector, double value);
    static void WriteX(math::Vector3D& vector, double value) { vector.X = value; }
    static void WriteY(math::Vector3D& vector, double value) { vector.Y = value; }
    static void WriteZ(math::Vector3D& vector, double value) { vector.Z = value; }

    explicit PointOfInterestAttributes(PointOfInterest& point);
    virtual ~PointOfInterestAttributes() = default;

    // Writes the name and the three coordinates into their values without raising their change events.
    void Refresh();
    // An unparsable text changes nothing.
    virtual void SetDirectionValue(const std::string& text, Vector3DOutAction setterAction);

    // "0.00" in the invariant culture.
    static std::string FormatCoordinate(double value);

private:
    attributes::IAttributeValueProvider& CreatePosition(const std::string& key, const std::string& text);

    PointOfInterest& _pointOfInterest;
    attributes::IAttributeValueProvider* _name = nullptr;
    attributes::IAttributeValueProvider* _positionX = nullptr;
    attributes::IAttributeValueProvider* _positionY = nullptr;
    attributes::IAttributeValueProvider* _positionZ = nullptr;
};

class PointOfInterest : public engine::Component,
                        public interaction::ISelectable,
                        public interaction::ISelectionPriority,
                        public model::elements::IPointOfInterestElement {
public:
    static constexpr math::types::Color32 DefaultColor{0, 255, 128, 77};

    ~PointOfInterest() override;

    const std::string& Name() const { return _name; }
    // Equal text does nothing.
    void SetName(const std::string& name);
    // Scene coordinates.
    const math::types::Vector3& Position() const { return _position; }
    // A move of less than 0.0001 on every axis does nothing.
    void SetPosition(const math::types::Vector3& position);
    bool Enabled() const override { return _enabled; }
    void SetEnabled(bool value) override;
    math::types::Color32 Color() const override { return _color; }
    // Read once by the visualiser: a later change does not repaint the point.
    void SetColor(const math::types::Color32& color) override { _color = color; }
    std::optional<math::types::Color32> BoundingBoxColor{math::types::Color32{0, 0, 255, 255}};
    bool IgnoreRendering = false;

    // Selection.
    void OnSelect() override;
    void OnDeselect() override {}
    bool MultiSelectable() const override { return false; }
    model::elements::ElementIdentifier Id() const override { return _id; }
    std::optional<core::OwnerToken> SelectableLifetime() const override { return lifetimeToken(); }
    std::uint32_t SelectionPriority() const override { return 7; }

    // The element storage's view of the point.
    core::OwnerToken LifetimeToken() const override { return lifetimeToken(); }
    // A box of size 1 about the position.
    math::types::Bounds Bounds() const override;
    bool RotatedObject() const { return false; }
    std::int32_t ChildCount() const { return 0; }
    // Always an invalid-operation error: a point has no children.
    [[noreturn]] void GetChild(std::int32_t index) const;

    const core::Guid& Version() const { return _version; }
    const core::Guid& Identifier() const { return _identifier; }
    const PointTarget& Target() const { return _target; }
    attributes::ElementAttributeStore* AttributeStore() const { return _attributeStore.get(); }
    PointOfInterestAttributes* Attributes() const { return _attributes.get(); }
    // Still following the pointer, not yet fixed by a click.
    bool Placing() const;
    // The controller that made the point; none once it is gone.
    PointOfInterestController* Controller() const;
    void SetController(PointOfInterestController& controller);

    // A new point the user still has to place: new identity, collider off, placement started.
    void Initialize(PointTarget target, attributes::ChangeableAttributeRepository& attributeRepository,
                    const std::string& displayName);
    // A point of known identity and place (loaded, or put there by a program).
    void Initialize(PointTarget target, attributes::ChangeableAttributeRepository& attributeRepository,
                    const std::string& displayName, const core::Guid& identifier, const core::Guid& version,
                    const math::types::Vector3& position);

    PersistedPointOfInterest ToPersistedPointOfInterest() const;

    virtual void InitializePositionSetter() = 0;
    virtual void EnableCollider(bool active) = 0;
    virtual void CustomizeVisualizer() = 0;

protected:
    PointOfInterest() = default;
    // The controller lets go of a point that goes by any way.
    void OnDestroy() override;

private:
    void CommonInitialize(PointTarget target, attributes::ChangeableAttributeRepository& attributeRepository,
                          const std::string& displayName);

    std::string _name;
    math::types::Vector3 _position;
    bool _enabled = true;
    math::types::Color32 _color = DefaultColor;
    model::elements::ElementIdentifier _id;
    std::unique_ptr<attributes::ElementAttributeStore> _attributeStore;
    std::unique_ptr<PointOfInterestAttributes> _attributes;
    PointTarget _target;
    core::Guid _version;
    core::Guid _identifier;
    PointOfInterestController* _controller = nullptr;
    core::OwnerToken _controllerAlive;
};

// A point in the 3D view (or a 3D sketch view): a sphere of radius ColliderRadius / 2 on the model.
class ThreeDPointOfInterest final : public PointOfInterest {
public:
    static constexpr float ColliderRadius = 1.0F;

    // Centred on the position, ColliderRadius x 0.5 on each axis.
    math::types::Bounds Bounds() const override;
    void InitializePositionSetter() override;
    void EnableCollider(bool active) override;
    void CustomizeVisualizer() override;
};

// A point on a P&ID sheet: its position is in the sheet's coordinates, and it shows as a disc on the
// sheet while that sheet is in front. It has no collider.
class SorviPidPointOfInterest final : public PointOfInterest {
public:
    // The marker's size on the screen.
    static constexpr float MarkerPixels = 16.0F;

    void InitializePositionSetter() override;
    void EnableCollider(bool) override {}
    void CustomizeVisualizer() override;

protected:
    void LateUpdate() override;
};

// The prompt in the status bar while a new point waits for its click; the setter removes itself (and
// the prompt) once the point is placed.
class BasePositionSetter : public engine::Component {
public:
    BasePositionSetter();
    ~BasePositionSetter() override;

    bool Initialized() const { return _initialized; }
    PointOfInterest* Point() const { return _point; }
    const std::shared_ptr<shell::StatusMessage>& Status() const { return _status; }
    virtual void Initialize(PointOfInterest& point);

protected:
    void OnDestroy() override;
    PointOfInterest* _point = nullptr;
    bool _initialized = false;
    std::shared_ptr<shell::StatusMessage> _status;
};

// Places a point on the surface of the model under the pointer: the object first hit is locked, the
// point follows the pointer over it, and the release of the primary button fixes the point where the ray
// meets the locked object.
class ThreeDPositionSetter final : public BasePositionSetter {
public:
    // A mesh part stands for its whole element.
    static interaction::ObjectInfo GetGenericObjectInfo(const interaction::ObjectInfo& objectInfo);

    // One frame's search for a ray: the location once the button was released over the locked object.
    std::optional<math::types::Vector3> Step(const math::types::Ray& ray, bool released);
    // One frame: the search, and once it yields a location the point is placed there, its collider goes on
    // and the setter removes itself. True when the point was placed.
    bool Frame(const math::types::Ray& ray, bool released);
    const std::optional<interaction::ObjectInfo>& CurrentActiveObject() const { return _currentActiveObject; }

protected:
    void Update() override;

private:
    std::optional<interaction::ObjectInfo> _currentActiveObject;
    math::types::Vector3 _position;
};

// Places a point on a sheet where the primary button goes down: the press's screen position in the
// sheet's coordinates.
class SorviPidPositionSetter final : public BasePositionSetter {
public:
    // True when the point was placed (the setter then removes itself).
    bool Press(const math::types::Vector2& screen);

protected:
    void Update() override;
};

// The points of interest of the scene. Registered in the instance locator by the tools' installer.
class PointOfInterestController final {
public:
    // What the points work with; each getter gives none while its service is not there: the materials of
    // the markers (none: the model's own), the element storages (a point registers in the one of points of
    // interest), the raycasts that place a 3D point, the maker of the points' attribute repository (none:
    // one over a store of its own) and the management object a 3D point stands under.
    struct Services {
        std::function<const engine::IMaterialStorage*()> Materials;
        std::function<model::elements::MasterElementStorage*()> Elements;
        std::function<interaction::RaycastManager*()> Raycasts;
        std::function<std::shared_ptr<attributes::ChangeableAttributeRepository>()> MakeAttributeRepository;
        std::function<engine::SceneObject*()> ManagementObject;
        // What makes and reads the points' targets in the views (none: points have no target).
        std::function<interaction::IViewTargetFactory*()> ViewTargets;
    };

    // `camera` is the main camera (or none) through whose picture a new 3D point is placed by the pointer;
    // it outlives the controller. A point viewed is selected in `selection` (none: nowhere), and a 3D point
    // viewed is flown to by `fitting` while it is there.
    PointOfInterestController(interaction::IMainCameraInterface* camera, interaction::Selection* selection,
                              interaction::CameraFittingController* fitting, Services services);
    ~PointOfInterestController();
    PointOfInterestController(const PointOfInterestController&) = delete;
    PointOfInterestController& operator=(const PointOfInterestController&) = delete;

    // The attribute stores of all points, made on first use by the services' maker.
    attributes::ChangeableAttributeRepository& AttributeRepository();
    const Services& PointServices() const { return _services; }
    core::OwnerToken LifetimeToken() const { return _lifetime.Token(); }
    PointOfInterestPersistenceManager& PersistenceManager();
    const std::vector<PointOfInterest*>& Points() const { return _points; }
    interaction::IMainCameraInterface* MainCamera() const { return _camera; }
    // The selection the points were given, while it is there.
    interaction::Selection* Selection() const { return _selection.Get(); }
    void AddPoint(PointOfInterest& point) { _points.push_back(&point); }

    // A new point for the tab in front, following the pointer; null when that tab has no target.
    PointOfInterest* TryCreateNewPoint(const std::string& displayName, bool& success);
    // The target of a tab kind (interaction::TabViewType); none for kinds without one.
    PointTarget CreateTarget(std::int32_t tabViewType) const;
    // What makes and reads the points' targets; none before the views are there.
    interaction::IViewTargetFactory* ViewTargets() const;
    // The scene object of a new point; an argument error for a target other than the 3D view or a sketch.
    engine::SceneObject* CreatePointObject(const PointTarget& target);

    void FitPoint(PointOfInterest* point);
    void FitThreeD(PointOfInterest* point);
    // Brings the point's flat view to the front and moves it so that the point lies in its middle.
    void FitTwoD(PointOfInterest* point);
    // A point not in the list is ignored.
    void RemovePoint(PointOfInterest* point);
    // Out of the list and its attribute store out of the repository; the point itself stays.
    void Forget(PointOfInterest& point);

private:
    interaction::IMainCameraInterface* _camera;
    Services _services;
    core::Lifetime _lifetime;
    interaction::SelectionHandle _selection;
    engine::Ref<interaction::CameraFittingController> _fitting;
    std::shared_ptr<attributes::ChangeableAttributeRepository> _attributeRepository;
    std::unique_ptr<PointOfInterestPersistenceManager> _persistenceManager;
    std::vector<PointOfInterest*> _points;
};

}  // namespace qzr::tools
