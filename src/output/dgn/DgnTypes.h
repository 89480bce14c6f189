#pragma once

// The small value types of design files: integer points and boxes in units of resolution, the identity
// matrix of cells, the attribute linkage every element carries, and the errors of the encoding.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "math/algebra/Vector3D.h"

namespace qzr::math {
class ShapeDefinition;
}

namespace qzr::output::dgn {

using Bytes = std::vector<std::uint8_t>;

// An element, a cell or a solid too long for the 16-bit word counts of the format.
class TooLongContentException : public base::Error {
public:
    TooLongContentException(const std::string& text, std::int64_t currentLenght, std::int64_t maxLenght);
    std::int64_t CurrentLenght;
    std::int64_t MaxLenght;
};

// Not a number or an infinity handed to the VAX encoding.
class NotFiniteNumberException : public base::Error {
public:
    NotFiniteNumberException();
};

struct IntVector3 {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::int32_t Z = 0;

    IntVector3() = default;
    IntVector3(std::int32_t x, std::int32_t y, std::int32_t z) : X(x), Y(y), Z(z) {}
    // Each value checked against the 32-bit range (base::OverflowError naming the axis), then truncated
    // toward zero.
    IntVector3(double x, double y, double z);
    // point × scale − offset per axis, checked and truncated as above.
    IntVector3(const math::Vector3D& point, std::int32_t scale, const math::Vector3D& offset);

    IntVector3 Copy() const { return *this; }
    void AppendBytes(Bytes& out, bool fixLastBit) const;
    Bytes ToBytes(bool fixLastBit) const;
    friend bool operator==(const IntVector3&, const IntVector3&) = default;
};

struct IntBoundingBox3D {
    IntVector3 Low;
    IntVector3 High;

    IntBoundingBox3D() = default;
    explicit IntBoundingBox3D(const IntVector3& point) : Low(point), High(point) {}
    IntBoundingBox3D(const IntVector3& low, const IntVector3& high) : Low(low), High(high) {}

    void Expand(const IntBoundingBox3D& box);
    void Expand(const IntVector3& point);
    // Swaps the two values of any axis whose high lies below its low.
    void FixBox();
    void AppendBytes(Bytes& out, bool fixLastBit) const;
    Bytes ToBytes(bool fixLastBit) const;
    friend bool operator==(const IntBoundingBox3D&, const IntBoundingBox3D&) = default;
};

// Always the identity: the diagonal holds the pattern 0x80000000 (the format's 1.0).
struct DGNTransformMatrix {
    std::array<std::array<std::int32_t, 3>, 3> Matrix{};
    DGNTransformMatrix();
};

struct ElementTransform {
    math::Vector3D Rotation;
    math::Vector3D Translation;
    static const ElementTransform Default;
};

struct Linkage {
    std::int16_t ValueOne = 0;
    std::int16_t ValueTwo = 0;
    std::int16_t ValueThree = 0;
    std::int16_t ValueFour = 0;
    friend bool operator==(const Linkage&, const Linkage&) = default;
};

struct ExtendedShapeDefinition {
    std::shared_ptr<const math::ShapeDefinition> Shape;
    dgn::Linkage Linkage;
};

// The attributes of one exported object and the linkage its elements carry, for the label file.
struct LinkageMapping {
    dgn::Linkage Linkage;
    std::vector<std::shared_ptr<const math::ShapeDefinition>> Shapes;
    // In insertion order.
    std::vector<std::pair<std::string, std::string>> Attributes;
};

}  // namespace qzr::output::dgn
