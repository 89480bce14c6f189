/*
 * Walks the index's outer message with a cursor on the stream and decodes each entry's bytes with
 * a second, in-memory reader. An entry reaches the handler before the next tag is read, and one
 * scratch buffer serves the whole run. Errors that protozero raises at either level leave as wire
 * failures.
 */
#include "model/files/DocumentSearchIndexDeserializer.h"

#include <string>
#include <vector>

#include "model/files/WireStreamCursor.h"
#include "model/schema/WireReader.h"

namespace qzr::model {

namespace SM = SerializationModel;

namespace {

// Fields may come in any order, and a repeated one keeps its last value because emplace replaces
// the earlier one.
SM::DocumentSearchIndexEntry ReadEntry(std::string_view bytes) {
    SM::DocumentSearchIndexEntry entry;
    wire::Reader reader(bytes.data(), bytes.size());
    while (reader.next()) {
        std::optional<std::string>* target = nullptr;
        switch (reader.tag()) {
            case 1:
                target = &entry.FileName;
                break;
            case 2:
                target = &entry.TextContent;
                break;
            case 3:
                target = &entry.Folder;
                break;
            default:
                reader.skip();
                continue;
        }
        // The type has to be settled before get_view, which takes the next bytes as a length and
        // its data.
        if (reader.wire_type() != protozero::pbf_wire_type::length_delimited) {
            wire::FailWireType(reader);
        }
        const auto view = reader.get_view();
        // The view points into the entry's bytes, so the text is copied for the entry to outlive
        // the scratch buffer.
        target->emplace(view.data(), view.size());
    }
    return entry;
}

}  // namespace

void DocumentSearchIndexDeserializer::Deserialize(shared::Stream& stream,
                                                  IDocumentSearchIndexDeserializeHandler& handler) {
    WireStreamCursor cursor(stream, "search index");
    std::vector<std::uint8_t> scratch;
    try {
        // Ends when no further tag comes. A tag of 10 splits into field 10 >> 3 = 1 and wire type
        // 10 & 7 = 2, which is an entry.
        while (const auto tag = cursor.ReadVarint()) {
            const auto number = *tag >> 3;
            const auto wireType = static_cast<std::uint32_t>(*tag & 7);
            if (number == 0 || number > 0x1FFF'FFFF) {
                wire::Fail("The search index holds an invalid field number");
            }
            if (number != 1) {
                cursor.SkipField(wireType);
                continue;
            }
            if (wireType != 2) {
                wire::Fail("An entry of the search index has the wrong wire type");
            }
            const auto length = cursor.RequiredVarint();
            // Checked before View, so an oversized length is refused before its bytes are asked
            // for.
            if (length > MaxEntryLength) {
                wire::Fail("An entry of " + std::to_string(length) +
                           " bytes in the search index exceeds the limit");
            }
            handler.HandleEntry(ReadEntry(cursor.View(static_cast<std::size_t>(length), scratch)));
        }
    } catch (const protozero::exception& error) {
        wire::Fail(std::string("Malformed search index: ") + error.what());
    }
}

}  // namespace qzr::model
