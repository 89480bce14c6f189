#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <typeinfo>
#include <vector>

namespace protozero {
template <typename TBuffer>
class basic_pbf_writer;
class pbf_reader;
}  // namespace protozero

namespace qzr::shared {
class Stream;
}  // namespace qzr::shared

namespace qzr::model {

// The schema serializer of the package files and host framework messages. Routines are generated from
// each type's field table; a root message is its fields at top level, with no length, header or end
// marker. Stateless: usable from several threads at once.
class MeshSerializer {
public:
    template <class T>
    static std::vector<std::uint8_t> SerializeToBytes(const T& value);
    template <class T>
    static void Serialize(shared::Stream& stream, const T& value);

    // Reads a root message of T up to the end of the bytes; a malformed message is a format error and
    // gives no partial object.
    template <class T>
    static T Deserialize(std::span<const std::uint8_t> bytes);
    template <class T>
    static T Deserialize(shared::Stream& stream);
    // The same for an abstract base: the subtype field names the object made.
    template <class T>
    static std::shared_ptr<T> DeserializeAbstract(std::span<const std::uint8_t> bytes);

    // The key of the type table, -1 when the type is not in it. A subtype has its base's key.
    static int GetKeyImpl(const std::type_info& type);

    // Dispatch by key of the type table to the routine of its type. The value holds the type by value,
    // except the abstract bases (keys 58, 76, 77), held as std::shared_ptr<Base>; keys 0 to 28 serve
    // the subtypes' own fields. An enumeration is a root of one varint field 1; the list of strings is
    // AttributeKeyList (or a std::vector<std::string>); an entry type is the std::pair of the key and
    // the mapped type of its map. An empty value writes nothing for a message class and the zero value
    // for any other kind. A key outside 0 to 98, or one naming no type, writes nothing.
    static void Serialize(int key, const std::any& value, protozero::basic_pbf_writer<std::string>& writer);
    // Reads the rest of the reader: a message class merges into the given value, a value message starts
    // from it (from zero when empty), an abstract base reads into the given object or makes the one its
    // subtype field names. Gives the new value; a key outside 0 to 98, or one naming no type, reads
    // nothing and gives an empty value. A held type other than the key's fails, naming that type.
    static std::any Deserialize(int key, std::any value, protozero::pbf_reader& reader);
};

}  // namespace qzr::model
