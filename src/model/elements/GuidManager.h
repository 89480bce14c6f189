#pragma once

// Hands out GUIDs for new objects of the user's own (3D sketch items) that never clash with a GUID of
// the loaded 3D model, and remembers which source each handed-out GUID belongs to. It asks the model's
// element storage, which it finds once the element registry is registered. Main thread only.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/ids/Guid.h"
#include "core/messages/Lifetime.h"

namespace qzr::model::elements {

class ElementStorage;
class MasterElementStorage;

class GuidManager {
public:
    enum class Source : std::int32_t {
        NotInUse = 0,
        // A GUID of the 3D model.
        Default = 1,
        Sketch = 2,
    };

    GuidManager();

    // A GUID recorded for `source`, drawn at random until one is accepted.
    core::Guid NewGuid(Source source);
    // Whether the GUID may be used for the source; only sketch GUIDs are recorded.
    bool Register(const core::Guid& guid, Source registerToSource);
    // The recorded source, else Default for a GUID of the model, else NotInUse.
    Source GetSource(const core::Guid& guid) const;

    // Until the registry is registered the manager knows no model GUIDs; tests hand it in.
    void SetElementStorage(const ElementStorage* storage) { _elementStorage = storage; }

private:
    std::unordered_map<core::Guid, Source> _sourceMap;
    const ElementStorage* _elementStorage = nullptr;
    std::unordered_set<Source> _sourcesToRegister{Source::Sketch};
    core::Lifetime _lifetime;
};

std::string ToString(GuidManager::Source source);

}  // namespace qzr::model::elements
