/*
 * Keeps a sketch's items in step with a routing model: SketchRoutingSystem does this for routing
 * in general, SketchPipingSystem adds what pipes, fittings and runs need. A finished edit enters
 * through ApplyChanges, which makes, redraws and deletes items, checks integrity and, if asked,
 * records undo; an edit in progress enters through the Preview methods and ends in ResetPreview.
 * An item is found through its element's listener, so no table of items is kept here. Two pieces
 * of state run through the code: the set of item ids already drawn in a pass, and the list of
 * highlighted items with the colours to give back. Colours must be registered before they are
 * changed, and marks set after the redraw that would undo them.
 */
#include "sketches/sketchrouting/SketchRoutingSystem.h"

#include <algorithm>
#include <variant>

#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "engine/scene/SceneObject.h"
#include "sketches/factories/SketchItemFactory.h"
#include "sketches/items/SketchItem.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/piping/PipingElements.h"
#include "sketches/piping/PipingNodeProperties.h"
#include "sketches/piping/PipingSystem.h"
#include "sketches/routing/RoutingContainer.h"
#include "sketches/routing/RoutingPreviewContainer.h"
#include "sketches/routing/RoutingSystem.h"
#include "sketches/sketchrouting/PipingItemProperties.h"
#include "sketches/sketchrouting/SketchRoutingItems.h"
#include "sketches/sketchrouting/SketchRoutingSystemFacade.h"

namespace qzr::sketches::sketchrouting {

using items::SketchItem;
using items::SketchItemType;
using routing::RoutingNode;
using routing::RoutingSection;

namespace {

// Copies attributes into the property map of a descriptor. Unset attributes give an empty map, and
// a name that occurs twice keeps its last value.
descriptors::DynamicPropertyMap ToProperties(const piping::Attributes& attributes) {
    descriptors::DynamicPropertyMap map;
    if (attributes) {
        for (const auto& [name, value] : *attributes) {
            map.insert_or_assign(name, value);
        }
    }
    return map;
}

// One change notice of the view's items for the scope; nothing without items.
core::CollectionUpdater Batch(items::SketchItemsController* items) {
    if (items != nullptr) {
        return items->BeginItemsUpdate();
    }
    // An updater built from empty arguments lets callers hold a batch for their scope whether or
    // not the view has items.
    return core::CollectionUpdater({}, {});
}

}  // namespace

// --- SketchRoutingSystem -------------------------------------------------------------------------------

SketchRoutingSystem::SketchRoutingSystem(ISketchRoutingHost& host, SketchItemType systemType,
                                         SketchItemType nodeType, SketchItemType sectionType,
                                         std::function<std::shared_ptr<routing::BaseRoutingSystem>()> create,
                                         std::function<void(const routing::BaseRoutingSystem&)> destroy)
    : _type(systemType),
      _nodeSketchType(nodeType),
      _sectionSketchType(sectionType),
      _host(host),
      _create(std::move(create)),
      _destroy(std::move(destroy)),
      _uid(core::Guid::NewGuid()),
      _id(host.RegisterSystem(_uid)) {}

SketchRoutingSystem::~SketchRoutingSystem() = default;

// Makes the routing system on first use. A missing factory, or one that returns nothing, throws
// std::logic_error; the member then stays null, so the next call tries again.
routing::BaseRoutingSystem& SketchRoutingSystem::BaseSystem() {
    if (!_system) {
        _system = _create ? _create() : nullptr;
        if (!_system) {
            throw std::logic_error("No routing system can be made for the sketch");
        }
    }
    return *_system;
}

// Asking for the container, the validator or the preview makes the routing system if there is
// none. Code that must not cause this tests HasSystem() first.
routing::RoutingContainer& SketchRoutingSystem::Container() {
    return BaseSystem().Container();
}

routing::RoutingValidator& SketchRoutingSystem::Validator() {
    return BaseSystem().Validator();
}

routing::RoutingPreviewContainer& SketchRoutingSystem::Preview() {
    return BaseSystem().Preview();
}

// The lifetime token is tested before Item is touched, because Item is a raw pointer and may
// dangle once the token has expired. The last argument is false since giving a colour back is not
// a user's choice of colour, which would be stored in the element.
void SketchRoutingSystem::ItemWithColorChange::Restore() const {
    if (!Lifetime.expired() && !Item->Deleted()) {
        Item->ChangeColor(PreviousColor, false, false);
    }
}

// Remembers an item's present colour, so it has to be called before the colour or opacity changes.
// The first record wins: a grey item that is first dimmed and then turned red is still recorded as
// grey.
void SketchRoutingSystem::RegisterHighlightedItem(SketchItem* item) {
    if (item == nullptr) {
        return;
    }
    for (const auto& entry : _highlightedItems) {
        // An expired record does not count as a match, because a new item may have been given the
        // address of one that is gone.
        if (entry.Item == item && !entry.Lifetime.expired()) {
            return;
        }
    }
    _highlightedItems.push_back({item, item->GetColor(), item->lifetimeToken()});
}

void SketchRoutingSystem::RestoreHighlighted() {
    // The records leave the member before the first colour is restored, so an item registered
    // meanwhile goes into a fresh list and does not disturb the loop.
    const auto records = std::move(_highlightedItems);
    _highlightedItems.clear();
    for (const auto& record : records) {
        record.Restore();
    }
}

// Finds the items of nodes and sections. A run is neither, so it yields null here even when it has
// an item.
SketchItem* SketchRoutingSystem::FindSketchItemByRoutingElement(
    const routing::IRoutingElement* element) const {
    if (element == nullptr) {
        return nullptr;
    }
    if (const auto* node = dynamic_cast<const RoutingNode*>(element)) {
        return NodeItem(node);
    }
    if (const auto* section = dynamic_cast<const RoutingSection*>(element)) {
        return SectionItem(section);
    }
    return nullptr;
}

// The general answer ignores the node; the piping system overrides it to choose by fitting type.
SketchItemType SketchRoutingSystem::GetNodeSketchType(const RoutingNode* /*node*/) const {
    return _nodeSketchType;
}

// Makes the item of a node, or redraws it unless its id is in `updated`, then does the same for
// the sections linked to it. The ids of those sections are added here, but the node's own id is
// left to the caller. Sections do not lead back to their nodes, so the walk stops after one step.
SketchItem* SketchRoutingSystem::CreateOrUpdateNodeItem(RoutingNode* node, UpdatedElements& updated) {
    SketchItem* item = NodeItem(node);
    if (item == nullptr) {
        item = MakeItem(*node, GetNodeSketchType(node));
    } else if (!updated.contains(item->ElementId)) {
        RefreshItem(*item);
    }
    // Linked sections are asked for just when the container holds the node; preview nodes are left
    // out because their sections are drawn from the preview's own list.
    if (item != nullptr && dynamic_cast<routing::RoutingPreviewNode*>(node) == nullptr &&
        Container().Contains(node)) {
        for (RoutingSection* section : Container().GetLinked(node)) {
            if (SketchItem* sectionItem = CreateOrUpdateSectionItem(section, updated)) {
                updated.insert(sectionItem->ElementId);
            }
        }
    }
    return item;
}

// Returns null when no item can be made. As with nodes, the caller adds the returned id to
// `updated`; otherwise a later call in the same pass draws the section again.
SketchItem* SketchRoutingSystem::CreateOrUpdateSectionItem(RoutingSection* section,
                                                           UpdatedElements& updated) {
    SketchItem* item = SectionItem(section);
    if (item == nullptr) {
        item = MakeItem(*section, _sectionSketchType);
    } else if (!updated.contains(item->ElementId)) {
        RefreshItem(*item);
    }
    return item;
}

// Works for nodes, sections and runs alike, since it goes by the listener alone. Elements without
// an item and items already marked deleted are passed over.
void SketchRoutingSystem::DeleteItemOf(const routing::IRoutingElement* element) {
    if (element == nullptr) {
        return;
    }
    if (auto* item = dynamic_cast<SketchItem*>(element->Listener()); item != nullptr && !item->Deleted()) {
        _host.DeleteRoutingItem(*item);
    }
}

// ApplyChanges calls this virtually, so a derived system can return a richer result through the
// same pointer.
std::shared_ptr<routing::IntegrityInfo> SketchRoutingSystem::CheckIntegrity(
    const routing::RoutingContainerChanges* changes, bool silently) {
    return std::make_shared<routing::IntegrityInfo>(Validator().CheckIntegrity(changes, silently));
}

// Brings the items in line with changes already made to the routing model. The steps depend on
// their order: the preview goes first so that its items and colours do not mix with the result,
// and undo is recorded once model and items agree.
std::shared_ptr<routing::IntegrityInfo> SketchRoutingSystem::ApplyChanges(
    const routing::RoutingContainerChanges& changes, bool recordUndo) {
    ResetPreview(true);
    UpdatedElements updated;
    {
        // The inner scope ends the batch before the integrity check, so the change notice is not
        // held back until the method returns.
        const auto batch = Batch(_host.RoutingItems());
        const auto add = [&](SketchItem* item) {
            if (item != nullptr) {
                updated.insert(item->ElementId);
            }
        };
        // Nodes come before sections, and a node brings its linked sections along. For a new pipe
        // between A and B, handling A also makes the pipe's item and notes its id; B and the loop
        // over new sections then find it and do not draw it again.
        for (const auto& node : changes.NewNodes()) {
            add(CreateOrUpdateNodeItem(node.get(), updated));
        }
        for (const auto& section : changes.NewSections()) {
            add(CreateOrUpdateSectionItem(section.get(), updated));
        }
        for (const auto& node : changes.ChangedNodes()) {
            // An element can be changed and then removed within one set of changes. Without this
            // test a new item could be made for an element that has left the container.
            if (Container().Contains(node.get())) {
                add(CreateOrUpdateNodeItem(node.get(), updated));
            }
        }
        for (const auto& section : changes.ChangedSections()) {
            if (Container().Contains(section.get())) {
                add(CreateOrUpdateSectionItem(section.get(), updated));
            }
        }
        for (const auto& node : changes.DeletedNodes()) {
            DeleteItemOf(node.get());
        }
        for (const auto& section : changes.DeletedSections()) {
            DeleteItemOf(section.get());
        }
        // Runs are deleted last, after the loops above have had the chance to move the items of
        // surviving elements into their present container.
        for (const auto& group : changes.DeletedGroups()) {
            DeleteItemOf(group.get());
        }
        // Brings the remaining items up to date; those in `updated` have just been drawn and are
        // skipped.
        Refresh(updated);
    }
    auto info = CheckIntegrity(&changes, true);
    // Looks for items that claim this system but have lost their element. They are logged and left
    // in place.
    if (items::SketchItemsController* items = _host.RoutingItems()) {
        for (SketchItem* item : items->Items()) {
            const auto* element = dynamic_cast<const SketchRoutingElementBase*>(item);
            if (element != nullptr && element->RoutingSystem() == this && element->DataElement() == nullptr) {
                core::Logger().LogWarning("Sketch routing element is corrupt: " + item->sceneObject().name());
            }
        }
    }
    // LoadSnapshot and Clear pass false, so restoring or emptying a system adds no undo step
    // through this call.
    if (recordUndo) {
        _host.RecordRouting(*this);
    }
    _host.RequestRoutingRedraw();
    return info;
}

// Dims a real element that the running edit touches. Its colour is registered first, which lets
// RestoreHighlighted undo the dimming.
void SketchRoutingSystem::MarkItemAsChanged(const routing::IRoutingElement* element) {
    if (element == nullptr) {
        return;
    }
    if (SketchItem* item = FindSketchItemByRoutingElement(element)) {
        RegisterHighlightedItem(item);
        item->ChangeOpacity(kTouchedOpacity, false);
    }
}

// Redraws the view for one step of an edit in progress. It can run many times before the edit
// ends, so each run starts by undoing the marks of the one before.
void SketchRoutingSystem::UpdatePreviewItems(const routing::BaseValidatorInfo& info) {
    const auto batch = Batch(_host.RoutingItems());
    // Without this, an element touched in the last step but not in this one would stay dim or red.
    RestoreHighlighted();
    for (RoutingSection* section : info.AllAffectedSections()) {
        MarkItemAsChanged(section);
    }
    for (RoutingNode* node : info.AllAffectedNodes()) {
        MarkItemAsChanged(node);
    }
    // The whole preview takes one opacity, chosen by whether the validator found errors.
    const float opacity = info.HasErrors() ? kBlockedPreviewOpacity : kPreviewOpacity;
    UpdatedElements updated;
    auto& preview = Preview();
    for (const auto& node : preview.Nodes()) {
        // The item is drawn first, then registered, then faded, so the recorded colour is the one
        // it has before this step fades it.
        SketchItem* item = CreateOrUpdateNodeItem(node.get(), updated);
        RegisterHighlightedItem(item);
        if (item != nullptr) {
            item->ChangeOpacity(opacity, false);
        }
        if (const auto* previewNode = dynamic_cast<const routing::RoutingPreviewNode*>(node.get());
            previewNode != nullptr && previewNode->RefNode() != nullptr) {
            MarkItemAsChanged(previewNode->RefNode());
        }
    }
    for (const auto& section : preview.Sections()) {
        SketchItem* item = CreateOrUpdateSectionItem(section.get(), updated);
        RegisterHighlightedItem(item);
        if (item != nullptr) {
            item->ChangeOpacity(opacity, false);
        }
        // A section without a reference section needs no test here, because MarkItemAsChanged
        // returns on null.
        MarkItemAsChanged(section->RefSection());
    }
    for (const auto& section : preview.OldSections()) {
        DeleteItemOf(section.get());
    }
    for (const auto& node : preview.OldNodes()) {
        // A preview node in the old list loses its item. A real node there still belongs to the
        // route, so it is kept and handed to RefreshNode to be drawn again.
        if (dynamic_cast<const routing::RoutingPreviewNode*>(node.get()) != nullptr) {
            DeleteItemOf(node.get());
        } else {
            RefreshNode(node.get(), updated);
        }
    }
    // What blocks the edit turns red last, so that no refresh above gives it its own colour back.
    for (const routing::IRoutingElement* element : info.ErrorElements) {
        // A null entry, or an element for which no item is found, is logged and skipped; the
        // remaining errors are still marked.
        SketchItem* item = FindSketchItemByRoutingElement(element);
        if (item == nullptr) {
            core::Logger().LogWarning("Unknown routing type [" + (element ? element->ToString() : "") + "]");
            continue;
        }
        RegisterHighlightedItem(item);
        item->ChangeColor(kErrorColor, false, false);
    }
    _host.RequestRoutingRedraw();
}

// Does nothing in general; the piping system overrides it to redraw the node and its pipes.
void SketchRoutingSystem::RefreshNode(RoutingNode* /*node*/, UpdatedElements& /*updated*/) {}

// Ends a preview: colours are given back, preview items deleted and the preview emptied.
void SketchRoutingSystem::ResetPreview(bool activateBoundingBox) {
    // Preview() would make a routing system just to reset it. Returning here avoids that, and also
    // leaves the selection box untouched.
    if (!HasSystem()) {
        return;
    }
    {
        const auto batch = Batch(_host.RoutingItems());
        RestoreHighlighted();
        auto& preview = Preview();
        // The items have to go before preview.Reset(), because the preview's own lists are what
        // leads to them.
        for (const auto& section : preview.Sections()) {
            DeleteItemOf(section.get());
        }
        for (const auto& node : preview.Nodes()) {
            // The list may also hold real nodes. Their items are part of the drawing and must
            // outlive the preview.
            if (SketchItem* item = NodeItem(node.get()); item != nullptr && IsPreviewItem(*item)) {
                DeleteItemOf(node.get());
            }
        }
        preview.Reset();
    }
    ShowBoundingBox(activateBoundingBox);
}

// False does not hide the box; it leaves it as it is.
void SketchRoutingSystem::ShowBoundingBox(bool active) {
    if (active) {
        _host.ShowSelectionBox();
    }
}

void SketchRoutingSystem::PreviewExtrude(const routing::ExtrudeNodeInfo& info) {
    // The preview model is moved first, since UpdatePreviewItems draws from it. The two move
    // methods below keep the same order.
    Preview().UpdateExtrudeNode(info);
    UpdatePreviewItems(info);
}

void SketchRoutingSystem::PreviewMoveNode(const routing::MoveNodeInfo& info) {
    Preview().UpdateMoveNode(info);
    UpdatePreviewItems(info);
}

void SketchRoutingSystem::PreviewMoveSection(const routing::MoveSectionInfo& info) {
    Preview().UpdateMoveSection(info);
    UpdatePreviewItems(info);
}

// Starts with an empty set, so no item is skipped as already drawn.
void SketchRoutingSystem::Refresh() {
    UpdatedElements updated;
    Refresh(updated);
}

// Accepts the system whatever the check found; the piping system overrides this and can roll back.
bool SketchRoutingSystem::CheckSystem(const routing::IntegrityInfo* /*info*/) {
    return true;
}

// Replaces the routing by that of a snapshot and returns the error text, or nullopt on success.
// When reading fails the error is logged and no changes are applied to the items.
std::optional<std::string> SketchRoutingSystem::LoadSnapshot(
    const descriptors::SketchSystemSnapshot& snapshot, const std::optional<math::types::Vector3>& origin) {
    // Dumping a JSON null would give the word "null" as text, so missing data is passed on as
    // empty text instead.
    const std::string text = snapshot.RoutingData.is_null() ? std::string() : snapshot.RoutingData.dump();
    auto result = BaseSystem().Deserialize(text, "the routing system \"" + snapshot.Name + "\"", origin);
    if (auto* error = std::get_if<std::string>(&result)) {
        core::Logger().LogWarning(*error);
        return *error;
    }
    ApplyChanges(std::get<routing::RoutingContainerChanges>(result), false);
    return std::nullopt;
}

void SketchRoutingSystem::RecordSnapshot() {
    _host.RecordRouting(*this);
}

// Deletes the runs first, then the nodes still left, and gathers it into one set of changes so
// that the items are updated in a single pass.
void SketchRoutingSystem::Clear() {
    routing::RoutingContainerChanges changes;
    // The list is held in a local because deleting changes the container. The Contains test in the
    // loop skips a run that went with an earlier one.
    const auto groups = Container().Groups();
    for (const auto& group : groups) {
        if (Container().Contains(group.get())) {
            changes.AddChanges(Container().DeleteGroupRecursively(group.get()));
        }
    }
    const auto nodes = Container().Nodes();
    for (const auto& node : nodes) {
        if (Container().Contains(node.get())) {
            // The changes gathered so far are moved into the call and come back with this deletion
            // added, so the result must be assigned.
            changes = Container().DeleteNode(node.get(), std::move(changes));
        }
    }
    ApplyChanges(changes, false);
}

// Reads the member directly, so asking does not make a routing system. Nodes decide alone: a
// system without nodes counts as empty.
bool SketchRoutingSystem::IsEmpty() const {
    return !_system || _system->Container().Nodes().empty();
}

void SketchRoutingSystem::Destroy() {
    // A sketch that never used its routing has no system to hand to the callback.
    if (_system && _destroy) {
        _destroy(*_system);
    }
}

// --- SketchPipingSystem --------------------------------------------------------------------------------

SketchPipingSystem::SketchPipingSystem(ISketchRoutingHost& host, SketchRoutingSystemFacade& facade,
                                       std::function<std::shared_ptr<routing::BaseRoutingSystem>()> create,
                                       std::function<void(const routing::BaseRoutingSystem&)> destroy)
    : SketchRoutingSystem(host, SketchItemType::PipingSystem, SketchItemType::PipingNode,
                          SketchItemType::PipingSection, std::move(create), std::move(destroy)),
      _facade(facade) {}

// Gives the routing system as a piping system. Throws std::logic_error when the factory made
// another kind, so callers need no test of their own.
piping::PipingSystem& SketchPipingSystem::Piping() {
    auto* system = dynamic_cast<piping::PipingSystem*>(&BaseSystem());
    if (system == nullptr) {
        throw std::logic_error("The sketch's piping system is not a piping system");
    }
    return *system;
}

const std::string& SketchPipingSystem::Name() {
    return Piping().Name();
}

void SketchPipingSystem::SetName(std::string name) {
    Piping().SetName(std::move(name));
}

float SketchPipingSystem::CurrentDiameter() {
    return Piping().CurrentDiameter();
}

void SketchPipingSystem::SetCurrentDiameter(float diameter) {
    Piping().SetCurrentDiameter(diameter);
}

const piping::PipingSpecification& SketchPipingSystem::Specification() {
    // The piping system must have a specification, as its pointer is dereferenced here.
    return *Piping().Specification();
}

const piping::PipingValidator& SketchPipingSystem::PipingValidator() {
    return Piping().PipeValidator();
}

piping::INodeProperties* SketchPipingSystem::GetNodeProperties(RoutingNode* node) {
    return node != nullptr ? Piping().GetNodeProperties(node) : nullptr;
}

routing::RoutingPreviewNode* SketchPipingSystem::GetPreviewNode(const RoutingNode* refNode) {
    // Without a routing system there can be no preview node, and the test keeps the question from
    // making one.
    return HasSystem() ? Piping().GetPreviewNode(refNode) : nullptr;
}

routing::RoutingPreviewSection* SketchPipingSystem::GetPreviewSection(const RoutingSection* refSection) {
    return HasSystem() ? Piping().GetPreviewSection(refSection) : nullptr;
}

float SketchPipingSystem::GetRealSectionLength(const RoutingSection* section) {
    return Piping().GetRealSectionLength(section);
}

float SketchPipingSystem::GetRealSectionLength(const RoutingSection* section, float& offsetFrom,
                                               float& offsetTo) {
    return Piping().GetRealSectionLength(section, offsetFrom, offsetTo);
}

// Chooses the item type by the node's fitting: a valve node gives SketchItemType::Valve, while
// kinds not listed and nodes without properties get the plain node type. It is asked when an item
// is made, so an existing item does not change its type through this method.
SketchItemType SketchPipingSystem::GetNodeSketchType(const RoutingNode* node) const {
    const piping::INodeProperties* properties = piping::PipingNodeHelper::GetCurrentNodeProperties(node);
    if (properties == nullptr) {
        return _nodeSketchType;
    }
    switch (properties->Type()) {
        case piping::PipingNodeType::Valve:
            return SketchItemType::Valve;
        case piping::PipingNodeType::Flange:
            return SketchItemType::Flange;
        case piping::PipingNodeType::Reducer:
            return SketchItemType::PipeReducer;
        case piping::PipingNodeType::Filter:
            return SketchItemType::Filter;
        case piping::PipingNodeType::ParametricSymbol:
            return SketchItemType::PipingParametricSymbol;
        default:
            return _nodeSketchType;
    }
}

// Makes the item of a node or section through the factory and ties it to its element. Returns null
// without a factory, for other kinds of element, and when the factory returns an item of another
// class.
SketchItem* SketchPipingSystem::MakeItem(routing::IRoutingElement& element, SketchItemType type) {
    factories::SketchItemFactory* registry = Host().RoutingFactories();
    if (registry == nullptr) {
        return nullptr;
    }
    descriptors::SimpleRoutingDescriptor descriptor;
    descriptor.Type = type;
    if (auto* node = dynamic_cast<RoutingNode*>(&element)) {
        const auto position = node->Position();
        descriptor.Position = math::Vector3D(position.x, position.y, position.z);
        // Attributes exist on piping nodes; for other nodes the descriptor's properties stay
        // empty.
        if (auto* pipingNode = dynamic_cast<piping::PipingNode*>(node)) {
            descriptor.DynamicProperties = ToProperties(pipingNode->NodeAttributes);
        }
        auto* item = dynamic_cast<SketchPipingNode*>(
            registry->CreateSketchItem(descriptors::SketchItemClass::SketchPipingNode, descriptor));
        if (item != nullptr) {
            // The system is set before the element, so that it is already there when the item
            // needs it: a node without a piping node, for example, takes its diameter from the
            // system.
            item->setSystem(this);
            item->SetData(*node);
            InitialisePipingProperties(*item);
        }
        return item;
    }
    auto* section = dynamic_cast<RoutingSection*>(&element);
    // A run ends up here and gets no item; CreateOrUpdateGroupItem makes those.
    if (section == nullptr) {
        return nullptr;
    }
    if (auto* pipe = dynamic_cast<piping::PipingSection*>(section)) {
        descriptor.DynamicProperties = ToProperties(pipe->SectionAttributes);
    }
    auto* item = dynamic_cast<SketchPipingSection*>(
        registry->CreateSketchItem(descriptors::SketchItemClass::SketchPipingSection, descriptor));
    if (item != nullptr) {
        item->setSystem(this);
        item->SetData(*section);
        InitialisePipingProperties(*item);
    }
    return item;
}

// Goes through the element's listener, so an item is found once it has been bound to its element.
// A null node gives null.
SketchItem* SketchPipingSystem::NodeItem(const RoutingNode* node) const {
    return ItemOf<SketchPipingNode>(node);
}

SketchItem* SketchPipingSystem::SectionItem(const RoutingSection* section) const {
    return ItemOf<SketchPipingSection>(section);
}

void SketchPipingSystem::RefreshItem(SketchItem& item) {
    if (auto* element = dynamic_cast<SketchRoutingElementBase*>(&item)) {
        element->Refresh();
    }
}

// Items that are not routing elements count as real, which keeps ResetPreview from deleting them.
bool SketchPipingSystem::IsPreviewItem(const SketchItem& item) const {
    const auto* element = dynamic_cast<const SketchRoutingElementBase*>(&item);
    return element != nullptr && element->IsPreviewItem();
}

// Returns the piping kind of result, which ApplyChanges and CheckSystem read back with a cast to
// reach the error nodes and negative sections.
std::shared_ptr<routing::IntegrityInfo> SketchPipingSystem::CheckIntegrity(
    const routing::RoutingContainerChanges* changes, bool silently) {
    return std::make_shared<piping::PipingIntegrityInfo>(PipingValidator().CheckIntegrity(changes, silently));
}

std::shared_ptr<routing::IntegrityInfo> SketchPipingSystem::ApplyChanges(
    const routing::RoutingContainerChanges& changes, bool recordUndo) {
    // The marks below must follow the general step, because its Refresh gives highlighted items
    // their own colours back.
    auto info = SketchRoutingSystem::ApplyChanges(changes, recordUndo);
    if (const auto* pipingInfo = dynamic_cast<const piping::PipingIntegrityInfo*>(info.get())) {
        for (const RoutingSection* section : pipingInfo->NegativeSections) {
            MarkSectionNodes(section);
        }
    }
    return info;
}

// Redraws the items not yet in `updated` and sets the error marks anew. The order is nodes, system
// container, sections, and last the length check, whose marks a later redraw could wipe out.
void SketchPipingSystem::Refresh(UpdatedElements& updated) {
    if (!HasSystem()) {
        return;
    }
    // During a preview the highlights belong to the running edit and must stay. Otherwise old
    // marks are removed here, so that a repaired fitting loses its error colour.
    if (!Preview().IsActive()) {
        RestoreHighlighted();
    }
    // The items of the system's elements, nodes first, then sections.
    std::vector<SketchPipingSection*> sections;
    for (const auto& node : Container().Nodes()) {
        auto* item = ItemOf<SketchPipingNode>(node.get());
        if (item == nullptr) {
            continue;
        }
        if (!updated.contains(item->ElementId)) {
            item->Refresh();
        }
        // This also runs for nodes already drawn in the pass, since their earlier marks may just
        // have been taken back.
        if (const auto* properties = GetNodeProperties(node.get());
            properties != nullptr && properties->HasError()) {
            MarkItem(item);
        }
    }
    for (const auto& section : Container().Sections()) {
        if (auto* item = ItemOf<SketchPipingSection>(section.get());
            item != nullptr && !updated.contains(item->ElementId)) {
            sections.push_back(item);
        }
    }
    if (_facade.HasPipingSystemContainer()) {
        _facade.GetPipingSystemContainer()->Refresh();
    }
    for (SketchPipingSection* item : sections) {
        item->Refresh();
    }
    CheckAllSectionLength();
}

void SketchPipingSystem::UpdatePreviewItems(const routing::BaseValidatorInfo& info) {
    SketchRoutingSystem::UpdatePreviewItems(info);
    // Comes after the general step, which starts by restoring colours and would remove these
    // marks.
    CheckAllSectionLength();
}

void SketchPipingSystem::CheckAllSectionLength() {
    for (const auto& section : Container().Sections()) {
        // While an edit is in progress the preview section is measured in place of the real one,
        // so a pipe that would become too short is marked before the edit is applied.
        RoutingSection* checked = GetPreviewSection(section.get());
        CheckSection(checked != nullptr ? checked : section.get());
    }
}

// Marks a pipe that is shorter than the fittings at its ends allow. The limit is the sum of both
// ends' minimum, where an end without properties counts as zero.
void SketchPipingSystem::CheckSection(RoutingSection* section) {
    if (section == nullptr) {
        return;
    }
    const double length = GetRealSectionLength(section);
    const auto* from = piping::PipingNodeHelper::GetCurrentNodeProperties(section->FromNode());
    const auto* to = piping::PipingNodeHelper::GetCurrentNodeProperties(section->ToNode());
    const double minimum =
        (from != nullptr ? from->MinSectionLength() : 0.0) + (to != nullptr ? to->MinSectionLength() : 0.0);
    // The 0.005 is a tolerance for small shortfalls. With minimums of 0.10 and 0.05 the limit is
    // 0.15: a length of 0.147 gives 0.152 and passes, while 0.14 gives 0.145 and is marked.
    if (length + 0.005 < minimum) {
        MarkSectionNodes(section);
    }
}

// The error is shown on the fittings at both ends, not on the pipe itself. An end without an item
// is passed over by MarkItem.
void SketchPipingSystem::MarkSectionNodes(const RoutingSection* section) {
    if (section == nullptr) {
        return;
    }
    MarkItem(ItemOf<SketchPipingNode>(section->FromNode()));
    MarkItem(ItemOf<SketchPipingNode>(section->ToNode()));
}

void SketchPipingSystem::MarkItem(SketchItem* item) {
    if (item == nullptr) {
        return;
    }
    RegisterHighlightedItem(item);
    // Opacity is kept here, so a faded preview item stays faded while it shows the error colour.
    // The blocking errors in UpdatePreviewItems do replace it.
    item->ChangeColor(kErrorColor, true, false);
}

// Rolls back to the last snapshot and returns false when there are error nodes. Negative sections
// alone do not cause a rollback; ApplyChanges merely marks them.
bool SketchPipingSystem::CheckSystem(const routing::IntegrityInfo* info) {
    std::optional<piping::PipingIntegrityInfo> own;
    const auto* pipingInfo = dynamic_cast<const piping::PipingIntegrityInfo*>(info);
    if (pipingInfo == nullptr) {
        // `own` is declared outside this block because pipingInfo points into it until the end of
        // the method.
        own = PipingValidator().CheckIntegrity(false);
        pipingInfo = &*own;
    }
    if (pipingInfo->ErrorNodes.empty()) {
        return true;
    }
    RollbackToLastSnapshot();
    return false;
}

// Besides returning the state, this makes it the target of the next rollback, so each call moves
// the rollback point. The returned object is shared with that record: changing it changes what a
// rollback loads.
std::shared_ptr<descriptors::SketchSystemSnapshot> SketchPipingSystem::GetSnapshot() {
    auto snapshot = std::make_shared<descriptors::SketchPipingSystemSnapshot>();
    snapshot->ObjectId = Uid();
    snapshot->Name = Name();
    snapshot->RoutingData = core::OrderedJson::parse(Piping().Serialize());
    _lastSnapshot = snapshot;
    return snapshot;
}

void SketchPipingSystem::BeginEdit() {
    // Called for its side effect: the state before the edit becomes the rollback point.
    GetSnapshot();
}

void SketchPipingSystem::RollbackToLastSnapshot() {
    // Without an earlier snapshot nothing happens. Loading applies the changes without recording
    // undo.
    if (_lastSnapshot) {
        LoadSnapshot(*_lastSnapshot);
    }
}

SketchItem* SketchPipingSystem::CreateOrUpdateNodeItem(RoutingNode* node, UpdatedElements& updated) {
    SketchItem* item = SketchRoutingSystem::CreateOrUpdateNodeItem(node, updated);
    if (item != nullptr) {
        // Done for existing items as well as new ones, so an item follows its element when the
        // element changes runs.
        AddItemInContainer(*item, *node);
    }
    return item;
}

SketchItem* SketchPipingSystem::CreateOrUpdateSectionItem(RoutingSection* section, UpdatedElements& updated) {
    SketchItem* item = SketchRoutingSystem::CreateOrUpdateSectionItem(section, updated);
    if (item != nullptr) {
        AddItemInContainer(*item, *section);
    }
    return item;
}

// Redraws a real node and its pipes after the preview has let go of them. Nodes that are not
// piping nodes are ignored.
void SketchPipingSystem::RefreshNode(RoutingNode* node, UpdatedElements& updated) {
    if (dynamic_cast<piping::PipingNode*>(node) == nullptr) {
        return;
    }
    if (SketchItem* item = CreateOrUpdateNodeItem(node, updated)) {
        updated.insert(item->ElementId);
    }
    // Pipes the call above has already drawn are in `updated`, so they are not drawn twice.
    for (RoutingSection* section : Container().GetLinked(node)) {
        if (SketchItem* item = CreateOrUpdateSectionItem(section, updated)) {
            updated.insert(item->ElementId);
        }
    }
}

// Puts an item under the item of its element's run, or directly under the system container when
// there is no run item.
void SketchPipingSystem::AddItemInContainer(SketchItem& item, const routing::IRoutingElement& element) {
    routing::RoutingGroup* group = nullptr;
    if (const auto* node = dynamic_cast<const RoutingNode*>(&element)) {
        group = node->Group();
    } else if (const auto* section = dynamic_cast<const RoutingSection*>(&element)) {
        group = section->Group();
    }
    items::SketchItemContainer* target = CreateOrUpdateGroupItem(group);
    if (target == nullptr) {
        target = _facade.GetPipingSystemContainer();
    }
    // Adding is skipped when the item already hangs in the right place, which is the usual case on
    // a plain redraw.
    if (target != nullptr && item.Container() != target) {
        target->Add(item);
    }
}

// Finds the item of a run or makes it under the system container. An item that exists is returned
// as it stands, without being redrawn.
SketchPipingGroup* SketchPipingSystem::CreateOrUpdateGroupItem(routing::RoutingGroup* group) {
    // Preview elements have no run of the container (a preview's own group has no item either): they stay
    // in the system container.
    if (group == nullptr || dynamic_cast<const routing::PreviewRoutingGroup*>(group) != nullptr ||
        !Container().Contains(group)) {
        return nullptr;
    }
    if (auto* item = ItemOf<SketchPipingGroup>(group)) {
        return item;
    }
    factories::SketchItemFactory* registry = Host().RoutingFactories();
    PipingSystemContainer* systemContainer = _facade.GetPipingSystemContainer();
    // Both are tested before the item is made, so no run item comes into being without a container
    // to hang in.
    if (registry == nullptr || systemContainer == nullptr) {
        return nullptr;
    }
    descriptors::ContainerDescriptor descriptor;
    descriptor.Name = group->Name();
    descriptor.Type = SketchItemType::PipingGroup;
    if (const auto* pipingGroup = dynamic_cast<const piping::PipingGroup*>(group)) {
        descriptor.DynamicProperties = ToProperties(pipingGroup->GroupAttributes);
    }
    auto* item = dynamic_cast<SketchPipingGroup*>(
        registry->CreateSketchItem(descriptors::SketchItemClass::SketchPipingGroup, descriptor));
    if (item == nullptr) {
        return nullptr;
    }
    item->ItemsLocked = false;
    item->setSystem(this);
    item->SetData(*group);
    item->Refresh();
    InitialisePipingProperties(*item);
    systemContainer->Add(*item);
    return item;
}

// Picks the end from which the new diameter spreads. For a pipe from a reducer to B it starts at
// B, because a reducer joins two sizes and is no place to start one. With reducers at both ends it
// still starts at the ToNode.
void SketchPipingSystem::ChangeDiameter(RoutingSection* startSection, float diameter) {
    if (startSection == nullptr) {
        return;
    }
    RoutingNode* start = piping::PipingNodeHelper::GetCurrentNodeType(startSection->FromNode()) ==
                                 piping::PipingNodeType::Reducer
                             ? startSection->ToNode()
                             : startSection->FromNode();
    ChangeDiameter(start, diameter, startSection);
}

// Sets a diameter on the start node and on the pipes that the walk towards reducers returns, then
// updates their fittings. No undo step is recorded here. A start that is not a piping node changes
// nothing.
void SketchPipingSystem::ChangeDiameter(RoutingNode* startNode, float diameter,
                                        RoutingSection* startSection) {
    auto* start = dynamic_cast<piping::PipingNode*>(startNode);
    if (start == nullptr) {
        return;
    }
    start->SetDiameter(diameter);
    auto sections = piping::PipingIteratorExtension::GetLinkedRecursivelyToReducer(Container(), startNode);
    // The walk from the start node may not return the pipe the user picked, so it is added when
    // missing, without entering it twice.
    if (startSection != nullptr &&
        std::find(sections.begin(), sections.end(), startSection) == sections.end()) {
        sections.push_back(startSection);
    }
    std::vector<piping::PipingNode*> nodes;
    // Collects each piping node once. In a chain A-B-C, B is an end of both pipes but is updated a
    // single time.
    const auto note = [&](RoutingNode* node) {
        auto* pipingNode = dynamic_cast<piping::PipingNode*>(node);
        if (pipingNode != nullptr && std::find(nodes.begin(), nodes.end(), pipingNode) == nodes.end()) {
            nodes.push_back(pipingNode);
        }
    };
    for (RoutingSection* section : sections) {
        if (auto* pipe = dynamic_cast<piping::PipingSection*>(section)) {
            pipe->Diameter = diameter;
        }
        note(section->FromNode());
        note(section->ToNode());
    }
    // Runs after the loop over the pipes, so a fitting that looks at its sections finds the new
    // diameter on the changed ones. A reducer at the end of a changed pipe is updated too.
    for (piping::PipingNode* node : nodes) {
        piping::INodeProperties& properties = node->Properties();
        properties.Update(diameter, properties.Sections(), node, Piping().Specification().get());
    }
    // The new size also becomes the system's current diameter, the one used by items without a
    // piping node.
    SetCurrentDiameter(diameter);
    UpdatedElements updated;
    Refresh(updated);
}

}  // namespace qzr::sketches::sketchrouting
