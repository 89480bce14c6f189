/*
 * Removes sketch items in three steps that build on each other: Delete asks the user,
 * DeleteInternalWithSnapshot switches the edit mode off and records the undo step, and
 * DeleteInternal does the removal. DeleterOf picks the deleter for an item, and a container's
 * deletion comes back to it for its children, so nested items are removed by recursion. The
 * identifiers of what was removed travel up through the return values. Only the outermost call
 * records them, which makes the removal of a whole tree one undo step.
 */
#include "sketches/deleters/SketchItemDeleter.h"

#include <algorithm>

#include "platform/access/IMessageBoxService.h"
#include "sketches/items/SketchCustomObj.h"
#include "sketches/items/SketchItem.h"
#include "sketches/items/SketchItemContainer.h"

namespace qzr::sketches::deleters {
namespace {

constexpr const char* kCannotBeDeleted =
    "ControllerScripts/Sketches/SketchItems/Deleter/SketchItemRejectDeleter/TXT_SketchObjectsCannotBeDeleted";

// Keeps the order of first appearance and drops repeats: {1, 2} with {2, 3} appended becomes {1,
// 2, 3}.
void Append(RemovedSet& set, const RemovedSet& more) {
    for (const auto& id : more) {
        if (std::find(set.begin(), set.end(), id) == set.end()) {
            set.push_back(id);
        }
    }
}

}  // namespace

bool SketchItemDeleter::Delete(ISketchDeleteContext& context, items::SketchItem& item) {
    if (item.Deleted()) {
        return true;
    }
    auto* boxes = context.MessageBoxes();
    if (boxes == nullptr) {
        return true;
    }
    // The answer comes when the box closes; by then the item may be gone.
    const auto alive = item.LifetimeToken();
    auto* itemPointer = &item;
    auto* contextPointer = &context;
    boxes->ShowYesNo(
        ConfirmationText(context), ConfirmBoxTitle(context), platform::MessageBoxResult::Yes,
        platform::MessageBoxResult::No, [alive, itemPointer, contextPointer](auto answer) {
            // Deleters are made anew for each request: this one may be gone by now.
            if (answer == platform::MessageBoxResult::Yes && !alive.expired()) {
                // Looked up again through DeleterOf, so the answer runs the deleter of the item's
                // kind even if Delete was called on another one. The temporary deleter lives to
                // the end of this statement, which covers the whole removal.
                DeleterOf(*itemPointer)->DeleteInternalWithSnapshot(*contextPointer, *itemPointer);
            }
        });
    // True here means only that the box was requested; a No also ends in true.
    return true;
}

RemovedSet SketchItemDeleter::DeleteInternalWithSnapshot(ISketchDeleteContext& context,
                                                         items::SketchItem& item) {
    // Read before the switch to None, or the mode to go back to would be lost.
    const auto mode = context.EditMode();
    context.ActivateEditMode(items::SketchEditMode::None);
    RemovedSet removed;
    try {
        // A virtual call: derived deleters change what is removed here and inherit the handling of
        // mode and undo step.
        removed = DeleteInternal(context, item);
        // Inside the try block, so that a failure while recording restores the edit mode too.
        MakeSnapshot(context, removed);
    } catch (...) {
        context.ActivateEditMode(mode);
        throw;
    }
    context.ActivateEditMode(mode);
    return removed;
}

RemovedSet SketchItemDeleter::DeleteInternal(ISketchDeleteContext& context, items::SketchItem& item) {
    if (item.Deleted()) {
        return {};
    }
    // The identifier is copied out before DeleteItem, which destroys the item.
    RemovedSet removed{item.ElementId};
    context.DeleteItem(item);
    return removed;
}

std::string SketchItemDeleter::ConfirmationText(const ISketchDeleteContext& context) const {
    return context.Localize(
        "ControllerScripts/Sketches/SketchItems/Deleter/SketchItemDeleter/TXT_DeleteThisObjectText");
}

std::string SketchItemDeleter::ConfirmBoxTitle(const ISketchDeleteContext& context) const {
    return context.Localize(
        "ControllerScripts/Sketches/SketchItems/Deleter/SketchItemDeleter/TXT_DeleteObject");
}

void SketchItemDeleter::MakeSnapshot(ISketchDeleteContext& context, const RemovedSet& removed) {
    if (!removed.empty()) {
        context.RecordDeletion(removed);
    }
}

RemovedSet SketchContainerDeleter::DeleteChildren(ISketchDeleteContext& context,
                                                  items::SketchItem& container) {
    RemovedSet removed;
    auto* asContainer = dynamic_cast<items::SketchItemContainer*>(&container);
    // An item that is no container has no children to remove, which is no error.
    if (asContainer == nullptr) {
        return removed;
    }
    const auto children = asContainer->ContainedItems();  // a copy: children leave the list as they go
    for (auto* child : children) {
        // DeleteInternal rather than Delete: no box for a child and no undo step of its own. A
        // child that was already deleted returns an empty set and adds nothing.
        Append(removed, DeleterOf(*child)->DeleteInternal(context, *child));
    }
    return removed;
}

RemovedSet SketchContainerDeleter::DeleteInternal(ISketchDeleteContext& context, items::SketchItem& item) {
    if (item.Deleted()) {
        return {};
    }
    // The container is listed first although it is removed last: for container 1 with children 2
    // and 3 the set is {1, 2, 3}, while DeleteItem runs for 2, 3 and 1.
    RemovedSet removed{item.ElementId};
    Append(removed, DeleteChildren(context, item));
    // Has to follow DeleteChildren, which still reads the container's list.
    context.DeleteItem(item);
    return removed;
}

RemovedSet SketchSelectionContainerDeleter::DeleteInternal(ISketchDeleteContext& context,
                                                           items::SketchItem& item) {
    // The group is entered without a DeleteItem call for it, so the set is not empty even when the
    // group holds nothing.
    RemovedSet removed{item.ElementId};
    Append(removed, DeleteChildren(context, item));
    return removed;
}

std::string SketchSelectionContainerDeleter::ConfirmationText(const ISketchDeleteContext& context) const {
    return context.Localize(
        "ControllerScripts/Sketches/SketchItems/Deleter/SketchSelectionContainerDeleter/"
        "TXT_ConfirmDeleteObjects");
}

std::string SketchSelectionContainerDeleter::ConfirmBoxTitle(const ISketchDeleteContext& context) const {
    return context.Localize(
        "ControllerScripts/Sketches/SketchItems/Deleter/SketchSelectionContainerDeleter/"
        "TXT_ConfirmDeleteTitle");
}

RemovedSet SketchConvertedOBJDeleter::DeleteInternal(ISketchDeleteContext& context, items::SketchItem& item) {
    // The Deleted check keeps a second deletion from showing the model objects again. All of this
    // runs before the base call at the end, since that call destroys the item the lists are read
    // from.
    if (auto* custom = dynamic_cast<items::SketchCustomOBJ*>(&item); custom != nullptr && !item.Deleted()) {
        if (!custom->Clone) {
            // What the item hid: the objects it was made from, and for a converted one its source objects.
            auto hidden = custom->SelectedElements;
            // Joins both lists without repeats: selected elements {70} and source objects {70, 90}
            // give {70, 90}.
            if (auto* converted = dynamic_cast<items::SketchConvertedOBJ*>(custom)) {
                for (const auto& id : converted->ObjectUids) {
                    if (std::find(hidden.begin(), hidden.end(), id) == hidden.end()) {
                        hidden.push_back(id);
                    }
                }
            }
            if (!hidden.empty()) {
                context.ShowHiddenItems(hidden);
            }
        }
    }
    return SketchItemDeleter::DeleteInternal(context, item);
}

bool SketchItemRejectDeleter::Delete(ISketchDeleteContext& context, items::SketchItem&) {
    if (auto* boxes = context.MessageBoxes()) {
        boxes->ShowMessage(context.Localize(kCannotBeDeleted), "", {});
    }
    // False tells the caller that the request was refused.
    return false;
}

std::unique_ptr<ISketchItemDeleter> DeleterOf(const items::SketchItem& item) {
    if (ISketchItemDeleter* own = item.MakeDeleter()) {
        // Takes ownership of the raw pointer, so MakeDeleter has to hand out a new object on each
        // call.
        return std::unique_ptr<ISketchItemDeleter>(own);
    }
    // Decided by the Type value, not the class, and ahead of the container tests, whose deleters
    // would remove the children.
    if (item.Type == items::SketchItemType::PipingSystemContainer) {
        return std::make_unique<SketchPipingSystemContainerDeleter>();
    }
    // Has to come before the general container test: a selection group is a container too, and
    // SketchContainerDeleter would delete the group itself along with its items.
    if (dynamic_cast<const items::SketchSelectionContainer*>(&item) != nullptr) {
        return std::make_unique<SketchSelectionContainerDeleter>();
    }
    if (dynamic_cast<const items::SketchItemContainer*>(&item) != nullptr) {
        return std::make_unique<SketchContainerDeleter>();
    }
    // Converted objects match here as well; their deleter tells the two apart by a further cast.
    if (dynamic_cast<const items::SketchCustomOBJ*>(&item) != nullptr) {
        return std::make_unique<SketchConvertedOBJDeleter>();
    }
    return std::make_unique<SketchItemDeleter>();
}

}  // namespace qzr::sketches::deleters
