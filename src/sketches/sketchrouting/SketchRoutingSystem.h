#pragma once

// A routing system made visible and editable in one sketch view. `SketchRoutingSystem` keeps exactly one
// node item per routing node and one section item per routing section, applies every change record of the
// container to those items, draws the preview of an edit in progress (the touched items ghosted, what
// blocks the edit red, the preview's own items over them), and gives out snapshots of the whole system for
// sketch files and undo. `SketchPipingSystem` is the piping discipline: it chooses each node's item kind
// from its fitting, keeps the items in the run containers, marks faulty fittings and too short pipes red,
// carries a diameter change along a pipe up to its reducers, and undoes an edit that leaves faulty
// fittings behind.
//
// The item of an element is the element's listener, so every lookup is direct.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/ids/Guid.h"
#include "core/messages/Lifetime.h"
#include "math/types/Color.h"
#include "model/ids/ElementIdentifier.h"
#include "sketches/descriptors/SketchDescriptors.h"
#include "sketches/items/SketchItemType.h"
#include "sketches/routing/RoutingContainerChanges.h"
#include "sketches/routing/ValidationResults.h"

namespace qzr::sketches::items {
class SketchItem;
class SketchItemsController;
}  // namespace qzr::sketches::items
namespace qzr::sketches::catalogue {
class SymbolDesignerDefinition;
}
namespace qzr::sketches::factories {
class SketchItemFactory;
}
namespace qzr::sketches::routing {
class BaseRoutingSystem;
class IRoutingElement;
class RoutingContainer;
class RoutingGroup;
class RoutingNode;
class RoutingPreviewContainer;
class RoutingPreviewNode;
class RoutingPreviewSection;
class RoutingSection;
class RoutingValidator;
}  // namespace qzr::sketches::routing
namespace qzr::sketches::piping {
class INodeProperties;
class PipingSpecification;
class PipingSystem;
class PipingValidator;
}  // namespace qzr::sketches::piping

namespace qzr::sketches::sketchrouting {

class PipingSystemContainer;
class SketchPipingGroup;
class SketchPipingNode;
class SketchPipingSection;
class SketchRoutingSystem;

using model::elements::ElementIdentifier;
using UpdatedElements = std::unordered_set<ElementIdentifier>;

// What a sketch routing system needs of its sketch view; the view implements it.
class ISketchRoutingHost {
public:
    virtual ~ISketchRoutingHost() = default;
    // The view's items and its item factories; null without them (nothing is drawn then).
    virtual items::SketchItemsController* RoutingItems() = 0;
    virtual factories::SketchItemFactory* RoutingFactories() = 0;
    // Takes the item out of the view's items and destroys it.
    virtual void DeleteRoutingItem(items::SketchItem& item) = 0;
    // The selection's box and handles made again.
    virtual void ShowSelectionBox() {}
    // The item becomes the whole selection.
    virtual void SelectRoutingItem(items::SketchItem& /*item*/) {}
    // The identifier under which undo keeps the system: registered for the system's GUID.
    virtual ElementIdentifier RegisterSystem(const core::Guid& uid) = 0;
    // One undo step of the view holding the system's snapshot.
    virtual void RecordRouting(SketchRoutingSystem& system) = 0;
    virtual void RequestRoutingRedraw() {}
    // The sketch item under the cursor, which a drag snaps onto; none when there is none.
    virtual items::SketchItem* HoveredRoutingItem() const { return nullptr; }
    // The symbol workbook read for the catalogue's index line; none before it was read.
    virtual std::shared_ptr<catalogue::SymbolDesignerDefinition> SymbolDefinition(
        const std::string& path) const {
        (void)path;
        return nullptr;
    }
    // The catalogue item the user picked to place next; empty when none is.
    virtual std::string PickedCatalogueItem() const { return {}; }
};

// What a routing system of a sketch view offers the rest of the sketch (its deleters, handles, undo and
// files): the system's identifier, its routing container, validator and preview, its saved state, the
// preview of an edit in progress, and the edits applied to the system and its items.
// `SketchRoutingSystem` implements it for every discipline.
class ISketchRoutingSystem {
public:
    virtual ~ISketchRoutingSystem() = default;

    virtual const ElementIdentifier& Id() const = 0;
    virtual std::optional<std::string> LoadSnapshot(const descriptors::SketchSystemSnapshot& snapshot,
                                                    const std::optional<math::types::Vector3>& origin) = 0;
    virtual std::shared_ptr<descriptors::SketchSystemSnapshot> GetSnapshot() = 0;
    virtual routing::RoutingContainer& Container() = 0;
    virtual routing::RoutingValidator& Validator() = 0;
    virtual routing::RoutingPreviewContainer& Preview() = 0;
    // With recordUndo one undo step of the view keeps the state after the change.
    virtual std::shared_ptr<routing::IntegrityInfo> ApplyChanges(
        const routing::RoutingContainerChanges& changes, bool recordUndo) = 0;
    virtual void ResetPreview(bool activateBoundingBox) = 0;
    virtual void PreviewExtrude(const routing::ExtrudeNodeInfo& info) = 0;
    virtual void PreviewMoveNode(const routing::MoveNodeInfo& info) = 0;
    virtual void PreviewMoveSection(const routing::MoveSectionInfo& info) = 0;
    virtual bool CheckSystem(const routing::IntegrityInfo* info) = 0;
    // The state an edit may have to go back to, taken as the edit begins.
    virtual void BeginEdit() = 0;
    // One undo step of the view keeps the system's state as it is now.
    virtual void RecordSnapshot() = 0;
};

class SketchRoutingSystem : public ISketchRoutingSystem {
public:
    static constexpr math::types::Color kErrorColor{1.0F, 0.0F, 0.0F, 1.0F};
    static constexpr float kTouchedOpacity = 0.2F;
    static constexpr float kPreviewOpacity = 1.0F;
    static constexpr float kBlockedPreviewOpacity = 0.6F;

    virtual ~SketchRoutingSystem();
    SketchRoutingSystem(const SketchRoutingSystem&) = delete;
    SketchRoutingSystem& operator=(const SketchRoutingSystem&) = delete;

    ISketchRoutingHost& Host() const { return _host; }
    // The identifier of the system in the sketch element storage; undo keeps its snapshot under it.
    const ElementIdentifier& Id() const override { return _id; }
    const core::Guid& Uid() const { return _uid; }
    items::SketchItemType Type() const { return _type; }

    // The routing system, made on first use.
    routing::BaseRoutingSystem& BaseSystem();
    routing::RoutingContainer& Container() override;
    routing::RoutingValidator& Validator() override;
    routing::RoutingPreviewContainer& Preview() override;

    // Creates, refreshes and deletes the items the record names, then checks the route; with recordUndo
    // one undo step of the view keeps the system's snapshot. The integrity answer (the discipline's kind).
    std::shared_ptr<routing::IntegrityInfo> ApplyChanges(const routing::RoutingContainerChanges& changes,
                                                         bool recordUndo = false) override;
    // Removes the preview items, gives every marked item its colour back and empties the preview.
    void ResetPreview(bool activateBoundingBox = true) override;
    // Shown: the selection's box and handles are made again; hidden: nothing more (they hide while an item
    // of the route is dragged and come back with the next selection).
    void ShowBoundingBox(bool active);
    void PreviewExtrude(const routing::ExtrudeNodeInfo& info) override;
    void PreviewMoveNode(const routing::MoveNodeInfo& info) override;
    void PreviewMoveSection(const routing::MoveSectionInfo& info) override;
    void Refresh();
    virtual void Refresh(UpdatedElements& updated) { (void)updated; }
    // The state an edit may have to go back to: taken when a drag, a placement or a deletion begins
    // (piping only).
    void BeginEdit() override {}
    void RecordSnapshot() override;
    // Whether an applied edit stands; true unless the discipline says otherwise.
    bool CheckSystem(const routing::IntegrityInfo* info) override;
    // The saved state of the whole system (none when it cannot be written).
    std::shared_ptr<descriptors::SketchSystemSnapshot> GetSnapshot() override = 0;
    // Takes on a saved state; the items follow from its change record. The error, naming the source,
    // when the record cannot be read (nothing changes then). With an origin (an engineering point) the
    // saved node positions are offsets in scene axes from it, as sketch files of 2.0 and 2.1 kept them.
    std::optional<std::string> LoadSnapshot(
        const descriptors::SketchSystemSnapshot& snapshot,
        const std::optional<math::types::Vector3>& origin = std::nullopt) override;
    // Deletes every element and item of the system.
    void Clear();
    bool IsEmpty() const;
    // Gives the routing system back to the manager.
    void Destroy();

    items::SketchItem* FindSketchItemByRoutingElement(const routing::IRoutingElement* element) const;
    void RegisterHighlightedItem(items::SketchItem* item);
    void RestoreHighlighted();
    std::size_t HighlightedCount() const { return _highlightedItems.size(); }

protected:
    // The items of the view are made and deleted through the host; the system itself is made by `create`
    // on first use and given back by `destroy`.
    SketchRoutingSystem(ISketchRoutingHost& host, items::SketchItemType systemType,
                        items::SketchItemType nodeType, items::SketchItemType sectionType,
                        std::function<std::shared_ptr<routing::BaseRoutingSystem>()> create,
                        std::function<void(const routing::BaseRoutingSystem&)> destroy);

    virtual items::SketchItemType GetNodeSketchType(const routing::RoutingNode* node) const;
    virtual items::SketchItem* CreateOrUpdateNodeItem(routing::RoutingNode* node, UpdatedElements& updated);
    virtual items::SketchItem* CreateOrUpdateSectionItem(routing::RoutingSection* section,
                                                         UpdatedElements& updated);
    virtual void UpdatePreviewItems(const routing::BaseValidatorInfo& info);
    virtual std::shared_ptr<routing::IntegrityInfo> CheckIntegrity(
        const routing::RoutingContainerChanges* changes, bool silently);
    // A new item of the view for the element (a node or a section), built through the view's factories.
    virtual items::SketchItem* MakeItem(routing::IRoutingElement& element, items::SketchItemType type) = 0;
    // The item that is the element's listener, when it is one of this system's kinds.
    virtual items::SketchItem* NodeItem(const routing::RoutingNode* node) const = 0;
    virtual items::SketchItem* SectionItem(const routing::RoutingSection* section) const = 0;
    virtual void RefreshItem(items::SketchItem& item) = 0;
    virtual bool IsPreviewItem(const items::SketchItem& item) const = 0;
    // The node's item and those of its sections, made or refreshed (piping only).
    virtual void RefreshNode(routing::RoutingNode* node, UpdatedElements& updated);

    void MarkItemAsChanged(const routing::IRoutingElement* element);
    void DeleteItemOf(const routing::IRoutingElement* element);
    bool HasSystem() const { return _system != nullptr; }

    items::SketchItemType _type;
    items::SketchItemType _nodeSketchType;
    items::SketchItemType _sectionSketchType;

private:
    struct ItemWithColorChange {
        items::SketchItem* Item;
        math::types::Color PreviousColor;
        core::OwnerToken Lifetime;
        void Restore() const;
    };

    ISketchRoutingHost& _host;
    std::vector<ItemWithColorChange> _highlightedItems;
    std::shared_ptr<routing::BaseRoutingSystem> _system;
    std::function<std::shared_ptr<routing::BaseRoutingSystem>()> _create;
    std::function<void(const routing::BaseRoutingSystem&)> _destroy;
    core::Guid _uid;
    ElementIdentifier _id;
};

class SketchRoutingSystemFacade;

class SketchPipingSystem final : public SketchRoutingSystem {
public:
    // `facade` gives the view's piping system container.
    SketchPipingSystem(ISketchRoutingHost& host, SketchRoutingSystemFacade& facade,
                       std::function<std::shared_ptr<routing::BaseRoutingSystem>()> create,
                       std::function<void(const routing::BaseRoutingSystem&)> destroy);

    piping::PipingSystem& Piping();
    const std::string& Name();
    void SetName(std::string name);
    float CurrentDiameter();
    void SetCurrentDiameter(float diameter);
    const piping::PipingSpecification& Specification();
    const piping::PipingValidator& PipingValidator();

    piping::INodeProperties* GetNodeProperties(routing::RoutingNode* node);
    routing::RoutingPreviewNode* GetPreviewNode(const routing::RoutingNode* refNode);
    routing::RoutingPreviewSection* GetPreviewSection(const routing::RoutingSection* refSection);
    float GetRealSectionLength(const routing::RoutingSection* section);
    float GetRealSectionLength(const routing::RoutingSection* section, float& offsetFrom, float& offsetTo);

    std::shared_ptr<routing::IntegrityInfo> ApplyChanges(const routing::RoutingContainerChanges& changes,
                                                         bool recordUndo = false) override;
    void Refresh(UpdatedElements& updated) override;
    using SketchRoutingSystem::Refresh;
    // False, after going back to the state taken when the edit began, when faulty fittings remain.
    bool CheckSystem(const routing::IntegrityInfo* info) override;
    std::shared_ptr<descriptors::SketchSystemSnapshot> GetSnapshot() override;
    void BeginEdit() override;
    void RollbackToLastSnapshot();

    SketchPipingGroup* CreateOrUpdateGroupItem(routing::RoutingGroup* group);
    void AddItemInContainer(items::SketchItem& item, const routing::IRoutingElement& element);
    // A diameter change from a pipe, or from a node (with the pipe it came from); it goes along the pipe
    // up to the reducers.
    void ChangeDiameter(routing::RoutingSection* startSection, float diameter);
    void ChangeDiameter(routing::RoutingNode* startNode, float diameter,
                        routing::RoutingSection* startSection);
    void MarkSectionNodes(const routing::RoutingSection* section);
    void MarkItem(items::SketchItem* item);
    void CheckAllSectionLength();
    void CheckSection(routing::RoutingSection* section);

    items::SketchItemType GetNodeSketchType(const routing::RoutingNode* node) const override;

protected:
    items::SketchItem* CreateOrUpdateNodeItem(routing::RoutingNode* node, UpdatedElements& updated) override;
    items::SketchItem* CreateOrUpdateSectionItem(routing::RoutingSection* section,
                                                 UpdatedElements& updated) override;
    void UpdatePreviewItems(const routing::BaseValidatorInfo& info) override;
    std::shared_ptr<routing::IntegrityInfo> CheckIntegrity(const routing::RoutingContainerChanges* changes,
                                                           bool silently) override;
    items::SketchItem* MakeItem(routing::IRoutingElement& element, items::SketchItemType type) override;
    items::SketchItem* NodeItem(const routing::RoutingNode* node) const override;
    items::SketchItem* SectionItem(const routing::RoutingSection* section) const override;
    void RefreshItem(items::SketchItem& item) override;
    bool IsPreviewItem(const items::SketchItem& item) const override;
    void RefreshNode(routing::RoutingNode* node, UpdatedElements& updated) override;

private:
    SketchRoutingSystemFacade& _facade;
    std::shared_ptr<descriptors::SketchSystemSnapshot> _lastSnapshot;
};

}  // namespace qzr::sketches::sketchrouting
