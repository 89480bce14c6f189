/*
 * Keeps the legend anchors by drawing and turns them into project file containers and back. On
 * writing, the map becomes a list of paths and anchors, and the kept members of unknown drawings
 * go between these and the common default. On reading, paths are resolved to drawings through the
 * caller's lookup, and the store is replaced once the whole content has been accepted. Store() is
 * the single access point to the live positions, whether they belong to the provider or to this
 * code.
 */
#include "pid/annotate/LegendPositions.h"

#include <algorithm>

#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Utf8.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/sketch/SketchDescriptors.h"
#include "shared/containers/PersistenceUtils.h"

namespace qzr::pid::annotate {

using ordered_json = core::OrderedJson;

// Keys are compared with Equals, so two objects for the same drawing share one entry. The pointer
// leads into the vector: a Set that adds a drawing, or a Clear, can invalidate it.
Vector2* LegendPositionMap::Find(const DrawingElement& drawing) {
    for (auto& [key, anchor] : _entries) {
        if (key != nullptr && key->Equals(drawing)) {
            return &anchor;
        }
    }
    return nullptr;
}

const Vector2* LegendPositionMap::Find(const DrawingElement& drawing) const {
    // Casting const away is harmless here because the other overload changes nothing itself; the
    // result is const again for the caller.
    return const_cast<LegendPositionMap*>(this)->Find(drawing);
}

void LegendPositionMap::Set(std::shared_ptr<DrawingElement> drawing, Vector2 anchor) {
    if (drawing == nullptr) {
        return;
    }
    // A known drawing keeps its place and its first key object, and just the anchor changes. That
    // keeps the order of the members in the file steady.
    if (Vector2* existing = Find(*drawing)) {
        *existing = anchor;
        return;
    }
    _entries.emplace_back(std::move(drawing), anchor);
}

namespace {

// A static inside the function exists at the first call, so a provider can be set during the start
// of the program whatever the order of static initialisation.
SorviPidLegendPersistenceManager::StoreProvider& Provider() {
    static SorviPidLegendPersistenceManager::StoreProvider provider;
    return provider;
}

// The coordinates are written as floating-point numbers, so 100 appears as 100.0 in the file.
ordered_json PointJson(Vector2 p) {
    ordered_json out = ordered_json::object();
    out["X"] = static_cast<double>(p.x);
    out["Y"] = static_cast<double>(p.y);
    return out;
}

// A missing X or Y stays 0 and other members are ignored. Whole numbers are accepted as well,
// while a null or a text is an error that names the path.
Vector2 ReadPoint(const ordered_json& value, const std::string& key) {
    if (!value.is_object()) {
        throw base::FormatError("The legend position of " + key + " is no object");
    }
    Vector2 p;
    for (const auto& [member, number] : value.items()) {
        if (member != "X" && member != "Y") {
            continue;
        }
        if (!number.is_number()) {
            throw base::FormatError("The legend position of " + key + " holds no number in " + member);
        }
        (member == "X" ? p.x : p.y) = static_cast<float>(number.get<double>());
    }
    return p;
}

}  // namespace

void SorviPidLegendPersistenceManager::SetStoreProvider(StoreProvider provider) {
    Provider() = std::move(provider);
}

LegendPositionStore& SorviPidLegendPersistenceManager::Store() {
    // The provider is asked at each call, so a changed one takes effect at once. The own store is
    // kept meanwhile and is used again, with its old content, when the provider is taken away.
    if (Provider()) {
        return Provider()();
    }
    static LegendPositionStore own;
    return own;
}

Vector2 SorviPidLegendPersistenceManager::SetDefaultLegendPosition(Vector2 position) {
    Store().DefaultLegendPosition = position;
    return position;
}

std::shared_ptr<shared::SerializationContainer> SorviPidLegendPersistenceManager::ToContainer(
    const LegendPositionMap& positions, const std::string& name, const core::Guid& identifier,
    Vector2 defaultPosition, const KeptLegendPositions& kept) {
    ordered_json content = ordered_json::object();
    const StoredPositions stored = Convert(positions, defaultPosition);
    // The default is held back here so that it can be written after the kept members.
    for (const auto& [path, anchor] : stored) {
        if (path != DefaultPositionKey) {
            content[path] = PointJson(anchor);
        }
    }
    for (const auto& [path, value] : kept) {
        // A kept path gives way to a position of the same path in other case: "SHEETS\a.svg" is
        // dropped beside "Sheets\A.svg". The exact test on `content` below lets the first of two
        // equal kept paths win.
        const bool replaced = std::any_of(stored.begin(), stored.end(), [&path](const auto& entry) {
            return core::Utf8::EqualsIgnoreCase(entry.first, path);
        });
        if (!replaced && !content.contains(path)) {
            content[path] = value;
        }
    }
    // Convert appends the default at the end, so looking at the last entry is enough to find it.
    if (!stored.empty() && stored.back().first == DefaultPositionKey) {
        content[DefaultPositionKey] = PointJson(stored.back().second);
    }
    auto container = std::make_shared<shared::SerializationContainer>();
    shared::Metadata info = shared::PersistenceUtils::GenerateInfo();
    info.Name = name;
    info.Identifier = identifier;
    // Each call makes a new version identifier, while the identifier of the object comes from the
    // caller and stays the same from save to save.
    info.VersionIdentifier = core::Guid::NewGuid();
    info.MajorVersion = FileVersionMajor;
    info.MinorVersion = FileVersionMinor;
    info.FeatureType = shared::FeatureTypes::SorviPidLegendPositions;
    container->Info = info;
    container->Content = content.dump(2);
    return container;
}

void SorviPidLegendPersistenceManager::ParseContainer(const shared::SerializationContainer* container,
                                                      LegendPositionStore& store,
                                                      const DrawingLookup& lookup) {
    if (container == nullptr) {
        throw base::ArgumentNullError("container");
    }
    const shared::Metadata info = container->Info.value_or(shared::Metadata{});
    if (info.FeatureType != shared::FeatureTypes::SorviPidLegendPositions) {
        throw base::ArgumentError("Wrong feature type: " + shared::ToString(info.FeatureType));
    }
    // The minor version is not compared: 1.5 is read like 1.0.
    if (info.MajorVersion != FileVersionMajor) {
        throw base::ArgumentError("Unsupported version: " + std::to_string(info.MajorVersion) + "." +
                                  std::to_string(info.MinorVersion));
    }
    // A container without content reads as an empty object, which empties the positions and the
    // kept members but leaves the default.
    ordered_json root = sketch::ParseBoundedJson(container->Content.value_or(std::string("{}")),
                                                 sketch::DescriptorReadLimits{});
    if (!root.is_object()) {
        throw base::FormatError("The legend positions are no JSON object");
    }
    const DrawingLookup find =
        lookup ? lookup : DrawingLookup([](const std::string&) { return std::shared_ptr<DrawingElement>(); });
    std::optional<Vector2> defaultPosition;
    LegendPositionMap positions;
    KeptLegendPositions kept;
    for (auto& [path, value] : root.items()) {
        // The point is read before the drawing is looked up, so a malformed point refuses the
        // container even for a drawing that the package lacks.
        const Vector2 anchor = ReadPoint(value, path);
        if (path == DefaultPositionKey) {
            defaultPosition = anchor;
        } else if (auto drawing = find ? find(path) : nullptr) {
            // If two paths lead to the same drawing, the later anchor wins and the earlier place
            // in the order stays.
            positions.Set(std::move(drawing), anchor);
        } else {
            core::Logger().LogWarning("The legend position of " + path +
                                      " is kept as it is: the package has no such drawing");
            // The value may be moved out because ReadPoint has already taken its numbers. Keeping
            // the JSON itself preserves members that ReadPoint ignores.
            kept.emplace_back(path, std::move(value));
        }
    }
    // From here on nothing is parsed any more. The default changes only if the content had one,
    // whereas positions and kept members are replaced, not merged.
    if (defaultPosition) {
        store.DefaultLegendPosition = *defaultPosition;
    }
    store.Positions = std::move(positions);
    store.Kept = std::move(kept);
}

SorviPidLegendPersistenceManager::StoredPositions SorviPidLegendPersistenceManager::Convert(
    const LegendPositionMap& positions, Vector2 defaultPosition) {
    StoredPositions stored;
    for (const auto& [drawing, anchor] : positions.Entries()) {
        if (drawing != nullptr) {
            stored.emplace_back(drawing->Path(), anchor);
        }
    }
    if (defaultPosition != Vector2()) {
        stored.emplace_back(DefaultPositionKey, defaultPosition);
    }
    return stored;
}

// With an empty `find` no path can be resolved, so the result is empty and each entry is logged.
LegendPositionMap SorviPidLegendPersistenceManager::Convert(const StoredPositions& stored,
                                                            const DrawingLookup& find) {
    LegendPositionMap positions;
    for (const auto& [path, anchor] : stored) {
        if (auto drawing = find ? find(path) : nullptr) {
            positions.Set(std::move(drawing), anchor);
        } else {
            core::Logger().LogWarning("The legend position of " + path +
                                      " is dropped: the package has no such drawing");
        }
    }
    return positions;
}

}  // namespace qzr::pid::annotate
