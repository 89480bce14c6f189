#pragma once

// How the items of a route are deleted. Each deletion is an edit of the route, not of the item: the
// routing container plans it (a node between two pipes joins them, a pipe takes the ends no other pipe
// uses, a run goes whole), the system applies the plan, and the undo step keeps the system's snapshot.
// The user is asked first with the discipline's texts; a node the validator will not let go is refused
// with a message.

#include <string>

#include "sketches/deleters/SketchItemDeleter.h"

namespace qzr::sketches::routing {
class RoutingNode;
}

namespace qzr::sketches::sketchrouting {

class ISketchRoutingSystem;

// Duct and tray nodes: the validator decides; a Yes/No box (Yes preselected) before the node goes.
class SketchRoutingNodeDeleter : public deleters::SketchItemDeleter {
public:
    explicit SketchRoutingNodeDeleter(ISketchRoutingSystem& system) : _system(system) {}
    bool Delete(deleters::ISketchDeleteContext& context, items::SketchItem& item) override;
    // Removes the node when the validator allows it and the plan is valid: the set holds the system's
    // identifier; otherwise it is empty and nothing changed.
    deleters::RemovedSet DeleteInternal(deleters::ISketchDeleteContext& context,
                                        items::SketchItem& item) override;

protected:
    std::string ConfirmationText(const deleters::ISketchDeleteContext& context) const override;
    std::string ConfirmBoxTitle(const deleters::ISketchDeleteContext& context) const override;
    virtual std::string RefusalText(const deleters::ISketchDeleteContext& context) const;
    void MakeSnapshot(deleters::ISketchDeleteContext& context, const deleters::RemovedSet& removed) override;
    ISketchRoutingSystem& _system;

private:
    routing::RoutingNode* NodeOf(const items::SketchItem& item) const;
};

// Piping nodes: the piping texts; the selection is cleared before a confirmed deletion.
class SketchPipingNodeDeleter final : public SketchRoutingNodeDeleter {
public:
    using SketchRoutingNodeDeleter::SketchRoutingNodeDeleter;
    deleters::RemovedSet DeleteInternalWithSnapshot(deleters::ISketchDeleteContext& context,
                                                    items::SketchItem& item) override;

protected:
    std::string ConfirmationText(const deleters::ISketchDeleteContext& context) const override;
    std::string ConfirmBoxTitle(const deleters::ISketchDeleteContext& context) const override;
    std::string RefusalText(const deleters::ISketchDeleteContext& context) const override;
};

// Duct, tray and piping sections: a three-button box, "All" (every section linked to this one), "Section
// only" (preselected) and "Cancel" (also the answer when the box is dismissed).
class SketchRoutingSectionDeleter final : public deleters::SketchItemDeleter {
public:
    explicit SketchRoutingSectionDeleter(ISketchRoutingSystem& system) : _system(system) {}
    bool Delete(deleters::ISketchDeleteContext& context, items::SketchItem& item) override;
    // This section only: the set holds the system's identifier.
    deleters::RemovedSet DeleteInternal(deleters::ISketchDeleteContext& context,
                                        items::SketchItem& item) override;
    // Every section linked to this one, as one undo step; the system's identifier, or empty.
    deleters::RemovedSet DeleteAllLinkedSections(deleters::ISketchDeleteContext& context,
                                                 items::SketchItem& item);

protected:
    void MakeSnapshot(deleters::ISketchDeleteContext& context, const deleters::RemovedSet& removed) override;

private:
    ISketchRoutingSystem& _system;
};

// A piping run: asked first; the selection is cleared, then the run and everything in it goes.
class SketchPipingGroupDeleter final : public deleters::SketchItemDeleter {
public:
    explicit SketchPipingGroupDeleter(ISketchRoutingSystem& system) : _system(system) {}
    deleters::RemovedSet DeleteInternalWithSnapshot(deleters::ISketchDeleteContext& context,
                                                    items::SketchItem& item) override;
    deleters::RemovedSet DeleteInternal(deleters::ISketchDeleteContext& context,
                                        items::SketchItem& item) override;

protected:
    std::string ConfirmationText(const deleters::ISketchDeleteContext& context) const override;
    std::string ConfirmBoxTitle(const deleters::ISketchDeleteContext& context) const override;
    void MakeSnapshot(deleters::ISketchDeleteContext& context, const deleters::RemovedSet& removed) override;

private:
    ISketchRoutingSystem& _system;
};

}  // namespace qzr::sketches::sketchrouting
