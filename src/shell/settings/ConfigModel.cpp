/*
 * Turns the JSON form of a configuration file into a GlobalConfigModel and back. Reading passes
 * from FromJson through FromDict to Read, which checks the version, has LegacyConfigAdapter
 * convert the data and fills settings, views and comments from the result; errors travel as
 * exceptions up to FromDict, which logs them and returns null. ConfigModel keeps the settings in
 * one list that holds a key at most once, while a separate relation tells the area of a key.
 * Writing builds the document in ToDict, dumps it compactly and lays it out with FormatJson.
 */
#include "shell/settings/ConfigModel.h"

#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/state/ConfigKey.h"
#include "shell/settings/LegacyConfigAdapter.h"

namespace qzr::shell::settings {

std::string_view ToString(ConfigAreas area) {
    switch (area) {
        case ConfigAreas::CurrentViewSettings:
            return "CurrentViewSettings";
        case ConfigAreas::Views:
            return "Views";
        case ConfigAreas::Tags:
            return "Tags";
        case ConfigAreas::User:
            return "User";
        case ConfigAreas::Common:
            return "Common";
    }
    // Reached only by a value that is none of the enumerators, such as one cast from an integer.
    return {};
}

std::string_view ToString(ViewModelAreas area) {
    switch (area) {
        case ViewModelAreas::ColorsAndVisibility:
            return "ColorsAndVisibility";
        case ViewModelAreas::Position:
            return "Position";
        case ViewModelAreas::Highlight:
            return "Highlight";
        case ViewModelAreas::Clipping:
            return "Clipping";
        case ViewModelAreas::ActiveAspects:
            return "ActiveAspects";
        case ViewModelAreas::DayNightCycle:
            return "DayNightCycle";
    }
    return {};
}

SettingContent::SettingContent(Json config) : _config(std::move(config)) {
    // Tests the member, since the parameter has already been moved from.
    if (!_config.is_object()) {
        throw base::FormatError("A settings block is no object");
    }
    Filter = Filtering::Filter::Parse(_config);
}

std::vector<std::pair<SettingKeys, Json>> SettingContent::GetFilteredEntries() const {
    std::vector<std::pair<SettingKeys, Json>> entries;
    // A block whose filter does not match contributes nothing, so its names are not checked or
    // logged either.
    if (!Filter->IsIncluded()) {
        return entries;
    }
    for (const auto& [name, value] : _config.items()) {
        if (name == Filtering::FilterMock::Identifier) {
            continue;
        }
        // Two kinds of names are dropped here: one that gives no key is logged, one that maps to
        // Unknown goes silently. Neither stops the rest of the block from being read.
        const auto key = SettingKeyFromName(name, true);
        if (!key) {
            core::Logger().LogWarning("Could not extract setting key: " + name);
            continue;
        }
        if (*key != SettingKeys::Unknown) {
            entries.emplace_back(*key, value);
        }
    }
    return entries;
}

// The pointer leads into _data and holds only until the list is next changed.
const Json* ConfigModel::Find(SettingKeys key) const {
    for (const auto& [stored, value] : _data) {
        if (stored == key) {
            return &value;
        }
    }
    return nullptr;
}

// There is no conversion: a stored text "true" or number 1 reads as none, just like a missing key.
std::optional<bool> ConfigModel::Bool(SettingKeys key) const {
    const Json* value = Find(key);
    return value != nullptr && value->is_boolean() ? std::optional<bool>(value->get<bool>()) : std::nullopt;
}

std::optional<std::string> ConfigModel::Text(SettingKeys key) const {
    const Json* value = Find(key);
    return value != nullptr && value->is_string() ? std::optional<std::string>(value->get<std::string>())
                                                  : std::nullopt;
}

// Unlike the other typed readers, this one raises on a value of the wrong type instead of giving
// none. The error appears at this call and not while the settings are merged, because Integrate
// stores values unchecked.
std::optional<double> ConfigModel::LodFrustumTrianglesFactor() const {
    const Json* value = Find(SettingKeys::LodFrustumTrianglesFactor);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (value->is_number()) {
        return value->get<double>();
    }
    if (value->is_string()) {
        const std::string text = value->get<std::string>();
        std::size_t used = 0;
        try {
            const double number = std::stod(text, &used);
            // The whole text must be the number: "0.75" uses 4 of 4 characters and passes, "0.75x"
            // uses 4 of 5 and falls through to the error below. Texts that make stod throw end at
            // the same error.
            if (used == text.size()) {
                return number;
            }
        } catch (const std::exception&) {
        }
        throw base::FormatError("LodFrustumTrianglesFactor is no number: " + text);
    }
    throw base::FormatError("LodFrustumTrianglesFactor is no number: " + value->dump());
}

std::optional<std::string> ConfigModel::RenderQualityLevel() const {
    const auto text = Text(SettingKeys::RenderQualityLevel);
    if (!text) {
        return std::nullopt;
    }
    // Returns the spelling of this list, not the stored one, so "HIGH" comes back as "High".
    for (const char* level : {"Low", "Medium", "High"}) {
        if (base::Ascii::EqualsIgnoreCase(*text, level)) {
            return std::string(level);
        }
    }
    return std::nullopt;
}

// A single element that is no text voids the whole list. An empty array is a valid, empty list and
// differs from none.
std::optional<std::vector<std::string>> ConfigModel::TextList(SettingKeys key) const {
    const Json* value = Find(key);
    if (value == nullptr || !value->is_array()) {
        return std::nullopt;
    }
    std::vector<std::string> texts;
    for (const Json& element : *value) {
        if (!element.is_string()) {
            return std::nullopt;
        }
        texts.push_back(element.get<std::string>());
    }
    return texts;
}

std::optional<Json> ConfigModel::Object(SettingKeys key) const {
    const Json* value = Find(key);
    return value != nullptr && value->is_object() ? std::optional<Json>(*value) : std::nullopt;
}

std::optional<Json> ConfigModel::GetData(SettingKeys key) const {
    const Json* value = Find(key);
    return value == nullptr ? std::nullopt : std::optional<Json>(*value);
}

// Replaces in place, so a key keeps its position and stays unique; only a new key goes to the end.
// The area relation is not touched.
void ConfigModel::SetData(SettingKeys key, Json value) {
    for (auto& [stored, old] : _data) {
        if (stored == key) {
            old = std::move(value);
            return;
        }
    }
    _data.emplace_back(key, std::move(value));
}

void ConfigModel::TrySetData(std::string_view key, Json value) {
    const auto parsed = SettingKeyFromName(key, true);
    if (parsed && *parsed != SettingKeys::Unknown) {
        SetData(*parsed, std::move(value));
    }
}

void ConfigModel::Remove(SettingKeys key) {
    std::erase_if(_data, [key](const auto& entry) { return entry.first == key; });
}

std::vector<std::pair<SettingKeys, Json>> ConfigModel::GetEntriesFrom(SettingAreas area) const {
    std::vector<std::pair<SettingKeys, Json>> entries;
    for (const auto& entry : _data) {
        if (_area.GetArea(entry.first) == area) {
            entries.push_back(entry);
        }
    }
    return entries;
}

void ConfigModel::ExtractArea(const IConfigModel* other, SettingAreas area) {
    if (other == nullptr) {
        return;
    }
    // GetEntriesFrom returns copies, so the values can be moved out of them while the other model
    // keeps its own.
    for (auto& [key, value] : other->GetEntriesFrom(area)) {
        SetData(key, std::move(value));
    }
}

// Removes the values only. The relation still knows the area of each key, so a key set again later
// falls into the same area.
void ConfigModel::ClearArea(SettingAreas area) {
    std::erase_if(_data, [this, area](const auto& entry) { return _area.GetArea(entry.first) == area; });
}

Json ConfigModel::ToDictionary(SettingAreas area) const {
    Json block = Json::object();
    for (const auto& [key, value] : _data) {
        const std::string name(ToString(key));
        // A key the relation does not know cannot be placed in an area, so it is logged and left
        // out while the others are still written.
        if (!_area.HasEntry(key)) {
            core::Logger().LogError("Error saving key: " + name);
            continue;
        }
        // The isolation-plan service's login has no written form: credentials stay out of files.
        if (_area.GetArea(key) != area || key == SettingKeys::Orm) {
            continue;
        }
        block[name] = value;
    }
    return block;
}

std::vector<std::pair<std::string, Json>> ConfigModel::ExtractLegacyGuiStates() const {
    std::vector<std::pair<std::string, Json>> states;
    for (const auto& [key, value] : _data) {
        const std::string_view name = ToString(key);
        // Matches by spelling: a setting counts as a GUI state when its name is also the name of a
        // ConfigKey.
        if (key == SettingKeys::CenterOfGravity || !core::ConfigKeyFromName(name)) {
            continue;
        }
        states.emplace_back(std::string(name), value);
    }
    return states;
}

// The first value of a key wins, and its block decides the area; later blocks change neither. This
// is the reverse of SetData, which replaces.
void ConfigModel::Integrate(const SettingContent& block, SettingAreas area) {
    for (auto& [key, value] : block.GetFilteredEntries()) {
        if (Find(key) == nullptr) {
            _data.emplace_back(key, std::move(value));
            _area.SetArea(key, area);
        }
    }
}

std::shared_ptr<ConfigModel> ConfigModel::FromDict(const Json& data) {
    // A missing or null member counts as no blocks, any other non-array raises, and so does an
    // element that is no object, through the SettingContent constructor.
    const auto blocks = [&data](const char* member) {
        std::vector<SettingContent> list;
        const auto it = data.find(member);
        if (it == data.end() || it->is_null()) {
            return list;
        }
        if (!it->is_array()) {
            throw base::FormatError(std::string(member) + " is no array");
        }
        for (const Json& block : *it) {
            list.emplace_back(block);
        }
        return list;
    };
    const auto common = blocks(LegacyConfigAdapter::CommonSettings);
    const auto user = blocks(LegacyConfigAdapter::UserSettings);
    auto model = std::make_shared<ConfigModel>();
    // Common blocks go in first, so they take precedence: with KioskMode true in a common block
    // and false in a user block, the model holds true in the common area.
    for (const SettingContent& block : common) {
        model->Integrate(block, SettingAreas::Common);
    }
    for (const SettingContent& block : user) {
        model->Integrate(block, SettingAreas::User);
    }
    return model;
}

// On success `error` is left as it was, so callers should judge by the returned pointer.
std::shared_ptr<GlobalConfigModel> GlobalConfigModel::FromJson(const std::string& json, std::string* error) {
    Json data;
    try {
        data = Json::parse(json);
    } catch (const std::exception& parseError) {
        const std::string message = std::string("Can't parse Config. No valid Input: ") + parseError.what();
        core::Logger().LogError(message);
        if (error != nullptr) {
            *error = message;
        }
        return nullptr;
    }
    // Valid JSON such as [1] or "text" parses without an error but has no members to read.
    if (!data.is_object()) {
        const std::string message = "Can't parse Config. No valid Input: the document is no JSON object";
        core::Logger().LogError(message);
        if (error != nullptr) {
            *error = message;
        }
        return nullptr;
    }
    return FromDict(data, error);
}

// One error anywhere in Read rejects the whole document; no half-filled model gets out.
std::shared_ptr<GlobalConfigModel> GlobalConfigModel::FromDict(const Json& data, std::string* error) {
    try {
        return Read(data);
    } catch (const std::exception& readError) {
        core::Logger().LogError(std::string("Can't read Config: ") + readError.what());
        if (error != nullptr) {
            *error = readError.what();
        }
        return nullptr;
    }
}

std::shared_ptr<GlobalConfigModel> GlobalConfigModel::Read(const Json& data) {
    auto model = std::make_shared<GlobalConfigModel>();
    if (!data.is_object()) {
        throw base::FormatError("Can't parse Config. No valid Input");
    }
    // A missing or null version leaves the default 0, which passes the check below and goes to the
    // upgrade as it is. A version may also be written as text.
    if (const auto version = data.find("ConfigVersion"); version != data.end() && !version->is_null()) {
        if (version->is_number_integer()) {
            model->ConfigVersion = version->get<std::int64_t>();
        } else if (version->is_string()) {
            const std::string text = version->get<std::string>();
            std::size_t used = 0;
            // Raises by itself when the text does not start with a number or is out of range; the
            // count of used characters catches trailing ones, as in "4a".
            model->ConfigVersion = std::stoll(text, &used);
            if (used != text.size()) {
                throw base::FormatError("ConfigVersion is no number: " + text);
            }
        } else {
            throw base::FormatError("ConfigVersion is no number: " + version->dump());
        }
    }
    if (const auto drawing = data.find("StartupDrawing"); drawing != data.end() && drawing->is_string()) {
        model->StartupDrawing = drawing->get<std::string>();
    }
    // Must come before the upgrade, which would otherwise be handed a version above the supported
    // one. With the limit 4, version 4 passes and 5 is refused.
    if (model->ConfigVersion > CurrentConfigVersion) {
        throw base::FormatError("Config file is newer than the supported version (Version supported: 1 - " +
                                std::to_string(CurrentConfigVersion) +
                                ", found: " + std::to_string(model->ConfigVersion) + ")");
    }
    // From here on the parts are read from the converted data, not from the original.
    const Json converted = LegacyConfigAdapter::Upgrade(data, model->ConfigVersion);
    model->Settings = ConfigModel::FromDict(converted);
    // An area counts as extracted only when at least one setting was stored for it; empty blocks,
    // or blocks whose filter excludes them, leave it unselected.
    model->ExtractedAreas.Set(ConfigAreas::User, model->Settings->HasArea(SettingAreas::User));
    model->ExtractedAreas.Set(ConfigAreas::Common, model->Settings->HasArea(SettingAreas::Common));
    // A list that is present but empty still marks the views as extracted, so a document with no
    // views differs from one that does not mention them.
    if (auto views = ViewModel::ExtractViews(ViewModelKeys::Views, converted, model->ConfigVersion)) {
        for (auto& view : *views) {
            model->AddView(std::move(view));
        }
        model->ExtractedAreas.Set(ConfigAreas::Views, true);
    }
    // Here an empty list does not count, because a first entry is needed. Further entries are
    // ignored.
    if (auto current = ViewModel::ExtractViews(LegacyConfigAdapter::CurrentViewSettings, converted,
                                               model->ConfigVersion);
        current && !current->empty()) {
        model->DefaultView = current->front();
        model->ExtractedAreas.Set(ConfigAreas::CurrentViewSettings, true);
    }
    if (auto comments = CommentModel::ExtractComments(converted, model->ConfigVersion)) {
        model->Comments = std::move(*comments);
        model->ExtractedAreas.Set(ConfigAreas::Tags, true);
    }
    return model;
}

Json GlobalConfigModel::ToDict(const ConfigAreaSettings& areas) const {
    Json json = Json::object();
    // Writes the current version, not the one that was read: a model loaded from a version 2
    // document is saved as version 4.
    json["ConfigVersion"] = CurrentConfigVersion;
    // The only selected area that can be missing from the result, namely when there is no default
    // view. The others are written even when empty.
    if (areas[ConfigAreas::CurrentViewSettings] && DefaultView) {
        const auto* view = dynamic_cast<const ViewModel*>(DefaultView.get());
        // A default view of another type than ViewModel is replaced by a blank one, whereas the
        // loop below leaves such views out.
        json[LegacyConfigAdapter::CurrentViewSettings] =
            Json::array({view != nullptr ? view->ToDictionary() : ViewModel().ToDictionary()});
    }
    if (areas[ConfigAreas::Views]) {
        Json views = Json::array();
        for (const ViewPtr& view : _views) {
            if (const auto* model = dynamic_cast<const ViewModel*>(view.get())) {
                views.push_back(model->ToDictionary());
            }
        }
        json[ViewModelKeys::Views] = std::move(views);
    }
    if (areas[ConfigAreas::Tags]) {
        Json tags = Json::array();
        for (const CommentModel& comment : Comments) {
            tags.push_back(comment.ToDictionary());
        }
        json[LegacyConfigAdapter::Tags] = std::move(tags);
    }
    // Settings must not be null when this or the user area is selected. Several blocks that were
    // merged on reading come out as a single one.
    if (areas[ConfigAreas::Common]) {
        json[LegacyConfigAdapter::CommonSettings] =
            Json::array({Settings->ToDictionary(SettingAreas::Common)});
    }
    if (areas[ConfigAreas::User]) {
        json[LegacyConfigAdapter::UserSettings] = Json::array({Settings->ToDictionary(SettingAreas::User)});
    }
    return json;
}

std::string GlobalConfigModel::ToJson(const std::optional<ConfigAreaSettings>& areas) const {
    // Stands outside the try, so an error while building or dumping the document reaches the
    // caller. Only a failed layout falls back to the compact text.
    const std::string plain = ToDict(areas ? *areas : AllConfigAreas()).dump();
    try {
        return FormatJson(plain);
    } catch (const std::exception&) {
        return plain;
    }
}

// Expects compact JSON, as dump gives it: whitespace outside texts would be copied in addition to
// the layout. For example {"a":[1,2]} puts "a": [ at one tab, 1, and 2 at two tabs each, ] at one
// tab and the last brace at none.
std::string FormatJson(const std::string& json) {
    std::string out;
    out.reserve(json.size() * 2);
    int depth = 0;
    bool inString = false;
    std::size_t backslashes = 0;
    const auto newline = [&out](int indent) {
        out += '\n';
        // The clamp matters for text with more closing than opening brackets: a negative depth
        // cast to size_t would ask for a huge number of tabs.
        out.append(static_cast<std::size_t>(std::max(indent, 0)), '\t');
    };
    for (const char c : json) {
        if (inString) {
            out += c;
            // A quote ends the text only after an even run of backslashes. In \" the run is 1, so
            // the quote belongs to the text; in \\" it is 2, a complete escaped backslash, and the
            // text ends.
            if (c == '"' && backslashes % 2 == 0) {
                inString = false;
            }
            // Counts only the unbroken run directly before the next character, so any other
            // character resets it.
            backslashes = c == '\\' ? backslashes + 1 : 0;
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                backslashes = 0;
                out += c;
                break;
            case '{':
            case '[':
                out += c;
                newline(++depth);
                break;
            case '}':
            case ']':
                // The depth drops before the line break, so the closing bracket aligns with the
                // line that opened it.
                newline(--depth);
                out += c;
                break;
            case ',':
                out += c;
                newline(depth);
                break;
            case ':':
                out += ": ";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace qzr::shell::settings
