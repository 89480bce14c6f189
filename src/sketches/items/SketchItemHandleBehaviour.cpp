/*
 * Decides along which directions an item shows its move, scale and rotate handles, and asks a
 * handle maker for the ones allowed. InstantiateHandle puts mode and direction to WantsHandle,
 * which hands them to the virtual AllowsMove, AllowsScale or AllowsRotate of the item's kind. The
 * base Movable, Scalable and Rotatable run those same checks over the default directions, so
 * overriding a direction check changes both answers, while container kinds answer the summaries
 * themselves. The rules read the item's type, container and contents afresh at each call, so the
 * answers follow changes to the item.
 */
#include "sketches/items/SketchItemHandleBehaviour.h"

#include <algorithm>
#include <span>
#include <string>

#include "core/logging/IDebugLogger.h"
#include "sketches/items/ISketchItemHost.h"
#include "sketches/items/SketchItem.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/SketchParametricSymbol.h"

namespace qzr::sketches::items {

using math::types::Vector3;

namespace {

// Matches by Vector3's own ==, so a vector pointing the same way with another length is not
// listed.
bool Lists(std::span<const Vector3> directions, const Vector3& direction) {
    return std::find(directions.begin(), directions.end(), direction) != directions.end();
}

}  // namespace

bool SketchItemHandleBehaviour::IsDefaultDirection(const Vector3& direction) {
    return Lists(SketchUtils::DefaultDirections(), direction);
}

SketchEditMode SketchItemHandleBehaviour::PreferredEditMode() const {
    // An item without a host has no sketch mode to follow and asks for None.
    const auto* host = _item->Host();
    return host != nullptr ? host->EditMode() : SketchEditMode::None;
}

bool SketchItemHandleBehaviour::Movable() const {
    // Goes through the virtual AllowsMove and stops at the first allowed direction, so a kind that
    // refuses all of them is not movable without overriding this method.
    return AnyDefaultDirection([this](const Vector3& d) { return AllowsMove(d); });
}

bool SketchItemHandleBehaviour::Scalable() const {
    return AnyDefaultDirection([this](const Vector3& d) { return AllowsScale(d); });
}

bool SketchItemHandleBehaviour::Rotatable() const {
    return AnyDefaultDirection([this](const Vector3& d) { return AllowsRotate(d); });
}

bool SketchItemHandleBehaviour::AllowsScale(const Vector3& direction) const {
    return IsDefaultDirection(direction);
}

bool SketchItemHandleBehaviour::AllowsRotate(const Vector3& direction) const {
    // Of the six default directions this list holds just down, so an ordinary item gets one rotate
    // handle.
    return Lists(SketchUtils::RotationYAxis(), direction);
}

bool SketchItemHandleBehaviour::AllowsMove(const Vector3& direction) const {
    return IsDefaultDirection(direction);
}

bool SketchItemHandleBehaviour::WantsHandle(SketchEditMode mode, const Vector3& direction) const {
    // There is no default case, so the log line below is reached just by a value that is none of
    // the enumerators.
    switch (mode) {
        case SketchEditMode::Move:
            return AllowsMove(direction);
        case SketchEditMode::Scale:
            return AllowsScale(direction);
        case SketchEditMode::Rotate:
            return AllowsRotate(direction);
        case SketchEditMode::Select:
            AllowsSelect(direction);
            return false;
        case SketchEditMode::None:
            return false;
    }
    core::Logger().LogError("Unknown sketch edit mode [" + std::to_string(static_cast<int>(mode)) + "]");
    return false;
}

engine::Component* SketchItemHandleBehaviour::InstantiateHandle(SketchEditMode mode, const Vector3& direction,
                                                                IHandleMaker& maker) const {
    // Select and None are refused here too, so the switch below has a template and a kind to look
    // up for the three remaining modes.
    if (!WantsHandle(mode, direction)) {
        return nullptr;
    }
    switch (mode) {
        case SketchEditMode::Move:
            return maker.InstantiateHandle(GetPositionerTemplate(direction), GetPositioner(direction));
        case SketchEditMode::Scale:
            return maker.InstantiateHandle(GetScalerTemplate(direction), GetScaler(direction));
        case SketchEditMode::Rotate:
            return maker.InstantiateHandle(GetRotatorTemplate(direction), GetRotator(direction));
        default:
            return nullptr;
    }
}

namespace {

// False for an item that is no container as well as for an empty one.
bool HoldsItems(const SketchItem& item) {
    const auto* container = dynamic_cast<const SketchItemContainer*>(&item);
    return container != nullptr && !container->ContainedItems().empty();
}

}  // namespace

bool SketchContainerHandleBehaviour::Movable() const {
    // Answers for the item as a whole; AllowsMove stays the base's, so an empty container is not
    // movable although each default direction is still allowed.
    return HoldsItems(Item());
}

bool SketchContainerHandleBehaviour::Rotatable() const {
    return HoldsItems(Item());
}

bool SketchSelectionContainerHandlerBehaviour::HoldsRoutingElement() const {
    const auto* container = dynamic_cast<const SketchItemContainer*>(&Item());
    if (container == nullptr) {
        return false;
    }
    // One routing element is enough. The result is not kept, so adding or removing items takes
    // effect at the next query.
    for (const auto* item : container->GetContainedItems()) {
        if (item->RoutingElement()) {
            return true;
        }
    }
    return false;
}

bool SketchSelectionContainerHandlerBehaviour::AllowsRotate(const Vector3& direction) const {
    return !HoldsRoutingElement() && SketchItemHandleBehaviour::AllowsRotate(direction);
}

bool SketchSelectionContainerHandlerBehaviour::AllowsMove(const Vector3& direction) const {
    // The base Movable asks this method, so a routing element in the selection turns that off as
    // well.
    return !HoldsRoutingElement() && SketchItemHandleBehaviour::AllowsMove(direction);
}

bool SketchEquipmentHandleBehaviour::AllowsScale(const Vector3& direction) const {
    return direction == Vector3::up || direction == Vector3::down || direction == Vector3::right ||
           direction == Vector3::left;
}

bool SketchEquipmentHandleBehaviour::AllowsRotate(const Vector3& direction) const {
    return Item().Type == SketchItemType::EquipmentHorizontal &&
           SketchItemHandleBehaviour::AllowsRotate(direction);
}

void SketchEquipmentHandleBehaviour::setCurrentModifierBuildDirection(const Vector3& direction) {
    // The base stores the direction that CurrentModifierBuildDirection returns. The two fields set
    // next are what GetScalerTemplate and GetScaler hand out, so they have to change together.
    SketchItemHandleBehaviour::setCurrentModifierBuildDirection(direction);
    _scalerTemplate = kScaleHandle;
    _scalerKind = HandleKind::Scaler;
}

bool SketchSphereHandleBehaviour::AllowsScale(const Vector3& direction) const {
    return direction == Vector3::up;
}

bool SketchSteelHandleBehaviour::InPlatform() const {
    // Looks at the direct container and no further up; an item without one is not in a platform.
    const auto* container = Item().Container();
    return container != nullptr && container->Type == SketchItemType::Platform;
}

bool SketchSteelHandleBehaviour::AllowsScale(const Vector3& direction) const {
    switch (Item().Type) {
        case SketchItemType::Column:
            return !InPlatform() && (direction == Vector3::up || direction == Vector3::down);
        case SketchItemType::Brace:
            return direction == Vector3::left || direction == Vector3::right;
        // Other steel, such as a beam, gets no scale handle, which makes the base Scalable false
        // too.
        default:
            return false;
    }
}

bool SketchSteelHandleBehaviour::AllowsRotate(const Vector3& direction) const {
    switch (Item().Type) {
        case SketchItemType::Column:
            return !InPlatform() && (direction == Vector3::up || direction == Vector3::down);
        case SketchItemType::Brace:
            // A brace turns by a single handle on its left, not by the base's rotation axis.
            return direction == Vector3::left;
        default:
            return false;
    }
}

std::vector<engine::Component*> SketchParametricSymbolHandleBehaviour::InstantiateAdditionalHandles(
    IHandleMaker& maker) const {
    std::vector<engine::Component*> handles;
    auto* symbol = dynamic_cast<SketchParametricSymbol*>(&Item());
    if (symbol == nullptr) {
        return handles;
    }
    for (const auto& shape : symbol->ParametricHandleShapes) {
        // The maker returns null for a shape it has no handle for. Such shapes are skipped, so the
        // result can be shorter than the list of shapes but holds no null.
        if (auto* handle = maker.InstantiateParametricHandle(kParametricSymbolHandle, kParametricHandleObject,
                                                             *symbol, math::types::Vector3::right, shape)) {
            handles.push_back(handle);
        }
    }
    return handles;
}

}  // namespace qzr::sketches::items
