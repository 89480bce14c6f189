/*
 * Carries out the deletion of routing nodes, sections and runs, and picks the deleter that each
 * routing item gets. A deletion goes from Delete, which refuses or asks, through
 * DeleteInternalWithSnapshot to DeleteInternal; there the container turns the item's data element
 * into a plan and the shared system applies it. The returned set is the signal between the steps:
 * it holds the system's identifier when the route was edited and is empty when nothing was done,
 * and MakeSnapshot records an undo step only for a set that is not empty. Deleting all linked
 * sections leaves this path and handles the edit mode and the undo step itself.
 */
#include "sketches/sketchrouting/SketchRoutingDeleters.h"

#include <array>

#include "platform/access/IMessageBoxService.h"
#include "sketches/routing/RoutingContainer.h"
#include "sketches/routing/RoutingValidator.h"
#include "sketches/sketchrouting/SketchRoutingItems.h"
#include "sketches/sketchrouting/SketchRoutingSystem.h"

namespace qzr::sketches::sketchrouting {
namespace {

// Keys are written whole, so that the catalogue check finds each in the sources.
std::string Term(const deleters::ISketchDeleteContext& context, std::string_view key) {
    return context.Localize(std::string(key));
}

// The plan applied when it is valid (or when it need not be): the system's identifier, else empty.
deleters::RemovedSet ApplyPlan(ISketchRoutingSystem& system, const routing::RoutingContainerChanges& changes,
                               bool mustBeValid) {
    // Nodes and runs pass true, so an invalid plan leaves the route as it was and the empty set
    // keeps MakeSnapshot from recording. Single sections pass false and their plan is applied
    // unchecked.
    if (mustBeValid && !changes.IsValid()) {
        return {};
    }
    // False keeps the system from recording an undo step here. The step comes later from
    // RecordRoute, so passing true would record the same deletion twice.
    system.ApplyChanges(changes, false);
    return {system.Id()};
}

// An empty set means that no plan was applied, and a snapshot then would give the user an undo
// step that changes nothing.
void RecordRoute(ISketchRoutingSystem& system, const deleters::RemovedSet& removed) {
    if (!removed.empty()) {
        system.RecordSnapshot();
    }
}

// Gives null for an item that is no routing element, for one without a data element and for one
// whose data is something other than a section. Callers test this one result instead of the three
// cases.
routing::RoutingSection* SectionOf(const items::SketchItem& item) {
    const auto* routingItem = dynamic_cast<const SketchRoutingElementBase*>(&item);
    return routingItem != nullptr ? dynamic_cast<routing::RoutingSection*>(routingItem->DataElement())
                                  : nullptr;
}

}  // namespace

// --- Nodes ---------------------------------------------------------------------------------------------

routing::RoutingNode* SketchRoutingNodeDeleter::NodeOf(const items::SketchItem& item) const {
    const auto* routingItem = dynamic_cast<const SketchRoutingElementBase*>(&item);
    return routingItem != nullptr ? dynamic_cast<routing::RoutingNode*>(routingItem->DataElement()) : nullptr;
}

// True does not mean that the node is gone: an already deleted node and a refused one give it too.
// The validator is asked before the box opens, so the user never confirms a deletion that is then
// refused.
bool SketchRoutingNodeDeleter::Delete(deleters::ISketchDeleteContext& context, items::SketchItem& item) {
    if (item.Deleted()) {
        return true;
    }
    if (!_system.Validator().IsDeleteNodeAllowed(NodeOf(item))) {
        // Without a message box service the refusal is silent, but the node still stays.
        if (auto* boxes = context.MessageBoxes()) {
            boxes->ShowMessage(RefusalText(context), "", {});
        }
        return true;
    }
    return SketchItemDeleter::Delete(context, item);
}

deleters::RemovedSet SketchRoutingNodeDeleter::DeleteInternal(deleters::ISketchDeleteContext& /*context*/,
                                                              items::SketchItem& item) {
    routing::RoutingNode* node = NodeOf(item);
    // Both checks are made again because this method is public and can be reached without Delete,
    // and because the route may have changed between the question and the answer.
    if (item.Deleted() || !_system.Validator().IsDeleteNodeAllowed(node)) {
        return {};
    }
    // The edit is opened before the container plans the change, and every deletion in these
    // classes keeps that order: BeginEdit, plan, ApplyChanges.
    _system.BeginEdit();
    return ApplyPlan(_system, _system.Container().DeleteNode(node), true);
}

std::string SketchRoutingNodeDeleter::ConfirmationText(const deleters::ISketchDeleteContext& context) const {
    return Term(context,
                "ControllerScripts/Sketches/SketchItems/Deleter/SketchRoutingDeleter/TXT_DeleteThisNode");
}

std::string SketchRoutingNodeDeleter::ConfirmBoxTitle(const deleters::ISketchDeleteContext& context) const {
    return Term(context,
                "ControllerScripts/Sketches/SketchItems/Deleter/SketchRoutingDeleter/TXT_ConfirmDeletion");
}

std::string SketchRoutingNodeDeleter::RefusalText(const deleters::ISketchDeleteContext& context) const {
    return Term(context,
                "ControllerScripts/Sketches/SketchItems/Deleter/SketchRoutingDeleter/"
                "TXT_ConnectedNodesCannotBeDeleted");
}

// Takes the place of recording the removed items through the context: the undo step of a route is
// a snapshot of the system, whichever item was deleted.
void SketchRoutingNodeDeleter::MakeSnapshot(deleters::ISketchDeleteContext& /*context*/,
                                            const deleters::RemovedSet& removed) {
    RecordRoute(_system, removed);
}

// Reached only once the user has said Yes, so a refusal or a No keeps the selection. It is cleared
// first, while the node and the pipes that the plan may replace still exist.
deleters::RemovedSet SketchPipingNodeDeleter::DeleteInternalWithSnapshot(
    deleters::ISketchDeleteContext& context, items::SketchItem& item) {
    context.ClearSelection();
    return SketchRoutingNodeDeleter::DeleteInternalWithSnapshot(context, item);
}

std::string SketchPipingNodeDeleter::ConfirmationText(const deleters::ISketchDeleteContext& context) const {
    return Term(context,
                "ControllerScripts/Sketches/SketchItems/Deleter/SketchPipingDeleter/TXT_DeleteThisNode");
}

std::string SketchPipingNodeDeleter::ConfirmBoxTitle(const deleters::ISketchDeleteContext& context) const {
    return Term(context,
                "ControllerScripts/Sketches/SketchItems/Deleter/SketchPipingDeleter/TXT_ConfirmDeletion");
}

std::string SketchPipingNodeDeleter::RefusalText(const deleters::ISketchDeleteContext& context) const {
    return Term(
        context,
        "ControllerScripts/Sketches/SketchItems/Deleter/SketchPipingDeleter/TXT_ThisNodeCannotBeDeleted");
}

// --- Sections ------------------------------------------------------------------------------------------

bool SketchRoutingSectionDeleter::Delete(deleters::ISketchDeleteContext& context, items::SketchItem& item) {
    // Sections do not use the Yes/No question of the base class. Without a message box service
    // nothing can be asked, so nothing is deleted. True is returned whatever the answer turns out
    // to be, as the box may still be open at that point.
    auto* boxes = context.MessageBoxes();
    if (item.Deleted() || boxes == nullptr) {
        return true;
    }
    // The answer comes when the box closes; by then the item may be gone, and this deleter with it.
    const auto alive = item.LifetimeToken();
    auto* itemPointer = &item;
    auto* contextPointer = &context;
    // The position of a label is the number the callback receives: 0 for all, 1 for this section
    // only, 2 for cancel. The 1 and 2 passed after the labels are the preselected button and the
    // cancel button, so reordering the labels means changing these numbers and the tests in the
    // callback.
    const std::array<std::string, 3> labels{
        Term(context, "ControllerScripts/Sketches/SketchItems/Deleter/SketchRoutingDeleter/TXT_All"),
        Term(context, "ControllerScripts/Sketches/SketchItems/Deleter/SketchRoutingDeleter/TXT_SectionOnly"),
        Term(context, "ControllerScripts/Sketches/SketchItems/Deleter/SketchRoutingDeleter/TXT_Cancel")};
    boxes->ShowChoice(
        Term(context,
             "ControllerScripts/Sketches/SketchItems/Deleter/SketchRoutingDeleter/TXT_DeleteJustThisSection"),
        Term(context,
             "ControllerScripts/Sketches/SketchItems/Deleter/SketchRoutingDeleter/TXT_ConfirmDeletion"),
        labels, 1, 2, [alive, itemPointer, contextPointer](int button) {
            // The token is tested before itemPointer is used, since the pointer may dangle once
            // the token has expired. Any number other than 0 or 1 counts as cancel.
            if (alive.expired() || (button != 0 && button != 1)) {
                return;
            }
            // The callback does not capture this deleter but gets a new one from the item. The
            // local variable keeps it alive until the deletion has finished.
            auto deleter = deleters::DeleterOf(*itemPointer);
            auto* sections = dynamic_cast<SketchRoutingSectionDeleter*>(deleter.get());
            if (sections == nullptr) {
                return;
            }
            // The two branches record undo differently: DeleteAllLinkedSections has the system do
            // it, while the other goes through the base class and ends in MakeSnapshot.
            if (button == 0) {
                sections->DeleteAllLinkedSections(*contextPointer, *itemPointer);
            } else {
                sections->DeleteInternalWithSnapshot(*contextPointer, *itemPointer);
            }
        });
    return true;
}

deleters::RemovedSet SketchRoutingSectionDeleter::DeleteInternal(deleters::ISketchDeleteContext& /*context*/,
                                                                 items::SketchItem& item) {
    routing::RoutingSection* section = SectionOf(item);
    if (item.Deleted() || section == nullptr) {
        return {};
    }
    _system.BeginEdit();
    return ApplyPlan(_system, _system.Container().DeleteSection(section), false);
}

deleters::RemovedSet SketchRoutingSectionDeleter::DeleteAllLinkedSections(
    deleters::ISketchDeleteContext& context, items::SketchItem& item) {
    routing::RoutingSection* section = SectionOf(item);
    if (item.Deleted() || section == nullptr) {
        return {};
    }
    // This method is called directly and not through DeleteInternalWithSnapshot, so it must switch
    // the edit mode off and restore it itself. The mode is read first because the next call
    // overwrites it.
    const auto mode = context.EditMode();
    context.ActivateEditMode(items::SketchEditMode::None);
    _system.BeginEdit();
    const routing::RoutingContainerChanges changes = _system.Container().DeleteAllLinkedSections(section);
    // The system records the undo step of the whole deletion itself.
    _system.ApplyChanges(changes, true);
    context.ActivateEditMode(mode);
    // The set only informs the caller. It must not be handed to MakeSnapshot, which would add a
    // second undo step.
    return {_system.Id()};
}

void SketchRoutingSectionDeleter::MakeSnapshot(deleters::ISketchDeleteContext& /*context*/,
                                               const deleters::RemovedSet& removed) {
    RecordRoute(_system, removed);
}

// --- Runs ----------------------------------------------------------------------------------------------

deleters::RemovedSet SketchPipingGroupDeleter::DeleteInternalWithSnapshot(
    deleters::ISketchDeleteContext& context, items::SketchItem& item) {
    // As with piping nodes, the selection is cleared ahead of the edit. Section deletions leave it
    // alone.
    context.ClearSelection();
    return SketchItemDeleter::DeleteInternalWithSnapshot(context, item);
}

deleters::RemovedSet SketchPipingGroupDeleter::DeleteInternal(deleters::ISketchDeleteContext& /*context*/,
                                                              items::SketchItem& item) {
    // A run is found through its group data, not through DataElement as nodes and sections are. A
    // group without data gives the empty set before any edit begins.
    const auto* group = dynamic_cast<const SketchPipingGroup*>(&item);
    if (item.Deleted() || group == nullptr || group->Data() == nullptr) {
        return {};
    }
    _system.BeginEdit();
    return ApplyPlan(_system, _system.Container().DeleteGroupRecursively(group->Data()), true);
}

std::string SketchPipingGroupDeleter::ConfirmationText(const deleters::ISketchDeleteContext& context) const {
    return Term(context,
                "ControllerScripts/Sketches/SketchItems/Deleter/SketchPipingDeleter/TXT_DeleteGroup");
}

std::string SketchPipingGroupDeleter::ConfirmBoxTitle(const deleters::ISketchDeleteContext& context) const {
    return Term(context,
                "ControllerScripts/Sketches/SketchItems/Deleter/SketchPipingDeleter/TXT_ConfirmDeletion");
}

void SketchPipingGroupDeleter::MakeSnapshot(deleters::ISketchDeleteContext& /*context*/,
                                            const deleters::RemovedSet& removed) {
    RecordRoute(_system, removed);
}

// --- The deleter of each routing item ------------------------------------------------------------------

deleters::ISketchItemDeleter* SketchRoutingElementBase::MakeDeleter() const {
    // An item that belongs to no routing system has no deleter, so callers must expect null.
    // Otherwise the caller takes ownership of the new object.
    if (_routingSystem == nullptr) {
        return nullptr;
    }
    // The section test must come first: piping sections have _system set as well and would
    // otherwise get the node deleter.
    if (dynamic_cast<const routing::RoutingSection*>(DataElement()) != nullptr) {
        return new SketchRoutingSectionDeleter(*_routingSystem);
    }
    // Here _system tells piping items from ducts and trays. Both deleters work on _routingSystem,
    // so the choice changes the texts and the clearing of the selection, not the route that is
    // edited.
    if (_system != nullptr) {
        return new SketchPipingNodeDeleter(*_routingSystem);
    }
    return new SketchRoutingNodeDeleter(*_routingSystem);
}

deleters::ISketchItemDeleter* SketchPipingGroup::MakeDeleter() const {
    return _system != nullptr ? new SketchPipingGroupDeleter(*_system) : nullptr;
}

}  // namespace qzr::sketches::sketchrouting
