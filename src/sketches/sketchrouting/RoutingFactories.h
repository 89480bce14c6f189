#pragma once

// How piping items come into being and what their handles do. A create click with a plain piping node
// starts a new pipe of two nodes and one straight section (1 m, along the axis the clicked surface faces
// most); a fitting placed on a sketch pipe splits it there and becomes a node of the fitting's kind. The
// node and section items get their handle behaviours (which handles each edit mode shows: a node moves
// or extrudes along the directions the validator allows, a section moves across itself) and their
// modification behaviours (each drag step asks the validator and shows the preview; the drop applies the
// change record, and the piping system undoes it when faulty fittings remain). The routing items' deleters
// are in SketchRoutingDeleters.h.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/ids/ElementIdentifier.h"
#include "sketches/deleters/SketchItemDeleter.h"
#include "sketches/factories/ContainerFactories.h"
#include "sketches/factories/SketchItemFactory.h"
#include "sketches/items/SketchItemHandleBehaviour.h"
#include "sketches/modifiers/SketchModifierTarget.h"
#include "sketches/routing/RoutingContainerChanges.h"
#include "sketches/routing/ValidationResults.h"

namespace qzr::sketches::routing {
class IRoutingContainer;
class IRoutingElement;
class IRoutingValidator;
class RoutingPreviewSection;
class RoutingNode;
class RoutingSection;
}  // namespace qzr::sketches::routing

namespace qzr::sketches::sketchrouting {

class SketchPipingNode;
class SketchPipingSection;
class SketchPipingSystem;
class SketchRoutingElementBase;
class SketchRoutingSystem;
class SketchRoutingSystemFacade;

inline constexpr float InitialPipeLength = 1.0F;

// The axis the surface normal runs along most (ties go to z), as a unit vector of its sign.
math::types::Vector3 CorrectNormalToAxe(const math::types::Vector3& normal);

// Node handles of cable trays and ducts: along each direction the validator lets the node go, a move
// handle (move mode) or an extrude handle (scale mode) at the node; none while the system shows a preview.
class SketchRoutingNodeHandleBehaviour : public items::SketchRoutingHandleBehaviour {
public:
    static constexpr const char* kRoutingNodeMoveHandle = "Prefabs/Sketch/RoutingNodeMoveHandle";
    static constexpr const char* kRoutingNodeExtrudeHandle = "Prefabs/Sketch/RoutingNodeExtrudeHandle";

    SketchRoutingNodeHandleBehaviour(SketchRoutingElementBase& item, SketchRoutingSystem& system);
    std::string GetPositionerTemplate(const math::types::Vector3& /*direction*/) const override {
        return kRoutingNodeMoveHandle;
    }
    std::string GetScalerTemplate(const math::types::Vector3& /*direction*/) const override {
        return kRoutingNodeExtrudeHandle;
    }
    // In scale mode a node grows its route instead of being sized.
    items::HandleKind GetScaler(const math::types::Vector3& /*direction*/) const override {
        return items::HandleKind::RoutingNodeExtruder;
    }
    items::HandleKind GetPositioner(const math::types::Vector3& /*direction*/) const override {
        return items::HandleKind::RoutingNodePositioner;
    }
    bool AllowsMove(const math::types::Vector3& direction) const override;
    bool AllowsScale(const math::types::Vector3& direction) const override;
    bool AllowsRotate(const math::types::Vector3& /*direction*/) const override { return false; }
    // The directions the validator lets the node move or extrude along, with its answer for each.
    virtual std::vector<routing::NodeDirectionInfo> GetAllowedMoveDirections() const;
    items::HandlerInfoList GetHandlers(items::SketchEditMode mode) const override;

protected:
    // The node, when it is no preview's and the system shows no preview.
    routing::RoutingNode* EditableNode() const;
    SketchRoutingElementBase& NodeItem() const { return _node; }
    SketchRoutingSystem& System() const { return _system; }

private:
    SketchRoutingElementBase& _node;
    SketchRoutingSystem& _system;
};

// Piping node handles: an elbow offers its sections' directions (away from them first), any other node
// its own six axes; in scale mode an extrude handle where the node can grow and a move handle where it can
// only move. A valve or a symbol fitting rolls about its pipe: one rotate handle on its own x axis.
class SketchPipingNodeHandleBehaviour final : public SketchRoutingNodeHandleBehaviour {
public:
    static constexpr const char* kPipingNodeExtrudeHandle = "Prefabs/Sketch/PipingNodeExtrudeHandle";
    static constexpr const char* kPipingRotateHandler = "Prefabs/Sketch/PipingRotateHandler";

    SketchPipingNodeHandleBehaviour(SketchRoutingElementBase& item, SketchPipingSystem& system);
    std::string GetScalerTemplate(const math::types::Vector3& /*direction*/) const override {
        return kPipingNodeExtrudeHandle;
    }
    items::HandleKind GetScaler(const math::types::Vector3& /*direction*/) const override {
        return items::HandleKind::PipingNodeExtruder;
    }
    std::string GetRotatorTemplate(const math::types::Vector3& /*direction*/) const override {
        return kPipingRotateHandler;
    }
    bool Rotatable() const override;
    bool AllowsRotate(const math::types::Vector3& direction) const override;
    std::vector<routing::NodeDirectionInfo> GetAllowedMoveDirections() const override;
    items::HandlerInfoList GetHandlers(items::SketchEditMode mode) const override;

private:
    SketchPipingSystem& _piping;
};

// Section handles of cable trays and ducts: in move mode a move handle at the section's centre along each
// direction the validator lets it move; in scale mode the handles of its free ends (a node carrying only
// this section): extrude handles across the section and a move handle that lengthens it.
class SketchRoutingSectionHandleBehaviour : public items::SketchRoutingHandleBehaviour {
public:
    static constexpr const char* kRoutingSectionMoveHandle = "Prefabs/Sketch/RoutingSectionMoveHandle";

    SketchRoutingSectionHandleBehaviour(SketchRoutingElementBase& item, SketchRoutingSystem& system);
    std::string GetPositionerTemplate(const math::types::Vector3& /*direction*/) const override {
        return kRoutingSectionMoveHandle;
    }
    items::HandleKind GetPositioner(const math::types::Vector3& /*direction*/) const override {
        return items::HandleKind::RoutingSectionPositioner;
    }
    bool AllowsMove(const math::types::Vector3& direction) const override;
    bool AllowsScale(const math::types::Vector3& /*direction*/) const override { return false; }
    bool AllowsRotate(const math::types::Vector3& /*direction*/) const override { return false; }
    items::HandlerInfoList GetHandlers(items::SketchEditMode mode) const override;

protected:
    // The section, when it is no preview's and the system shows no preview.
    routing::RoutingSection* EditableSection() const;
    SketchRoutingElementBase& SectionItem() const { return _section; }
    SketchRoutingSystem& System() const { return _system; }

private:
    // The move and extrude handles of the node that lengthen the section or grow across it; none unless
    // the node carries only this section.
    items::HandlerInfoList NodeHandlers(routing::RoutingNode* node,
                                        const routing::RoutingSection& section) const;

    SketchRoutingElementBase& _section;
    SketchRoutingSystem& _system;
};

// Piping section handles: the move handles stand in the middle of the pipe as drawn between its fittings;
// a section whose far end is free turns about an end node (rotate handles at that node: with a neighbour
// pipe there, about its direction and about the axis across both pipes; else about one axis across this
// pipe).
class SketchPipingSectionHandleBehaviour final : public SketchRoutingSectionHandleBehaviour {
public:
    SketchPipingSectionHandleBehaviour(SketchRoutingElementBase& item, SketchPipingSystem& system);
    std::string GetRotatorTemplate(const math::types::Vector3& /*direction*/) const override {
        return SketchPipingNodeHandleBehaviour::kPipingRotateHandler;
    }
    bool Movable() const override { return true; }
    bool Rotatable() const override;
    bool AllowsRotate(const math::types::Vector3& /*direction*/) const override { return true; }
    items::HandlerInfoList GetHandlers(items::SketchEditMode mode) const override;

private:
    void AddRotateHandlers(items::HandlerInfoList& handlers) const;

    SketchPipingSystem& _piping;
};

// What a drag of a routing item's handle does to the route.
class RoutingModificationBehaviour : public modifiers::SketchModifierTarget {
public:
    RoutingModificationBehaviour(items::SketchItem& item, SketchRoutingSystem& system,
                                 modifiers::IModifierEnvironment* environment);

    // The drop was applied and the route kept it.
    bool SuccessTransformation = false;
    bool TransformationApplied() const override { return SuccessTransformation; }

    void StartTransformation() override;
    void Move(modifiers::MovementInformation& info) override;
    // With snapping over a node or a pipe of the route (not a preview's), the drag ends in line with it.
    modifiers::Vector3 ProcessMovementSnapping(modifiers::GeneralModifierInformation& info) override;
    bool SnapToRoutingElement(modifiers::GeneralModifierInformation& info) const;
    void MoveDelta(const modifiers::Vector3& /*delta*/) override {}
    void FinishMove(modifiers::MovementInformation& info) override;
    void Rotate(modifiers::RotationInformation& /*info*/) override {}
    void RotateDelta(const modifiers::Vector3& /*delta*/) override {}
    void Scale(modifiers::ScaleInformation& /*info*/) override {}
    modifiers::Vector3 ProcessScaleSnapping(modifiers::ScaleInformation& info) override { return info.Delta; }
    void ScaleDelta(const modifiers::Vector3& /*newScale*/, modifiers::ScaleInformation& /*info*/) override {}
    void CancelDragging(modifiers::GeneralModifierInformation& info) override;

protected:
    // The preview of the drag by delta; the change record of the drop.
    virtual void Preview(const modifiers::MovementInformation& info, const modifiers::Vector3& delta) = 0;
    virtual routing::RoutingContainerChanges Apply(const modifiers::MovementInformation& info,
                                                   const modifiers::Vector3& delta) = 0;
    SketchRoutingSystem& System() const { return _system; }
    // The system's validator, which plans each step's preview, and its container, which the drop edits.
    routing::IRoutingValidator& Validator() const;
    routing::IRoutingContainer& Container() const;
    // The drop with a valid record: applied, checked, kept or undone.
    void Finish(const routing::RoutingContainerChanges& changes);
    // After a drop the route kept.
    virtual void Applied(const modifiers::MovementInformation& /*info*/,
                         const routing::RoutingContainerChanges& /*changes*/) {}
    // Snapping, the record applied, then Applied when the route kept it.
    void FinishMoveWith(modifiers::MovementInformation& info);
    void Abandon();

private:
    SketchRoutingSystem& _system;
};

// A node's drag: an extrude handle grows a new pipe from it (the new pipe becomes the selection), a move
// handle moves it.
class RoutingNodeModificationBehaviour : public RoutingModificationBehaviour {
public:
    RoutingNodeModificationBehaviour(SketchRoutingElementBase& item, SketchRoutingSystem& system,
                                     modifiers::IModifierEnvironment* environment);

    void StartTransformation() override;
    // A rotatable fitting rolls about its pipe by the drag's whole turn about its own x axis.
    void Rotate(modifiers::RotationInformation& info) override;
    void FinishRotate(modifiers::GeneralModifierInformation& info) override;
    // The extrude handle's pull: each step previews the new section grown from the node by the record's
    // change; the drop grows it and makes it the selection.
    void Scale(modifiers::ScaleInformation& info) override;
    // With snapping over a node or a pipe of the route (not a preview's), the new section ends in line
    // with it; elsewhere its end reaches the snap point, less the node's half size along the handle.
    modifiers::Vector3 ProcessScaleSnapping(modifiers::ScaleInformation& info) override;
    void FinishScale(modifiers::ScaleInformation& info) override;
    void CancelDragging(modifiers::GeneralModifierInformation& info) override;

protected:
    void Preview(const modifiers::MovementInformation& info, const modifiers::Vector3& delta) override;
    routing::RoutingContainerChanges Apply(const modifiers::MovementInformation& info,
                                           const modifiers::Vector3& delta) override;

    SketchRoutingElementBase& _node;

private:
    math::types::Quaternion _startOrientation = math::types::Quaternion::identity;
    bool _rolled = false;
};

// A piping node's drag: an end of a run follows the pointer's point on the axis (not the handle's);
// with snapping, away from the route's elements, the node lands on the surface under the pointer when the
// axis meets it at more than 15 degrees within 3 m (a fitting with its own face on it, not its centre),
// else on the pointer's point on the axis. A pipe grown from the node takes the node's size in that
// direction; with snapping an end node's new pipe reaches the surface, any other's the snap point. While
// it is dragged the node's property list shows the values of its preview. The node also turns freely:
// each step writes its orientation, a cancel gives the first one back.
class PipingNodeModificationBehaviour final : public RoutingNodeModificationBehaviour {
public:
    PipingNodeModificationBehaviour(SketchPipingNode& item, SketchPipingSystem& system,
                                    modifiers::IModifierEnvironment* environment);

    // The node item; its system is the piping system.
    SketchPipingNode& SketchNode() const;

    void StartTransformation() override;
    void Move(modifiers::MovementInformation& info) override;
    void FinishMove(modifiers::MovementInformation& info) override;
    modifiers::Vector3 ProcessMovementSnapping(modifiers::GeneralModifierInformation& info) override;
    // The new pipe takes the node's size on the side it grows from; the preview's values show.
    void Scale(modifiers::ScaleInformation& info) override;
    // An end node's new pipe reaches the surface under the pointer.
    modifiers::Vector3 ProcessScaleSnapping(modifiers::ScaleInformation& info) override;
    void FinishScale(modifiers::ScaleInformation& info) override;
    modifiers::Vector3 SnapToPlane(const modifiers::GeneralModifierInformation& info) const;
    // From the node's centre to its own surface on the handle's side, found by a ray cast back along the
    // handle from one bounds size away; zero when the ray meets none of the node's own objects.
    modifiers::Vector3 GetOffsetPosition(const modifiers::GeneralModifierInformation& info) const;
    void Rotate(modifiers::RotationInformation& info) override;
    void FinishRotate(modifiers::GeneralModifierInformation& info) override;
    void CancelDragging(modifiers::GeneralModifierInformation& info) override;
    // The dragged item's attributes take its preview's values, silently.
    void RefreshProperties();
    // The item that draws the preview of a piping node or section item; none without one.
    items::SketchItem* GetPreviewSketchItem(items::SketchItem& item) const;

private:
    void FollowPointerAtAnEnd(modifiers::MovementInformation& info) const;
    // The type of the node's preview (of the node itself before there is one).
    bool PreviewIsEndNode() const;
    void TurnFreely(const modifiers::Vector3& fullDelta);

    SketchPipingSystem& _piping;
    std::size_t _startSections = 0;
    modifiers::Vector3 _startPosition;
    math::types::Quaternion _startNodeOrientation = math::types::Quaternion::identity;
    bool _turned = false;
};

// A section's drag moves it across itself, with what it drags along.
class RoutingSectionModificationBehaviour : public RoutingModificationBehaviour {
public:
    RoutingSectionModificationBehaviour(SketchRoutingElementBase& item, SketchRoutingSystem& system,
                                        modifiers::IModifierEnvironment* environment);

protected:
    void Preview(const modifiers::MovementInformation& info, const modifiers::Vector3& delta) override;
    routing::RoutingContainerChanges Apply(const modifiers::MovementInformation& info,
                                           const modifiers::Vector3& delta) override;

    SketchRoutingElementBase& _section;
};

// A pipe's drag also turns it about one of its end nodes: the other end goes round the pivot (or, with
// snapping, points at the node, the pipe or the point under the cursor, the pipe keeping its length);
// each step previews, the drop applies. While it turns the pipe shows its "Angle", read-only.
class PipingSectionModificationBehaviour final : public RoutingSectionModificationBehaviour {
public:
    PipingSectionModificationBehaviour(SketchPipingSection& item, SketchPipingSystem& system,
                                       modifiers::IModifierEnvironment* environment);

    void StartTransformation() override;
    void Rotate(modifiers::RotationInformation& info) override;
    void FinishRotate(modifiers::GeneralModifierInformation& info) override;
    void CancelDragging(modifiers::GeneralModifierInformation& info) override;
    void ShowRotationAngle(std::optional<float> angle) override;
    void EndRotationAngle() override;
    bool TurnsAPipe() const override { return true; }
    routing::RoutingPreviewSection* PreviewSection() const override;

    // The end that turns: the other end of the node at the rotation centre (within 0.0001); none, and an
    // error logged, when the centre is no end of the pipe.
    routing::RoutingNode* GetRotatedNode(const modifiers::RotationInformation& info) const;
    // Where the turned end goes with snapping: from the fixed end towards what the cursor shows, at the
    // pipe's length.
    math::types::Vector3 GetSnappingPosition(const math::types::Vector3& position) const;

private:
    std::optional<math::types::Vector3> TargetOf(const modifiers::RotationInformation& info,
                                                 routing::RoutingNode*& node) const;
    SketchPipingSystem& _piping;
};

// What a fitting placed over a plant model pipe needs of its view, which hands it in when it registers the
// factories: the model object under the cursor (empty when there is none), whether the pipe converter takes
// that object for a pipe, and its conversion into a sketch pipe of the view's piping system (the model
// object hidden, one undo step for the whole view), which gives the item of the first new pipe, or none.
// Without them no model pipe is converted.
struct ModelPipeConversion {
    std::function<model::elements::ElementIdentifier()> HoveredModelObject;
    std::function<bool(const model::elements::ElementIdentifier&)> CanConvert;
    std::function<items::SketchItem*(const model::elements::ElementIdentifier&)> Convert;
};

// Plain piping nodes (a new pipe) and fittings (valve, ball valve, filter, reducer, flange, parametric
// symbol: on a sketch pipe, or on a plant model pipe, which becomes a sketch pipe first).
class PipingNodeFactory final : public factories::GenericSketchItemFactory {
public:
    PipingNodeFactory(factories::SketchItemFactory& registry, SketchRoutingSystemFacade& facade,
                      ModelPipeConversion conversion)
        : GenericSketchItemFactory(registry), _facade(facade), _conversion(std::move(conversion)) {}
    std::string_view ClassName() const override { return "PipingNodeFactory"; }

    bool CanCreate(items::SketchItemType type, const items::SketchItem* hovered) const override;
    // Routing items stay where the route puts them.
    void HandleSpecialPositioning(items::SketchItem& /*item*/) override {}
    items::SketchItem* CreateStandardItem(const math::types::Vector3& position,
                                          items::SketchItemType type) override;

    // A new pipe from the point along the axis the normal faces most; its section's item, or none.
    items::SketchItem* CreateNewPipe(const math::types::Vector3& position,
                                     const math::types::Vector3& normal);
    // The fitting's node put into the pipe at the point nearest to the position; its item, or none (and
    // nothing left behind) when the pipe may not be split there.
    items::SketchItem* CreateNodeOnSection(items::SketchItemType type, const math::types::Vector3& position,
                                           SketchPipingSection& section);

protected:
    items::SketchItem* CreateSceneObject(descriptors::SketchItemClass itemClass,
                                         const factories::ISketchItemDescriptor& descriptor) override;
    void InitializeModificationBehaviour(items::SketchItem& item) override;
    // The record's attributes, and the kind's piping property set.
    void InitialiseSketchItemProperties(items::SketchItem& item,
                                        const descriptors::DynamicPropertyMap& attributes) override;
    void InitialiseHandleBehaviour(items::SketchItem& item) override;
    void SetColor(items::SketchItem& /*item*/,
                  const factories::ISketchItemDescriptor& /*descriptor*/) override {}

private:
    // The model object under the cursor when the pipe converter takes it for a pipe.
    std::optional<model::elements::ElementIdentifier> ConvertibleHoveredObject() const;

    SketchRoutingSystemFacade& _facade;
    ModelPipeConversion _conversion;
};

class PipingSectionFactory final : public factories::GenericSketchItemFactory {
public:
    PipingSectionFactory(factories::SketchItemFactory& registry, SketchRoutingSystemFacade& facade)
        : GenericSketchItemFactory(registry), _facade(facade) {}
    std::string_view ClassName() const override { return "PipingSectionFactory"; }
    void HandleSpecialPositioning(items::SketchItem& /*item*/) override {}
    // A NotImplementedError: sections come only with their nodes.
    items::SketchItem* CreateStandardItem(const math::types::Vector3& position,
                                          items::SketchItemType type) override;

protected:
    items::SketchItem* CreateSceneObject(descriptors::SketchItemClass itemClass,
                                         const factories::ISketchItemDescriptor& descriptor) override;
    void InitializeModificationBehaviour(items::SketchItem& item) override;
    // The record's attributes, and the kind's piping property set.
    void InitialiseSketchItemProperties(items::SketchItem& item,
                                        const descriptors::DynamicPropertyMap& attributes) override;
    void InitialiseHandleBehaviour(items::SketchItem& item) override;
    void SetColor(items::SketchItem& /*item*/,
                  const factories::ISketchItemDescriptor& /*descriptor*/) override {}

private:
    SketchRoutingSystemFacade& _facade;
};

// The run containers and the piping system container: items of their own classes, without handles.
class PipingContainerItemFactory final : public factories::ContainerFactory {
public:
    using ContainerFactory::ContainerFactory;
    std::string_view ClassName() const override { return "PipingContainerItemFactory"; }

protected:
    items::SketchItem* CreateSceneObject(descriptors::SketchItemClass itemClass,
                                         const factories::ISketchItemDescriptor& descriptor) override;
    void InitialiseSketchItemProperties(items::SketchItem& item,
                                        const descriptors::DynamicPropertyMap& attributes) override;
    void InitialiseHandleBehaviour(items::SketchItem& item) override;
};

// Registers the routing factories of the view's registry; fittings convert the model pipes under the cursor
// through `conversion` (none: they are placed on sketch pipes only).
void RegisterRoutingFactories(factories::SketchItemFactory& registry, SketchRoutingSystemFacade& facade,
                              ModelPipeConversion conversion = {});

}  // namespace qzr::sketches::sketchrouting
