#pragma once

#include <cstdint>
#include <tuple>

#include "model/schema/FieldTable.h"

namespace qzr::model::SerializationModel {

struct Vector2D {
    double X = 0;
    double Y = 0;
    friend bool operator==(const Vector2D&, const Vector2D&) = default;
};

struct Vector3D {
    double X = 0;
    double Y = 0;
    double Z = 0;
    friend bool operator==(const Vector3D&, const Vector3D&) = default;
};

// The box from Min to Min + Size.
struct BoundsD {
    Vector3D Min;
    Vector3D Size;
    friend bool operator==(const BoundsD&, const BoundsD&) = default;
};

struct MaterialColor {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
    std::uint8_t Alpha = 0;
    friend bool operator==(const MaterialColor&, const MaterialColor&) = default;
};

}  // namespace qzr::model::SerializationModel

namespace qzr::model::wire {

template <>
struct MessageTable<SerializationModel::Vector2D> {
    using T = SerializationModel::Vector2D;
    static inline const auto Fields = std::tuple{NonDefault<Double>(1, &T::X), NonDefault<Double>(2, &T::Y)};
};

template <>
struct MessageTable<SerializationModel::Vector3D> {
    using T = SerializationModel::Vector3D;
    static inline const auto Fields =
        std::tuple{NonDefault<Double>(1, &T::X), NonDefault<Double>(2, &T::Y), NonDefault<Double>(3, &T::Z)};
};

template <>
struct MessageTable<SerializationModel::BoundsD> {
    using T = SerializationModel::BoundsD;
    static inline const auto Fields = std::tuple{Always<Message<SerializationModel::Vector3D>>(1, &T::Min),
                                                 Always<Message<SerializationModel::Vector3D>>(2, &T::Size)};
};

template <>
struct MessageTable<SerializationModel::MaterialColor> {
    using T = SerializationModel::MaterialColor;
    static inline const auto Fields = std::tuple{NonDefault<Byte>(1, &T::R), NonDefault<Byte>(2, &T::G),
                                                 NonDefault<Byte>(3, &T::B), NonDefault<Byte>(4, &T::Alpha)};
};

}  // namespace qzr::model::wire
