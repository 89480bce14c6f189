#pragma once

#include <cstdint>
#include <vector>

#include "math/shapes/PlacedShapeDefinition.h"

namespace qzr::math {

// The dished head that closes a vessel shell: a crown of large radius joined to the shell by a knuckle,
// in torispherical proportions (EndType 0) or semi-ellipsoidal ones (any other EndType), meshed as a solid
// of revolution. The rim sits on the local origin and the head bulges towards local +X.
class VesselEndShapeDefinition : public PlacedShapeDefinition<VesselEndShapeDefinition, ShapeFeatures::Mesh> {
public:
    static constexpr std::string_view kHasNo = "A vessel end has no";

    explicit VesselEndShapeDefinition(const Body& body);

    std::int32_t EndType = 0;
    // Outside diameter of the shell.
    double Diameter = 0.0;
    // Wall thickness.
    double Length = 0.0;

    math::ShapeType ShapeType() const override { return math::ShapeType::VesselEnd; }

    // Fails with base::NotImplementedError: exports leave vessel ends out.
    Sequence<std::string> CommandString() const override;
    // The sampled outer outline as (-axial position, radial distance) pairs, from the apex to the rim.
    std::vector<double> Profile() const;
    // Quality is the number of segments around the axis; the outline does not depend on it.
    PseudoMesh GetMesh(int quality) const override;
};

}  // namespace qzr::math
