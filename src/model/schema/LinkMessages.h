#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/collections/OrderedMap.h"
#include "core/ids/Guid.h"
#include "model/schema/FieldTable.h"
#include "model/schema/ValueMessages.h"

namespace qzr::model::SerializationModel {

enum class LinkSource : std::int32_t { ModelLinks = 0, UserConfig = 1 };

struct LinkData {
    std::optional<std::string> Name;
    std::optional<std::string> OriginalUrl;
    // When the link applies.
    std::optional<std::string> Condition;
    LinkSource Source = LinkSource::ModelLinks;
    std::optional<MaterialColor> Color;

    // Links are equal when all five fields are (texts compared exactly, an absent colour differs from
    // every present one).
    friend bool operator==(const LinkData&, const LinkData&) = default;
};

struct LinkDataHash {
    std::size_t operator()(const LinkData& link) const noexcept;
};

struct LinkMapping {
    std::vector<LinkData> Links;
    // Plant object -> positions of its links in Links.
    core::OrderedMap<core::Guid, std::vector<std::int32_t>> Mapping;
};

}  // namespace qzr::model::SerializationModel

namespace qzr::model::wire {

template <>
struct MessageTable<SerializationModel::LinkData> {
    using T = SerializationModel::LinkData;
    static inline const auto Fields =
        std::tuple{WhenPresent<String>(1, &T::Name), WhenPresent<String>(2, &T::OriginalUrl),
                   WhenPresent<String>(3, &T::Condition),
                   NonDefault<Enum<SerializationModel::LinkSource>>(4, &T::Source),
                   WhenPresent<Message<SerializationModel::MaterialColor>>(5, &T::Color)};
};

template <>
struct MessageTable<SerializationModel::LinkMapping> {
    using T = SerializationModel::LinkMapping;
    static inline const auto Fields = std::tuple{
        Repeated<Message<SerializationModel::LinkData>>(1, &T::Links), PairMap<Guid, Int32>(2, &T::Mapping)};
};

}  // namespace qzr::model::wire
