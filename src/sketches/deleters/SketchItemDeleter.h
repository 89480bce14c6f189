#pragma once

// How each kind of sketch item is removed: with or without asking, with or without an undo step, and what
// goes with it (a container's children, the model objects an imported item hid). The view's delete
// command calls Delete of each selected item's deleter (of the selection group's when several are
// selected); undo, redo, loading and containers call DeleteInternal, which removes without asking and
// without recording.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/ids/ElementIdentifier.h"
#include "sketches/items/SketchItemType.h"

namespace qzr::platform {
class IMessageBoxService;
}

namespace qzr::sketches::items {
class SketchItem;
}

namespace qzr::sketches::deleters {

using model::elements::ElementIdentifier;
// The identifiers a deletion removed, in the order it removed them.
using RemovedSet = std::vector<ElementIdentifier>;

// What the deleters need of the sketch the item is in; the sketch view implements it.
class ISketchDeleteContext {
public:
    virtual ~ISketchDeleteContext() = default;
    virtual items::SketchEditMode EditMode() const = 0;
    virtual void ActivateEditMode(items::SketchEditMode mode) = 0;
    // Takes the item out of the view's items and destroys it.
    virtual void DeleteItem(items::SketchItem& item) = 0;
    // Records one undo step that deletes these items.
    virtual void RecordDeletion(const RemovedSet& removed) = 0;
    // Shows model objects the view hid again, with their earlier colours.
    virtual void ShowHiddenItems(const std::vector<ElementIdentifier>& modelObjects) = 0;
    virtual platform::IMessageBoxService* MessageBoxes() const = 0;
    // Nothing stays selected (before a deletion that may take selected items other than its own).
    virtual void ClearSelection() {}
    // The text of a term in the current language.
    virtual std::string Localize(std::string_view termKey) const = 0;
};

class ISketchItemDeleter {
public:
    virtual ~ISketchItemDeleter() = default;
    // The user's request: may ask, may refuse. True when the request was taken up.
    virtual bool Delete(ISketchDeleteContext& context, items::SketchItem& item) = 0;
    // Removes and records one undo step.
    virtual RemovedSet DeleteInternalWithSnapshot(ISketchDeleteContext& context, items::SketchItem& item) = 0;
    // Removes only.
    virtual RemovedSet DeleteInternal(ISketchDeleteContext& context, items::SketchItem& item) = 0;
};

// Plain items: a Yes/No box (Yes preselected); on Yes the item goes in edit mode None and one undo step
// records it.
class SketchItemDeleter : public ISketchItemDeleter {
public:
    bool Delete(ISketchDeleteContext& context, items::SketchItem& item) override;
    RemovedSet DeleteInternalWithSnapshot(ISketchDeleteContext& context, items::SketchItem& item) override;
    RemovedSet DeleteInternal(ISketchDeleteContext& context, items::SketchItem& item) override;

protected:
    virtual std::string ConfirmationText(const ISketchDeleteContext& context) const;
    virtual std::string ConfirmBoxTitle(const ISketchDeleteContext& context) const;
    // One undo step of the removed items; none when nothing was removed.
    virtual void MakeSnapshot(ISketchDeleteContext& context, const RemovedSet& removed);
};

// Containers and platforms: the children leave first, each by its own deleter, then the container.
class SketchContainerDeleter : public SketchItemDeleter {
public:
    RemovedSet DeleteInternal(ISketchDeleteContext& context, items::SketchItem& item) override;

protected:
    RemovedSet DeleteChildren(ISketchDeleteContext& context, items::SketchItem& container);
};

// The group of a multiple selection: its items go, the group stays (its identifier is in the set).
class SketchSelectionContainerDeleter final : public SketchContainerDeleter {
public:
    RemovedSet DeleteInternal(ISketchDeleteContext& context, items::SketchItem& item) override;

protected:
    std::string ConfirmationText(const ISketchDeleteContext& context) const override;
    std::string ConfirmBoxTitle(const ISketchDeleteContext& context) const override;
};

// The container of a piping system is never deleted by itself.
class SketchPipingSystemContainerDeleter final : public SketchContainerDeleter {
public:
    bool Delete(ISketchDeleteContext&, items::SketchItem&) override { return false; }
    RemovedSet DeleteInternal(ISketchDeleteContext&, items::SketchItem&) override { return {}; }
};

// Imported items: unless the item is a copy, the model objects it hid are shown again.
class SketchConvertedOBJDeleter final : public SketchItemDeleter {
public:
    RemovedSet DeleteInternal(ISketchDeleteContext& context, items::SketchItem& item) override;
};

// Refuses with a message.
class SketchItemRejectDeleter final : public ISketchItemDeleter {
public:
    bool Delete(ISketchDeleteContext& context, items::SketchItem& item) override;
    RemovedSet DeleteInternalWithSnapshot(ISketchDeleteContext&, items::SketchItem&) override { return {}; }
    RemovedSet DeleteInternal(ISketchDeleteContext&, items::SketchItem&) override { return {}; }
};

// The deleter of an item's kind, made anew on each call.
std::unique_ptr<ISketchItemDeleter> DeleterOf(const items::SketchItem& item);

}  // namespace qzr::sketches::deleters
