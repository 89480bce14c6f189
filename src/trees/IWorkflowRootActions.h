#pragma once

// What the workflow root's quick actions do: the workflow panel registers itself under this interface
// once it exists; without it the actions are not offered.

namespace qzr::trees {

class IWorkflowRootActions {
public:
    virtual ~IWorkflowRootActions() = default;
    // Logs in to the workflow server and lists the user's tickets below the root.
    virtual void InitTree() = 0;
    // Lets the user choose the ticket view the list follows.
    virtual void SetView() = 0;
    // Saves every changed ticket.
    virtual void SaveAll() = 0;
};

}  // namespace qzr::trees
