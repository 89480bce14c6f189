#include "math/shapes/ShapeDefinition.h"

#include <cmath>
#include <numbers>

#include "math/shapes/Body.h"
#include "math/text/NumberText.h"

namespace qzr::math {

namespace {

// The single-precision 0.001 that stands for a missing value in command lines.
constexpr double kNotANumberValue = static_cast<double>(0.001f);

}  // namespace

std::string ShapeDefinition::CommandString(std::int32_t aspect, std::string_view command,
                                           std::span<const double> parameters) {
    std::string line = FormatInt32(aspect);
    line += ' ';
    line += command;
    for (double value : parameters) {
        if (std::isnan(value)) {
            value = kNotANumberValue;
        }
        value = RoundHalfEven(value, 3);
        // A rounded-away tiny negative value reads as 0, not "-0".
        if (value == 0.0) {
            value = 0.0;
        }
        line += ' ';
        line += FormatDouble(value, "G15");
    }
    return line;
}

std::string ShapeDefinition::CommandString(std::int32_t aspect, std::string_view command,
                                           std::initializer_list<double> parameters) {
    return CommandString(aspect, command, std::span<const double>(parameters.begin(), parameters.size()));
}

std::unique_ptr<ShapeDefinition> ShapeDefinition::Clone(const Vector3D& rotation,
                                                        const Vector3D& translation) const {
    auto copy = MemberwiseClone();
    copy->SetTranslation(translation);
    copy->SetRotation(rotation);
    return copy;
}

void ShapeDefinition::ReadCommonFields(const Body& body) {
    Visible = body.Visible();
    Color = body.Color;
    Name = body.Name;
    Path = body.Path;
    Aspect = body.Aspect;
}

double ShapeDefinition::Degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

Polygon3D ShapeDefinition::Segment(const Vector3D& from, const Vector3D& to, DetectionEdgeType type) {
    return Polygon3D({from, to}, type);
}

}  // namespace qzr::math
