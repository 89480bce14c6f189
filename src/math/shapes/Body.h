#pragma once

// The parameter record of one symbol item. It holds no numbers, only references to cells of the symbol
// tree, so a shape built from it sees what the last evaluation wrote into those cells.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "math/algebra/Circle2D.h"
#include "math/algebra/Matrix4D.h"
#include "math/algebra/Vector3D.h"
#include "math/shapes/TreeCell.h"
#include "math/types/Color32.h"

namespace qzr::math {

// The named cells of an item, in declaration order.
// clang-format off
#define QZR_BODY_CELLS(X) \
    X(A1Max) \
    X(A1Min) \
    X(L1Max) \
    X(L1Min) \
    X(UsesParameter) \
    X(A1) \
    X(A2) \
    X(A3) \
    X(D1) \
    X(D2) \
    X(Ar1) \
    X(Ar2) \
    X(L1) \
    X(L2) \
    X(L3) \
    X(L4) \
    X(L5) \
    X(L6) \
    X(L7) \
    X(R1) \
    X(EndType) \
    X(T1) \
    X(BSplineDegree) \
    X(N1) \
    X(N2) \
    X(N3) \
    X(N5) \
    X(Or1) \
    X(ConduitDiameter) \
    X(EndPractice) \
    X(EndPreparation) \
    X(EndStandard) \
    X(HubOutsideDiameter) \
    X(HubThickness) \
    X(IdPort) \
    X(Ncd) \
    X(NcdUnitType) \
    X(PortIndex) \
    X(ResourceMgr) \
    X(SchedulePractice) \
    X(ScheduleThickness) \
    X(WallThickness) \
    X(Area) \
    X(Diameter) \
    X(PortStatus) \
    X(PortType) \
    X(Subtype) \
    X(Terminal) \
    X(Tightness) \
    X(ActualDepth) \
    X(ActualWidth) \
    X(LoadDepth) \
    X(LoadWidth) \
    X(NominalDepth) \
    X(NominalWidth) \
    X(FlangeOrHubOutsideDiameter) \
    X(FlangeOrHubThickness) \
    X(FlangeOrMechanicalGrooveWidth) \
    X(FlangeProjection) \
    X(FlangeProjectionOrSocketOffset) \
    X(FlowDirection) \
    X(LinerThicknessAtFaceOfFlange) \
    X(LinerThicknessAtInsideDiameter) \
    X(NpdUnitType) \
    X(PipingInsideDiameter) \
    X(PipingOutsideDiameter) \
    X(PipingPointBasis) \
    X(PressureRating) \
    X(RaisedFaceOrSocketDiameter) \
    X(RatingPractice) \
    X(ReinforcedWallThickness) \
    X(SeatingDepth) \
    X(SeatingOrGrooveOrSocketDepth) \
    X(TerminationClass) \
    X(TerminationSubclass) \
    X(WallThicknessOrGrooveSetback) \
    X(BoltCircleDiameter) \
    X(DefaultFoundation) \
    X(FootprintOffset) \
    X(HolesDistanceX) \
    X(HolesDistanceY) \
    X(HolesNumberX) \
    X(HolesNumberY) \
    X(LinerThickness) \
    X(NumberOfHoles) \
    X(Type) \
    X(CornerRadius) \
    X(CenterPointOffset) \
    X(CrossSectionShape) \
    X(Depth) \
    X(DimensionBaseOuter) \
    X(EndPrep) \
    X(FlangeWidth) \
    X(PortDepth) \
    X(SymbolDefinition) \
    X(Thickness) \
    X(Width) \
    X(ConnectorName)
// clang-format on

class Body {
public:
    // Every cell field, V included, starts as an empty cell of the body's own.
    Body();
    virtual ~Body();
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    double GlobalScale = 0.0;
    std::int32_t Aspect = 0;
    // The visibility cell; null means visible.
    TreeCell* V = nullptr;
    // Vertex coordinates of the first polygon (X, Y, Z or U, V groups), circular holes (diameter,
    // centre U, centre V) and vertex coordinates of the second polygon.
    std::vector<TreeCell*> Vertices;
    std::vector<TreeCell*> CHoles;
    std::vector<TreeCell*> Vertices2;
    Matrix4D TransformationMatrix;
    Matrix4D TransformationMatrix2;
    Matrix4D TransformationMatrix3;
    types::Color32 Color;
    // The item's node is selected.
    bool ShowLocalCoordinates = false;

#define QZR_BODY_DECLARE_CELL(name) TreeCell* name = nullptr;
    QZR_BODY_CELLS(QZR_BODY_DECLARE_CELL)
#undef QZR_BODY_DECLARE_CELL

    // The item node's last path segment and its full path.
    std::optional<std::string> Name;
    std::optional<std::string> Path;

    // The numeric getters read their cell in the invariant culture ("true" is -1, "false" 0, anything
    // unparsable 0). A cell without a value throws base::KeyNotFoundError, a null cell
    // base::ArgumentNullError. Angles are radians.
    double Angle1Maximum() const;
    double Angle1Minimum() const;
    double Length1Maximum() const;
    double Length1Minimum() const;
    double Angle1() const;
    double Angle2() const;
    double Angle3() const;
    double Diameter1() const;
    double Diameter2() const;
    double AspectRatio1() const;
    double AspectRatio2() const;
    double Length1() const;
    double Length2() const;
    double Length3() const;
    double Length4() const;
    double Length5() const;
    double Length6() const;
    double Length7() const;
    double Radius1() const;

    // The text cell, unconverted.
    std::string Text() const;
    // 1 without a degree cell; a value that is not a whole number reads as 0.
    std::int32_t BSplineDegree1() const;
    // Visible unless the visibility cell reads as 0.
    bool Visible() const;
    // One circle per complete group of three cells (diameter, centre U, centre V). The values are read
    // like every other number of the body: invariant, and 0 where they do not parse.
    std::vector<Circle2D> CircularHoles() const;
    Vector3D Translation() const;
    Vector3D Rotation() const;

    void SetColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

private:
    std::unique_ptr<TreeCell[]> _ownCells;
};

// The item kinds the symbol loader creates, one per item node. They add nothing but their type.
namespace items {

#define QZR_SYMBOL_ITEM(name)        \
    class name : public math::Body { \
    public:                          \
        using math::Body::Body;      \
    };
QZR_SYMBOL_ITEM(AngularHandle)
QZR_SYMBOL_ITEM(Box)
QZR_SYMBOL_ITEM(CentreOfGravity)
QZR_SYMBOL_ITEM(Circle)
QZR_SYMBOL_ITEM(Cone)
QZR_SYMBOL_ITEM(ControlPoint)
QZR_SYMBOL_ITEM(Cylinder)
QZR_SYMBOL_ITEM(EccentricCircularCone)
QZR_SYMBOL_ITEM(EccentricRectangularPrism)
QZR_SYMBOL_ITEM(EccentricTransitionElement)
QZR_SYMBOL_ITEM(ExtrudedSolid)
QZR_SYMBOL_ITEM(ExtrudedText)
QZR_SYMBOL_ITEM(HexagonalSolid)
QZR_SYMBOL_ITEM(Line)
QZR_SYMBOL_ITEM(LinearHandle)
QZR_SYMBOL_ITEM(OctagonalSolid)
QZR_SYMBOL_ITEM(Point)
QZR_SYMBOL_ITEM(PolygonObject)
QZR_SYMBOL_ITEM(RectangularTorus)
QZR_SYMBOL_ITEM(RotationalSolid)
QZR_SYMBOL_ITEM(Sphere)
QZR_SYMBOL_ITEM(SphericalSegment)
QZR_SYMBOL_ITEM(Torus)
QZR_SYMBOL_ITEM(TransitionElement)
QZR_SYMBOL_ITEM(TriangularSolid)
QZR_SYMBOL_ITEM(TruncatedRectangularPrism)
QZR_SYMBOL_ITEM(VesselEnd)
#undef QZR_SYMBOL_ITEM

}  // namespace items

// The connector items, beside the other items.
namespace connectors {

class Port : public math::Body {
public:
    using math::Body::Body;
};

#define QZR_CONNECTOR_ITEM(name) \
    class name : public Port {   \
    public:                      \
        using Port::Port;        \
    };
QZR_CONNECTOR_ITEM(CableConnector)
QZR_CONNECTOR_ITEM(CableTrayConnector)
QZR_CONNECTOR_ITEM(ConduitConnector)
QZR_CONNECTOR_ITEM(DatumPoint)
QZR_CONNECTOR_ITEM(FoundationConnector)
QZR_CONNECTOR_ITEM(HangerConnector)
QZR_CONNECTOR_ITEM(HvacConnector)
QZR_CONNECTOR_ITEM(OperatorC)
QZR_CONNECTOR_ITEM(SmartControlPoint)
#undef QZR_CONNECTOR_ITEM

// Piping connectors also name the piping port parameter they use.
class PipingConnector : public Port {
public:
    using Port::Port;
    std::string PipingPortKey;
};

class ElbowPipingConnector : public Port {
public:
    using Port::Port;
    std::string PipingPortKey;
};

class SmartPipingConnector : public Port {
public:
    using Port::Port;
    std::string PipingPortKey;
};

}  // namespace connectors

}  // namespace qzr::math
