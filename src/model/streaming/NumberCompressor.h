#pragma once

#include <cstdint>

#include "math/types/Vector3.h"

namespace qzr::model::streaming {

// Packs unit floats (-1 .. 1) into one byte, truncating toward zero in single precision; normals take
// three bytes instead of twelve. The byte values are what stored meshes and caches hold.
class NumberCompressor {
public:
    static std::int8_t UnitFloatToSByte(float value);
    static float SByteToUnitFloat(std::int8_t value);
    // Inline: mesh decoding packs every vertex normal through it.
    static std::uint8_t UnitFloatToByte(float value) {
        const float shifted = value + 1.0F;
        if (shifted >= 2.0F) {
            return 255;
        }
        // Also catches NaN, which would otherwise be converted to an integer undefinedly.
        if (!(shifted > 0.0F)) {
            return 0;
        }
        return static_cast<std::uint8_t>(shifted * 127.5F);
    }
    static float ByteToUnitFloat(std::uint8_t value);

    // A normal in three bytes, one per axis in the UnitFloatToByte packing.
    struct CompressedNormal {
        std::uint8_t _x = 0;
        std::uint8_t _y = 0;
        std::uint8_t _z = 0;

        static CompressedNormal Create(const math::types::Vector3& vector);
        math::types::Vector3 ToVector() const;

        float X() const { return ByteToUnitFloat(_x); }
        float Y() const { return ByteToUnitFloat(_y); }
        float Z() const { return ByteToUnitFloat(_z); }
        void SetX(float value) { _x = UnitFloatToByte(value); }
        void SetY(float value) { _y = UnitFloatToByte(value); }
        void SetZ(float value) { _z = UnitFloatToByte(value); }

        friend constexpr bool operator==(const CompressedNormal&, const CompressedNormal&) = default;
    };
};

}  // namespace qzr::model::streaming
