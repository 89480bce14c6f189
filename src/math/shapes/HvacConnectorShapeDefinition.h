#pragma once

#include <cstdint>
#include <vector>

#include "math/shapes/MarkerShapeDefinition.h"

namespace qzr::math {

// The port of a duct symbol: a short piece of duct from local x = -Length to -Thickness and a flange frame
// from -Thickness to the port face at x = 0. Cross-sections 1 (rectangular, sharp or rounded corners), 3
// (flat oval) and 4 (round) are drawn; any other draws the dummy connector mesh.
class HvacConnectorShapeDefinition : public ScaledMarkerShapeDefinition<HvacConnectorShapeDefinition> {
public:
    static constexpr std::string_view kHasNo = "An HVAC connector has no";

    // Reads the port cells of the body (a cell without a value throws base::KeyNotFoundError).
    explicit HvacConnectorShapeDefinition(const Body& body);

    // Exactly 0 gives sharp corners; anything below 0.001 otherwise is raised to it.
    double CornerRadius = 0.0;
    std::int32_t CrossSectionShape = 0;
    // Across local Y; the diameter of a round duct.
    double Depth = 0.0;
    double DimensionBaseOuter = 0.0;
    std::int32_t EndPrep = 0;
    // How far the flange stands out from the duct on every side.
    double FlangeWidth = 0.0;
    std::int32_t FlowDirection = 0;
    // Along the axis, flange included.
    double Length = 0.0;
    double PortDepth = 0.0;
    std::int32_t PortIndex = 0;
    std::int32_t PortStatus = 0;
    std::int32_t SymbolDefinition = 0;
    // Of the flange, along the axis.
    double Thickness = 0.0;
    // Across local Z (rectangular and flat-oval ducts).
    double Width = 0.0;

    math::ShapeType ShapeType() const override { return math::ShapeType::HvacConnector; }

    // The duct and flange outlines, counter-clockwise, as coordinate pairs: 4 points each for a sharp
    // rectangle, 40 otherwise. Both empty for a cross-section that is not drawn.
    void Outlines(std::vector<double>& duct, std::vector<double>& flange) const;
    // The quality is ignored.
    PseudoMesh GetMesh(int quality) const override;
};

}  // namespace qzr::math
