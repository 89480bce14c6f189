/*
 * Rewrites configuration documents below version 3 into the version 3 layout, passing the document
 * by value through a chain of steps. Upgrade wraps an unversioned document, flattens the GUI
 * states, puts default views first and has UpgradeView split each view. UpgradeView also changes
 * its argument, and Upgrade relies on that: what remains of the first view is then sorted into
 * comments, common settings and user settings.
 */
#include "shell/settings/LegacyConfigAdapter.h"

#include <array>
#include <string_view>
#include <vector>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "shell/settings/SettingKeys.h"

namespace qzr::shell::settings {

namespace {

using Json = core::OrderedJson;

// Matched without regard to case, but a member keeps its own spelling, so "camera" arrives in the
// new view as "camera".
constexpr std::array<std::string_view, 5> kViewKeys = {"Name", "ActiveAspects", "Camera", "ObjectStates",
                                                       "Cutout"};
constexpr std::array<std::string_view, 2> kKeysToRemove = {"Links", "Avatar"};

bool InSet(std::string_view name, std::span<const std::string_view> set) {
    for (std::string_view entry : set) {
        if (base::Ascii::EqualsIgnoreCase(entry, name)) {
            return true;
        }
    }
    return false;
}

}  // namespace

// A view without a name is not a default view, while a name that is no text raises an error. The
// comparison is exact.
bool LegacyConfigAdapter::IsDefaultView(const Json& view) {
    const auto name = view.find("Name");
    if (name == view.end()) {
        return false;
    }
    if (!name->is_string()) {
        throw base::FormatError("A legacy view's Name is no text");
    }
    return name->get<std::string>() == DefaultViewName;
}

// Names are gathered first and erased after the loops, since erasing while iterating would
// invalidate the iterators. Members in kKeysToRemove end up in neither object.
Json LegacyConfigAdapter::UpgradeView(Json& legacyView) {
    std::vector<std::string> remove;
    for (const auto& [name, value] : legacyView.items()) {
        for (std::string_view key : kKeysToRemove) {
            if (name == key) {
                remove.push_back(name);
            }
        }
    }
    Json view = Json::object();
    for (const auto& [name, value] : legacyView.items()) {
        if (InSet(name, kViewKeys)) {
            view[name] = value;
            remove.push_back(name);
        }
    }
    for (const std::string& name : remove) {
        legacyView.erase(name);
    }
    return view;
}

Json LegacyConfigAdapter::Upgrade(Json data, std::int64_t version) {
    if (version >= 3) {
        return data;
    }
    if (version <= 0) {
        // The whole document becomes the single view, so its version must go first or it would
        // later be tried as a setting.
        data.erase("ConfigVersion");
        Json wrapped = Json::object();
        wrapped["ConfigVersion"] = 1;
        wrapped[ViewsKey] = Json::array({std::move(data)});
        data = std::move(wrapped);
    }
    Json result = Json::object();
    result["ConfigVersion"] = 3;
    const auto views = data.find(ViewsKey);
    if (views == data.end() || !views->is_array()) {
        throw base::FormatError("A legacy configuration needs an array \"Views\"");
    }
    std::vector<Json> legacy;
    for (Json& view : *views) {
        if (!view.is_object()) {
            throw base::FormatError("A legacy view is no object");
        }
        if (const auto states = view.find("GuiStates"); states != view.end() && states->is_object()) {
            // Copied because the erase destroys the object that the iterator points to. The states
            // then become direct members of the view, and a name already there raises an error
            // instead of being overwritten.
            const Json guiStates = *states;
            view.erase("GuiStates");
            for (const auto& [name, value] : guiStates.items()) {
                if (view.contains(name)) {
                    throw base::FormatError("The legacy GUI state " + name + " repeats a member of its view");
                }
                view[name] = value;
            }
        }
        legacy.push_back(std::move(view));
    }
    // Two passes keep the file's order within each group: "Other", "Default View" becomes "Default
    // View", "Other". The front is thus a default view if there is one, else the first view.
    std::vector<Json> ordered;
    for (Json& view : legacy) {
        if (IsDefaultView(view)) {
            ordered.push_back(std::move(view));
        }
    }
    for (Json& view : legacy) {
        // Views moved out by the first pass are null here and must be skipped, or they would be
        // added again as nameless views.
        if (!view.is_null() && !IsDefaultView(view)) {
            ordered.push_back(std::move(view));
        }
    }
    Json named = Json::array();
    Json current = Json::array();
    for (Json& view : ordered) {
        // Asked before the split, because UpgradeView takes "Name" out of the view and the answer
        // would then be false.
        const bool isDefault = IsDefaultView(view);
        Json split = UpgradeView(view);
        (isDefault ? current : named).push_back(std::move(split));
    }
    result[ViewsKey] = std::move(named);
    result[CurrentViewSettings] = std::move(current);
    if (ordered.empty()) {
        return result;
    }
    // Only this view supplies comments and settings; what the split left in the other views is not
    // carried over.
    Json& first = ordered.front();
    if (const auto comments = first.find(Comments); comments != first.end()) {
        result[Tags] = *comments;
        // Removed so that the loop below does not try the comments as a setting.
        first.erase(Comments);
    } else {
        result[Tags] = Json::array();
    }
    const SettingAreaRelation areas;
    Json common = Json::object();
    Json user = Json::object();
    for (const auto& [name, value] : first.items()) {
        const auto key = SettingKeyFromName(name, false);
        // A name without a known key or area is logged and skipped, so one stray member does not
        // stop the upgrade. GetArea is asked only after HasEntry has confirmed the key.
        if (!key || *key == SettingKeys::Unknown || !areas.HasEntry(*key)) {
            core::Logger().Log("Config key could not be migrated: " + name);
            core::Logger().LogError("No setting key is named " + name);
            continue;
        }
        (areas.GetArea(*key) == SettingAreas::Common ? common : user)[name] = value;
    }
    // Settings blocks are held in arrays, so each area becomes an array of one block, and an area
    // without settings gets no member.
    if (!common.empty()) {
        result[CommonSettings] = Json::array({std::move(common)});
    }
    if (!user.empty()) {
        result[UserSettings] = Json::array({std::move(user)});
    }
    return result;
}

}  // namespace qzr::shell::settings
