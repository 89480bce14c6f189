#include "model/schema/LinkMessages.h"

#include <functional>

#include "model/schema/MeshSerializerImpl.h"

namespace qzr::model::SerializationModel {

std::size_t LinkDataHash::operator()(const LinkData& link) const noexcept {
    std::size_t hash = 17;
    const auto mix = [&hash](std::size_t value) { hash = hash * 31 + value; };
    const auto text = [](const std::optional<std::string>& value) {
        return value ? std::hash<std::string>{}(*value) : 0x9E37u;
    };
    mix(text(link.Name));
    mix(text(link.OriginalUrl));
    mix(text(link.Condition));
    mix(static_cast<std::size_t>(link.Source));
    mix(link.Color
            ? (std::size_t{1} << 32) | (std::size_t{link.Color->R} << 24) |
                  (std::size_t{link.Color->G} << 16) | (std::size_t{link.Color->B} << 8) | link.Color->Alpha
            : 0);
    return hash;
}

}  // namespace qzr::model::SerializationModel

QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::LinkMapping);
QZR_MESH_SERIALIZER_ROOT(qzr::model::SerializationModel::LinkData);
