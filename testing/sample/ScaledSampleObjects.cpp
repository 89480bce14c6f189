// The texts of a scaled plant's objects: the base object's, with the area's number in its names, tags and
// line numbers and the area in its hierarchy path.

#include <map>
#include <tuple>

#include "base/Errors.h"
#include "testing/sample/SamplePlantParts.h"
#include "testing/sample/ScaledSamplePlant.h"

namespace qzr::testing {

namespace {

const std::string BaseArea = ScaledSampleObjects::AreaNumber(0);

// The hierarchy path also names the area but is not listed, because AreaValue rewrites it instead
// of putting a prefix on it.
bool OwnToArea(const std::string& key) {
    return key == "Name" || key == "Tag" || key == "Line number";
}

}  // namespace

// Stores no object of the scaled plant, only how often each base value occurs, so memory follows
// the base plant's size. With 300 base objects, 700 objects make (700 + 299) / 300 = 3 areas, the
// last holding 100.
ScaledSampleObjects::ScaledSampleObjects(const SamplePlant& base, std::size_t objects)
    : _base(base), _count(objects) {
    if (objects == 0) {
        throw base::ArgumentError("A sample plant needs at least one object");
    }
    const std::size_t perArea = base.Objects.size();
    _areas = (objects + perArea - 1) / perArea;
    _inLastArea = objects - (_areas - 1) * perArea;
    // Values that name their area are equal only within one area, and there exactly when their base
    // values are; the others are equal across the plant.
    const std::string otherArea = AreaNumber(1);
    std::map<std::tuple<std::string, std::string>, std::pair<std::size_t, std::size_t>> inArea;
    std::map<std::tuple<std::string, std::string>, std::size_t> inPlant;
    _uses.resize(perArea);
    for (std::size_t i = 0; i < perArea; ++i) {
        const auto& attributes = base.Objects[i].Attributes;
        _uses[i].resize(attributes.size());
        // Only the last area can be cut short. In that example base object 50 occurs in 3 areas,
        // base object 150 in 2.
        const std::size_t areasWithIt = _areas - 1 + (i < _inLastArea ? 1 : 0);
        for (std::size_t j = 0; j < attributes.size(); ++j) {
            const std::string value = AreaValue(i, j, BaseArea);
            // Compares the value as two different areas would have it, so a hierarchy path that
            // lacks the area's part counts as equal across the plant.
            _uses[i][j].OwnToArea = value != AreaValue(i, j, otherArea);
            const std::tuple key{attributes[j].Key, value};
            if (_uses[i][j].OwnToArea) {
                // The first number counts uses in a complete area, the second uses in the last
                // one.
                ++inArea[key].first;
                inArea[key].second += i < _inLastArea ? 1 : 0;
            } else {
                inPlant[key] += areasWithIt;
            }
        }
    }
    // A second pass, since the counts are final only once every base object has been seen.
    for (std::size_t i = 0; i < perArea; ++i) {
        const auto& attributes = base.Objects[i].Attributes;
        for (std::size_t j = 0; j < attributes.size(); ++j) {
            const std::tuple key{attributes[j].Key, AreaValue(i, j, BaseArea)};
            auto& uses = _uses[i][j];
            if (uses.OwnToArea) {
                std::tie(uses.InArea, uses.InLastArea) = inArea.at(key);
            } else {
                uses.InPlant = inPlant.at(key);
            }
        }
    }
}

// Follows the position in the whole plant, as the base object's own identifier would repeat in
// each area.
core::Guid ScaledSampleObjects::Uid(std::size_t object) const {
    return sample_plant::GuidSequence::At(object);
}

std::string ScaledSampleObjects::Name(std::size_t object) const {
    return AreaNumber(object / PerArea()) + "-" + _base.Objects[object % PerArea()].Name;
}

std::size_t ScaledSampleObjects::AttributeCount(std::size_t object) const {
    return _base.Objects[object % PerArea()].Attributes.size();
}

const std::string& ScaledSampleObjects::Key(std::size_t object, std::size_t attribute) const {
    return _base.Objects[object % PerArea()].Attributes[attribute].Key;
}

std::string ScaledSampleObjects::Value(std::size_t object, std::size_t attribute) const {
    return AreaValue(object % PerArea(), attribute, AreaNumber(object / PerArea()));
}

// Tells whether more than one object has this value under this key. The last area has its own
// count: cut just after a line's first component, it holds that line number once, although
// complete areas share it.
bool ScaledSampleObjects::Shared(std::size_t object, std::size_t attribute) const {
    const auto& uses = _uses[object % PerArea()][attribute];
    if (!uses.OwnToArea) {
        return uses.InPlant > 1;
    }
    return (object / PerArea() + 1 == _areas ? uses.InLastArea : uses.InArea) > 1;
}

SampleObject ScaledSampleObjects::Object(std::size_t object) const {
    const std::size_t base = object % PerArea();
    const std::string area = AreaNumber(object / PerArea());
    SampleObject sample{Uid(object), Name(object), AreaPath(base, area), {}};
    for (std::size_t j = 0; j < AttributeCount(object); ++j) {
        sample.Attributes.push_back({Key(object, j), AreaValue(base, j, area)});
    }
    return sample;
}

// The path attribute is derived from the object's HierarchyPath, not from its stored value, so
// that both always agree.
std::string ScaledSampleObjects::AreaValue(std::size_t base, std::size_t attribute,
                                           const std::string& area) const {
    const auto& [key, value] = _base.Objects[base].Attributes[attribute];
    if (key == "Hierarchy path") {
        return AreaPath(base, area);
    }
    return OwnToArea(key) ? area + "-" + value : value;
}

// The hierarchy names the area.
std::string ScaledSampleObjects::AreaPath(std::size_t base, const std::string& area) const {
    // The slashes at both ends make only the whole path segment match. Its first occurrence is
    // replaced, in a copy, and a path without it is returned unchanged.
    const std::string root = "/Area 100/";
    auto path = _base.Objects[base].HierarchyPath;
    if (const auto at = path.find(root); at != std::string::npos) {
        path.replace(at, root.size(), "/Area " + area + "/");
    }
    return path;
}

}  // namespace qzr::testing
