#include "model/files/AttributeWireReader.h"

namespace qzr::model::attributewire {

void Expect(const Reader& reader, protozero::pbf_wire_type type) {
    if (reader.wire_type() != type) {
        throw base::FormatError("Field " + std::to_string(reader.tag()) +
                                " of an attribute file has wire type " +
                                std::to_string(static_cast<int>(reader.wire_type())));
    }
}

std::int64_t ReadNumber(Reader& reader) {
    Expect(reader, protozero::pbf_wire_type::varint);
    return reader.get_int64();
}

void StringResolver::ReadLocalStore(Reader& field) {
    Expect(field, protozero::pbf_wire_type::length_delimited);
    const Reader whole = field.get_message();
    const char* const bytes = whole.data().data();
    // The texts are counted first, so that their table is made to its size at once rather than grown
    // through copies of itself.
    std::size_t count = 0;
    for (Reader store = whole; store.next();) {
        if (store.tag() == 1) {
            Expect(store, protozero::pbf_wire_type::length_delimited);
            ++count;
        }
        store.skip();
    }
    _local.reserve(_local.size() + count);
    _localStores.push_back({bytes, _local.size()});
    for (Reader store = whole; store.next();) {
        if (store.tag() == 1) {
            const auto view = store.get_view();
            _local.push_back({static_cast<std::uint32_t>(view.data() - bytes),
                              static_cast<std::uint32_t>(view.size())});
        } else {
            store.skip();
        }
    }
}

std::string_view StringResolver::LocalView(std::size_t index) const {
    // Mostly one store per file: the last one that begins at or before the text holds it.
    auto store = _localStores.rbegin();
    while (store->FirstText > index) {
        ++store;
    }
    const LocalText text = _local[index];
    return {store->Bytes + text.Offset, text.Size};
}

const std::string* StringResolver::Read(Reader& field, std::string& scratch) const {
    const Reference reference = ReadReference(field);
    if (reference.IsView) {
        scratch.assign(reference.View.data(), reference.View.size());
        return &scratch;
    }
    return reference.Global;
}

StringResolver::Reference StringResolver::ReadReference(Reader& field) const {
    if (_oldFormat) {
        return {_global[ReadNumber(field)], {}, false};
    }
    Expect(field, protozero::pbf_wire_type::length_delimited);
    Reader id = field.get_message();
    Reference result;
    while (id.next()) {
        switch (id.tag()) {
            case 1:
                result = {_global[ReadNumber(id)], {}, false};
                break;
            case 2: {
                // Numbered from 1, as in the global store; 0 is no text.
                const std::int64_t number = ReadNumber(id);
                if (number == 0) {
                    result = {};
                    break;
                }
                if (number < 0 || number > static_cast<std::int64_t>(_local.size())) {
                    throw base::ArgumentOutOfRangeError("String number " + std::to_string(number) +
                                                        " is outside the string store of " +
                                                        std::to_string(_local.size()) + " entries");
                }
                result = {nullptr, LocalView(static_cast<std::size_t>(number - 1)), true};
                break;
            }
            case 3: {
                Expect(id, protozero::pbf_wire_type::length_delimited);
                const auto view = id.get_view();
                result = {nullptr, std::string_view(view.data(), view.size()), true};
                break;
            }
            default:
                id.skip();
        }
    }
    return result;
}

}  // namespace qzr::model::attributewire
