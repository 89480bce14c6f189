// Rendering a symbol: the geometry part of the evaluated tree becomes one placed shape definition per
// visible item, with unions, datum points and loops unrolled.

#include <cmath>
#include <functional>
#include <numbers>
#include <string_view>
#include <unordered_map>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "math/algebra/Helper.h"
#include "math/shapes/Aspect.h"
#include "math/shapes/Body.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/ConeShapeDefinition.h"
#include "math/shapes/ConnectorMarkers.h"
#include "math/shapes/CylinderShapeDefinition.h"
#include "math/shapes/EccentricCircularConeShapeDefinition.h"
#include "math/shapes/EccentricRectangularPrismShapeDefinition.h"
#include "math/shapes/EccentricTransitionElementShapeDefinition.h"
#include "math/shapes/ExtrudedSolidShapeDefinition.h"
#include "math/shapes/ExtrudedTextShapeDefinition.h"
#include "math/shapes/HandleMarkers.h"
#include "math/shapes/HvacConnectorShapeDefinition.h"
#include "math/shapes/LineShapeDefinition.h"
#include "math/shapes/PipingConnectorShapeDefinition.h"
#include "math/shapes/PolygonObjectShapeDefinition.h"
#include "math/shapes/RectangularTorusShapeDefinition.h"
#include "math/shapes/RegularPrism.h"
#include "math/shapes/RotationalSolidShapeDefinition.h"
#include "math/shapes/SphereShapeDefinition.h"
#include "math/shapes/SphericalSegmentShapeDefinition.h"
#include "math/shapes/TorusShapeDefinition.h"
#include "math/shapes/TransitionElementShapeDefinition.h"
#include "math/shapes/TriangularSolidShapeDefinition.h"
#include "math/shapes/TruncatedRectangularPrismShapeDefinition.h"
#include "math/shapes/VesselEndShapeDefinition.h"
#include "math/text/NumberText.h"
#include "symbols/Symbol.h"
#include "symbols/SymbolText.h"

namespace qzr::symbols {
namespace {

using math::Body;
using math::Matrix4D;
using math::ShapeDefinition;
using math::TreeCell;
using ShapeFactory = std::function<std::unique_ptr<ShapeDefinition>(const Body&)>;

// Returns a lambda that captures nothing and builds a new T from the body at each call. Wrapping
// it in std::function hides T, so shape classes with unrelated constructors fit into one table.
template <class T>
ShapeFactory Shape() {
    return [](const Body& body) { return std::make_unique<T>(body); };
}

// The table is built on the first call and shared afterwards. Its keys are views of string
// literals, so they stay valid for the whole run. BuildShape looks a node type up here and returns
// no shape for a type without an entry; a new shape class therefore needs a line here.
const std::unordered_map<std::string_view, ShapeFactory>& ShapeFactories() {
    using namespace math;
    static const std::unordered_map<std::string_view, ShapeFactory> factories = {
        {"Box", Shape<BoxShapeDefinition>()},
        {"Cone", Shape<ConeShapeDefinition>()},
        {"Cylinder", Shape<CylinderShapeDefinition>()},
        {"EccentricCircularCone", Shape<EccentricCircularConeShapeDefinition>()},
        {"EccentricRectangularPrism", Shape<EccentricRectangularPrismShapeDefinition>()},
        {"EccentricTransitionElement", Shape<EccentricTransitionElementShapeDefinition>()},
        {"ExtrudedSolid", Shape<ExtrudedSolidShapeDefinition>()},
        {"ExtrudedText", Shape<ExtrudedTextShapeDefinition>()},
        {"HexagonalSolid", Shape<HexagonalSolidShapeDefinition>()},
        {"OctagonalSolid", Shape<OctagonalSolidShapeDefinition>()},
        {"PolygonObject", Shape<PolygonObjectShapeDefinition>()},
        {"RectangularTorus", Shape<RectangularTorusShapeDefinition>()},
        {"RotationalSolid", Shape<RotationalSolidShapeDefinition>()},
        {"Sphere", Shape<SphereShapeDefinition>()},
        {"SphericalSegment", Shape<SphericalSegmentShapeDefinition>()},
        {"Torus", Shape<TorusShapeDefinition>()},
        {"TransitionElement", Shape<TransitionElementShapeDefinition>()},
        {"TriangularSolid", Shape<TriangularSolidShapeDefinition>()},
        {"TruncatedRectangularPrism", Shape<TruncatedRectangularPrismShapeDefinition>()},
        {"VesselEnd", Shape<VesselEndShapeDefinition>()},
        {"Line", Shape<LineShapeDefinition>()},
        {"Point", Shape<PointShapeDefinition>()},
        {"Circle", Shape<CircleShapeDefinition>()},
        {"CentreOfGravity", Shape<CentreOfGravityShapeDefinition>()},
        {"ControlPoint", Shape<ControlPointShapeDefinition>()},
        {"SmartControlPoint", Shape<SmartControlPointShapeDefinition>()},
        {"DatumPoint", Shape<DatumPointShapeDefinition>()},
        {"Operator", Shape<OperatorShapeDefinition>()},
        {"AngularHandle", Shape<AngularHandleShapeDefinition>()},
        {"LinearHandle", Shape<LinearHandleShapeDefinition>()},
        {"CableConnector", Shape<CableConnectorShapeDefinition>()},
        {"CableTrayConnector", Shape<CableTrayConnectorShapeDefinition>()},
        {"ConduitConnector", Shape<ConduitConnectorShapeDefinition>()},
        {"FoundationConnector", Shape<FoundationConnectorShapeDefinition>()},
        {"HangerConnector", Shape<HangerConnectorShapeDefinition>()},
        {"HVACConnector", Shape<HvacConnectorShapeDefinition>()},
        {"PipingConnector", Shape<PipingConnectorShapeDefinition>()},
        {"ElbowPipingConnector", Shape<ElbowPipingConnectorShapeDefinition>()},
        {"SmartPipingConnector", Shape<SmartPipingConnectorShapeDefinition>()},
    };
    return factories;
}

using Cell = TreeCell* Body::*;
// Ties a body member to the name of the node below the port that fills it. The two names may
// differ: IdPort is filled from "ID" and CenterPointOffset from "CptOffset", so neither can be
// derived from the other.
struct PortCell {
    Cell member;
    const char* name;
};

// The port parameters a connector reads, by the uses-port node that names its port.
const std::unordered_map<std::string_view, std::pair<const char*, std::vector<PortCell>>>& PortCells() {
    // The first string of each entry starts with a dot because it is appended directly to the
    // item's path. SetProperties reads that node to learn the port's name, then looks up each
    // listed name below that port.
    static const std::unordered_map<std::string_view, std::pair<const char*, std::vector<PortCell>>> cells = {
        {"CableTrayConnector",
         {".UsesCableTrayPort",
          {{&Body::ActualDepth, "ActualDepth"},
           {&Body::ActualWidth, "ActualWidth"},
           {&Body::LoadDepth, "LoadDepth"},
           {&Body::LoadWidth, "LoadWidth"},
           {&Body::NominalDepth, "NominalDepth"},
           {&Body::NominalWidth, "NominalWidth"},
           {&Body::PortIndex, "PortIndex"}}}},
        {"ConduitConnector",
         {".UsesConduitPort",
          {{&Body::ConduitDiameter, "ConduitDiameter"},
           {&Body::EndPractice, "EndPractice"},
           {&Body::EndPreparation, "EndPreparation"},
           {&Body::EndStandard, "EndStandard"},
           {&Body::HubOutsideDiameter, "HubOutsideDiameter"},
           {&Body::HubThickness, "HubThickness"},
           {&Body::IdPort, "ID"},
           {&Body::Ncd, "NCD"},
           {&Body::NcdUnitType, "NCDUnitType"},
           {&Body::PortIndex, "PortIndex"},
           {&Body::ResourceMgr, "ResourceMgr"},
           {&Body::SchedulePractice, "SchedulePractice"},
           {&Body::ScheduleThickness, "ScheduleThickness"},
           {&Body::WallThickness, "WallThickness"}}}},
        {"CableConnector",
         {".UsesCablePort",
          {{&Body::Area, "Area"},
           {&Body::Diameter, "Diameter"},
           {&Body::IdPort, "ID"},
           {&Body::PortStatus, "PortStatus"},
           {&Body::PortType, "PortType"},
           {&Body::ResourceMgr, "ResourceMgr"},
           {&Body::Subtype, "SubType"},
           {&Body::Terminal, "Terminal"},
           {&Body::Tightness, "Tightness"}}}},
        {"HVACConnector",
         {".UsesHVACPort",
          {{&Body::CornerRadius, "CornerRadius"},
           {&Body::CenterPointOffset, "CptOffset"},
           {&Body::CrossSectionShape, "CrossSectionShape"},
           {&Body::Depth, "Depth"},
           {&Body::DimensionBaseOuter, "DimensionBaseOuter"},
           {&Body::EndPrep, "EndPrep"},
           {&Body::FlangeWidth, "FlangeWidth"},
           {&Body::FlowDirection, "FlowDirection"},
           {&Body::IdPort, "ID"},
           {&Body::PortDepth, "PortDepth"},
           {&Body::PortIndex, "PortIndex"},
           {&Body::PortStatus, "PortStatus"},
           {&Body::SymbolDefinition, "SymbolDefinition"},
           {&Body::Thickness, "Thickness"},
           {&Body::Width, "Width"}}}},
        {"FoundationConnector",
         {".UsesFoundationPort",
          {{&Body::BoltCircleDiameter, "BoltCircleDiameter"},
           {&Body::DefaultFoundation, "DefaultFoundation"},
           {&Body::FootprintOffset, "FootprintOffset"},
           {&Body::HolesDistanceX, "HolesDistanceX"},
           {&Body::HolesDistanceY, "HolesDistanceY"},
           {&Body::HolesNumberX, "HolesNumberX"},
           {&Body::HolesNumberY, "HolesNumberY"},
           {&Body::LinerThickness, "LinerThickness"},
           {&Body::NumberOfHoles, "NumberOfHoles"},
           {&Body::Type, "Type"}}}},
    };
    return cells;
}

// Kept apart from PortCells because the three piping connectors are bound by BindPipingPort, which
// also stores the port key and may skip or create cells.
const std::vector<PortCell>& PipingPortCells() {
    static const std::vector<PortCell> cells = {
        {&Body::TerminationClass, "TerminationClass"},
        {&Body::FlangeOrHubOutsideDiameter, "FlangeOrHubOutsideDiameter"},
        {&Body::FlangeOrHubThickness, "FlangeOrHubThickness"},
        {&Body::PipingInsideDiameter, "PipingInsideDiameter"},
        {&Body::PipingOutsideDiameter, "PipingOutsideDiameter"},
        {&Body::FlangeProjectionOrSocketOffset, "FlangeProjectionOrSocketOffset"},
        {&Body::RaisedFaceOrSocketDiameter, "RaisedFaceOrSocketDiameter"},
        {&Body::SeatingOrGrooveOrSocketDepth, "SeatingOrGrooveOrSocketDepth"}};
    return cells;
}

// ElbowPipingConnector and SmartPipingConnector are absent, so RenderShapes does not turn them
// yellow as it does these six.
constexpr std::string_view kColouredConnectors[] = {"PipingConnector",  "CableTrayConnector",
                                                    "ConduitConnector", "CableConnector",
                                                    "HVACConnector",    "FoundationConnector"};

// Reads the matrix as 16 consecutive elements. Infinite values pass; just NaN is reported.
bool HasNaN(const Matrix4D& m) {
    for (int i = 0; i < 16; ++i) {
        if (std::isnan(m[i])) {
            return true;
        }
    }
    return false;
}

// A whole number of the text, or none.
std::optional<std::int64_t> WholeNumber(const std::string& text) {
    if (!math::Helper::IsNumeric(text)) {
        return std::nullopt;
    }
    const double value = math::Helper::DoubleParseInvariant(text);
    // The bound of 9e15 lies below 2^53, where a double still holds each whole number exactly, so
    // the cast neither rounds nor overflows. "3.0" gives 3, while "2.5", NaN and infinity give
    // none.
    if (!std::isfinite(value) || value != std::floor(value) || std::abs(value) > 9e15) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
}

}  // namespace

// Evaluates the node first, so the result follows the current parameters and loop counter. A NaN
// that gets from here into an item's matrix is stopped in BuildShape.
double Symbol::NodeNumber(const std::string& path) {
    return math::Helper::DoubleParseInvariant(CalculateExpression(path));
}

// Reads the Rotation and Translation groups below the path. Either may be missing: its three
// components are then 0 and are not evaluated. With neither group the angles and offsets are all 0
// and hasPlacement is false. Presence is tested per group, not per component.
Matrix4D Symbol::Placement(const std::string& path, bool& hasPlacement) {
    const bool rotation = Tree.GetById(path + ".Rotation") != nullptr;
    const bool translation = Tree.GetById(path + ".Translation") != nullptr;
    hasPlacement = rotation || translation;
    const auto component = [&](bool present, const char* name) {
        return present ? NodeNumber(path + name) : 0.0;
    };
    return Matrix4D(component(rotation, ".Rotation.X"), component(rotation, ".Rotation.Y"),
                    component(rotation, ".Rotation.Z"), component(translation, ".Translation.X"),
                    component(translation, ".Translation.Y"), component(translation, ".Translation.Z"));
}

// Computes a placement from the item's own dimensions, with PlacementType choosing the formula.
// The result is still relative to the parent, and RenderShapes multiplies it by the parent's
// matrix. A type that is not a whole number becomes -1 and so falls through to itemPlacement.
Matrix4D Symbol::SmartPlacement(const std::string& path, const Matrix4D& itemPlacement) {
    const auto value = [&](const char* name) { return NodeNumber(path + ".Geometry." + name); };
    const double n1 = value("N1"), n2 = value("N2"), n3 = value("N3"), n5 = value("N5"), theta = value("OR1");
    const auto type = WholeNumber(CalculateExpression(path + ".Geometry.PlacementType")).value_or(-1);
    // Keeps the length away from 0 for types 0 and 1. In type 1 a length of 0 would make both
    // arguments of atan2 zero and lose the quarter turn: with N2 = 0 and OR1 = 0 the value 0.0001
    // still gives b = pi/2.
    const double n2p = std::abs(n2) < 0.0001 ? 0.0001 : n2;
    // The remaining leg of a right triangle with hypotenuse a and leg b: 5 and 3 give 4. If b is
    // longer than a the root is NaN, which spreads into the matrix and makes BuildShape reject the
    // item.
    const auto s = [](double a, double b) { return std::sqrt(a * a - b * b); };
    // With N1 = 1, N2 = 5, N3 = 3, N5 = 0 and OR1 = 0, sv is 4, a is 0 and b is atan2(4, 3), about
    // 0.927 radians. The item then sits at (4, 4, 0), turned by b about the third axis.
    const auto general = [&](double n2Used) {
        const double sv = s(n2Used, n3);
        const double a =
            std::atan2(std::sin(-theta) * sv, std::sqrt(std::pow(std::cos(theta) * sv, 2) + n3 * n3));
        const double b = std::atan2(std::cos(theta) * sv, n3);
        return Matrix4D(0, -a, b, n1 + n3, std::cos(theta) * sv - n5 * std::sin(theta),
                        std::sin(-theta) * sv - n5 * std::cos(theta));
    };
    switch (type) {
        case 0:
            return general(n2p);
        case 1: {
            // Here the full length is the leg, so b is a quarter turn whose sign follows
            // cos(theta). N3 takes the part that N5 has in the general formula, and the first
            // coordinate is N1 alone.
            const double sv = std::abs(n2p);
            const double a = std::atan2(std::sin(-theta) * sv, std::abs(std::cos(theta) * sv));
            const double b = std::atan2(std::cos(theta) * sv, 0.0);
            return Matrix4D(0, -a, b, n1, sv * std::cos(theta) - n3 * std::sin(theta),
                            sv * std::sin(-theta) - n3 * std::cos(theta));
        }
        case 2:
            // The only rotation is a half turn when N1 is negative. N2 is used as it stands, since
            // no angle is derived from it.
            return Matrix4D(0, 0, n1 < 0 ? std::numbers::pi : 0.0, n1, n2 * std::cos(theta),
                            n2 * std::sin(-theta));
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
            return general(n2);
        default:
            return itemPlacement;
    }
}

// Points the body's piping cells at the parameters of the port the item names. Without full, the
// SeatingOrGrooveOrSocketDepth member is left as it was. With newCellsWhenMissing, a port that
// does not exist yields separate cells holding "0" instead of looked-up ones.
void Symbol::BindPipingPort(TreeCell& cell, const std::string& path, bool full, bool newCellsWhenMissing) {
    auto* body = cell.Body();
    const auto* uses = GetTreeCell(path + ".UsesPipingPort");
    // Text formulas carry a leading apostrophe, which is not part of the port's name and would
    // break the paths built from the key.
    const std::string key = uses == nullptr ? std::string() : text::Trim(uses->Formula, "'");
    if (auto* piping = dynamic_cast<math::connectors::PipingConnector*>(body)) {
        piping->PipingPortKey = key;
    } else if (auto* elbow = dynamic_cast<math::connectors::ElbowPipingConnector*>(body)) {
        elbow->PipingPortKey = key;
    } else if (auto* smart = dynamic_cast<math::connectors::SmartPipingConnector*>(body)) {
        smart->PipingPortKey = key;
    }
    const bool missing = Tree.GetById("Project.Symbol.Parameters." + key) == nullptr;
    for (const auto& [member, name] : PipingPortCells()) {
        if (!full && std::string_view(name) == "SeatingOrGrooveOrSocketDepth") {
            continue;
        }
        if (newCellsWhenMissing && missing) {
            // The body holds a plain pointer, so the symbol keeps ownership in _ownCells. Each
            // cell is allocated on its own, and its address therefore survives the growth of the
            // container.
            body->*member = _ownCells.emplace_back(std::make_unique<TreeCell>(std::string("0"))).get();
        } else {
            // GetTreeCell also accepts a name relative to the symbol, whereas the Tree.GetById
            // lookup above needs the full id with "Project.Symbol." in front.
            body->*member = GetTreeCell("Parameters." + key + "." + name);
        }
    }
}

// Returns null for a type without a factory or a cell without a body, and throws for a placement
// holding NaN. The factory sees nothing but the body, so the caller must have run SetProperties
// before this.
std::unique_ptr<ShapeDefinition> Symbol::BuildShape(const std::string& type, TreeCell& cell,
                                                    const std::string& path, std::int32_t aspect, Argb color,
                                                    Matrix4D& placement, const Matrix4D& n2,
                                                    const Matrix4D& n3, bool selected) {
    const auto factory = ShapeFactories().find(type);
    if (factory == ShapeFactories().end() || cell.Body() == nullptr) {
        return nullptr;
    }
    if (type == "PipingConnector" || type == "ElbowPipingConnector" || type == "SmartPipingConnector") {
        if (type == "SmartPipingConnector") {
            placement = placement * Matrix4D::Identity;
        }
        // PipingConnector binds all cells and gets zero cells for a missing port,
        // SmartPipingConnector binds all but creates none, and ElbowPipingConnector leaves out the
        // seating depth and creates none.
        BindPipingPort(cell, path, type != "ElbowPipingConnector", type == "PipingConnector");
        // These types have no entry in PortCells, so this call leaves the cells bound just above
        // untouched.
        SetProperties(aspect, color, path, placement, n2, n3, selected, cell);
    }
    // Checked before the shape exists. RenderShapes catches the exception for this item and goes
    // on with its siblings.
    if (HasNaN(placement)) {
        throw base::ArgumentError("The item " + path + " has no valid placement");
    }
    return factory->second(*cell.Body());
}

// Takes one unit, for a loop pass or for a shape, and tells whether one was left. With a limit of
// 3 the first three calls return true and the fourth false. The count stays at 0 after that.
bool Symbol::TakeRenderBudget() {
    if (_renderBudget == 0) {
        return false;
    }
    // The warning belongs to the step from 1 to 0, which happens at most once per rendering, so a
    // large symbol logs it once rather than for each shape left out.
    if (--_renderBudget == 0) {
        core::Logger().LogWarning("The symbol makes more than " + std::to_string(RenderedShapeLimit) +
                                  " shapes and loop passes; the rest is left out");
    }
    return true;
}

// Walks the children of one node in tree order and calls itself for the Geometry of datum points,
// unions and loops, handing down the accumulated matrix. A node that is missing or has no cell
// gives an empty list.
std::vector<std::unique_ptr<ShapeDefinition>> Symbol::RenderShapes(const std::string& nodeName,
                                                                   const Matrix4D& transformationMatrix,
                                                                   const std::string& aspectName) {
    // Only the outermost call refills the budget. Refilling it in nested calls would give each
    // inner loop a full allowance, and two nested loops could multiply their passes.
    if (_renderDepth == 0) {
        _renderBudget = RenderedShapeLimit;
    }
    ++_renderDepth;
    // Lowers the depth on each way out, including an exception such as a loop without a From
    // parameter. A depth left above 0 would keep the next rendering from refilling its budget.
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{_renderDepth};
    std::vector<std::unique_ptr<ShapeDefinition>> shapes;
    const auto append = [&shapes](std::vector<std::unique_ptr<ShapeDefinition>> more) {
        for (auto& shape : more) {
            shapes.push_back(std::move(shape));
        }
    };
    if (nodeName == "Project.Symbol.Parameters") {
        // Code-list parameters only write generated code, and this program keeps no code file.
        return shapes;
    }
    const auto* node = Tree.GetById(nodeName);
    if (node == nullptr || node->AttachedTreeCell() == nullptr) {
        return shapes;
    }
    const Matrix4D& m = transformationMatrix;
    Argb colour{};
    Matrix4D n2 = Matrix4D::Zero;
    Matrix4D n3 = Matrix4D::Zero;
    // The children may change while loops evaluate: walk a copy.
    const auto children = node->AttachedTreeCell()->Children;
    for (auto* child : children) {
        auto* row = child->TreeRow;
        if (row == nullptr) {
            continue;
        }
        const std::string path = row->Id();
        const std::string& type = child->NodeType;
        const bool selected = row->Selected();
        // Depends on ShapeNames having been filled by ShapeNamesInit. With an empty list nothing
        // counts as an item, and the walk just passes through datum points, unions and loops.
        bool item = false;
        for (const auto& name : math::Base::ShapeNames) {
            item = item || name == type;
        }
        bool placed = false;
        if (type == "PolygonObject") {
            const auto polygon = [&](const std::string& name) {
                return Matrix4D(NodeNumber(name + ".Rotation.X"), NodeNumber(name + ".Rotation.Y"),
                                NodeNumber(name + ".Rotation.Z"), NodeNumber(name + ".Translation.X"),
                                NodeNumber(name + ".Translation.Y"), NodeNumber(name + ".Translation.Z"));
            };
            // Both polygon matrices stay relative to the item: they are not multiplied by the
            // parent's matrix, which goes into n alone.
            n2 = polygon(path + ".Geometry.Polygon1");
            n3 = polygon(path + ".Geometry.Polygon2");
        } else if (type == "DatumPoint") {
            // There is no continue here, so a datum point can still produce its own marker below,
            // after the shapes of its children.
            append(RenderShapes(path + ".Geometry", m * Placement(path, placed), aspectName));
        } else if (type == "Union") {
            // The parent's matrix stands on the left, so nested unions add up from the outside in.
            // A union moved by 2 along Z lifts a cylinder at its origin to 0 0 2.
            Matrix4D n = m * Placement(path, placed);
            if (n.Equals(Matrix4D::Zero)) {
                n = Matrix4D::Identity;
            }
            // The union's check mark is not consulted before this call: unchecking a union does
            // not hide its children, which have check marks of their own.
            append(RenderShapes(path + ".Geometry", n, aspectName));
        } else if (type == "ForLoop") {
            // A missing parameter throws outside the try block below, so it ends the whole
            // rendering. A value that is present but not whole counts as 0; a Step of 0.5 thus
            // becomes 0 and the loop renders nothing.
            const auto bound = [&](const char* name) {
                if (Tree.GetById(path + ".Parameters." + name) == nullptr) {
                    throw base::KeyNotFoundError("The loop " + path + " has no " + name + " parameter");
                }
                return WholeNumber(CalculateExpression(path + ".Parameters." + name)).value_or(0);
            };
            const auto from = bound("From");
            const auto to = bound("To");
            const auto step = bound("Step");
            // A step of 0 or less would never reach the end: such a loop renders nothing.
            if (to >= from && step > 0) {
                auto* geometry = Tree.GetById(path + ".Geometry");
                std::int32_t passes = 0;
                // TakeRenderBudget comes last so that a pass refused by the other two conditions
                // costs nothing. From 1 to 10 with Step 4 runs for 1, 5 and 9. The bounds come
                // from WholeNumber, so adding the step cannot overflow 64 bits.
                for (auto i = from; i <= to && passes < MaximumLoopPasses && TakeRenderBudget();
                     i += step, ++passes) {
                    const auto counter = std::to_string(i);
                    _inForLoop = true;
                    ForLoopPosition = static_cast<std::int32_t>(i);
                    // The counter becomes the value of the loop's own cell, which is how formulas
                    // below refer to it: a diameter of 0.1 * Geometry.I is 0.1, 0.2 and 0.3 in the
                    // passes 1 to 3.
                    child->Formula = counter;
                    child->SetNumericValue(counter);
                    SetSpecialNode(path, counter);
                    if (geometry != nullptr) {
                        // Has to run after the counter is stored and before the shapes are
                        // rendered, so that the nodes below are brought up to this pass.
                        CheckChildNodes(*geometry, false);
                    }
                    append(RenderShapes(path + ".Geometry", m, aspectName));
                    FirstRunDone = true;
                    _inForLoop = false;
                    // If no cell depends on the counter, further passes would repeat the same
                    // shapes in the same place. The test follows the rendering, so such a loop
                    // still renders once.
                    if (child->Dependents.empty()) {
                        break;
                    }
                }
            }
            // Also reached when no pass ran or the loop was left early, so the siblings that
            // follow are not evaluated with a stale counter.
            _inForLoop = false;
            ForLoopPosition = 0;
            FirstRunDone = false;
            continue;
        }
        if (!item) {
            continue;
        }
        Matrix4D n = m * Placement(path, placed);
        // Unions and loops have already been handled above and make no shape of their own. For the
        // other items the check mark decides.
        if (!row->Checked() || type == "Union" || type == "ForLoop") {
            continue;
        }
        auto* body = child->Body();
        if (body == nullptr) {
            continue;
        }
        body->Name = text::LastSegment(path);
        body->Path = path;
        // The item's own value is its aspect number: a value of 1 picks the colour stored under 1
        // in the aspect table.
        const auto aspect =
            math::Helper::IntParseInvariant(child->HasNumericValue() ? child->NumericValue() : "");
        if (const auto known = math::Aspect::Color.find(aspect); known != math::Aspect::Color.end()) {
            colour = {known->second.a, known->second.r, known->second.g, known->second.b};
        }
        // Selection wins over the type's colour and is fully opaque, while operators and
        // connectors keep the current alpha. A texture colour found by SetProperties replaces
        // whatever is chosen here.
        if (selected) {
            colour = {255, 255, 127, 0};
        } else if (type == "Operator") {
            colour = {colour.A, 255, 0, 0};
        } else if (text::IsOneOf(type, kColouredConnectors)) {
            colour = {colour.A, 255, 255, 0};
        }
        // The block covers a single item: an exception goes to HandleException and the walk
        // continues with the next child.
        try {
            if (type == "SmartPipingConnector") {
                // Replaces the matrix computed above. The ordinary placement is passed along
                // because SmartPlacement returns it for an unknown PlacementType.
                n = m * SmartPlacement(path, Placement(path, placed));
            }
            SetProperties(aspect, colour, path, n, n2, n3, selected, *child);
            if (_renderBudget == 0) {
                break;
            }
            if (auto shape = BuildShape(type, *child, path, aspect, colour, n, n2, n3, selected)) {
                // A unit is spent just for a shape that was really made. In a loop with one sphere
                // each pass costs two units: with a limit of 5, two spheres are made, and the
                // third pass uses the last unit, so its sphere is left out.
                TakeRenderBudget();
                shapes.push_back(std::move(shape));
            }
        } catch (const std::exception& exception) {
            math::Base::HandleException(exception);
        }
    }
    return shapes;
}

// Copies the evaluated state of an item into its body, from which the shape is then built.
// Exceptions are handled inside, so the caller goes on; members set before the failure keep their
// new values and the later ones stay unchanged.
void Symbol::SetProperties(std::int32_t aspect, Argb color, const std::string& shapeName,
                           const Matrix4D& transformationMatrix, const Matrix4D& transformationMatrix2,
                           const Matrix4D& transformationMatrix3, bool objectSelected, TreeCell& node) {
    auto* body = node.Body();
    if (body == nullptr) {
        return;
    }
    try {
        body->Aspect = aspect;
        body->GlobalScale = GlobalScale;
        body->V =
            Tree.GetById(shapeName + ".Visible") != nullptr ? GetTreeCell(shapeName + ".Visible") : nullptr;
        body->TransformationMatrix = transformationMatrix;
        body->TransformationMatrix2 = transformationMatrix2;
        body->TransformationMatrix3 = transformationMatrix3;
        const std::string colourPath = shapeName + ".Texture.Pigment.Colour.";
        if (Tree.GetById(colourPath + "Red") != nullptr) {
            // The presence of Red makes all three channels required. A channel that is not a whole
            // number throws before SetColor, so the body keeps its previous colour and the
            // bindings further down are not reached.
            const auto channel = [&](const char* name) {
                const auto value = WholeNumber(CalculateExpression(colourPath + name));
                if (!value) {
                    throw base::FormatError("The colour " + colourPath + name + " is not a whole number");
                }
                return *value;
            };
            const auto r = channel("Red"), g = channel("Green"), b = channel("Blue");
            // Clamps before narrowing, because a plain cast to 8 bits would wrap: 300 becomes 255
            // instead of 44, and -5 becomes 0.
            const auto byte = [](std::int64_t v) {
                return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255));
            };
            // Red alone picks the scale. Below 2 the channels are taken as 0 or 1, so 1, 0, 1
            // gives 255, 0, 255; otherwise they are bytes, so 200, 100, 0 stays as it is. Alpha is
            // 255 either way, which drops the alpha of the aspect.
            color = r < 2 ? Argb{255, byte(r * 255), byte(g * 255), byte(b * 255)}
                          : Argb{255, byte(r), byte(g), byte(b)};
        }
        // SetColor takes alpha last, whereas Argb lists it first.
        body->SetColor(color.R, color.G, color.B, color.A);
        body->ShowLocalCoordinates = objectSelected;
        if (const auto ports = PortCells().find(node.NodeType); ports != PortCells().end()) {
            // The formula of the uses-port node is the port's name in apostrophe form: 'P1 leads
            // to Project.Symbol.Parameters.P1.
            const auto* uses = GetTreeCell(shapeName + ports->second.first);
            const std::string port = "Project.Symbol.Parameters." +
                                     (uses == nullptr ? std::string() : text::Trim(uses->Formula, "'"));
            for (const auto& [member, name] : ports->second.second) {
                // A name the port lacks sets the member to null, which also clears a pointer left
                // from an earlier rendering with another port.
                body->*member =
                    Tree.GetById(port + "." + name) != nullptr ? GetTreeCell(port + "." + name) : nullptr;
            }
        } else if (node.NodeType == "AngularHandle" || node.NodeType == "LinearHandle") {
            // Both handle types share this code and differ in the group they read and the limits
            // they fill: Angle goes to A1Max and A1Min, Length to L1Max and L1Min. A missing node
            // gives a null cell.
            const bool angular = node.NodeType == "AngularHandle";
            const std::string group = shapeName + (angular ? ".Angle." : ".Length.");
            const auto at = [&](const char* name) {
                return Tree.GetById(group + name) != nullptr ? GetTreeCell(group + name) : nullptr;
            };
            (angular ? body->A1Max : body->L1Max) = at("Maximum");
            (angular ? body->A1Min : body->L1Min) = at("Minimum");
            body->UsesParameter = at("UsesParameter");
        }
    } catch (const std::exception& exception) {
        math::Base::HandleException(exception);
    }
}

}  // namespace qzr::symbols
