#pragma once

// What the two attribute file readers share: protozero access with our errors, and the resolution of
// string references. Include it only in their sources: it pulls protozero in.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/schema/AttributeMessages.h"
#include "model/schema/WireReader.h"

namespace qzr::model::attributewire {

// Steps over unknown fields of every wire type, groups included.
using Reader = wire::Reader;

// A format error when the current field has another wire type.
void Expect(const Reader& reader, protozero::pbf_wire_type type);
// The current varint field as a number, without truncating a hostile 64-bit value.
std::int64_t ReadNumber(Reader& reader);

// Resolves string references of one file: plain global numbers in the old format, StringIdentifier
// messages in the new one.
class StringResolver {
public:
    StringResolver(const SerializationModel::AttributeStringStore& global, bool oldFormat)
        : _global(global), _oldFormat(oldFormat) {}

    // The current field is the local string store: its entries are appended.
    void ReadLocalStore(Reader& field);

    // The current field as a string reference; null for an absent text. A direct or local text is copied
    // into `scratch`, so the result lives as long as the global store and `scratch` stay unchanged.
    const std::string* Read(Reader& field, std::string& scratch) const;

    // What a reference names, without a copy: a text of the global store, or a local or direct text as a
    // view into the file's bytes (IsView), or nothing. Safe on several threads once the local store is read.
    struct Reference {
        const std::string* Global = nullptr;
        std::string_view View;
        bool IsView = false;
    };
    Reference ReadReference(Reader& field) const;

private:
    // A local store's texts by where they lie in its bytes: a store is a field of the file, so it is never
    // longer than 32 bits count.
    struct LocalText {
        std::uint32_t Offset = 0;
        std::uint32_t Size = 0;
    };
    // A local store read: where its bytes begin and the number of its first text in `_local`.
    struct LocalStore {
        const char* Bytes = nullptr;
        std::size_t FirstText = 0;
    };
    std::string_view LocalView(std::size_t index) const;

    const SerializationModel::AttributeStringStore& _global;
    // The local texts stay in the file's bytes, which outlive the reader, until one is read.
    std::vector<LocalText> _local;
    std::vector<LocalStore> _localStores;
    bool _oldFormat;
};

// Walks the outer messages of an attribute file: each local string store (field 1) goes into `strings`,
// each collection (field 2) to `readCollection(Reader&)`. A file of the old string format is one
// collection.
template <class F>
void ReadFile(std::span<const std::uint8_t> bytes, StringResolver& strings, bool oldFormat,
              F&& readCollection);

// Hands every field `tag` of a collection, a message, to `read(protozero::data_view)`; skips the others.
template <class F>
void ReadEntries(Reader& collection, std::uint32_t tag, F&& read);

// Turns protozero's errors into format errors.
template <class F>
void Parse(F&& body);

}  // namespace qzr::model::attributewire

#include <protozero/exception.hpp>

#include "base/Errors.h"

template <class F>
void qzr::model::attributewire::Parse(F&& body) {
    try {
        body();
    } catch (const protozero::exception& error) {
        throw base::FormatError(std::string("Malformed attribute file: ") + error.what());
    }
}

template <class F>
void qzr::model::attributewire::ReadFile(std::span<const std::uint8_t> bytes, StringResolver& strings,
                                         bool oldFormat, F&& readCollection) {
    Reader file(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (oldFormat) {
        readCollection(file);
        return;
    }
    while (file.next()) {
        if (file.tag() == 1) {
            strings.ReadLocalStore(file);
        } else if (file.tag() == 2) {
            Expect(file, protozero::pbf_wire_type::length_delimited);
            Reader collection = file.get_message();
            readCollection(collection);
        } else {
            file.skip();
        }
    }
}

template <class F>
void qzr::model::attributewire::ReadEntries(Reader& collection, std::uint32_t tag, F&& read) {
    while (collection.next()) {
        if (collection.tag() == tag) {
            Expect(collection, protozero::pbf_wire_type::length_delimited);
            read(collection.get_view());
        } else {
            collection.skip();
        }
    }
}
