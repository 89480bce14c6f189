#pragma once

// The number conversions of design files. A 32-bit integer is stored with its more significant 16-bit
// word first, each word little-endian (little-endian b0 b1 b2 b3 are stored b2 b3 b0 b1); with
// `fixLastBit` the sign bit is flipped first, as element ranges are stored so that they compare as
// unsigned numbers. Doubles are VAX D-floats: four words, the most significant first, each little-endian.

#include <cstddef>
#include <cstdint>
#include <span>

#include "math/algebra/Vector3D.h"
#include "output/dgn/DgnTypes.h"

namespace qzr::output::dgn {

struct DGNByteWriter {
    static void AppendUInt16(Bytes& out, std::uint16_t value);
    static void AppendInt(Bytes& out, std::int32_t value, bool fixLastBit);
    static void AppendVax(Bytes& out, double value);
    static void AppendVector3D(Bytes& out, const math::Vector3D& value);

    static Bytes IntToBytes(std::int32_t value, bool fixLastBit);
    // NotFiniteNumberException for NaN and infinities, base::OverflowError from 2^127 in magnitude; values
    // too small for the format are written as 0.
    static Bytes DoubleToVaxBytes(double value);
    static Bytes ArrayIntToBytes(std::span<const std::int32_t> values);
    static Bytes Vector3DToBytes(const math::Vector3D& value);
    static Bytes DGNTransformToBytes(const DGNTransformMatrix& matrix);

    // A bit number from 16 (word) or 8 (byte) upward is a base::ArgumentError.
    static std::uint16_t SetBitValue(std::uint16_t word, int bitNumber, bool value);
    static std::uint8_t SetBitValue(std::uint8_t b, int bitNumber, bool value);
    static std::uint8_t SetBit(std::uint8_t b, int position);
    static std::uint8_t ResetBit(std::uint8_t b, int position);
    static std::uint8_t WriteInByte(std::uint8_t b, int position, std::uint8_t value);
};

// Reads with bounds checks: a position outside the bytes is a base::FormatError.
struct ByteArrayEx {
    static std::int32_t ReadInt32(std::span<const std::uint8_t> bytes, std::size_t offset, bool fixLastBit);
    // Rounded to 10 digits after the decimal point.
    static double ReadVaxDouble(std::span<const std::uint8_t> bytes, std::size_t startPosition);
    static math::Vector3D ReadVector3D(std::span<const std::uint8_t> bytes, std::size_t startPosition);
};

// A view of bytes from `startPosition`; every getter takes a position relative to it.
class BlobReader {
public:
    BlobReader(std::span<const std::uint8_t> bytes, std::size_t startPosition);

    std::uint16_t GetUInt16(std::size_t position) const;
    std::uint8_t GetByte(std::size_t position) const;
    std::int32_t GetInt32(std::size_t position, bool fixLastBit) const;
    double GetDouble(std::size_t position) const;
    math::Vector3D GetVector3D(std::size_t position) const;
    std::array<std::int32_t, 4> GetQuaternion(std::size_t position) const;
    IntVector3 GetIntVector3(std::size_t position, bool fixLastBit) const;
    IntBoundingBox3D GetIntBoundingBox3D(std::size_t position, bool fixLastBit) const;
    std::uint8_t GetNumberFromBits(std::size_t bytePosition, int bitsCount, int startBit) const;
    bool GetBitState(std::size_t bytePosition, int bitNumber) const;

private:
    void Need(std::size_t position, std::size_t count) const;

    std::span<const std::uint8_t> _bytes;
    std::size_t _startPosition;
};

}  // namespace qzr::output::dgn
