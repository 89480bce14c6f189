#pragma once

// The parts of the scene that a project file keeps beside its objects (the placed avatars, ...): each under
// a key of its own in the content of the project's outermost container, written and read by the library
// that owns that part of the scene. A key that no part claims when a project is read is kept and written
// again by the next save, so that a project opened without the part's owner loses nothing.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/json/OrderedJson.h"

namespace qzr::trees {

class ProjectParts {
public:
    // A part's value for the next save; none when it has nothing to keep (its key is then left out).
    using Writer = std::function<std::optional<core::OrderedJson>()>;
    // Gets the part's value from a project being opened.
    using Reader = std::function<void(const core::OrderedJson&)>;

    // Adds a part under `key` (a part of the same key is replaced). A value of its key that a project read
    // before kept goes to the part now.
    void Add(const std::string& key, Writer write, Reader read);
    void Remove(const std::string& key);

    // The content of the project's outermost container: "{}" when no part has anything to keep.
    std::string Write() const;
    // Hands each part its value from `content`; a project without a part's key leaves that part as it is.
    // Keys that no part claims are kept for the next save. Content that is no JSON object changes
    // nothing (logged); a part that fails to read its value is logged and the others still read.
    void Read(const std::optional<std::string>& content);

private:
    struct Part {
        std::string Key;
        Writer Write;
        Reader Read;
    };
    static void ReadPart(const Part& part, const core::OrderedJson& value);

    std::vector<Part> _parts;
    core::OrderedJson _unclaimed = core::OrderedJson::object();
};

}  // namespace qzr::trees
