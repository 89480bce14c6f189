/*
 * Gives an item its behaviour as a component on a scene object, with colour, opacity and bounds
 * read from or written to the components found below that object. The editing view is reached
 * through the items controller and its host, and while either is null the calls that need them do
 * nothing. Selection starts in OnSelect, which either hands over to the item's container or ends
 * in FinalizeOnSelect. Deletion first undoes the links to selection, container and controller and
 * then destroys the scene object, while OnDestroy clears the links of items that go without
 * DeleteItem.
 */
#include "sketches/items/SketchItem.h"

#include <utility>

#include "base/Errors.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "math/conversions/CoordinateConversions.h"
#include "sketches/items/ISketchItemHost.h"
#include "sketches/items/ISketchItemMaterialBehaviour.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/SketchItemHandleBehaviour.h"
#include "sketches/items/SketchItemMarkers.h"
#include "sketches/items/SketchItemsController.h"

namespace qzr::sketches::items {

using BoundsBox = math::types::Bounds;
using Rgba = math::types::Color;
using math::types::Quaternion;
using math::types::Vector3;

SketchItem::~SketchItem() = default;

void SketchItem::setHandleBehaviour(std::shared_ptr<SketchItemHandleBehaviour> behaviour) {
    _handleBehaviour = std::move(behaviour);
}

bool SketchItem::RotatedObject() const {
    const auto* host = Host();
    return host != nullptr && host->EditMode() == SketchEditMode::Scale &&
           transform().rotation() != Quaternion::identity;
}

Quaternion SketchItem::Rotation() const {
    return transform().rotation();
}

Vector3 SketchItem::Position() const {
    return transform().position();
}

// The first drawn mesh replaces the starting box instead of growing it, so the item's own position
// doesn't stretch the result when the meshes lie away from it. With nothing drawn, the result is a
// box of zero size at the item's position.
BoundsBox SketchItem::TotalBounds() const {
    bool any = false;
    BoundsBox total(transform().position(), Vector3::zero);
    for (const auto* renderer : GetComponentsInChildren<engine::MeshRenderer>(false)) {
        const auto* filter = renderer->GetComponent<engine::MeshFilter>();
        if (!renderer->enabled() || filter == nullptr || !filter->sharedMesh()) {
            continue;
        }
        if (any) {
            total.Encapsulate(renderer->bounds());
        } else {
            total = renderer->bounds();
            any = true;
        }
    }
    return total;
}

// The extent in the item's own axes is measured by setting the rotation to identity for a moment,
// which is why the constness of the transform is cast away. For an unscaled item at (10, 0, 0),
// turned 180 degrees about the up axis, whose meshes centre on (12, 0, 0) when unturned, the local
// centre is (2, 0, 0) and the returned centre is (8, 0, 0), with the unturned size.
BoundsBox SketchItem::ItemBounds() const {
    const auto* host = Host();
    const bool scaling = host != nullptr && host->EditMode() == SketchEditMode::Scale;
    if (!scaling && !_rotatedBounds) {
        return TotalBounds();
    }
    auto& itemTransform = const_cast<engine::Transform&>(transform());
    const Quaternion rotation = itemTransform.rotation();
    itemTransform.setRotation(Quaternion::identity);
    BoundsBox bounds = TotalBounds();
    // Taken before the rotation is put back: after it, this call and TransformPoint would cancel
    // out and leave the centre where the unturned item had it.
    const Vector3 localCentre = itemTransform.InverseTransformPoint(bounds.center);
    itemTransform.setRotation(rotation);
    bounds.center = itemTransform.TransformPoint(localCentre);
    return bounds;
}

SketchItem* SketchItem::GetChild(int /*index*/) const {
    throw base::InvalidOperationError("SketchItem [" + sceneObject().name() +
                                      "] cannot contain any children.");
}

// Changes only the item's own pointer and sends the notice; the container's list is the business
// of its Add and Remove. Setting the same container again sends nothing.
void SketchItem::setContainer(SketchItemContainer* container) {
    if (_container == container) {
        return;
    }
    _container = container;
    PropertyChanged.Invoke("Container");
}

// The name is taken from the scene object on the first call and kept, so a later renaming of the
// object no longer shows here. Each mark is cut out in turn: "Box(Clone)(Clone)" becomes "Box".
const std::string& SketchItem::Name() {
    if (_name.empty()) {
        std::string name = sceneObject().name();
        static constexpr std::string_view kClone = "(Clone)";
        for (auto at = name.find(kClone); at != std::string::npos; at = name.find(kClone)) {
            name.erase(at, kClone.size());
        }
        _name = std::move(name);
    }
    return _name;
}

void SketchItem::setName(std::string name) {
    _name = std::move(name);
    PropertyChanged.Invoke("Name");
}

ISketchItemHost* SketchItem::Host() const {
    return _itemsController != nullptr ? _itemsController->Host() : nullptr;
}

void SketchItem::RequestResponsiveUpdate() const {
    if (auto* host = Host()) {
        host->RequestResponsiveUpdate();
    }
}

// A behaviour that follows the item's colour wins over an earlier one that doesn't; the first in
// the list answers only when none follows.
Rgba SketchItem::GetColor() const {
    const auto behaviours = GetComponentsInChildren<ISketchItemMaterialBehaviour>(false);
    for (const auto* behaviour : behaviours) {
        if (behaviour->FollowsItemColor()) {
            return behaviour->CurrentColor();
        }
    }
    return behaviours.empty() ? kNoMaterialColor : behaviours.front()->CurrentColor();
}

std::optional<Rgba> SketchItem::Color() const {
    if (GetComponentInChildren<ISketchItemMaterialBehaviour>(false) == nullptr) {
        return std::nullopt;
    }
    return GetColor();
}

// A request without a colour skips the comparison, so a reset always reaches the behaviours. A
// colour equal to the one GetColor reports returns early and leaves ColorChanged as it was, even
// for a user's change.
void SketchItem::ChangeColor(const std::optional<math::types::Color>& color, bool keepOpacity,
                             bool userChanged) {
    if (color.has_value() && *color == GetColor()) {
        return;
    }
    if (userChanged) {
        ColorChanged = true;
    }
    ApplyMaterialChanges(
        [&](ISketchItemMaterialBehaviour& behaviour) { behaviour.SetColor(color, keepOpacity); });
    RequestResponsiveUpdate();
    UpdateSketchItemProperties();
}

void SketchItem::ApplyMaterialChanges(const std::function<void(ISketchItemMaterialBehaviour&)>& action) {
    for (auto* behaviour : GetComponentsInChildren<ISketchItemMaterialBehaviour>(true)) {
        action(*behaviour);
    }
}

void SketchItem::ChangeOpacity(float opacity, bool userChanged) {
    if (userChanged) {
        ColorChanged = true;
    }
    ApplyMaterialChanges([&](ISketchItemMaterialBehaviour& behaviour) { behaviour.ChangeOpacity(opacity); });
    RequestResponsiveUpdate();
    UpdateSketchItemProperties();
}

void SketchItem::UpdateSketchItemProperties() {
    PropertyChanged.Invoke(std::string());
}

// Only the renderers are switched, so the scene objects themselves stay as they are. Mesh
// renderers switched off here no longer count in TotalBounds.
void SketchItem::SetState(bool active) {
    for (auto* renderer : GetComponentsInChildren<engine::Renderer>(true)) {
        renderer->setEnabled(active);
    }
    _deactivated = !active;
    RequestResponsiveUpdate();
}

// The order matters. The host is reached through the controller, so the selection is cleared while
// the item is still registered. The selection group puts the item back under its home container's
// object, so it has to let go before that container's Remove moves the item on to the view.
void SketchItem::RemoveAndUnregister() {
    DeregisterAttributes();
    if (auto* host = Host(); host != nullptr && host->IsSelected(*this)) {
        host->ClearSelection();
    }
    if (_itemsController != nullptr) {
        if (auto* selection = _itemsController->SelectionContainer();
            selection != nullptr && selection != this && selection->Contains(*this)) {
            selection->Remove(*this);
        }
    }
    if (_container != nullptr) {
        _container->Remove(*this);
    }
    if (_itemsController != nullptr) {
        _itemsController->Remove(*this);
    }
    SupportsPointerClick = false;
}

bool SketchItem::DeleteItem() {
    if (_deleted) {
        return true;
    }
    // Runs before Destroy because leaving a container gives the scene object a new parent, which
    // Remove does only for an object that isn't destroyed yet.
    RemoveAndUnregister();
    sceneObject().ownerScene().Destroy(&sceneObject());
    _deleted = true;
    return true;
}

void SketchItem::OnDestroy() {
    // An item whose object goes without DeleteItem (a whole view closed) leaves no reference behind.
    if (_container != nullptr) {
        // The list is edited directly instead of through Remove, so an object being torn down gets
        // no new parent and listeners get no notice.
        std::erase(_container->_containedItems, this);
        _container = nullptr;
    }
    if (_itemsController != nullptr) {
        _itemsController->Remove(*this);
    }
}

// True when the item was already the first of the previous selection, that is, on a second click;
// the host is then asked to select the container and OnSelect leaves the item itself unselected.
bool SketchItem::ParentContainerSelected() {
    if (_container == nullptr || _itemsController == nullptr) {
        return false;
    }
    const auto& previous = _itemsController->PreviousSelection();
    if (previous.empty() || previous.front() != this) {
        return false;
    }
    if (auto* host = Host()) {
        host->SelectExclusively(*_container);
    }
    return true;
}

void SketchItem::OnSelect() {
    if (ParentContainerSelected()) {
        return;
    }
    FinalizeOnSelect();
}

void SketchItem::FinalizeOnSelect() {
    Selected = true;
    if (auto* host = Host()) {
        host->ItemSelectionChanged(this);
    }
    UpdateSketchItemProperties();
}

void SketchItem::OnDeselect() {
    Selected = false;
    if (auto* host = Host()) {
        host->DestroyHandles();
    }
    RequestResponsiveUpdate();
}

}  // namespace qzr::sketches::items

namespace qzr::sketches::items {

void SketchItem::FillDescriptor(descriptors::BaseDescriptor& descriptor) const {
    descriptor.Type = Type;
    descriptor.Deactivated = _deactivated;
    // Name() may fill its cache on the first call and so isn't const, hence the cast.
    descriptor.Name = const_cast<SketchItem*>(this)->Name();
    descriptor.ObjectId = Uid;
    descriptor.Position = math::Extensions::ToVector3D(Position());
    const Vector3 euler = Rotation().eulerAngles();
    descriptor.Rotation = math::Extensions::ToVector3D(euler);
    // An item without material behaviours is recorded with kNoMaterialColor, whereas Color() would
    // give no value.
    descriptor.Color = GetColor();
    descriptor.ColorChanged = ColorChanged;
    descriptor.DynamicProperties = DynamicProperties;
    descriptor.LaserscanClippingMode = LaserscanClippingMode;
}

bool IsExcludedFromSerialisation(const SketchItem& item) {
    return item.sceneObject().GetComponentInParent<ChildSerialisationExcluder>() != nullptr;
}

}  // namespace qzr::sketches::items
