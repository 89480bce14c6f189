#pragma once

// How the undo history keeps containers: every item of an unlocked container is an entry of its own that
// names its container, and the container's entry lists no children. A step that records a container
// therefore records each of its items beside it, and a later step of one child alone never disagrees with
// a copy of that child inside its container's state. A locked container keeps its items in its own state
// and is recorded whole. Restoring a step puts the items back into the containers of the same step.

#include <functional>
#include <optional>
#include <vector>

#include "core/ids/Guid.h"
#include "sketches/descriptors/SketchDescriptors.h"
#include "sketches/undo/SnapshotManager.h"

namespace qzr::sketches::undo {

using ItemEntry = ExtendedDescriptor<descriptors::BaseDescriptor>;
// The element identifier the view registered for an item's GUID; none when it has none.
using ChildIdentifierLookup = std::function<std::optional<ElementIdentifier>(const core::Guid& objectId)>;

// Gives every child of each unlocked container entry an entry of its own that names the container (one
// already there is replaced) and leaves the container's state without children. A child whose GUID the
// view does not know is left out. Nested containers are split the same way, locked or not.
void DecomposeContainers(std::vector<ItemEntry>& entries, const ChildIdentifierLookup& identifierOf);
// Splits one container's children off into entries naming containerId, the container's own child list
// emptied; the container is one the caller owns, not a stored state.
void DecomposeContainer(std::vector<ItemEntry>& entries, descriptors::ContainerDescriptorBase& container,
                        const ElementIdentifier& containerId, const ChildIdentifierLookup& identifierOf);
// The entries of one step as they are built: each entry whose container is restored in the same step
// becomes a child of that container's state (in the order of the entries) and leaves the list; the
// others stay, in order. An unlocked container's own child list is replaced by the children the step
// gives it. The stored states are not changed: containers are copies.
std::vector<ItemEntry> ComposeContainers(const std::vector<ItemEntry>& entries);

// The GUIDs of every item inside the state, nested containers' items too, the state's own not included.
std::vector<core::Guid> ContainedObjectIds(const descriptors::BaseDescriptor& state);

}  // namespace qzr::sketches::undo
