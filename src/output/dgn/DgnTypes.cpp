/*
 * Converts floating-point coordinates to the 32-bit integers of design files, keeps integer boxes
 * in order and turns both into bytes. The constructors from doubles pass through one range check,
 * so a coordinate that does not fit raises an error instead of wrapping. Boxes write themselves
 * through their two points, low before high.
 */
#include "output/dgn/DgnTypes.h"

#include <algorithm>
#include <cmath>

#include "core/text/Format.h"
#include "output/dgn/DGNByteWriter.h"

namespace qzr::output::dgn {

TooLongContentException::TooLongContentException(const std::string& text, std::int64_t currentLenght,
                                                 std::int64_t maxLenght)
    : base::Error(core::Format("{0} Current lenght: {1}. Maximal: {2}", text, currentLenght, maxLenght)),
      CurrentLenght(currentLenght),
      MaxLenght(maxLenght) {}

NotFiniteNumberException::NotFiniteNumberException()
    : base::Error("Not a finite number cannot be written to a design file.") {}

namespace {

std::int32_t CheckedCoordinate(double value, const char* axis) {
    // NaN fails too: it lies within no range.
    if (!(value >= -2147483648.0 && value <= 2147483647.0)) {
        // The check must come before the cast, since converting a double outside the target's
        // range is undefined in C++. It looks at the value before truncation, so 2147483647.5 is
        // refused, while 1.9 becomes 1 and -1.9 becomes -1.
        throw base::OverflowError(core::Format("Too big '{0}' coordinate! value = {1} ", axis, value));
    }
    return static_cast<std::int32_t>(std::trunc(value));
}

}  // namespace

IntVector3::IntVector3(double x, double y, double z)
    : X(CheckedCoordinate(x, "X")), Y(CheckedCoordinate(y, "Y")), Z(CheckedCoordinate(z, "Z")) {}

// The offset is in units of resolution and is not scaled: point 2, scale 1000 and offset 500 give
// 1500. The sum is done in doubles, so an overflow reaches the check.
IntVector3::IntVector3(const math::Vector3D& point, std::int32_t scale, const math::Vector3D& offset)
    : IntVector3(point.X * scale - offset.X, point.Y * scale - offset.Y, point.Z * scale - offset.Z) {}

void IntVector3::AppendBytes(Bytes& out, bool fixLastBit) const {
    DGNByteWriter::AppendInt(out, X, fixLastBit);
    DGNByteWriter::AppendInt(out, Y, fixLastBit);
    DGNByteWriter::AppendInt(out, Z, fixLastBit);
}

Bytes IntVector3::ToBytes(bool fixLastBit) const {
    Bytes out;
    AppendBytes(out, fixLastBit);
    return out;
}

// Taking both corners as points gives the right result even for a box whose corners are not in
// order.
void IntBoundingBox3D::Expand(const IntBoundingBox3D& box) {
    Expand(box.Low);
    Expand(box.High);
}

// A default box is the single point 0, so expanding it keeps the origin inside. Start from the
// first point to get a tight box.
void IntBoundingBox3D::Expand(const IntVector3& point) {
    Low = {std::min(Low.X, point.X), std::min(Low.Y, point.Y), std::min(Low.Z, point.Z)};
    High = {std::max(High.X, point.X), std::max(High.Y, point.Y), std::max(High.Z, point.Z)};
}

// The axes are ordered one by one: low (5, 0, 0) and high (1, 2, 3) become (1, 0, 0) and (5, 2,
// 3).
void IntBoundingBox3D::FixBox() {
    if (High.X < Low.X) {
        std::swap(High.X, Low.X);
    }
    if (High.Y < Low.Y) {
        std::swap(High.Y, Low.Y);
    }
    if (High.Z < Low.Z) {
        std::swap(High.Z, Low.Z);
    }
}

void IntBoundingBox3D::AppendBytes(Bytes& out, bool fixLastBit) const {
    Low.AppendBytes(out, fixLastBit);
    High.AppendBytes(out, fixLastBit);
}

Bytes IntBoundingBox3D::ToBytes(bool fixLastBit) const {
    Bytes out;
    AppendBytes(out, fixLastBit);
    return out;
}

DGNTransformMatrix::DGNTransformMatrix() {
    for (int i = 0; i < 3; ++i) {
        Matrix[i][i] = static_cast<std::int32_t>(0x80000000U);
    }
}

const ElementTransform ElementTransform::Default{};

}  // namespace qzr::output::dgn
