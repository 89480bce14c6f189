#pragma once

// The area selections of configuration and view operations: which parts of a configuration file a
// save or load touches, and which parts of the view a named view records.

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace qzr::shell::settings {

enum class ConfigAreas { CurrentViewSettings = 0, Views = 1, Tags = 2, User = 3, Common = 4 };
enum class ViewModelAreas {
    ColorsAndVisibility = 0,
    Position = 1,
    Highlight = 2,
    Clipping = 3,
    ActiveAspects = 4,
    DayNightCycle = 5
};

std::string_view ToString(ConfigAreas area);
std::string_view ToString(ViewModelAreas area);

// A map from area to selected, enumerated in the order in which the areas were first entered. A new
// one holds every area, unselected; an area that it does not hold reads as unselected.
template <typename Area, int Count>
class AreaSettings {
public:
    AreaSettings() {
        for (int i = 0; i < Count; ++i) {
            _entries.emplace_back(static_cast<Area>(i), false);
        }
    }

    bool operator[](Area area) const {
        const auto it = Find(area);
        return it != _entries.end() && it->second;
    }
    bool Has(Area area) const { return (*this)[area]; }
    void Set(Area area, bool selected) {
        auto it =
            std::find_if(_entries.begin(), _entries.end(), [area](const auto& e) { return e.first == area; });
        if (it == _entries.end()) {
            _entries.emplace_back(area, selected);
        } else {
            it->second = selected;
        }
    }
    bool Holds(Area area) const { return Find(area) != _entries.end(); }
    void Remove(Area area) {
        std::erase_if(_entries, [area](const auto& e) { return e.first == area; });
    }
    void SetAllAreas() {
        for (auto& entry : _entries) {
            entry.second = true;
        }
    }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }

private:
    auto Find(Area area) const {
        return std::find_if(_entries.begin(), _entries.end(),
                            [area](const auto& e) { return e.first == area; });
    }

    std::vector<std::pair<Area, bool>> _entries;
};

using ConfigAreaSettings = AreaSettings<ConfigAreas, 5>;
using ViewModelAreaSettings = AreaSettings<ViewModelAreas, 6>;

inline ConfigAreaSettings AllConfigAreas() {
    ConfigAreaSettings areas;
    areas.SetAllAreas();
    return areas;
}

}  // namespace qzr::shell::settings
