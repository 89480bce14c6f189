#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <typeinfo>
#include <vector>

namespace qzr::model {

class Stream;

// The schema serializer of the package files and host framework messages. Routines are generated from
// each type's field table; a root message is its fields at top level, with no length, header or end
// marker. Stateless: usable from several threads at once.
class MeshSerializer {
public:
    template <class T>
    static std::vector<std::uint8_t> SerializeToBytes(const T& value);
    template <class T>
    static void Serialize(Stream& stream, const T& value);

    // Reads a root message of T up to the end of the bytes; a malformed message is a format error and
    // gives no partial object.
    template <class T>
    static T Deserialize(std::span<const std::uint8_t> bytes);
    template <class T>
    static T Deserialize(Stream& stream);
    // The same for an abstract base: the subtype field names the object made.
    template <class T>
    static std::shared_ptr<T> DeserializeAbstract(std::span<const std::uint8_t> bytes);

    // The key of the type table, -1 when the type is not in it. A subtype has its base's key.
    static int GetKeyImpl(const std::type_info& type);
};

}  // namespace qzr::model
