#pragma once

// The wire-level reader of the schema messages: protozero's reader, which knows the four wire types the
// files are written with, taught to step over fields of the two group wire types (start group 3, end
// group 4), which older writers of the format may have left in messages. A group is handed to the caller
// as one field of wire type 3; skipping it steps over the whole group, nested groups included, and any
// read of it as a value fails its wire-type check. An end-group tag without its start, a group that is not
// closed by the end tag of its own field number, and groups nested deeper than 64 fail the read.

#include <protozero/exception.hpp>
#include <protozero/pbf_reader.hpp>
#include <protozero/varint.hpp>

#include <cstddef>
#include <cstdint>

namespace qzr::model::wire {

class Reader : public protozero::pbf_reader {
public:
    static constexpr auto StartGroup = static_cast<protozero::pbf_wire_type>(3);

    Reader() = default;
    Reader(const char* data, std::size_t size) : protozero::pbf_reader(data, size) {}
    explicit Reader(protozero::data_view view) : protozero::pbf_reader(view) {}

    bool next() {
        _inGroup = false;
        const protozero::data_view rest = data();
        if (rest.empty()) {
            return false;
        }
        const char* at = rest.data();
        const char* const end = at + rest.size();
        const std::uint64_t key = protozero::decode_varint(&at, end);
        const auto type = static_cast<std::uint32_t>(key & 7U);
        if (type != 3U && type != 4U) {
            return protozero::pbf_reader::next();
        }
        if (type == 4U) {
            throw protozero::unknown_pbf_wire_type_exception{};
        }
        const auto number = static_cast<protozero::pbf_tag_type>(key >> 3U);
        if (number == 0) {
            throw protozero::invalid_tag_exception{};
        }
        at = SkipGroup(at, end, number, 1);
        static_cast<protozero::pbf_reader&>(*this) =
            protozero::pbf_reader(at, static_cast<std::size_t>(end - at));
        _inGroup = true;
        _groupNumber = number;
        return true;
    }

    protozero::pbf_tag_type tag() const noexcept {
        return _inGroup ? _groupNumber : protozero::pbf_reader::tag();
    }
    protozero::pbf_wire_type wire_type() const noexcept {
        return _inGroup ? StartGroup : protozero::pbf_reader::wire_type();
    }

    void skip() {
        if (_inGroup) {
            _inGroup = false;  // the reader already stands behind the group
            return;
        }
        protozero::pbf_reader::skip();
    }

    Reader get_message() { return Reader(get_view()); }

private:
    static constexpr int kMaxGroupDepth = 64;

    // The position behind the end-group tag that closes the group of `number` starting at `at`.
    static const char* SkipGroup(const char* at, const char* end, protozero::pbf_tag_type number, int depth) {
        if (depth > kMaxGroupDepth) {
            throw protozero::unknown_pbf_wire_type_exception{};
        }
        for (;;) {
            const std::uint64_t key = protozero::decode_varint(&at, end);
            const auto field = static_cast<protozero::pbf_tag_type>(key >> 3U);
            if (field == 0) {
                throw protozero::invalid_tag_exception{};
            }
            std::uint64_t skip = 0;
            switch (key & 7U) {
                case 0:
                    protozero::skip_varint(&at, end);
                    continue;
                case 1:
                    skip = 8;
                    break;
                case 2:
                    skip = protozero::decode_varint(&at, end);
                    break;
                case 3:
                    at = SkipGroup(at, end, field, depth + 1);
                    continue;
                case 4:
                    if (field != number) {
                        throw protozero::unknown_pbf_wire_type_exception{};
                    }
                    return at;
                case 5:
                    skip = 4;
                    break;
                default:
                    throw protozero::unknown_pbf_wire_type_exception{};
            }
            if (skip > static_cast<std::uint64_t>(end - at)) {
                throw protozero::end_of_buffer_exception{};
            }
            at += skip;
        }
    }

    bool _inGroup = false;
    protozero::pbf_tag_type _groupNumber = 0;
};

}  // namespace qzr::model::wire
