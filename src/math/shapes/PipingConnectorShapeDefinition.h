#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "math/shapes/MarkerShapeDefinition.h"

namespace qzr::math {

// The port of a piping symbol: a small solid of revolution shaped by the port's end preparation, extending
// from the port point towards local -X. Termination classes 5 and 15 draw a flange disc with a pipe stub,
// 10 a hollow pipe stub and 100 a flat groove; any other class draws the dummy connector mesh.
class PipingConnectorShapeDefinition : public ScaledMarkerShapeDefinition<PipingConnectorShapeDefinition> {
public:
    static constexpr std::string_view kHasNo = "A piping connector has no";

    // Reads the port cells of the body (a cell without a value throws base::KeyNotFoundError).
    explicit PipingConnectorShapeDefinition(const Body& body);

    std::int32_t TerminationClass = 0;
    double par0 = 0.0;
    double FlangeOrHubThickness = 0.0;
    double PipingInsideDiameter = 0.0;
    double FlangeProjectionOrSocketOffset = 0.0;
    double FlangeOrHubOutsideDiameter = 0.0;
    double PipingOutsideDiameter = 0.0;
    // Kept from the port; no profile uses it.
    double RaisedFaceOrSocketDiameter = 0.0;
    double SeatingOrGrooveOrSocketDepth = 0.0;
    // The groove dimensions are not taken from the port: both stay 0.
    double WallThicknessOrGrooveSetback = 0.0;
    double FlangeOrMechanicalGrooveWidth = 0.0;
    double Length = 0.0;

    math::ShapeType ShapeType() const override { return math::ShapeType::PipingConnector; }

    // The (axial position, radius) pairs turned about the axis; empty for the classes drawn as the dummy
    // connector mesh.
    std::vector<double> Profile() const;
    // Quality is the number of segments around the axis; the dummy connector mesh ignores it.
    PseudoMesh GetMesh(int quality) const override;

    // Half a ball of radius scale/4 on the local +X side and three rods along local X, Y and Z of lengths
    // 2·scale, scale and scale/2 (12 and 24 segments): 104 + 3·98 vertices. Each vertex's normal is its
    // unplaced position. A scale that is not a finite number gives an empty mesh and one warning.
    static PseudoMesh PlaceDummyConnector(double scale, double rx, double ry, double rz, double tx, double ty,
                                          double tz, const types::Color32& color);
};

// The connector of a smart piping connector item: the same shape and kind as a piping connector.
class SmartPipingConnectorShapeDefinition : public PipingConnectorShapeDefinition {
public:
    using PipingConnectorShapeDefinition::PipingConnectorShapeDefinition;

protected:
    std::unique_ptr<ShapeDefinition> MemberwiseClone() const override {
        return std::make_unique<SmartPipingConnectorShapeDefinition>(*this);
    }
};

}  // namespace qzr::math
