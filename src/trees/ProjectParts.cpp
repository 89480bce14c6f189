/*
 * Splits the JSON object kept as a project's root content among registered parts, one for each
 * top-level key. Add, Read and Write share two stores: the registered parts, and the values that
 * no reader has taken yet. A value leaves the second store when a part with a reader gets it, so
 * parts may be registered before or after the project is read.
 */
#include "trees/ProjectParts.h"

#include <algorithm>
#include <exception>

#include "core/logging/IDebugLogger.h"

namespace qzr::trees {

using Json = core::OrderedJson;

void ProjectParts::Add(const std::string& key, Writer write, Reader read) {
    Remove(key);
    _parts.push_back(Part{key, std::move(write), std::move(read)});
    // A project read before the part was there hands it its value now.
    if (_unclaimed.contains(key)) {
        const Json value = _unclaimed[key];
        _unclaimed.erase(key);
        ReadPart(_parts.back(), value);
    }
}

void ProjectParts::Remove(const std::string& key) {
    std::erase_if(_parts, [&key](const Part& part) { return part.Key == key; });
}

std::string ProjectParts::Write() const {
    Json content = Json::object();
    for (const Part& part : _parts) {
        if (!part.Write) {
            continue;
        }
        if (std::optional<Json> value = part.Write()) {
            content[part.Key] = std::move(*value);
        }
    }
    // A value just written by a part wins over a kept one of the same key. A part without a
    // writer, or with nothing to write, lets the kept value through.
    for (const auto& [key, value] : _unclaimed.items()) {
        if (!content.contains(key)) {
            content[key] = value;
        }
    }
    return content.dump();
}

void ProjectParts::Read(const std::optional<std::string>& content) {
    if (!content || content->empty()) {
        return;
    }
    // With exceptions switched off, malformed text gives a discarded value, which is no object
    // either and so ends in the warning below.
    Json json = Json::parse(*content, nullptr, false);
    if (!json.is_object()) {
        core::Logger().LogWarning("The project's own content is no JSON object; its parts are not read.");
        return;
    }
    for (auto& [key, value] : json.items()) {
        const auto part =
            std::find_if(_parts.begin(), _parts.end(), [&key](const Part& each) { return each.Key == key; });
        if (part == _parts.end() || !part->Read) {
            _unclaimed[key] = value;
            continue;
        }
        _unclaimed.erase(key);
        ReadPart(*part, value);
    }
}

void ProjectParts::ReadPart(const Part& part, const Json& value) {
    try {
        part.Read(value);
    } catch (const std::exception& e) {
        core::Logger().LogError("The project's \"" + part.Key + "\" could not be read: " + e.what());
    }
}

}  // namespace qzr::trees
