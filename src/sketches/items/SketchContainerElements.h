#pragma once

// A keyed store of components by GUID, for containers that look up their parts by identity. An entry whose
// component has been destroyed counts as absent.

#include <vector>

#include "base/Errors.h"
#include "core/collections/OrderedMap.h"
#include "core/ids/Guid.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace qzr::sketches::items {

class SketchContainerElements {
public:
    // The component under the key (none once destroyed); an absent key is a KeyNotFoundError.
    engine::Component* GetMono(const core::Guid& id) const {
        return _elements.at(id).Get();
    }
    // Drops the entry first when its component has been destroyed.
    bool Contains(const core::Guid& id) {
        const auto found = _elements.find(id);
        if (found == _elements.end()) {
            return false;
        }
        if (!found->second) {
            _elements.erase(id);
            return false;
        }
        return true;
    }
    // A key already held is an ArgumentError.
    void Add(const core::Guid& id, engine::Component& component) {
        if (_elements.contains(id)) {
            throw base::ArgumentError("An item with the same key has already been added.");
        }
        _elements.insert_or_assign(id, engine::Ref<engine::Component>(&component));
    }
    void Remove(const core::Guid& id) { _elements.erase(id); }
    // Sets or replaces the entry.
    void ReplaceMono(const core::Guid& id, engine::Component& component) {
        _elements.insert_or_assign(id, engine::Ref<engine::Component>(&component));
    }
    // The stored components of kind T, in the order they were stored.
    template <class T>
    std::vector<T*> GetContainer() const {
        std::vector<T*> found;
        for (const auto& [id, component] : _elements) {
            if (auto* kind = dynamic_cast<T*>(component.Get())) {
                found.push_back(kind);
            }
        }
        return found;
    }

private:
    core::OrderedMap<core::Guid, engine::Ref<engine::Component>> _elements;
};

}  // namespace qzr::sketches::items
