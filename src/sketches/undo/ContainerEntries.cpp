#include "sketches/undo/ContainerEntries.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>

namespace qzr::sketches::undo {

using descriptors::BaseDescriptor;
using descriptors::ContainerDescriptorBase;

namespace {

// The entries by identifier: an identifier keeps the place of its first entry when its state is replaced.
class EntryIndex {
public:
    explicit EntryIndex(std::vector<ItemEntry>& entries) : _entries(entries) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            _positions.try_emplace(entries[i].Id, i);
        }
    }

    // The entry under the identifier; none when there is none.
    ItemEntry* Find(const ElementIdentifier& id) {
        const auto found = _positions.find(id);
        return found == _positions.end() ? nullptr : &_entries[found->second];
    }

    void Set(ItemEntry entry) {
        const auto [found, added] = _positions.try_emplace(entry.Id, _entries.size());
        if (added) {
            _entries.push_back(std::move(entry));
        } else {
            _entries[found->second] = std::move(entry);
        }
    }

private:
    std::vector<ItemEntry>& _entries;
    std::unordered_map<ElementIdentifier, std::size_t> _positions;
};

void Decompose(EntryIndex& index, ContainerDescriptorBase& container, const ElementIdentifier& containerId,
               const ChildIdentifierLookup& identifierOf) {
    if (!container.ChildItems) {
        return;
    }
    descriptors::DescriptorList children = std::move(*container.ChildItems);
    container.ChildItems.emplace();
    for (std::shared_ptr<BaseDescriptor>& child : children) {
        if (!child) {
            continue;
        }
        const std::optional<ElementIdentifier> childId =
            identifierOf ? identifierOf(child->ObjectId) : std::nullopt;
        if (!childId) {
            continue;
        }
        // The child is this container's own copy, so its children can be split off in place.
        auto* nested = dynamic_cast<ContainerDescriptorBase*>(child.get());
        index.Set(ItemEntry{containerId, std::move(child), *childId});
        if (nested != nullptr) {
            Decompose(index, *nested, *childId, identifierOf);
        }
    }
}

void CollectObjectIds(const BaseDescriptor& state, std::vector<core::Guid>& into) {
    const auto* container = dynamic_cast<const ContainerDescriptorBase*>(&state);
    if (container == nullptr || !container->ChildItems) {
        return;
    }
    for (const auto& child : *container->ChildItems) {
        if (child) {
            into.push_back(child->ObjectId);
            CollectObjectIds(*child, into);
        }
    }
}

}  // namespace

void DecomposeContainer(std::vector<ItemEntry>& entries, ContainerDescriptorBase& container,
                        const ElementIdentifier& containerId, const ChildIdentifierLookup& identifierOf) {
    EntryIndex index(entries);
    Decompose(index, container, containerId, identifierOf);
}

void DecomposeContainers(std::vector<ItemEntry>& entries, const ChildIdentifierLookup& identifierOf) {
    // Over the entries as given: the children's entries added on the way are split by their container.
    const std::vector<ItemEntry> given = entries;
    EntryIndex index(entries);
    for (const ItemEntry& entry : given) {
        const auto* container = dynamic_cast<const ContainerDescriptorBase*>(entry.Data.get());
        if (container == nullptr || !container->ChildItems || container->Locked) {
            continue;
        }
        // Stored states are never changed: the container's entry takes a copy without its children.
        std::shared_ptr<BaseDescriptor> copy = container->Copy();
        auto& emptied = static_cast<ContainerDescriptorBase&>(*copy);
        Decompose(index, emptied, entry.Id, identifierOf);
        // Unless the container's own entry was replaced meanwhile, as the child of another container.
        ItemEntry* own = index.Find(entry.Id);
        if (own != nullptr && own->Data == entry.Data) {
            own->Data = std::move(copy);
        }
    }
}

std::vector<ItemEntry> ComposeContainers(const std::vector<ItemEntry>& entries) {
    // The containers of the step, each a copy that takes its children.
    std::unordered_map<ElementIdentifier, std::shared_ptr<ContainerDescriptorBase>> containers;
    std::vector<ItemEntry> composed = entries;
    for (ItemEntry& entry : composed) {
        const auto* container = dynamic_cast<const ContainerDescriptorBase*>(entry.Data.get());
        if (container == nullptr) {
            continue;
        }
        auto copy = std::static_pointer_cast<ContainerDescriptorBase>(container->Copy());
        if (!copy->Locked) {
            copy->ChildItems.emplace();
        }
        entry.Data = copy;
        containers.try_emplace(entry.Id, std::move(copy));
    }
    std::vector<ItemEntry> result;
    result.reserve(composed.size());
    for (ItemEntry& entry : composed) {
        if (!entry.Data) {
            continue;
        }
        const auto found = entry.ContainerId ? containers.find(*entry.ContainerId) : containers.end();
        if (found == containers.end() || found->first == entry.Id) {
            result.push_back(std::move(entry));
            continue;
        }
        ContainerDescriptorBase& container = *found->second;
        if (!container.ChildItems) {
            container.ChildItems.emplace();
        }
        // The factories may convert what they build from, so the child is a copy too, unless it is a
        // container of the step, whose copy gathers its own children.
        const auto nested = containers.find(entry.Id);
        std::shared_ptr<BaseDescriptor> child =
            nested != containers.end() ? std::shared_ptr<BaseDescriptor>(nested->second) : entry.Data->Copy();
        // A locked container's own list may hold the item already: the entry's state replaces it.
        auto& list = *container.ChildItems;
        const auto same = std::find_if(list.begin(), list.end(), [&](const auto& existing) {
            return existing && !child->ObjectId.IsEmpty() && existing->ObjectId == child->ObjectId;
        });
        if (same != list.end()) {
            *same = std::move(child);
        } else {
            list.push_back(std::move(child));
        }
    }
    return result;
}

std::vector<core::Guid> ContainedObjectIds(const BaseDescriptor& state) {
    std::vector<core::Guid> ids;
    CollectObjectIds(state, ids);
    return ids;
}

}  // namespace qzr::sketches::undo
