#include "model/streaming/NumberCompressor.h"

#include <algorithm>
#include <array>

namespace qzr::model::streaming {

namespace {

const std::array<float, 256>& ByteToFloatMapping() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> values{};
        const float step = 0.003921569F;
        for (int i = 0; i < 256; ++i) {
            values[static_cast<std::size_t>(i)] = -1.0F + 2.0F * std::min(1.0F, static_cast<float>(i) * step);
        }
        return values;
    }();
    return table;
}

}  // namespace

float NumberCompressor::ByteToUnitFloat(std::uint8_t value) {
    return ByteToFloatMapping()[value];
}

std::int8_t NumberCompressor::UnitFloatToSByte(float value) {
    const float shifted = value + 1.0F;
    if (shifted >= 2.0F) {
        return 127;
    }
    if (!(shifted > 0.0F)) {
        return -128;
    }
    return static_cast<std::int8_t>(static_cast<int>(shifted * 127.5F - 128.0F));
}

float NumberCompressor::SByteToUnitFloat(std::int8_t value) {
    return ByteToFloatMapping()[static_cast<std::size_t>(static_cast<int>(value) + 128)];
}

NumberCompressor::CompressedNormal NumberCompressor::CompressedNormal::Create(
    const math::types::Vector3& vector) {
    return CompressedNormal{UnitFloatToByte(vector.x), UnitFloatToByte(vector.y), UnitFloatToByte(vector.z)};
}

math::types::Vector3 NumberCompressor::CompressedNormal::ToVector() const {
    return {X(), Y(), Z()};
}

}  // namespace qzr::model::streaming
