#pragma once

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "model/schema/FieldTable.h"

namespace qzr::model::SerializationModel {

struct DocumentSearchIndexEntry {
    std::optional<std::string> FileName;
    // The document's text, for full-text search.
    std::optional<std::string> TextContent;
    std::optional<std::string> Folder;
};

// The full-text index of the drawings or of the documents of a package.
struct DocumentSearchIndex {
    std::vector<DocumentSearchIndexEntry> Drawings;
};

}  // namespace qzr::model::SerializationModel

namespace qzr::model::wire {

template <>
struct MessageTable<SerializationModel::DocumentSearchIndexEntry> {
    using T = SerializationModel::DocumentSearchIndexEntry;
    static inline const auto Fields =
        std::tuple{WhenPresent<String>(1, &T::FileName), WhenPresent<String>(2, &T::TextContent),
                   WhenPresent<String>(3, &T::Folder)};
};

template <>
struct MessageTable<SerializationModel::DocumentSearchIndex> {
    using T = SerializationModel::DocumentSearchIndex;
    static inline const auto Fields =
        std::tuple{Repeated<Message<SerializationModel::DocumentSearchIndexEntry>>(1, &T::Drawings)};
};

}  // namespace qzr::model::wire
