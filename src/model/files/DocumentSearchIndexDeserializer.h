#pragma once

#include <cstddef>

#include "model/schema/DocumentMessages.h"
#include "shared/io/Stream.h"

namespace qzr::model {

class IDocumentSearchIndexDeserializeHandler {
public:
    virtual ~IDocumentSearchIndexDeserializeHandler() = default;
    virtual void HandleEntry(SerializationModel::DocumentSearchIndexEntry entry) = 0;
};

// The streaming reader of a documents' or drawings' full-text index: the index holds the whole text of
// every document, so each entry goes to the handler as soon as it is read and none is kept.
class DocumentSearchIndexDeserializer {
public:
    // One entry longer than this is a damaged file.
    static constexpr std::size_t MaxEntryLength = 512u << 20;

    // Reads a decompressed index to its end, one HandleEntry a entry in file order. A malformed file
    // fails with base::FormatError after the entries before the fault have been handed over.
    static void Deserialize(shared::Stream& stream, IDocumentSearchIndexDeserializeHandler& handler);
};

}  // namespace qzr::model
