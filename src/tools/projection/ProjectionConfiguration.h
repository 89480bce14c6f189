#pragma once

// The result of a 2D-to-3D mapping: how a page or picture sits in the model, computed from point pairs.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "interaction/camera/MappedCoordinates.h"
#include "math/algebra/Bounds2D.h"
#include "math/algebra/Vector2D.h"
#include "math/algebra/Vector3D.h"

namespace qzr::tools {

// The values below Orthogonal are the sphere kinds.
enum class MappingType : std::int32_t { Picture = 0, Picture360 = 1, Orthogonal = 2 };
enum class OrthogonalMappingAxisPinning : std::int32_t { None = 0, XZ = 1, YZ = 2, XY = 3 };

using interaction::MappedCoordinates;

struct ProjectionConfiguration {
    tools::MappingType MappingType = tools::MappingType::Picture;
    std::optional<std::vector<tools::MappedCoordinates>> MappedCoordinates;
    math::Vector3D Origin3d;
    // Degrees.
    math::Vector3D Rotation;
    math::Bounds2D ViewPort2d;
    math::Vector2D Origin2d;
    OrthogonalMappingAxisPinning AxisPinning = OrthogonalMappingAxisPinning::None;
    float AxisOffset = 0;
    double Scale = 0;
};

// Names as written in saved mappings; absent for a value outside the enumeration.
std::optional<std::string_view> ToName(MappingType value);
std::optional<std::string_view> ToName(OrthogonalMappingAxisPinning value);
// Exact, case-sensitive names.
std::optional<MappingType> MappingTypeFromName(std::string_view name);
std::optional<OrthogonalMappingAxisPinning> AxisPinningFromName(std::string_view name);

}  // namespace qzr::tools
