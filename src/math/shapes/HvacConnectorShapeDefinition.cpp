#include "math/shapes/HvacConnectorShapeDefinition.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "math/algebra/Helper.h"
#include "math/shapes/DimensionCheck.h"
#include "math/shapes/ExtrudedSolidShapeDefinition.h"
#include "math/shapes/PipingConnectorShapeDefinition.h"

namespace qzr::math {
namespace {

const TreeCell& CellOf(const TreeCell* cell, const char* name) {
    if (cell == nullptr) {
        throw base::ArgumentNullError(name);
    }
    return *cell;
}

double DoubleOf(const TreeCell* cell, const char* name) {
    return Helper::DoubleParseInvariant(CellOf(cell, name).NumericValue());
}

std::int32_t IntOf(const TreeCell* cell, const char* name) {
    return Helper::IntParseInvariant(CellOf(cell, name).NumericValue());
}

}  // namespace

HvacConnectorShapeDefinition::HvacConnectorShapeDefinition(const Body& body) {
    CornerRadius = DoubleOf(body.CornerRadius, "CornerRadius");
    CrossSectionShape = IntOf(body.CrossSectionShape, "CrossSectionShape");
    Depth = DoubleOf(body.Depth, "Depth");
    DimensionBaseOuter = DoubleOf(body.DimensionBaseOuter, "DimensionBaseOuter");
    EndPrep = IntOf(body.EndPrep, "EndPrep");
    FlangeWidth = DoubleOf(body.FlangeWidth, "FlangeWidth");
    FlowDirection = IntOf(body.FlowDirection, "FlowDirection");
    Length = body.Length1();
    PortDepth = DoubleOf(body.PortDepth, "PortDepth");
    PortIndex = IntOf(body.PortIndex, "PortIndex");
    PortStatus = IntOf(body.PortStatus, "PortStatus");
    SymbolDefinition = IntOf(body.SymbolDefinition, "SymbolDefinition");
    Thickness = DoubleOf(body.Thickness, "Thickness");
    Width = DoubleOf(body.Width, "Width");
    Name = body.Name;
    Path = body.Path;
    GlobalScale = body.GlobalScale;
    Aspect = body.Aspect;
    Color = body.Color;
    SetRotation(body.Rotation());
    SetTranslation(body.Translation());
}

void HvacConnectorShapeDefinition::Outlines(std::vector<double>& duct, std::vector<double>& flange) const {
    duct.clear();
    flange.clear();
    if (CrossSectionShape != 1 && CrossSectionShape != 3 && CrossSectionShape != 4) {
        return;
    }
    const double hx = Depth * 0.5;
    const double hy = CrossSectionShape == 4 ? Depth * 0.5 : Width * 0.5;
    const double w = FlangeWidth;
    auto add = [](std::vector<double>& outline, double x, double y) {
        outline.push_back(x);
        outline.push_back(y);
    };
    if (CornerRadius == 0.0 && CrossSectionShape == 1) {
        add(duct, -hx, -hy);
        add(duct, hx, -hy);
        add(duct, hx, hy);
        add(duct, -hx, hy);
        add(flange, -hx - w, -hy - w);
        add(flange, hx + w, -hy - w);
        add(flange, hx + w, hy + w);
        add(flange, -hx - w, hy + w);
        return;
    }
    const double r =
        CrossSectionShape == 3 || CrossSectionShape == 4 ? Depth * 0.5 : std::max(CornerRadius, 0.001);
    double cx = 0.0;
    double cy = 0.0;
    for (int i = 0; i < 36; ++i) {
        // Each quadrant starts with the point that closes the straight side before its arc.
        switch (i) {
            case 0:
                add(duct, hx, r - hy);
                add(flange, hx + w, r - hy);
                cx = hx - r;
                cy = hy - r;
                break;
            case 9:
                add(duct, hx - r, hy);
                add(flange, hx - r, hy + w);
                cx = r - hx;
                cy = hy - r;
                break;
            case 18:
                add(duct, -hx, hy - r);
                add(flange, -hx - w, hy - r);
                cx = r - hx;
                cy = r - hy;
                break;
            case 27:
                add(duct, r - hx, -hy);
                add(flange, r - hx, -hy - w);
                cx = hx - r;
                cy = r - hy;
                break;
            default:
                break;
        }
        const double theta = i * std::numbers::pi / 18.0;
        add(duct, cx + r * std::cos(theta), cy + r * std::sin(theta));
        add(flange, cx + (r + w) * std::cos(theta), cy + (r + w) * std::sin(theta));
    }
}

PseudoMesh HvacConnectorShapeDefinition::GetMesh(int /*quality*/) const {
    const Vector3D& rot = _rotation;
    const Vector3D& t = _translation;
    std::vector<double> duct;
    std::vector<double> flange;
    Outlines(duct, flange);
    if (duct.empty()) {
        return PipingConnectorShapeDefinition::PlaceDummyConnector(GlobalScale, rot.X, rot.Y, rot.Z, t.X, t.Y,
                                                                   t.Z, Color);
    }
    DimensionCheck check("PlaceHvacConnector");
    check.Finite("Depth", Depth).Finite("Width", Width).Finite("FlangeWidth", FlangeWidth);
    check.Finite("CornerRadius", CornerRadius).Finite("Length", Length).Finite("Thickness", Thickness);
    check.Finite("rx", rot.X).Finite("ry", rot.Y).Finite("rz", rot.Z).Finite("tx", t.X).Finite("ty", t.Y);
    check.Finite("tz", t.Z);
    if (!check.Passed()) {
        return {};
    }
    const std::array<PseudoMesh, 2> parts{
        ExtrudedSolidShapeDefinition::PlaceExtrudedSolid(1, Thickness, 0, 0, 0, -Thickness, 0, 0, flange, 0,
                                                         std::nullopt, true, Color),
        ExtrudedSolidShapeDefinition::PlaceExtrudedSolid(1, Length - Thickness, 0, 0, 0, -Length, 0, 0, duct,
                                                         0, std::nullopt, true, Color),
    };
    return MergeMarkerParts(parts, Helper::GetTransformationMatrix(rot, t), Color, true);
}

}  // namespace qzr::math
