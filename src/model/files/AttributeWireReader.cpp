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
    Reader store = field.get_message();
    while (store.next()) {
        if (store.tag() == 1) {
            Expect(store, protozero::pbf_wire_type::length_delimited);
            const auto view = store.get_view();
            _local.emplace_back(view.data(), view.size());
        } else {
            store.skip();
        }
    }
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
                result = {nullptr, _local[static_cast<std::size_t>(number - 1)], true};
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
