#pragma once

// Where each drawing's legend stands (the anchor of its first row), with one common default for drawings
// that have none yet. The positions live in one object of the user tree, which the tree library supplies
// through SetStoreProvider; without it (tests, no tree) a store of the program's own is used. They travel in
// project files as a container of feature type SorviPidLegendPositions:
// {"<drawing path>": {"X": .., "Y": ..}, ..., "_legendDefaultPosition_": {"X": .., "Y": ..}}.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ids/Guid.h"
#include "core/json/OrderedJson.h"
#include "math/types/Vector2.h"
#include "pid/repositories/ExtendedDrawingElement.h"
#include "shared/containers/SerializationContainer.h"

namespace qzr::pid::annotate {

using math::types::Vector2;

// Drawing → anchor in the order the drawings were first given a position; drawings compare as equal
// drawings do.
class LegendPositionMap {
public:
    using Entry = std::pair<std::shared_ptr<DrawingElement>, Vector2>;
    const std::vector<Entry>& Entries() const { return _entries; }
    bool empty() const { return _entries.empty(); }
    std::size_t size() const { return _entries.size(); }
    Vector2* Find(const DrawingElement& drawing);
    const Vector2* Find(const DrawingElement& drawing) const;
    void Set(std::shared_ptr<DrawingElement> drawing, Vector2 anchor);
    void Clear() { _entries.clear(); }

private:
    std::vector<Entry> _entries;
};

// Positions read for drawings the package does not have: each member as read, written back unchanged
// until the drawing gets a position of its own here.
using KeptLegendPositions = std::vector<std::pair<std::string, core::OrderedJson>>;

struct LegendPositionStore {
    LegendPositionMap Positions;
    // (0, 0): none.
    Vector2 DefaultLegendPosition;
    KeptLegendPositions Kept;
};

class SorviPidLegendPersistenceManager {
public:
    static constexpr int FileVersionMajor = 1;
    static constexpr int FileVersionMinor = 0;
    static constexpr const char* DefaultPositionKey = "_legendDefaultPosition_";

    using StoreProvider = std::function<LegendPositionStore&()>;
    using DrawingLookup = std::function<std::shared_ptr<DrawingElement>(const std::string& path)>;
    // The stored form: drawing path to anchor, in the map's order, the common default under
    // DefaultPositionKey.
    using StoredPositions = std::vector<std::pair<std::string, Vector2>>;

    // The tree's position object (found or made on first use); none restores the program's own store.
    static void SetStoreProvider(StoreProvider provider);
    static LegendPositionStore& Store();
    static LegendPositionMap& GetLegendPositions() { return Store().Positions; }
    static Vector2 DefaultLegendPosition() { return Store().DefaultLegendPosition; }
    static Vector2 SetDefaultLegendPosition(Vector2 position);

    // `kept` goes after the positions, but for the paths the positions now hold (ignoring case).
    static std::shared_ptr<shared::SerializationContainer> ToContainer(const LegendPositionMap& positions,
                                                                       const std::string& name,
                                                                       const core::Guid& identifier,
                                                                       Vector2 defaultPosition,
                                                                       const KeptLegendPositions& kept = {});
    // The whole content is read before `store` changes: a refused container leaves it as it was. No
    // container, another feature type or a major version other than 1 is a base::ArgumentError. A member
    // whose path names no drawing of the package (`lookup`, the package's sheets by path compared ignoring
    // case; none finds none) goes to the store's Kept as read, with a warning.
    static void ParseContainer(const shared::SerializationContainer* container, LegendPositionStore& store,
                               const DrawingLookup& lookup);
    // The positions as stored: each drawing's path, then the default unless it is (0, 0).
    static StoredPositions Convert(const LegendPositionMap& positions, Vector2 defaultPosition);
    // The stored positions (without the default's member) as drawings found by `find`; a path that names
    // no drawing is dropped with a warning.
    static LegendPositionMap Convert(const StoredPositions& stored, const DrawingLookup& find);
};

}  // namespace qzr::pid::annotate
