/*
 * Works out which drag handles a routing node or section offers for moving, scaling and rotating,
 * and where each one sits. A query first passes through EditableNode or EditableSection, which
 * turn away items that are previews, items without a matching data element and all edits while the
 * system's preview is active. The validator then judges candidate directions, and those that pass
 * become HandlerInfo objects. The piping classes build on the general ones with fitting-aware
 * directions, offsets and rotation. A section also borrows handles from the behaviours of its end
 * nodes, so changes to node handlers show up in section handlers.
 */
#include "sketches/sketchrouting/RoutingFactories.h"

#include <algorithm>
#include <cmath>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "math/types/Ray.h"
#include "math/types/ScenePlane.h"
#include "sketches/catalogue/SketchCatalogueChoice.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/piping/PipingElements.h"
#include "sketches/piping/PipingNodeProperties.h"
#include "sketches/piping/PipingSystem.h"
#include "sketches/properties/SketchProperties.h"
#include "sketches/routing/RoutingContainer.h"
#include "sketches/routing/RoutingPreviewContainer.h"
#include "sketches/routing/RoutingValidator.h"
#include "sketches/sketchrouting/PipingItemProperties.h"
#include "sketches/sketchrouting/RoutingBehaviourHelpers.h"
#include "sketches/sketchrouting/SketchDuctSystems.h"
#include "sketches/sketchrouting/SketchRoutingItems.h"
#include "sketches/sketchrouting/SketchRoutingSystem.h"
#include "sketches/sketchrouting/SketchRoutingSystemFacade.h"

namespace qzr::sketches::sketchrouting {

namespace {

// Treats opposite vectors as collinear too, because the dot product's sign is dropped. The
// tolerance of 0.0001 on the cosine allows roughly 0.8 degrees of deviation. A near-zero vector
// counts as collinear with everything, which keeps callers from choosing an axis or reference
// based on a direction that does not exist.
bool AreCollinear(const Vector3& a, const Vector3& b) {
    if (a.sqrMagnitude() < 1e-12F || b.sqrMagnitude() < 1e-12F) {
        return true;
    }
    return std::fabs(std::fabs(Vector3::Dot(a.normalized(), b.normalized())) - 1.0F) < 0.0001F;
}

// The handler takes its target from the item; handled stays null unless the caller names the item
// the handle acts on. NodeHandlers fills that in later for handlers borrowed from a node.
std::shared_ptr<items::HandlerInfo> Handler(items::SketchEditMode mode, const Vector3& direction,
                                            const Vector3& centre, const SketchItem& item,
                                            SketchItem* handled = nullptr) {
    return std::make_shared<items::HandlerInfo>(mode, direction, centre, item.Target, handled);
}

}  // namespace

SketchRoutingNodeHandleBehaviour::SketchRoutingNodeHandleBehaviour(SketchRoutingElementBase& item,
                                                                   SketchRoutingSystem& system)
    : SketchRoutingHandleBehaviour(item), _node(item), _system(system) {}

// Null means no editing right now, not just that the data element has another type. It is
// evaluated on each call, so the answer changes as soon as a preview starts or ends; do not cache
// it.
routing::RoutingNode* SketchRoutingNodeHandleBehaviour::EditableNode() const {
    auto* node = dynamic_cast<routing::RoutingNode*>(_node.DataElement());
    if (node == nullptr || _node.IsPreviewItem() || _system.Preview().IsActive()) {
        return nullptr;
    }
    return node;
}

bool SketchRoutingNodeHandleBehaviour::AllowsMove(const Vector3& direction) const {
    routing::RoutingNode* node = EditableNode();
    return node != nullptr && _system.Validator().EvaluateMoveNodeDirection(node, direction).CanMove;
}

// Same evaluation as AllowsMove but reading the other flag: a direction may permit moving,
// extruding, both or neither.
bool SketchRoutingNodeHandleBehaviour::AllowsScale(const Vector3& direction) const {
    routing::RoutingNode* node = EditableNode();
    return node != nullptr && _system.Validator().EvaluateMoveNodeDirection(node, direction).CanExtrude;
}

std::vector<routing::NodeDirectionInfo> SketchRoutingNodeHandleBehaviour::GetAllowedMoveDirections() const {
    routing::RoutingNode* node = EditableNode();
    return node != nullptr ? _system.Validator().GetAllowedMoveDirections(node)
                           : std::vector<routing::NodeDirectionInfo>{};
}

items::HandlerInfoList SketchRoutingNodeHandleBehaviour::GetHandlers(items::SketchEditMode mode) const {
    items::HandlerInfoList handlers;
    routing::RoutingNode* node = EditableNode();
    // Modes other than Move and Scale yield an empty list here; rotation is added by the piping
    // class.
    if (node == nullptr || (mode != items::SketchEditMode::Move && mode != items::SketchEditMode::Scale)) {
        return handlers;
    }
    for (const routing::NodeDirectionInfo& allowed : GetAllowedMoveDirections()) {
        // Here the handler's mode equals the mode asked for, unlike the piping version, which can
        // mix Move handlers into a Scale request.
        if (mode == items::SketchEditMode::Move ? allowed.CanMove : allowed.CanExtrude) {
            handlers.push_back(Handler(mode, allowed.Direction, node->Position(), _node));
        }
    }
    return handlers;
}

// The base receives the same system object. The extra member keeps its piping type, which is
// needed to reach node properties.
SketchPipingNodeHandleBehaviour::SketchPipingNodeHandleBehaviour(SketchRoutingElementBase& item,
                                                                 SketchPipingSystem& system)
    : SketchRoutingNodeHandleBehaviour(item, system), _piping(system) {}

bool SketchPipingNodeHandleBehaviour::Rotatable() const {
    return RollsAboutItsPipe(NodeItem()) && !System().Preview().IsActive();
}

bool SketchPipingNodeHandleBehaviour::AllowsRotate(const Vector3& direction) const {
    // The direction is compared in the item's own frame, so it has to match the Vector3::right
    // that GetHandlers puts into the rotate handler. A world-space axis would not match for a
    // turned item.
    return Rotatable() && direction == Vector3::right;
}

// Gathers world-space candidates suited to the fitting, then keeps those the validator accepts.
// Candidate order carries over to the result and so to the order of the handlers.
std::vector<routing::NodeDirectionInfo> SketchPipingNodeHandleBehaviour::GetAllowedMoveDirections() const {
    std::vector<routing::NodeDirectionInfo> allowed;
    routing::RoutingNode* node = EditableNode();
    if (node == nullptr) {
        return allowed;
    }
    std::vector<Vector3> candidates;
    const auto* properties = _piping.GetNodeProperties(node);
    // An elbow's useful directions follow its pipes, which need not line up with the item's axes.
    // With pipes leaving along +x and +y, the candidates are -x, -y, +x, +y. Nodes without
    // properties take the other branch.
    if (properties != nullptr && properties->Type() == piping::PipingNodeType::Elbow) {
        // Away from each of its sections first, then along them.
        const auto sections = _piping.Container().GetLinked(node);
        for (const routing::RoutingSection* section : sections) {
            candidates.push_back(-section->GetDirectionRelativeToNode(node).normalized());
        }
        for (const routing::RoutingSection* section : sections) {
            candidates.push_back(section->GetDirectionRelativeToNode(node).normalized());
        }
    } else {
        // The six axes are turned by the item's rotation, so a tilted fitting gets directions
        // along its own sides instead of the world's.
        const math::types::Quaternion rotation = NodeItem().transform().rotation();
        for (const Vector3& axis : routing::All6Directions()) {
            candidates.push_back(rotation * axis);
        }
    }
    for (const Vector3& candidate : candidates) {
        routing::NodeDirectionInfo info = _piping.Validator().EvaluateMoveNodeDirection(node, candidate);
        if (info.IsValid()) {
            allowed.push_back(std::move(info));
        }
    }
    return allowed;
}

// A Scale request may return Move handlers as well: a direction that can be extruded gives a Scale
// handler, and one that can only be moved falls back to Move. Callers must therefore read each
// handler's Mode instead of assuming the one they asked for.
items::HandlerInfoList SketchPipingNodeHandleBehaviour::GetHandlers(items::SketchEditMode mode) const {
    items::HandlerInfoList handlers;
    routing::RoutingNode* node = EditableNode();
    if (node == nullptr) {
        return handlers;
    }
    if (mode == items::SketchEditMode::Rotate) {
        // The roll about the fitting's own x axis (in the item's frame: the rotate handle turns it).
        if (Rotatable()) {
            handlers.push_back(Handler(mode, Vector3::right, NodeItem().transform().position(), NodeItem()));
        }
        return handlers;
    }
    if (mode != items::SketchEditMode::Move && mode != items::SketchEditMode::Scale) {
        return handlers;
    }
    for (const routing::NodeDirectionInfo& allowed : GetAllowedMoveDirections()) {
        // Extrusion wins when both flags are set, so one direction gives at most one handler. In
        // Move mode this test fails and only CanMove counts.
        if (mode == items::SketchEditMode::Scale && allowed.CanExtrude) {
            handlers.push_back(Handler(mode, allowed.Direction, node->Position(), NodeItem()));
        } else if (allowed.CanMove) {
            handlers.push_back(
                Handler(items::SketchEditMode::Move, allowed.Direction, node->Position(), NodeItem()));
        }
    }
    return handlers;
}

SketchRoutingSectionHandleBehaviour::SketchRoutingSectionHandleBehaviour(SketchRoutingElementBase& item,
                                                                         SketchRoutingSystem& system)
    : SketchRoutingHandleBehaviour(item), _section(item), _system(system) {}

routing::RoutingSection* SketchRoutingSectionHandleBehaviour::EditableSection() const {
    auto* section = dynamic_cast<routing::RoutingSection*>(_section.DataElement());
    if (section == nullptr || _section.IsPreviewItem() || _system.Preview().IsActive()) {
        return nullptr;
    }
    return section;
}

bool SketchRoutingSectionHandleBehaviour::AllowsMove(const Vector3& direction) const {
    routing::RoutingSection* section = EditableSection();
    return section != nullptr &&
           _system.Validator().EvaluateMoveSectionDirection(section, direction).IsValid();
}

// Offers a free end's node handles as handles of the section. An end linked to other sections as
// well gives nothing, since the count must be exactly one.
items::HandlerInfoList SketchRoutingSectionHandleBehaviour::NodeHandlers(
    routing::RoutingNode* node, const routing::RoutingSection& section) const {
    items::HandlerInfoList kept;
    if (node == nullptr || _system.Container().GetLinked(node).size() != 1) {
        return kept;
    }
    auto* item = ItemOf<SketchRoutingElementBase>(node);
    const auto* behaviour =
        item != nullptr ? dynamic_cast<const items::SketchRoutingHandleBehaviour*>(item->HandleBehaviour())
                        : nullptr;
    if (behaviour == nullptr) {
        return kept;
    }
    // Points from the node into the section, so its opposite leads out of the open end. For a
    // section from (0,0,0) to (4,0,0), this is (-4,0,0) at the to-node: a Move along +x is kept as
    // lengthening, a Scale along +y is kept as growing, and anything along -x is dropped.
    const Vector3 along = section.GetDirectionRelativeToNode(node);
    for (const items::SketchEditMode mode : {items::SketchEditMode::Move, items::SketchEditMode::Scale}) {
        for (const auto& handler : behaviour->GetHandlers(mode)) {
            // Reads the handler's own mode, not the loop's, because a piping node can answer the
            // Scale pass with Move handlers.
            const bool extrudes = handler->Mode == items::SketchEditMode::Scale;
            const int parallelism = routing::Parallelism(handler->Direction, along);
            // Into the section: neither; out of its end: lengthening only; across it: growing only.
            if (parallelism == 1 || (parallelism == -1 && extrudes) || (parallelism == 0 && !extrudes)) {
                continue;
            }
            // The two passes can deliver the same Move handler twice, once for each requested
            // mode; only the first is kept.
            const bool seen = std::any_of(kept.begin(), kept.end(), [&](const auto& each) {
                return each->Mode == handler->Mode && each->Direction == handler->Direction;
            });
            if (!seen) {
                // Works on a copy so the node behaviour's handler stays unchanged. Item is set to
                // the node's item, which also lets the piping section tell these handlers from its
                // own.
                auto copy = std::make_shared<items::HandlerInfo>(*handler);
                copy->Item = item;
                kept.push_back(std::move(copy));
            }
        }
    }
    return kept;
}

items::HandlerInfoList SketchRoutingSectionHandleBehaviour::GetHandlers(items::SketchEditMode mode) const {
    items::HandlerInfoList handlers;
    routing::RoutingSection* section = EditableSection();
    if (section == nullptr) {
        return handlers;
    }
    if (mode == items::SketchEditMode::Move) {
        // Direction() spans the whole section, so half of it from the from-node gives the
        // midpoint: from (0,0,0) with (4,0,0) that is (2,0,0).
        const Vector3 centre = section->FromNode()->Position() + section->Direction() * 0.5F;
        for (const routing::MoveSectionDirectionInfo& allowed :
             _system.Validator().GetAllowedMoveDirections(section)) {
            handlers.push_back(Handler(mode, allowed.Direction, centre, _section, &_section));
        }
    } else if (mode == items::SketchEditMode::Scale) {
        // The to-node's handlers come before the from-node's in the result.
        for (routing::RoutingNode* node : {section->ToNode(), section->FromNode()}) {
            for (auto& handler : NodeHandlers(node, *section)) {
                handlers.push_back(std::move(handler));
            }
        }
    }
    return handlers;
}

SketchPipingSectionHandleBehaviour::SketchPipingSectionHandleBehaviour(SketchRoutingElementBase& item,
                                                                       SketchPipingSystem& system)
    : SketchRoutingSectionHandleBehaviour(item, system), _piping(system) {}

bool SketchPipingSectionHandleBehaviour::Rotatable() const {
    routing::RoutingSection* section = EditableSection();
    return section != nullptr && _piping.PipingValidator().CanRotateSection(section);
}

items::HandlerInfoList SketchPipingSectionHandleBehaviour::GetHandlers(items::SketchEditMode mode) const {
    // The base fills the list for Move and Scale and leaves it empty for Rotate, whose handlers
    // are added at the end.
    items::HandlerInfoList handlers = SketchRoutingSectionHandleBehaviour::GetHandlers(mode);
    routing::RoutingSection* section = EditableSection();
    if (section == nullptr) {
        return handlers;
    }
    // Fittings of different lengths at the two ends: the pipe as drawn has its middle off the section's.
    const auto portOffset = [this](routing::RoutingNode* node) {
        const piping::INodeProperties* properties = _piping.GetNodeProperties(node);
        return properties != nullptr ? properties->PortOffset() : 0.0F;
    };
    // A node without properties counts as offset zero. With offsets 0.3 at the from-node and 0.1
    // at the to-node, a section of length 4 is drawn from 0.3 to 3.9; its middle is 2.1, which is
    // the plain midpoint 2 plus half the difference of 0.2.
    const float difference = portOffset(section->FromNode()) - portOffset(section->ToNode());
    if (std::fabs(difference) > 0.0001F) {
        const Vector3 shift = section->Direction().normalized() * (difference * 0.5F);
        for (auto& handler : handlers) {
            // Only the section's own move handles shift. Move handles borrowed from an end node
            // carry that node's item and must stay at the node. The shifted copy goes out with a
            // null Item, so this test has to run before that is cleared.
            if (handler->Mode == items::SketchEditMode::Move && handler->Item == &SectionItem()) {
                auto moved = std::make_shared<items::HandlerInfo>(*handler);
                moved->CenterPosition = handler->CenterPosition + shift;
                moved->Item = nullptr;
                handler = std::move(moved);
            }
        }
    }
    if (mode == items::SketchEditMode::Rotate) {
        AddRotateHandlers(handlers);
    }
    return handlers;
}

// Lets the section swing about either end while the other end's node turns with it. Each end is
// checked on its own, so one may offer handles while the other offers none; an end contributes at
// most two.
void SketchPipingSectionHandleBehaviour::AddRotateHandlers(items::HandlerInfoList& handlers) const {
    if (!Rotatable()) {
        return;
    }
    auto* section = EditableSection();
    const piping::PipingValidator& validator = _piping.PipingValidator();
    // Adds the handlers for turning about one end. The pivot stays put; lonelyAxis is used only
    // when no other section is linked to the pivot.
    const auto about = [&](routing::RoutingNode* pivot, const Vector3& lonelyAxis) {
        routing::RoutingNode* turned = section->GetComplementaryNode(pivot);
        if (!validator.CanRotate(_piping.GetNodeProperties(pivot), _piping.GetNodeProperties(turned),
                                 section)) {
            return;
        }
        const Vector3 offset = section->GetDirectionRelativeToNode(pivot);
        routing::RoutingSection* neighbour = nullptr;
        // The first other section found serves as the neighbour, so at a node with several links
        // the axes depend on the order GetLinked returns.
        for (routing::RoutingSection* linked : _piping.Container().GetLinked(pivot)) {
            if (linked != section) {
                neighbour = linked;
                break;
            }
        }
        std::vector<Vector3> axes;
        if (neighbour != nullptr) {
            const Vector3 along = neighbour->GetDirectionRelativeToNode(pivot).normalized();
            axes.push_back(along);
            // Perpendicular to both pipes, this axis bends the joint, while the first one rolls
            // the section around the neighbour. For a neighbour along (-1,0,0) and this pipe along
            // (0,1,0) it is (0,0,-1). When the pipes run in line the cross product vanishes and
            // normalizing it would give no usable axis, so only the roll remains.
            const Vector3 across = Vector3::Cross(along, offset.normalized());
            if (across.sqrMagnitude() > 1e-8F) {
                axes.push_back(across.normalized());
            }
        } else {
            axes.push_back(lonelyAxis);
        }
        for (std::size_t i = 0; i < axes.size(); ++i) {
            auto handler = std::make_shared<items::RotateHandlerInfo>();
            handler->Mode = items::SketchEditMode::Rotate;
            handler->Direction = axes[i];
            handler->CenterPosition = pivot->Position();
            handler->Target = SectionItem().Target;
            handler->HandlerOffset = offset;
            // Set only for the roll about the neighbour, and only when the two pipes are at an
            // angle; pipes in line leave a single axis and the flag stays false.
            handler->PositionCorrection = axes.size() == 2 && i == 0;
            // The angle's zero: the neighbour pipe seen from its far end, or a line across the handle.
            if (neighbour == nullptr || AreCollinear(neighbour->Direction(), axes[i])) {
                const Vector3 d = axes[i].normalized();
                // The reference must lie across the axis. Crossing with up gives that, except for
                // a vertical axis, where the product would vanish and forward is used.
                handler->ReferenceDirection = AreCollinear(d, Vector3::up)
                                                  ? Vector3::forward
                                                  : Vector3::Cross(Vector3::up, d).normalized();
            } else {
                // Runs from the neighbour's far end towards the pivot, so the zero angle is the
                // pipe carrying straight on from its neighbour. It is not normalized and keeps the
                // neighbour's length.
                handler->ReferenceDirection =
                    neighbour->GetDirectionRelativeToNode(neighbour->GetComplementaryNode(pivot));
            }
            if (neighbour != nullptr) {
                handler->NeighbourDirection = neighbour->Direction();
            }
            handlers.push_back(std::move(handler));
        }
    };
    // Without a neighbour, an axis across the pipe: the item's forward (up at the to-node), unless the
    // pipe runs along it.
    const math::types::Quaternion rotation = SectionItem().transform().rotation();
    // Picks the first of the item's own axes, turned into world space, that is not collinear with
    // the pipe. The three candidates are mutually perpendicular, so a pipe of real length rules
    // out at most one; the final forward is reached when the section has no length and everything
    // counts as collinear.
    const auto across = [&](std::initializer_list<Vector3> candidates) {
        for (const Vector3& candidate : candidates) {
            const Vector3 axis = rotation * candidate;
            if (!AreCollinear(axis, section->Direction())) {
                return axis.normalized();
            }
        }
        return Vector3::forward;
    };
    // The two ends try the axes in different orders, so a pipe along the item's right gets forward
    // here and up at the to-node. A pipe along the item's forward gets up at both ends.
    about(section->FromNode(), across({Vector3::forward, Vector3::up, Vector3::right}));
    about(section->ToNode(), across({Vector3::up, Vector3::forward, Vector3::right}));
}

}  // namespace qzr::sketches::sketchrouting
