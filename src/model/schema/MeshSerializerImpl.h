#pragma once

// Template definitions of MeshSerializer. A source that adds root types includes this header and
// instantiates them with QZR_MESH_SERIALIZER_ROOT.

#include <string_view>

#include "model/schema/MeshSerializer.h"
#include "model/schema/WireFormat.h"
#include "shared/io/Stream.h"

namespace qzr::model {

template <class T>
std::vector<std::uint8_t> MeshSerializer::SerializeToBytes(const T& value) {
    const std::string buffer = wire::WriteRoot(value);
    return std::vector<std::uint8_t>(buffer.begin(), buffer.end());
}

template <class T>
void MeshSerializer::Serialize(shared::Stream& stream, const T& value) {
    const std::string buffer = wire::WriteRoot(value);
    stream.Write(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(buffer.data()), buffer.size()));
}

template <class T>
T MeshSerializer::Deserialize(std::span<const std::uint8_t> bytes) {
    return wire::ParseRoot<T>(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

template <class T>
T MeshSerializer::Deserialize(shared::Stream& stream) {
    const auto bytes = stream.ReadToEnd();
    return Deserialize<T>(std::span<const std::uint8_t>(bytes));
}

template <class T>
std::shared_ptr<T> MeshSerializer::DeserializeAbstract(std::span<const std::uint8_t> bytes) {
    return wire::ParseRoot<T>(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace qzr::model

#define QZR_MESH_SERIALIZER_ROOT(T)                                                               \
    template std::vector<std::uint8_t> qzr::model::MeshSerializer::SerializeToBytes<T>(const T&); \
    template void qzr::model::MeshSerializer::Serialize<T>(qzr::shared::Stream&, const T&);       \
    template T qzr::model::MeshSerializer::Deserialize<T>(std::span<const std::uint8_t>);         \
    template T qzr::model::MeshSerializer::Deserialize<T>(qzr::shared::Stream&)

#define QZR_MESH_SERIALIZER_ABSTRACT_ROOT(T)                                                      \
    template std::vector<std::uint8_t> qzr::model::MeshSerializer::SerializeToBytes<T>(const T&); \
    template void qzr::model::MeshSerializer::Serialize<T>(qzr::shared::Stream&, const T&);       \
    template std::shared_ptr<T> qzr::model::MeshSerializer::DeserializeAbstract<T>(               \
        std::span<const std::uint8_t>)
