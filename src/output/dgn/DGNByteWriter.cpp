/*
 * Converts integers, doubles, vectors and bit fields to and from the byte layout of design file
 * elements. `DGNByteWriter` appends to a buffer or returns a new one, `ByteArrayEx` reads the same
 * layout at an absolute offset, and `BlobReader` builds on it with positions relative to a start.
 * A 32-bit value is stored as two 16-bit words, the high word first but the low byte first within
 * each word; doubles use the VAX D format in the same word order. Reads check the remaining length
 * first and throw a `base::FormatError` when it is too short.
 */
#include "output/dgn/DGNByteWriter.h"

#include <bit>
#include <cmath>

#include "core/text/Format.h"
#include "math/text/NumberText.h"

namespace qzr::output::dgn {

namespace {

constexpr const char* kBitNumberOutOfRange = "The bit number lies outside the value.";

void CheckBitNumber(int bitNumber, int bits) {
    if (bitNumber < 0 || bitNumber >= bits) {
        throw base::ArgumentError(core::Format("{0} (Parameter 'bitNumber')", kBitNumberOutOfRange));
    }
}

// Testing the position first keeps the unsigned subtraction from wrapping, and subtracting avoids
// a sum that could overflow. With 10 bytes, 4 bytes at position 8 fail because only 2 are left.
void Need(std::span<const std::uint8_t> bytes, std::size_t position, std::size_t count) {
    if (position > bytes.size() || bytes.size() - position < count) {
        throw base::FormatError(core::Format(
            "A design file element ends at byte {0}, before the value at {1}.", bytes.size(), position));
    }
}

}  // namespace

void DGNByteWriter::AppendUInt16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// 0x12345678 becomes 34 12 78 56. With `fixLastBit` the sign bit is flipped, which maps the signed
// range onto unsigned order: the smallest integer becomes 0, and 1 becomes 0x80000001, written as
// 00 80 01 00.
void DGNByteWriter::AppendInt(Bytes& out, std::int32_t value, bool fixLastBit) {
    std::uint32_t u = static_cast<std::uint32_t>(value);
    if (fixLastBit) {
        u ^= 0x80000000U;
    }
    out.push_back(static_cast<std::uint8_t>(u >> 16));
    out.push_back(static_cast<std::uint8_t>(u >> 24));
    out.push_back(static_cast<std::uint8_t>(u));
    out.push_back(static_cast<std::uint8_t>(u >> 8));
}

void DGNByteWriter::AppendVax(Bytes& out, double value) {
    if (std::isnan(value) || std::isinf(value)) {
        throw NotFiniteNumberException();
    }
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const auto exponent = static_cast<std::int32_t>((bits >> 52) & 0x7FF);
    // IEEE stores 1.0 as 1.0 * 2^0 with exponent 1023, VAX D as 0.5 * 2^1 with exponent 129, hence
    // the difference of 894.
    const std::int32_t vax = exponent - 894;
    // Magnitudes below 2^-128 have no VAX exponent and become eight zero bytes, as does negative
    // zero, whose sign is lost.
    if (value == 0.0 || vax <= 0) {
        out.insert(out.end(), 8, 0);
        return;
    }
    // The exponent field has 8 bits, so magnitudes from 2^127 upwards cannot be stored.
    if (vax >= 256) {
        throw base::OverflowError("Arithmetic operation resulted in an overflow.");
    }
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    const auto fractionHigh = static_cast<std::uint32_t>(fraction >> 32);
    const auto fractionLow = static_cast<std::uint32_t>(fraction);
    // The 52 fraction bits move up by 3 to fill the 55 bits of the VAX fraction, and the top 3
    // bits of the lower half cross into the high word. Nothing is rounded. For 1.0 the high word
    // is 0x40800000, written as 80 40 00 00.
    const std::uint32_t high = (static_cast<std::uint32_t>(bits >> 63) << 31) |
                               (static_cast<std::uint32_t>(vax) << 23) | (fractionHigh << 3) |
                               (fractionLow >> 29);
    const std::uint32_t low = fractionLow << 3;
    for (const std::uint32_t word : {high, low}) {
        out.push_back(static_cast<std::uint8_t>(word >> 16));
        out.push_back(static_cast<std::uint8_t>(word >> 24));
        out.push_back(static_cast<std::uint8_t>(word));
        out.push_back(static_cast<std::uint8_t>(word >> 8));
    }
}

void DGNByteWriter::AppendVector3D(Bytes& out, const math::Vector3D& value) {
    AppendVax(out, value.X);
    AppendVax(out, value.Y);
    AppendVax(out, value.Z);
}

Bytes DGNByteWriter::IntToBytes(std::int32_t value, bool fixLastBit) {
    Bytes out;
    AppendInt(out, value, fixLastBit);
    return out;
}

Bytes DGNByteWriter::DoubleToVaxBytes(double value) {
    Bytes out;
    AppendVax(out, value);
    return out;
}

Bytes DGNByteWriter::ArrayIntToBytes(std::span<const std::int32_t> values) {
    Bytes out;
    for (const std::int32_t value : values) {
        AppendInt(out, value, false);
    }
    return out;
}

Bytes DGNByteWriter::Vector3DToBytes(const math::Vector3D& value) {
    Bytes out;
    AppendVector3D(out, value);
    return out;
}

Bytes DGNByteWriter::DGNTransformToBytes(const DGNTransformMatrix& matrix) {
    Bytes out;
    // Written column by column, so the row index runs fastest: nine integers, 36 bytes.
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            AppendInt(out, matrix.Matrix[row][column], false);
        }
    }
    return out;
}

std::uint16_t DGNByteWriter::SetBitValue(std::uint16_t word, int bitNumber, bool value) {
    CheckBitNumber(bitNumber, 16);
    const auto mask = static_cast<std::uint16_t>(1U << bitNumber);
    return static_cast<std::uint16_t>(value ? (word | mask) : (word & ~mask));
}

std::uint8_t DGNByteWriter::SetBitValue(std::uint8_t b, int bitNumber, bool value) {
    CheckBitNumber(bitNumber, 8);
    const auto mask = static_cast<std::uint8_t>(1U << bitNumber);
    return static_cast<std::uint8_t>(value ? (b | mask) : (b & ~mask));
}

std::uint8_t DGNByteWriter::SetBit(std::uint8_t b, int position) {
    return SetBitValue(b, position, true);
}

std::uint8_t DGNByteWriter::ResetBit(std::uint8_t b, int position) {
    return SetBitValue(b, position, false);
}

// Only adds bits, so the target field has to be zero beforehand. Writing 3 at position 4 into 0x01
// gives 0x31; bits shifted past the eighth are cut off.
std::uint8_t DGNByteWriter::WriteInByte(std::uint8_t b, int position, std::uint8_t value) {
    CheckBitNumber(position, 8);
    return static_cast<std::uint8_t>(b | (value << position));
}

std::int32_t ByteArrayEx::ReadInt32(std::span<const std::uint8_t> bytes, std::size_t offset,
                                    bool fixLastBit) {
    Need(bytes, offset, 4);
    std::uint32_t u = (std::uint32_t{bytes[offset]} << 16) | (std::uint32_t{bytes[offset + 1]} << 24) |
                      std::uint32_t{bytes[offset + 2]} | (std::uint32_t{bytes[offset + 3]} << 8);
    if (fixLastBit) {
        u ^= 0x80000000U;
    }
    return static_cast<std::int32_t>(u);
}

double ByteArrayEx::ReadVaxDouble(std::span<const std::uint8_t> bytes, std::size_t startPosition) {
    Need(bytes, startPosition, 8);
    const std::uint8_t* b = bytes.data() + startPosition;
    const bool negative = (b[1] & 0x80) != 0;
    // Doubling modulo 256 drops the sign bit and leaves room for the exponent's lowest bit, which
    // sits at the top of `b[0]`. Bytes 80 40 give 128 + 1 = 129.
    const int exponent = ((b[1] * 2) % 256) + (b[0] >> 7);
    std::uint64_t fraction = b[0] & 0x7F;
    for (const int index : {3, 2, 5, 4, 7, 6}) {
        fraction = (fraction << 8) | b[index];
    }
    // The divisor is 2^56, so the 55-bit fraction adds less than 0.5 to the implied leading 0.5.
    // Exponent 129 with fraction 0 gives 0.5 * 2 = 1.0.
    const double value =
        (static_cast<double>(fraction) / 72057594037927936.0 + 0.5) * std::ldexp(1.0, exponent - 128);
    // Eight zero bytes come out above as 0.5 * 2^-128, and it is this rounding that turns them
    // into 0. It also means that a written value need not come back bit for bit.
    return math::RoundHalfEven(negative ? -value : value, 10);
}

math::Vector3D ByteArrayEx::ReadVector3D(std::span<const std::uint8_t> bytes, std::size_t startPosition) {
    return {ReadVaxDouble(bytes, startPosition), ReadVaxDouble(bytes, startPosition + 8),
            ReadVaxDouble(bytes, startPosition + 16)};
}

// Keeps only a view of the bytes, so the buffer has to outlive the reader.
BlobReader::BlobReader(std::span<const std::uint8_t> bytes, std::size_t startPosition)
    : _bytes(bytes), _startPosition(startPosition) {}

void BlobReader::Need(std::size_t position, std::size_t count) const {
    // The qualification is needed because the member of the same name hides the free function.
    dgn::Need(_bytes, _startPosition + position, count);
}

std::uint16_t BlobReader::GetUInt16(std::size_t position) const {
    Need(position, 2);
    const std::size_t at = _startPosition + position;
    return static_cast<std::uint16_t>(_bytes[at] | (_bytes[at + 1] << 8));
}

std::uint8_t BlobReader::GetByte(std::size_t position) const {
    Need(position, 1);
    return _bytes[_startPosition + position];
}

std::int32_t BlobReader::GetInt32(std::size_t position, bool fixLastBit) const {
    return ByteArrayEx::ReadInt32(_bytes, _startPosition + position, fixLastBit);
}

double BlobReader::GetDouble(std::size_t position) const {
    return ByteArrayEx::ReadVaxDouble(_bytes, _startPosition + position);
}

math::Vector3D BlobReader::GetVector3D(std::size_t position) const {
    return ByteArrayEx::ReadVector3D(_bytes, _startPosition + position);
}

// Returns the four stored integers unscaled and without the sign bit flip.
std::array<std::int32_t, 4> BlobReader::GetQuaternion(std::size_t position) const {
    return {GetInt32(position, false), GetInt32(position + 4, false), GetInt32(position + 8, false),
            GetInt32(position + 12, false)};
}

IntVector3 BlobReader::GetIntVector3(std::size_t position, bool fixLastBit) const {
    return {GetInt32(position, fixLastBit), GetInt32(position + 4, fixLastBit),
            GetInt32(position + 8, fixLastBit)};
}

IntBoundingBox3D BlobReader::GetIntBoundingBox3D(std::size_t position, bool fixLastBit) const {
    return {GetIntVector3(position, fixLastBit), GetIntVector3(position + 12, fixLastBit)};
}

// The field has to lie within one byte. For 0xB4, three bits from bit 2 give 0x2D & 7 = 5.
std::uint8_t BlobReader::GetNumberFromBits(std::size_t bytePosition, int bitsCount, int startBit) const {
    return static_cast<std::uint8_t>((GetByte(bytePosition) >> startBit) & ((1U << bitsCount) - 1));
}

bool BlobReader::GetBitState(std::size_t bytePosition, int bitNumber) const {
    return ((GetByte(bytePosition) >> bitNumber) & 1U) != 0;
}

}  // namespace qzr::output::dgn
