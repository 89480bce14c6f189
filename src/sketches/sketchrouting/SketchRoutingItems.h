#pragma once

// The sketch items that show a routing system: one node item per routing node (a pipe fitting), one
// section item per routing section (a straight pipe), one container item per run, and the container item
// under which all piping items of a view hang. Each node, section and run item is its element's listener,
// so the item of an element is its element's listener. Items draw themselves from their element on
// Refresh and never write records of their own: the piping system's snapshot carries them.

#include <memory>
#include <optional>

#include "math/types/Color.h"
#include "math/types/Vector3.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/routing/RoutingElement.h"

namespace qzr::sketches::items {
class RenderInformation;
}
namespace qzr::sketches::piping {
class PipingNode;
class PipingSection;
}  // namespace qzr::sketches::piping

namespace qzr::sketches::sketchrouting {

class PipingNodeRenderingBase;
class SketchPipingSystem;
class SketchRoutingSystem;

// The drawing kind of a node item, from its fitting type.
enum class NodeType {
    Cylinder = 0,
    Elbow = 1,
    TNode = 2,
    Valve = 3,
    Reducer = 4,
    Flange = 5,
    Filter = 6,
    ParametricSymbol = 7
};

// What every node and section item of a routing system shares: its element, multiple selection, turned
// bounds, and that it never joins the active container.
class SketchRoutingElementBase : public items::SketchItem, public routing::IRoutingElementListener {
public:
    bool MultiSelectable() const override { return true; }
    bool RotatedObject() const override { return true; }
    bool RoutingElement() const override { return true; }
    // Routing items have no records of their own; their system's snapshot carries them.
    std::shared_ptr<descriptors::BaseDescriptor> Serialize() const override { return nullptr; }

    routing::IRoutingElement* DataElement() const { return _data.get(); }
    // Drawn for an element of the preview of an edit in progress.
    bool IsPreviewItem() const override = 0;
    void OnDestroyElement() override {}
    // Draws the item from its element again.
    virtual void Refresh() = 0;

    // The piping system of a piping item; none for the items of other disciplines.
    SketchPipingSystem* System() const { return _system; }
    void setSystem(SketchPipingSystem* system);
    // The routing system the item belongs to, of any discipline.
    SketchRoutingSystem* RoutingSystem() const { return _routingSystem; }
    void setRoutingSystem(SketchRoutingSystem* system) { _routingSystem = system; }
    // Deleting a node or a pipe is an edit of the route.
    deleters::ISketchItemDeleter* MakeDeleter() const override;
    // The render object of the item's solid; none before the item is built.
    items::RenderInformation* Solid() const;

protected:
    SketchRoutingElementBase() { _rotatedBounds = true; }
    void Bind(routing::IRoutingElement& element);
    void OnDestroy() override;

private:
    std::shared_ptr<routing::IRoutingElement> _data;
    SketchPipingSystem* _system = nullptr;
    SketchRoutingSystem* _routingSystem = nullptr;
};

// An item of one kind of element (a node or a section): its element read back as that kind, and set.
template <class T>
class SketchRoutingElement : public SketchRoutingElementBase {
public:
    T* Data() const { return static_cast<T*>(DataElement()); }
    virtual void SetData(T& element) = 0;
};

class SketchPipingNode final : public SketchRoutingElement<routing::RoutingNode> {
public:
    SketchPipingNode();
    ~SketchPipingNode() override;
    // The colour of straight-through nodes: the pipe's grey, a little lighter.
    static constexpr math::types::Color TransitNodeColor{0.5F, 0.5F, 0.5F, 1.0F};

    // The item's piping node; for a preview node the node it stands for; none otherwise.
    piping::PipingNode* Node() const;
    void SetData(routing::RoutingNode& node) override;
    // The node's diameter, or the system's current one without a piping node.
    float GetDiameter() const;
    NodeType GetNodeType() const;
    // A straight node, or a reducer between two equal sizes.
    bool IsTransitNode() const;
    bool IsPreviewItem() const override;
    bool HasPreview() const override;
    bool PipingElement() const override { return true; }
    void Refresh() override;
    // A user's colour is kept in the node, so that it is saved with it.
    void ChangeColor(const std::optional<math::types::Color>& color, bool keepOpacity,
                     bool userChanged) override;
    using SketchItem::ChangeColor;

    NodeType CurrentNodeType = NodeType::Cylinder;
    // What new solids of the fitting draw with, taken from the item's first solid.
    items::SketchRenderServices RenderServices;

private:
    // The drawing of the fitting, made again when its kind changes.
    std::unique_ptr<PipingNodeRenderingBase> _rendering;
};

class SketchPipingSection final : public SketchRoutingElement<routing::RoutingSection> {
public:
    // The item's piping section; for a preview section the section it stands for.
    piping::PipingSection* Section() const;
    void SetData(routing::RoutingSection& section) override;
    float GetDiameter() const;
    // The visible pipe between the fittings at both ends.
    float GetLength() const;
    SketchPipingNode* FromNodeItem() const;
    SketchPipingNode* ToNodeItem() const;
    bool IsPreviewItem() const override;
    bool HasPreview() const override;
    bool PipingElement() const override { return true; }
    void Refresh() override;
    // A user's colour is kept in the section, and the free ends of the pipe take it too.
    void ChangeColor(const std::optional<math::types::Color>& color, bool keepOpacity,
                     bool userChanged) override;
    using SketchItem::ChangeColor;

    // How often the cylinder was rebuilt (a refresh without change rebuilds nothing).
    int ShapeBuilds() const { return _shapeBuilds; }

private:
    math::types::Vector3 _lastDirection;
    math::types::Vector3 _lastScale;
    math::types::Vector3 _lastLocalPosition;
    int _shapeBuilds = 0;
};

// The container of one run: holds the items of its elements.
class SketchPipingGroup final : public items::SketchItemContainer, public routing::IRoutingElementListener {
public:
    routing::RoutingGroup* Data() const { return _data.get(); }
    void SetData(routing::RoutingGroup& group);
    void Refresh();
    void OnDestroyElement() override {}
    std::shared_ptr<descriptors::BaseDescriptor> Serialize() const override { return nullptr; }
    SketchPipingSystem* System() const { return _system; }
    void setSystem(SketchPipingSystem* system) { _system = system; }
    // Deleting a run deletes its pipes.
    deleters::ISketchItemDeleter* MakeDeleter() const override;
    // Pipes and fittings (nodes and sections of the same system) join this run in the routing model; their
    // items follow into this container as the system applies the move. Other items are passed over. No
    // undo step is recorded here. False when nothing moved (a fitting joins only with a pipe of the run).
    bool AddItems(const std::vector<items::SketchItem*>& moved);

protected:
    void OnDestroy() override;

private:
    std::shared_ptr<routing::RoutingGroup> _data;
    SketchPipingSystem* _system = nullptr;
};

// The container item under which all piping items of a view hang; named after the system.
class PipingSystemContainer final : public items::SketchItemContainer {
public:
    SketchPipingSystem* System = nullptr;
    void Refresh();
    std::shared_ptr<descriptors::BaseDescriptor> Serialize() const override { return nullptr; }
};

// The item of an element: its listener when that is an item of the kind.
template <typename Item>
Item* ItemOf(const routing::IRoutingElement* element) {
    return element != nullptr ? dynamic_cast<Item*>(element->Listener()) : nullptr;
}

}  // namespace qzr::sketches::sketchrouting
