#pragma once

// Which handles an item shows in each edit mode, and along which directions: the handle drawer asks once
// for each of the six default directions. Each item carries one behaviour, set by its factory.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "math/types/Vector3.h"
#include "sketches/items/SketchItemType.h"
#include "sketches/items/SketchUtils.h"

namespace qzr::engine {
class Component;
}
namespace qzr::math {
class ShapeDefinition;
}

namespace qzr::sketches::items {

class SketchItem;

// The kinds of handle a behaviour asks for; the handle classes live with the modifiers.
enum class HandleKind : std::uint8_t {
    Positioner,                // SketchItemPositioner
    Scaler,                    // SketchItemScaler
    Rotator,                   // SketchItemRotator
    RoutingNodeExtruder,       // SketchRoutingNodeExtruder: grows the route from a node
    PipingNodeExtruder,        // SketchPipingNodeExtruder: grows a pipe from a piping node to the pointer
    RoutingNodePositioner,     // SketchRoutingNodePositioner: moves a node of a route
    RoutingSectionPositioner,  // SketchRoutingSectionPositioner: moves a section of a route
};

// Makes handle objects from their templates. The handle classes live with the modifiers, above the items,
// so the handle drawer makes them for the behaviours.
class IHandleMaker {
public:
    virtual ~IHandleMaker() = default;
    // A handle of the kind made from `templatePath`, its object named "HANDLEOBJECT".
    virtual engine::Component* InstantiateHandle(const std::string& templatePath, HandleKind kind) = 0;
    // The handle component made from `templatePath`, its object named `name`, initialised with the item and
    // `direction` and given the handle shape; none for a shape that no handle kind serves.
    virtual engine::Component* InstantiateParametricHandle(const std::string& templatePath,
                                                           const std::string& name, SketchItem& item,
                                                           const math::types::Vector3& direction,
                                                           std::shared_ptr<const math::ShapeDefinition> shape) = 0;
};

class IItemModifierTarget;

// One handle a routing element shows: its edit mode, its direction (world), the point it starts from, the
// modifier target its drag drives, and the item it modifies (none: the item whose handles are drawn).
struct HandlerInfo {
    HandlerInfo() = default;
    HandlerInfo(SketchEditMode mode, const math::types::Vector3& direction,
                const math::types::Vector3& centerPosition, std::shared_ptr<IItemModifierTarget> target,
                SketchItem* item = nullptr)
        : Mode(mode), Direction(direction), CenterPosition(centerPosition), Target(std::move(target)),
          Item(item) {}
    HandlerInfo(const HandlerInfo&) = default;
    HandlerInfo& operator=(const HandlerInfo&) = default;
    virtual ~HandlerInfo() = default;

    SketchEditMode Mode = SketchEditMode::None;
    math::types::Vector3 Direction;
    math::types::Vector3 CenterPosition;
    std::shared_ptr<IItemModifierTarget> Target;
    SketchItem* Item = nullptr;
};

// A rotate handle that turns the item about a point of its own (`CenterPosition`) about the axis
// `Direction` (world): the direction from the point the handle stands along, the line the turn's angle is
// measured from, and whether the drawer places it on the near side of the item. `NeighbourDirection`: the
// direction of the first other section at the point, when the point has one.
struct RotateHandlerInfo final : HandlerInfo {
    math::types::Vector3 HandlerOffset;
    math::types::Vector3 ReferenceDirection;
    bool PositionCorrection = false;
    std::optional<math::types::Vector3> NeighbourDirection;
};

using HandlerInfoList = std::vector<std::shared_ptr<const HandlerInfo>>;

class SketchItemHandleBehaviour {
public:
    static constexpr const char* kMoveHandle = "Prefabs/Sketch/MoveHandle";
    static constexpr const char* kScaleHandle = "Prefabs/Sketch/ScaleHandle";
    static constexpr const char* kRotateHandle = "Prefabs/Sketch/RotateHandle";
    static constexpr const char* kMultiplyHandle = "Prefabs/Sketch/MultiplyHandle";

    static bool IsDefaultDirection(const math::types::Vector3& direction);

    explicit SketchItemHandleBehaviour(SketchItem& item) : _item(&item) {}
    virtual ~SketchItemHandleBehaviour() = default;

    // The edit mode the item asks for when it is made; the sketch's current one unless a kind says.
    virtual SketchEditMode PreferredEditMode() const;
    virtual bool Movable() const;
    virtual bool Scalable() const;
    virtual bool Rotatable() const;
    const math::types::Vector3& CurrentModifierBuildDirection() const { return _buildDirection; }
    virtual void setCurrentModifierBuildDirection(const math::types::Vector3& direction) {
        _buildDirection = direction;
    }
    virtual std::string GetPositionerTemplate(const math::types::Vector3& /*direction*/) const {
        return kMoveHandle;
    }
    virtual std::string GetScalerTemplate(const math::types::Vector3& /*direction*/) const {
        return kScaleHandle;
    }
    virtual std::string GetRotatorTemplate(const math::types::Vector3& /*direction*/) const {
        return kRotateHandle;
    }
    virtual std::string GetMultiplierTemplate(const math::types::Vector3& /*direction*/) const {
        return kMultiplyHandle;
    }
    virtual HandleKind GetRotator(const math::types::Vector3& /*direction*/) const { return HandleKind::Rotator; }
    virtual HandleKind GetScaler(const math::types::Vector3& /*direction*/) const { return HandleKind::Scaler; }
    virtual HandleKind GetPositioner(const math::types::Vector3& /*direction*/) const {
        return HandleKind::Positioner;
    }
    virtual bool AllowsSelect(const math::types::Vector3& /*direction*/) const { return false; }
    virtual bool AllowsScale(const math::types::Vector3& direction) const;
    virtual bool AllowsRotate(const math::types::Vector3& direction) const;
    virtual bool AllowsMove(const math::types::Vector3& direction) const;
    // The item kind's handles beside the directional ones, in every edit mode; none in the base.
    virtual std::vector<engine::Component*> InstantiateAdditionalHandles(IHandleMaker& /*maker*/) const {
        return {};
    }
    // The handle of the mode along the direction, made from the mode's template as the mode's kind; none
    // where the behaviour allows none.
    virtual engine::Component* InstantiateHandle(SketchEditMode mode, const math::types::Vector3& direction,
                                                 IHandleMaker& maker) const;
    // Whether a handle of that mode is drawn along the direction; an unknown mode is logged and draws none.
    bool WantsHandle(SketchEditMode mode, const math::types::Vector3& direction) const;

    SketchItem& Item() const { return *_item; }

protected:
    template <typename Allows>
    bool AnyDefaultDirection(Allows allows) const {
        for (const auto& direction : SketchUtils::DefaultDirections()) {
            if (allows(direction)) {
                return true;
            }
        }
        return false;
    }

private:
    SketchItem* _item;
    math::types::Vector3 _buildDirection;
};

// Imported models scale along any direction.
class CustomObjHandleBehaviour final : public SketchItemHandleBehaviour {
public:
    using SketchItemHandleBehaviour::SketchItemHandleBehaviour;
    bool AllowsScale(const math::types::Vector3& /*direction*/) const override { return true; }
};

// Piping groups and piping system containers: no handles at all.
class SketchAllDisableHandleBehaviour : public SketchItemHandleBehaviour {
public:
    using SketchItemHandleBehaviour::SketchItemHandleBehaviour;
    bool Movable() const override { return false; }
    bool Scalable() const override { return false; }
    bool Rotatable() const override { return false; }
    bool AllowsScale(const math::types::Vector3& /*direction*/) const override { return false; }
    bool AllowsRotate(const math::types::Vector3& /*direction*/) const override { return false; }
    bool AllowsMove(const math::types::Vector3& /*direction*/) const override { return false; }
};

class SketchPipingSystemContainerHandlerBehaviour final : public SketchAllDisableHandleBehaviour {
public:
    using SketchAllDisableHandleBehaviour::SketchAllDisableHandleBehaviour;
};

class SketchNoHandleBehaviour final : public SketchItemHandleBehaviour {
public:
    using SketchItemHandleBehaviour::SketchItemHandleBehaviour;
    bool AllowsScale(const math::types::Vector3& /*direction*/) const override { return false; }
    bool AllowsRotate(const math::types::Vector3& /*direction*/) const override { return false; }
    bool AllowsMove(const math::types::Vector3& /*direction*/) const override { return false; }
};

// Containers move and turn with their items and never scale.
class SketchContainerHandleBehaviour : public SketchItemHandleBehaviour {
public:
    using SketchItemHandleBehaviour::SketchItemHandleBehaviour;
    bool Movable() const override;
    bool Scalable() const override { return false; }
    bool Rotatable() const override;
    bool AllowsScale(const math::types::Vector3& /*direction*/) const override { return false; }
};

// Platforms scale too (their column and row counts follow).
class SketchPlatformHandleBehaviour final : public SketchContainerHandleBehaviour {
public:
    using SketchContainerHandleBehaviour::SketchContainerHandleBehaviour;
    bool Scalable() const override { return true; }
    bool Rotatable() const override { return true; }
    bool AllowsScale(const math::types::Vector3& /*direction*/) const override { return true; }
};

// A selection group moves and turns unless a routing element is in it.
class SketchSelectionContainerHandlerBehaviour final : public SketchItemHandleBehaviour {
public:
    using SketchItemHandleBehaviour::SketchItemHandleBehaviour;
    bool Scalable() const override { return false; }
    bool AllowsScale(const math::types::Vector3& /*direction*/) const override { return false; }
    bool AllowsRotate(const math::types::Vector3& direction) const override;
    bool AllowsMove(const math::types::Vector3& direction) const override;

private:
    bool HoldsRoutingElement() const;
};

// Cylinders: scaled across (up, down, right, left); only lying ones turn.
class SketchEquipmentHandleBehaviour final : public SketchItemHandleBehaviour {
public:
    using SketchItemHandleBehaviour::SketchItemHandleBehaviour;
    bool AllowsScale(const math::types::Vector3& direction) const override;
    bool AllowsRotate(const math::types::Vector3& direction) const override;
    std::string GetScalerTemplate(const math::types::Vector3& /*direction*/) const override {
        return _scalerTemplate;
    }
    HandleKind GetScaler(const math::types::Vector3& /*direction*/) const override { return _scalerKind; }
    // Sets the scale handles' template and kind back to the standard ones.
    void setCurrentModifierBuildDirection(const math::types::Vector3& direction) override;

private:
    std::string _scalerTemplate = kScaleHandle;
    HandleKind _scalerKind = HandleKind::Scaler;
};

class SketchSphereHandleBehaviour final : public SketchItemHandleBehaviour {
public:
    using SketchItemHandleBehaviour::SketchItemHandleBehaviour;
    bool AllowsScale(const math::types::Vector3& direction) const override;
    bool AllowsRotate(const math::types::Vector3& /*direction*/) const override { return false; }
};

// Columns stretch and turn up or down unless they stand in a platform; braces stretch sideways.
class SketchSteelHandleBehaviour final : public SketchItemHandleBehaviour {
public:
    using SketchItemHandleBehaviour::SketchItemHandleBehaviour;
    bool AllowsScale(const math::types::Vector3& direction) const override;
    bool AllowsRotate(const math::types::Vector3& direction) const override;

private:
    bool InPlatform() const;
};

// Symbols move and turn as a whole; each of their handle shapes gets a handle of its own that changes the
// parameter it drives.
class SketchParametricSymbolHandleBehaviour final : public SketchItemHandleBehaviour {
public:
    static constexpr const char* kParametricSymbolHandle = "Prefabs/Sketch/ParametricSymbolHandle";
    static constexpr const char* kParametricHandleObject = "PARAMETRICHANDLEOBJECT";

    using SketchItemHandleBehaviour::SketchItemHandleBehaviour;
    // One handle per handle shape of the symbol, in the order of its shapes.
    std::vector<engine::Component*> InstantiateAdditionalHandles(IHandleMaker& maker) const override;
    bool Scalable() const override { return false; }
    bool AllowsScale(const math::types::Vector3& /*direction*/) const override { return false; }
};

// The elements of a route (nodes and sections): their handles are the handlers the route allows, which
// the handle drawer places one by one instead of asking along the default directions. A new routing item
// asks for the scale mode (a new pipe grows by its extrude handles); a mode is available exactly when the
// element has handlers in it.
class SketchRoutingHandleBehaviour : public SketchItemHandleBehaviour {
public:
    using SketchItemHandleBehaviour::SketchItemHandleBehaviour;
    SketchEditMode PreferredEditMode() const override { return SketchEditMode::Scale; }
    bool Movable() const override { return !GetHandlers(SketchEditMode::Move).empty(); }
    bool Scalable() const override { return !GetHandlers(SketchEditMode::Scale).empty(); }
    bool Rotatable() const override { return !GetHandlers(SketchEditMode::Rotate).empty(); }
    // The handles of the mode, in the order they are drawn.
    virtual HandlerInfoList GetHandlers(SketchEditMode mode) const = 0;
};

}  // namespace qzr::sketches::items
