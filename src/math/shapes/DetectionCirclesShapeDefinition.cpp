#include "math/shapes/DetectionCirclesShapeDefinition.h"

#include "base/Errors.h"

namespace qzr::math {

DetectionCirclesShapeDefinition::DetectionCirclesShapeDefinition(
    std::int32_t aspect, std::shared_ptr<std::vector<Circle3D>> circles)
    : DetectionCircles(circles ? std::move(circles) : std::make_shared<std::vector<Circle3D>>()) {
    Aspect = aspect;
}

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string CirclesLine(std::int32_t aspect, const std::vector<Circle3D>& circles) {
    std::vector<double> parameters;
    parameters.reserve(6 * circles.size());
    for (const Circle3D& c : circles) {
        // The rotation about the circle's own normal says nothing and is not written.
        const double values[] = {c.Radius,
                                 (c.Rotation.Y * 180.0) / kPi,
                                 (c.Rotation.Z * 180.0) / kPi,
                                 c.Translation.X,
                                 c.Translation.Y,
                                 c.Translation.Z};
        parameters.insert(parameters.end(), std::begin(values), std::end(values));
    }
    return ShapeDefinition::CommandString(aspect, "PlaceDetectionCircles", parameters);
}

}  // namespace

Sequence<std::string> DetectionCirclesShapeDefinition::CommandString() const {
    co_yield CirclesLine(Aspect, *DetectionCircles);
}

Sequence<Circle3D> DetectionCirclesShapeDefinition::GetCircles() const {
    for (std::size_t i = 0; i < DetectionCircles->size(); ++i) {
        co_yield (*DetectionCircles)[i];
    }
}

}  // namespace qzr::math
