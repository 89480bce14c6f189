// The node loader of a symbol: XML elements become rows of the tree with their cells, item nodes get
// their body, and the parameter nodes below an item are bound to that body's cells.

#include <array>
#include <chrono>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "base/Errors.h"
#include "math/algebra/Helper.h"
#include "math/expressions/Formula.h"
#include "math/shapes/Body.h"
#include "math/symbols/AllowedXmlCombinations.h"
#include "symbols/Resources.h"
#include "symbols/Symbol.h"
#include "symbols/SymbolText.h"

namespace qzr::symbols {
namespace {

using math::Body;
using math::TreeCell;
using math::TreeRow;

// Ids are built by joining the Name attributes with dots, so this is the group Geometry under
// Symbol under the root Project. LoadNodeToTree compares parent keys with it to tell the symbol's
// own geometry group from the Geometry group of an item, a Union or a ForLoop.
constexpr std::string_view kGeometry = "Project.Symbol.Geometry";
constexpr std::string_view kParameters = "Project.Symbol.Parameters";

using BodyFactory = std::function<std::unique_ptr<Body>()>;

// Yields a recipe rather than a body, so each item node that Bind meets gets its own new T and no
// two nodes share one.
template <class T>
BodyFactory Make() {
    return [] { return std::make_unique<T>(); };
}

// This table decides what counts as an item: a node whose type is found here gets a body in Bind
// and becomes the target for the parameters below it. A type that is missing here is handled as a
// plain node.
const std::unordered_map<std::string_view, BodyFactory>& ItemBodies() {
    namespace i = math::items;
    namespace c = math::connectors;
    // Built on the first call and kept for the whole run. The keys are views of string literals,
    // so they stay valid; a key made from a temporary string would dangle.
    static const std::unordered_map<std::string_view, BodyFactory> bodies = {
        {"Box", Make<i::Box>()},
        {"Cone", Make<i::Cone>()},
        {"Cylinder", Make<i::Cylinder>()},
        {"EccentricCircularCone", Make<i::EccentricCircularCone>()},
        {"EccentricRectangularPrism", Make<i::EccentricRectangularPrism>()},
        {"EccentricTransitionElement", Make<i::EccentricTransitionElement>()},
        {"ExtrudedSolid", Make<i::ExtrudedSolid>()},
        {"ExtrudedText", Make<i::ExtrudedText>()},
        {"HexagonalSolid", Make<i::HexagonalSolid>()},
        {"OctagonalSolid", Make<i::OctagonalSolid>()},
        {"PolygonObject", Make<i::PolygonObject>()},
        {"RectangularTorus", Make<i::RectangularTorus>()},
        {"RotationalSolid", Make<i::RotationalSolid>()},
        {"Sphere", Make<i::Sphere>()},
        {"SphericalSegment", Make<i::SphericalSegment>()},
        {"Torus", Make<i::Torus>()},
        {"TransitionElement", Make<i::TransitionElement>()},
        {"TriangularSolid", Make<i::TriangularSolid>()},
        {"TruncatedRectangularPrism", Make<i::TruncatedRectangularPrism>()},
        {"VesselEnd", Make<i::VesselEnd>()},
        {"Line", Make<i::Line>()},
        {"Point", Make<i::Point>()},
        {"Circle", Make<i::Circle>()},
        {"CentreOfGravity", Make<i::CentreOfGravity>()},
        {"ControlPoint", Make<i::ControlPoint>()},
        {"SmartControlPoint", Make<c::SmartControlPoint>()},
        {"DatumPoint", Make<c::DatumPoint>()},
        {"Operator", Make<c::OperatorC>()},
        {"AngularHandle", Make<i::AngularHandle>()},
        {"LinearHandle", Make<i::LinearHandle>()},
        {"CableConnector", Make<c::CableConnector>()},
        {"CableTrayConnector", Make<c::CableTrayConnector>()},
        {"ConduitConnector", Make<c::ConduitConnector>()},
        {"FoundationConnector", Make<c::FoundationConnector>()},
        {"HangerConnector", Make<c::HangerConnector>()},
        {"HVACConnector", Make<c::HvacConnector>()},
        {"PipingConnector", Make<c::PipingConnector>()},
        {"ElbowPipingConnector", Make<c::ElbowPipingConnector>()},
        {"SmartPipingConnector", Make<c::SmartPipingConnector>()},
    };
    return bodies;
}

// LoadNodeToTree accepts these in a Geometry group just when that group is the symbol's own one.
// SmartPipingConnector is left out because it has a rule of its own there: it belongs below a
// DatumPoint.
constexpr std::array<std::string_view, 10> kConnectorTypes = {
    "SmartControlPoint", "PipingConnector", "CableTrayConnector",  "ConduitConnector", "ElbowPipingConnector",
    "CableConnector",    "HVACConnector",   "FoundationConnector", "DatumPoint",       "HangerConnector"};
// In a Geometry group these have a wider choice than the connectors: the symbol's own group, or
// the group of a Union or a ForLoop.
constexpr std::array<std::string_view, 23> kSolidTypes = {"TransitionElement",
                                                          "RotationalSolid",
                                                          "Operator",
                                                          "Sphere",
                                                          "HexagonalSolid",
                                                          "EccentricTransitionElement",
                                                          "PolygonObject",
                                                          "EccentricCircularCone",
                                                          "Cylinder",
                                                          "TruncatedRectangularPrism",
                                                          "Torus",
                                                          "Cone",
                                                          "OctagonalSolid",
                                                          "AngularHandle",
                                                          "EccentricRectangularPrism",
                                                          "ExtrudedText",
                                                          "VesselEnd",
                                                          "RectangularTorus",
                                                          "SphericalSegment",
                                                          "Box",
                                                          "LinearHandle",
                                                          "TriangularSolid",
                                                          "ExtrudedSolid"};
// Outside a "Parameters" node, a port of these types never becomes a new row. It is merged into a
// parent of the same type or dropped.
constexpr std::array<std::string_view, 7> kPortTypes = {"PipingPort",  "CablePort",       "CableTrayPort",
                                                        "ConduitPort", "ElbowPipingPort", "FoundationPort",
                                                        "HangerPort"};

// The body cell a parameter of that name binds to.
TreeCell* Body::*BodyCell(std::string_view name) {
    // D1 is missing on purpose: its target depends on whether it stands in a CircularHole, so Bind
    // decides that itself. The table holds pointers to members, not cells, so one table serves
    // every body.
    static const std::unordered_map<std::string_view, TreeCell* Body::*> cells = {
        {"A1", &Body::A1},           {"A2", &Body::A2},
        {"A3", &Body::A3},           {"D2", &Body::D2},
        {"R1", &Body::R1},           {"L1", &Body::L1},
        {"L2", &Body::L2},           {"L3", &Body::L3},
        {"L4", &Body::L4},           {"L5", &Body::L5},
        {"L6", &Body::L6},           {"L7", &Body::L7},
        {"AR1", &Body::Ar1},         {"AR2", &Body::Ar2},
        {"EndType", &Body::EndType}, {"BSplineDegree", &Body::BSplineDegree}};
    const auto it = cells.find(name);
    // Null tells Bind that the name has no fixed cell and that its special cases have to be tried.
    return it == cells.end() ? nullptr : it->second;
}

// Returns a copy, so callers can rename or retype a node while loading without touching the
// document.
std::string Attribute(shared::XmlNode node, const char* name) {
    return node.attribute(name).as_string();
}

// A collapsed, hidden node that upgrading an old symbol adds.
shared::XmlNode AppendHiddenNode(shared::XmlNode parent, const char* name, const char* type,
                                 const char* value, const char* quantity, const char* format,
                                 const char* space, const char* unit = "") {
    // The node goes to the end of the parent's children in the document itself. LoadNodeToTree
    // calls this before it loads the children, so the new node is then loaded like one that was in
    // the file.
    auto node = parent.append_child("node");
    const std::pair<const char*, const char*> attributes[] = {
        {"Name", name},         {"Type", type},           {"Value", value},
        {"Quantity", quantity}, {"NumberFormat", format}, {"Space", space},
        {"Symbol", unit},       {"Expanded", "False"},    {"Visible", "False"}};
    for (const auto& [attribute, text] : attributes) {
        node.append_attribute(attribute) = text;
    }
    return node;
}

// Zero levels gives the cell itself, and running past the root gives null instead of failing.
// Callers in Bind pass the parent of the new cell, so Ancestor(parent, 3) is four levels above
// that cell.
const TreeCell* Ancestor(const TreeCell* cell, int levels) {
    for (int i = 0; i < levels && cell != nullptr; ++i) {
        cell = cell->Parent;
    }
    return cell;
}

// The group of a handle that holds its limits and its driven parameter.
bool IsHandleLimits(std::string_view handleType, std::string_view groupName) {
    // The handle's type and the group's name must match as a pair: "Angle" under a LinearHandle
    // does not count.
    return (handleType == "LinearHandle" && groupName == "Length") ||
           (handleType == "AngularHandle" && groupName == "Angle");
}

// A null cell gives an empty type, which matches no type name, so the results of Ancestor can be
// compared without a null check first.
std::string TypeOf(const TreeCell* cell) {
    return cell == nullptr ? std::string() : cell->NodeType;
}

bool IsNumberCharacter(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// The shape names are shared by all symbols and are filled by the first one constructed. They must
// be there before loading, because LoadNodeToTree matches node types against them to count shapes.
Symbol::Symbol() {
    if (math::Base::ShapeNames[0].empty()) {
        math::Base::ShapeNamesInit();
    }
    Variants.AddColumn("Name");
    Variants.AddRow()[0] = "Default";
    Variants.AddRow()[0] = "SmartPlant 3D";
}

Symbol::~Symbol() {
    // Bodies point at cells of other rows: drop every row before the cells of this symbol go.
    Tree.ClearItems();
}

// Everything that points into the old tree is reset together with it: the selection, the current
// item, and the colour cells that Bind collected. The reset comes before parsing, so text that
// does not parse leaves an empty tree and not the previous symbol. Nodes loaded before a later
// error stay in the tree.
void Symbol::LoadXml(const std::string& xml, bool upgradeFromOldVersion) {
    Xml = xml;
    Tree.ClearItems();
    _selectedRow = nullptr;
    _currentBodyNode = nullptr;
    ColorAlpha = ColorRed = ColorGreen = ColorBlue = nullptr;
    LightColorAlpha.clear();
    LightColorRed.clear();
    LightColorGreen.clear();
    LightColorBlue.clear();
    ShapeCounter.fill(0);
    try {
        // The document lives only for this block. That is enough, since the rows and cells keep
        // copies of the attribute texts. Going through c_str() ends the text at the first zero
        // character.
        shared::XmlDocument document;
        // Entities are never expanded and no DTD is read: the defaults of the parser.
        const auto result = document.load_string(std::string_view(xml.c_str()));
        if (!result) {
            throw base::FormatError(std::string("The symbol's node XML does not parse: ") +
                                    result.description + " at offset " + std::to_string(result.offset));
        }
        // The null parent marks the root, which skips the checks on allowed nesting and unique
        // names. Its children go through them unless this is an upgrade.
        LoadNodeToTree(nullptr, document.document_element(), upgradeFromOldVersion);
    } catch (const std::exception& exception) {
        math::Base::HandleException(exception, true);
    }
}

// The index is the position in ImageIndex, and the first match wins. An unknown image gives -1, so
// a type without a picture still loads.
std::int32_t Symbol::GetImageIndex(const std::string& key) const {
    const auto it = std::find(ImageIndex.begin(), ImageIndex.end(), key);
    return it == ImageIndex.end() ? -1 : static_cast<std::int32_t>(it - ImageIndex.begin());
}

// The remembered row may have been deleted since it was picked, so its address is only compared
// with the rows in the tree and not followed until it is found there. A selection that is gone
// falls back to the first row, or to null in an empty tree. No selection at all stays null.
math::TreeRow* Symbol::SelectedRow() {
    if (_selectedRow == nullptr) {
        return nullptr;
    }
    bool present = false;
    for (const auto& row : Tree) {
        if (row.get() == _selectedRow) {
            // Being in the list is not enough: looking up the row's id must lead back to this same
            // row, or the callers, which go on with the id, would work on another one.
            present = Tree.GetById(row->Id()) == _selectedRow;
            break;
        }
    }
    if (!present) {
        _selectedRow = Tree.Count() > 0 ? &Tree[0] : nullptr;
    }
    return _selectedRow;
}

// The row must already be in the tree, because it is looked up by id and it owns the new cell. The
// cell's callback captures this symbol's address, so the symbol has to outlive its cells and stay
// where it is in memory.
math::TreeCell* Symbol::AddCell(const std::string& key) {
    auto* row = Tree.GetById(key);
    if (row == nullptr) {
        throw base::KeyNotFoundError("The symbol has no node '" + key + "'");
    }
    row->SetAttachedTreeCell(
        std::make_unique<TreeCell>([this](TreeCell& cell) { return GetStringValue(cell); }));
    return row->AttachedTreeCell();
}

// Splits the digits off the end of the name and counts them up until the key is free below the
// parent. With Box1 and Box2 present, "Box1" becomes "Box3" and "3" is returned. A free "Width"
// keeps its name and returns an empty number; a taken one becomes "Width1". The caller's name is
// changed in place, so the row must be built after this call.
std::string Symbol::UniqueName(const std::string& parentKey, std::string& name) const {
    std::size_t split = name.size();
    while (split > 0 && IsNumberCharacter(name[split - 1])) {
        --split;
    }
    std::string stem = name.substr(0, split);
    std::string number = name.substr(split);
    if (stem.empty()) {
        // A name that is empty or all digits has no stem, so its own number is discarded and the
        // count starts at 1: "42" is tried as "1".
        number = "1";
    }
    while (Tree.GetById(parentKey + "." + stem + number) != nullptr) {
        // An empty number counts as 0, so the first suffix tried is 1. Leading zeros are lost in
        // the conversion: a taken "A01" goes on as "A2".
        number = std::to_string((number.empty() ? 0 : std::stoll(number)) + 1);
    }
    name = stem + number;
    return number;
}

// Carries the values of a port template over to a port that is already in the tree. Direct
// children are matched by name; those without a row or a cell are skipped and no row is added.
// LoadNodeToTree calls this when the port and its parent have the same type.
bool Symbol::MergePort(TreeCell& parent, shared::XmlNode node) {
    const auto parentKey = parent.Key().value_or("");
    for (auto child : node.children()) {
        if (child.type() != shared::XmlNodeType::Element) {
            continue;
        }
        auto* row = Tree.GetById(parentKey + "." + Attribute(child, "Name"));
        if (row == nullptr || row->AttachedTreeCell() == nullptr) {
            continue;
        }
        auto& cell = *row->AttachedTreeCell();
        // The comparison needs the printed form, because LoadNodeToTree stores formulas in that
        // form too; raw text could differ from an equal formula.
        const auto formula = math::Formula(Attribute(child, "Value")).PrettyPrint();
        if (cell.Formula != formula) {
            cell.Formula = formula;
        }
        cell.SetDependentNodesEvaluatedFalse();
        cell.CleanPrecedentsAndDependentsList();
        // The row's display value and status are copied from the cell, so the calculation has to
        // run before them. It also runs when the formula text has not changed.
        CalculateExpression(row->Id());
        row->SetDisplayValue(cell.FormattedValue());
        row->SetStatus(cell.Status);
        Sticky = true;
    }
    return true;
}

// Adds one XML element below parent and then, through LoadChildNodes, everything under it. The
// steps depend on their order: upgrade the old names, refuse what may not stand here, make the
// name unique, add the row, add its cell, bind it, load the children. Returns the digits at the
// end of the final name, or "1" for a root or an upgraded node. A single quote means that no row
// was added.
std::string Symbol::LoadNodeToTree(TreeCell* parent, shared::XmlNode node, bool upgrade) {
    if (!node) {
        return "'";
    }
    if (node.type() != shared::XmlNodeType::Element) {
        return "1";
    }
    // Counts the cells above the new one, which also bounds the recursion through LoadChildNodes.
    // With a limit of 3, a node with two ancestors still loads and one with three throws.
    std::size_t depth = 0;
    for (const TreeCell* up = parent; up != nullptr; up = up->Parent) {
        if (++depth >= MaxNodeDepth) {
            throw base::FormatError("The symbol's nodes nest deeper than " + std::to_string(MaxNodeDepth) +
                                    " levels");
        }
    }
    std::string name = Attribute(node, "Name");
    std::string type = Attribute(node, "Type");
    std::string value = Attribute(node, "Value");

    // Old names are translated before anything reads them, since the type picks the image, the
    // body and the variant column. Names and types change in the local copies only, while added
    // and removed children change the document, where LoadChildNodes will find them.
    if (upgrade) {
        if (name == "Version") {
            value = GetProjectVersion(value);
            type = "Version";
        }
        if (name == "UsesPipePort") {
            name = "UsesPipingPort";
        } else if (name.starts_with("PipePort")) {
            // "PipePort" has eight characters, so the rest is the number: "PipePort3" becomes
            // "PipingPort3". UsesPipePort does not begin that way and is handled above.
            name = "PipingPort" + name.substr(8);
        }
        if (type == "PipePort") {
            type = "PipingPort";
        } else if (type == "VariableNozzle") {
            type = "PipingConnector";
        } else if (type == "Semisphere") {
            type = "SphericalSegment";
        } else if (type.empty()) {
            type = "Text";
        }
        // Counts child nodes of every kind, not just elements, and is taken before any are added.
        // The exact counts below pick out the old layouts, so a node that already has more
        // children is left alone.
        const auto childCount = std::distance(node.children().begin(), node.children().end());
        if (type == "EccentricCircularCone" && childCount == 7) {
            for (const char* ratio : {"AR1", "AR2"}) {
                // The parameters go into the cone's first child, not into the cone itself. Bind
                // still finds the cone, because it searches all the ancestors.
                AppendHiddenNode(node.first_child(), ratio, "Parameter", "1", "number", "0.000", " ");
            }
        } else if (type == "HVACPort") {
            for (auto child = node.first_child(); child;) {
                // The next sibling is fetched first, since a removed child can no longer lead to
                // it.
                auto next = child.next_sibling();
                if (Attribute(child, "Name") == "NozzleLength") {
                    node.remove_child(child);
                }
                child = next;
            }
        } else if (type == "HVACConnector" && childCount == 3) {
            // The group has to exist before its two values can be put into it. When the children
            // are loaded, Bind stores CanBeDeleted in the body's V and L1 in its L1.
            auto geometry = AppendHiddenNode(node, "Geometry", "Geometry", "", "", "", "");
            AppendHiddenNode(geometry, "CanBeDeleted", "LogicalValue", "False", "logical value", "", "");
            AppendHiddenNode(geometry, "L1", "Parameter", "0", "length", "0.000", " ", "m");
        }
    }

    std::string quantity = Attribute(node, "Quantity");
    std::string format = Attribute(node, "NumberFormat");
    std::string space = Attribute(node, "Space");
    std::string unit = Attribute(node, "Symbol");
    // For these three quantities the symbol's own units replace whatever format, unit and spacing
    // the file gives. Only the display changes; the value is not converted.
    if (quantity == "length") {
        format = "0.000", unit = StandardLengthSymbol, space = " ";
    } else if (quantity == "mass") {
        format = "0.000", unit = StandardWeightSymbol, space = " ";
    } else if (quantity == "plane angle") {
        format = "0.0", unit = "\u00b0", space = "";
    }
    if (type == "Vertices") {
        quantity.clear();
        value.clear();
    }
    const std::string visibleText = Attribute(node, "Visible");
    const bool visible = visibleText != "0";
    const bool expanded = Attribute(node, "Expanded") != "0";
    const auto image = GetImageIndex(type + ".png");

    std::string number = "1";
    // An upgraded symbol is taken over as it stands: nesting is not checked and names are not
    // renumbered.
    if (parent != nullptr && !upgrade) {
        const std::string parentType = parent->NodeType;
        const std::string parentKey = parent->Key().value_or("");
        const TreeCell* grand = parent->Parent;
        // The general table gives the first answer. In a Geometry group the rules below replace it
        // for the types they name, and other types keep the table's answer.
        bool allowed = math::AllowedXmlCombinations::IsAllowed(parentType, type);
        if (parentType == "Geometry") {
            if (text::IsOneOf(type, kConnectorTypes)) {
                allowed = parentKey == kGeometry;
            } else if (text::IsOneOf(type, kSolidTypes)) {
                allowed = parentKey == kGeometry || TypeOf(grand) == "Union" || TypeOf(grand) == "ForLoop";
            } else if (type == "CircularHole") {
                allowed = TypeOf(grand) == "ExtrudedSolid";
            } else if (type == "SmartPipingConnector") {
                allowed = TypeOf(grand) == "DatumPoint";
            }
        }
        // A handle's limits and driven parameter: the renderer reads them from the handle's "Length"
        // (linear) or "Angle" (angular) group, so that group and its values are kept.
        if (IsHandleLimits(parentType, name) ||
            (IsHandleLimits(TypeOf(grand), text::LastSegment(parentKey)) && type == "Parameter")) {
            // The first half of the test admits the group itself and the second the parameters in
            // it. Both can only turn a refusal into a permission.
            allowed = true;
        }
        // Tested on the name as it came in. After UniqueName a taken "Parameter1" would be called
        // "Parameter2" and would pass.
        if (parentType == "Parameters" && TypeOf(grand) == "ForLoop" && name == "Parameter1") {
            return "'";
        }
        if (text::IsOneOf(type, kPortTypes) && parentType != "Parameters") {
            // The result is the same single quote whether the port was merged or dropped, because
            // in both cases no row was added.
            if (parentType == type) {
                MergePort(*parent, node);
            }
            return "'";
        }
        // An Operator directly inside another one is refused even if the table allows it.
        if (!allowed || (type == "Operator" && parentType == "Operator")) {
            return "'";
        }
        // Done after all refusals and before the row is built, because the name becomes the last
        // part of the row's id.
        number = UniqueName(parentKey, name);
    }

    auto row = std::make_unique<TreeRow>();
    const bool root = parent == nullptr;
    const std::string parentKey = root ? std::string() : parent->Key().value_or("");
    row->SetName(name);
    row->SetParentId(root ? "0" : parentKey);
    // A child's id extends its parent's, so the id spells the full path: "Project" gives
    // "Project.Symbol". The comparisons with kGeometry and kParameters and the lookups in
    // MergePort rely on this form.
    row->SetId(root ? name : parentKey + "." + name);
    row->SetImageIndex(image);
    row->SetSelectImageIndex(image);
    // The tree owns the row from here on. It has to be added now, because AddCell finds it by its
    // id.
    auto& added = Tree.Add(std::move(row));
    if (!root && (parentKey == kGeometry || parentKey == kParameters)) {
        // The new row becomes the current one; its display is not marked as picked, so the loaded
        // items do not all render in the selection colour.
        _selectedRow = &added;
    }
    // The list of vertices has just grown, so a result worked out for the group earlier no longer
    // holds.
    if (!root && parent->NodeType == "Vertices") {
        parent->SetEvaluated(false);
    }

    auto* cell = AddCell(added.Id());
    added.SetChecked(base::Ascii::Lower(visibleText) == "-1" || base::Ascii::Lower(visibleText) == "true");
    cell->TreeRow = &added;
    cell->NodeType = type;
    cell->Quantity = quantity;
    cell->NumberFormat = format;
    cell->Space = space;
    cell->Symbol = unit;
    cell->SetNumericValue("0");

    // Runs before the children are loaded, so that an item is already the current body node when
    // its parameters arrive. The cell's own Parent is not set yet, which is why the parent is
    // passed in.
    Bind(*cell, name, type, parent);

    cell->Formula = math::Formula(value).PrettyPrint();
    cell->Parent = parent;
    if (parent != nullptr) {
        parent->Children.push_back(cell);
    }
    // Parameters are counted like the other shape names but are not marked with Checked, so their
    // row follows the visible flag below.
    for (std::size_t i = 0; i < math::Base::ShapeNameCount; ++i) {
        if (math::Base::ShapeNames[i] == type) {
            ++ShapeCounter[i];
            if (type != "Parameter") {
                cell->Checked = 1;
            }
        }
    }
    if (cell->Checked != 1) {
        added.SetChecked(visible);
    }
    if (expanded) {
        added.SetExpanded(true);
    }

    // Each entry holds a fixed value and a prefix. An empty value means that the node's own number
    // is used: "PipingPort2" gives a column with "2" and the prefix "PP:", while a HangerPort has
    // "Route" whatever its number is.
    static const std::unordered_map<std::string_view, std::pair<std::string_view, std::string_view>>
        kColumns = {{"SmartControlPoint", {"", "SCP:"}}, {"CablePort", {"", "CP:"}},
                    {"CableTrayPort", {"", "CTP:"}},     {"HVACPort", {"", "HP:"}},
                    {"PipingPort", {"", "PP:"}},         {"ConduitPort", {"", "COP:"}},
                    {"FoundationPort", {"", "FP:"}},     {"HangerPort", {"Route", "HAP:"}},
                    {"DatumPoint", {"", "DP:"}},         {"WritebackParameter", {"0", ""}}};
    if (const auto column = kColumns.find(type); column != kColumns.end()) {
        const auto& [fixedValue, prefix] = column->second;
        AddVariantColumn(name, fixedValue.empty() ? number : std::string(fixedValue), std::string(prefix));
    } else if ((type == "Parameter" || type == "Text") && parentKey == kParameters) {
        // Plain parameters and texts get a column only directly below the symbol's own Parameters
        // group, so the dimensions of the items do not become variant columns.
        AddVariantColumn(name, "0", "");
    }

    LoadChildNodes(*cell, node, upgrade);
    return number;
}

// Text and comments between the elements are passed over. The results are ignored: a refused child
// is left out with everything below it, and its siblings still load.
void Symbol::LoadChildNodes(TreeCell& cell, shared::XmlNode node, bool upgrade) {
    for (auto child : node.children()) {
        if (child.type() == shared::XmlNodeType::Element) {
            LoadNodeToTree(&cell, child, upgrade);
        }
    }
}

// Connects a new cell to the body that will read it. An item node gets a new body and becomes the
// current one; any other node is stored in the current body by its type and name. Bodies hold
// plain pointers to cells that the rows own. Where a body has a single slot, the cell loaded last
// takes it.
void Symbol::Bind(TreeCell& cell, const std::string& name, const std::string& type, TreeCell* parent) {
    if (const auto factory = ItemBodies().find(type); factory != ItemBodies().end()) {
        cell.SetBody(factory->second());
        _currentBodyNode = &cell;
        return;
    }
    // Parameters bind to the item they stand under; one outside every item (a symbol parameter) binds
    // to none.
    Body* body = nullptr;
    // Just the item loaded last is considered, and it must be among the ancestors. Without that
    // test, a symbol parameter loaded after an item would end up in that item's body.
    for (const TreeCell* up = parent; up != nullptr; up = up->Parent) {
        if (up == _currentBodyNode) {
            body = _currentBodyNode->Body();
            break;
        }
    }
    const auto keyOf = [](const TreeCell* c) { return c == nullptr ? std::string() : c->Key().value_or(""); };
    if (type == "Parameter") {
        // Colours are handled before the body is required, since background and lighting are not
        // items and have none. The return also keeps a colour that belongs to neither from
        // reaching the body's cells.
        if (name == "Alpha" || name == "Red" || name == "Green" || name == "Blue") {
            if (TypeOf(Ancestor(parent, 3)) == "Background") {
                (name == "Alpha"   ? ColorAlpha
                 : name == "Red"   ? ColorRed
                 : name == "Green" ? ColorGreen
                                   : ColorBlue) = &cell;
            }
            // There is one background but there can be several lights, so these cells are
            // collected in lists, in the order in which they are loaded.
            if (TypeOf(Ancestor(parent, 2)) == "Lighting") {
                (name == "Alpha"   ? LightColorAlpha
                 : name == "Red"   ? LightColorRed
                 : name == "Green" ? LightColorGreen
                                   : LightColorBlue)
                    .push_back(&cell);
            }
            return;
        }
        if (body == nullptr) {
            return;
        }
        // For an id ending in "Polygon2.A.B.C.X", parent is C and three levels above it is
        // Polygon2. AddTreeItem relies on the same depth when it adds a vertex to both polygons.
        const bool inPolygon2 = keyOf(Ancestor(parent, 3)).ends_with(".Polygon2");
        if (auto member = BodyCell(name)) {
            body->*member = &cell;
        } else if (name == "D1") {
            // The D1 of a hole must not replace that of the solid around it, so it goes into the
            // list of holes. The CircularHole is two levels above the cell.
            if (TypeOf(Ancestor(parent, 1)) == "CircularHole") {
                body->CHoles.push_back(&cell);
            } else {
                body->D1 = &cell;
            }
        } else if (name == "UsesPipingPort" || name == "UsesCablePort" || name == "UsesCableTrayPort" ||
                   name == "UsesConduitPort" || name == "UsesFoundationPort") {
            body->ConnectorName = &cell;
        } else if ((name == "X" || name == "Y" || name == "Z") && parent->NodeType == "XYZVector") {
            (inPolygon2 ? body->Vertices2 : body->Vertices).push_back(&cell);
        } else if (name == "U" || name == "V") {
            if (inPolygon2) {
                body->Vertices2.push_back(&cell);
            } else if (parent->NodeType == "UVVector") {
                body->Vertices.push_back(&cell);
                // Shorter keys come first, which puts numbers in counting order: a key ending in
                // "10.U" follows one ending in "2.U", though plain text order would reverse them.
                // Keys of equal length are compared as text, so the U and V of one vertex stay
                // next to each other, U first.
                std::stable_sort(body->Vertices.begin(), body->Vertices.end(), [](TreeCell* a, TreeCell* b) {
                    const auto ka = a->Key().value_or("");
                    const auto kb = b->Key().value_or("");
                    return ka.size() != kb.size() ? ka.size() < kb.size() : ka < kb;
                });
            } else {
                // A U or V outside a UVVector joins the same list as the D1 of the holes, so that
                // list mixes both in loading order.
                body->CHoles.push_back(&cell);
            }
        }
    } else if (type == "LogicalValue") {
        // The name is not looked at: whatever logical value stands below the item fills V.
        if (body != nullptr) {
            body->V = &cell;
        }
    } else if (type == "Text" && body != nullptr) {
        if (name == "UsesHVACPort" || name == "UsesHangerPort") {
            body->ConnectorName = &cell;
        } else if (name == "Text") {
            body->T1 = &cell;
        }
    }
}

// Adds one XML node below the named row, or below the selected row if the name is empty. Unlike
// LoadXml, it lets errors pass to the caller; AddTreeItem catches them. The result is that of
// LoadNodeToTree.
std::string Symbol::Paste(const std::string& targetNodeName, const std::string& xml) {
    shared::XmlDocument document;
    if (!document.load_string(std::string_view(xml.c_str()))) {
        throw base::FormatError("A node template does not parse");
    }
    TreeCell* target = nullptr;
    if (targetNodeName.empty()) {
        if (auto* selected = SelectedRow()) {
            target = selected->AttachedTreeCell();
        }
    } else if (auto* row = Tree.GetById(targetNodeName)) {
        target = row->AttachedTreeCell();
    }
    const auto result = LoadNodeToTree(target, document.document_element(), false);
    // Replaces the selection made during loading, which is a direct child of the symbol's groups,
    // with the row of the item loaded last, which may lie deeper.
    if (_currentBodyNode != nullptr && _currentBodyNode->TreeRow != nullptr) {
        _selectedRow = _currentBodyNode->TreeRow;
    }
    Sticky = true;
    return result;
}

// Turns the name of a node type into a template and pastes it below the parent. Each group of
// names has its own way to pick or adapt the template, and each ends in a return; a name that no
// group knows changes nothing. "Current" stands for the selected row and does nothing when there
// is none.
void Symbol::AddTreeItem(const std::string& keyParent, const std::string& keyChild) {
    try {
        std::string parentKey = keyParent;
        if (parentKey == "Current") {
            auto* selected = SelectedRow();
            if (selected == nullptr) {
                return;
            }
            parentKey = selected->Id();
        }
        // For these types one stored template fits every case. Paste can use it unchanged because
        // LoadNodeToTree renumbers a name that is already taken.
        static const std::array<std::string_view, 43> kSameName = {"SmartControlPoint",
                                                                   "CablePort",
                                                                   "TransitionElement",
                                                                   "RotationalSolid",
                                                                   "Parameter",
                                                                   "Operator",
                                                                   "Sphere",
                                                                   "HexagonalSolid",
                                                                   "EccentricTransitionElement",
                                                                   "PolygonObject",
                                                                   "EccentricCircularCone",
                                                                   "Cylinder",
                                                                   "TruncatedRectangularPrism",
                                                                   "HangerPort",
                                                                   "Text",
                                                                   "Torus",
                                                                   "ControlPoint",
                                                                   "Cone",
                                                                   "OctagonalSolid",
                                                                   "AngularHandle",
                                                                   "Circle",
                                                                   "Union",
                                                                   "CableTrayPort",
                                                                   "CodeListParameter",
                                                                   "HVACPort",
                                                                   "EccentricRectangularPrism",
                                                                   "Line",
                                                                   "ExtrudedText",
                                                                   "CentreOfGravity",
                                                                   "CircularHole",
                                                                   "VesselEnd",
                                                                   "RectangularTorus",
                                                                   "SphericalSegment",
                                                                   "ConduitPort",
                                                                   "Box",
                                                                   "DatumPoint",
                                                                   "LinearHandle",
                                                                   "FoundationPort",
                                                                   "TriangularSolid",
                                                                   "Point",
                                                                   "ExtrudedSolid",
                                                                   "ForLoop",
                                                                   "WritebackParameter"};
        if (text::IsOneOf(keyChild, kSameName)) {
            // The template is stored with a capital B that the node type does not have, so the key
            // needs its own spelling.
            const auto key = keyChild == "WritebackParameter" ? std::string("WriteBackParameter") : keyChild;
            if (const auto xml = Resources::Get(key)) {
                Paste(parentKey, *xml);
            }
            return;
        }
        if (keyChild == "PipingPort") {
            // Termination classes 15, 10 and 5 have their own templates, and any other value takes
            // "PipingPort10".
            const char* key = PipingConnectorTerminationClass == 15   ? "PipingPort115"
                              : PipingConnectorTerminationClass == 10 ? "PipingPort110"
                              : PipingConnectorTerminationClass == 5  ? "PipingPort15"
                                                                      : "PipingPort10";
            Paste(parentKey, Resources::Get(key).value_or(""));
            return;
        }
        if (keyChild == "Project") {
            const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
            std::tm local{};
            localtime_r(&now, &local);
            // The date takes ten characters and a closing zero, so 16 is enough.
            char today[16];
            std::strftime(today, sizeof today, "%Y-%m-%d", &local);
            shared::XmlDocument document;
            document.load_string(
                text::Replace(Resources::Get("Project").value_or(""), "yyyy-MM-dd", today).c_str());
            // Loaded as a root, so no selected row is needed. The nodes below it are still checked
            // and numbered, because this is not an upgrade.
            LoadNodeToTree(nullptr, document.document_element(), false);
            Sticky = true;
            return;
        }
        if (keyChild == "XYZVector" || keyChild == "UVVector") {
            // The position of the selected row picks the template, not which of the two vector
            // names was asked for. With no selection both ancestor tests fail and the UVVector
            // template is used.
            const auto* selected = SelectedRow();
            const TreeCell* cell = selected == nullptr ? nullptr : selected->AttachedTreeCell();
            if (TypeOf(Ancestor(cell, 2)) == "Line") {
                Paste(parentKey, Resources::Get("XYZVector").value_or(""));
            } else if (TypeOf(Ancestor(cell, 4)) == "PolygonObject") {
                // Both polygons get the vertex: the third-last path segment names the polygon.
                const auto at = [&] {
                    // Searches backwards for the second dot, which ends the third-last segment. In
                    // "A.Polygon1.B.C" it is at index 10, and the character before it, at 9, is
                    // the polygon's digit.
                    std::size_t dots = 0;
                    for (std::size_t i = parentKey.size(); i-- > 0;) {
                        if (parentKey[i] == '.' && ++dots == 2) {
                            return i;
                        }
                    }
                    return std::string::npos;
                }();
                if (at != std::string::npos && at > 0) {
                    for (char polygon : {'1', '2'}) {
                        // Each round starts from a fresh copy of the parent's key, so both
                        // vertices go to the same place in their polygon even though Paste may
                        // move the selection.
                        auto key = parentKey;
                        key[at - 1] = polygon;
                        Paste(key, Resources::Get("XYZVector").value_or(""));
                    }
                }
            } else {
                Paste(parentKey, Resources::Get("UVVector").value_or(""));
            }
            return;
        }
        // The number is how many rows one connector of that type adds, and the name is the port
        // its template refers to. The number has to match the template, or the count of existing
        // connectors below goes wrong.
        static const std::unordered_map<std::string_view, std::pair<int, std::string_view>> kConnectors = {
            {"PipingConnector", {14, "PipingPort"}},      {"ElbowPipingConnector", {14, "PipingPort"}},
            {"SmartPipingConnector", {14, "PipingPort"}}, {"CableTrayConnector", {10, "CableTrayPort"}},
            {"ConduitConnector", {10, "ConduitPort"}},    {"CableConnector", {10, "CablePort"}},
            {"HVACConnector", {10, "HVACPort"}},          {"FoundationConnector", {10, "FoundationPort"}},
            {"HangerConnector", {10, "HangerPort"}}};
        if (const auto connector = kConnectors.find(keyChild); connector != kConnectors.end()) {
            // The prefix has no number, so it matches every connector of this type below the
            // parent along with all the rows under them. SmartPipingConnector is not counted as a
            // PipingConnector, because the match starts right after the parent's dot.
            const auto prefix = parentKey + "." + keyChild;
            std::size_t rows = 0;
            for (const auto& row : Tree) {
                rows += row->Id().starts_with(prefix) ? 1 : 0;
            }
            // Two cable connectors make 20 rows, and 20 / 10 + 1 = 3, so the third one refers to
            // "CablePort3" where its template says "CablePort1".
            const auto n = rows / static_cast<std::size_t>(connector->second.first) + 1;
            const std::string port(connector->second.second);
            Paste(parentKey,
                  text::Replace(Resources::Get(keyChild).value_or(""), port + "1", port + std::to_string(n)));
        }
    } catch (const std::exception& exception) {
        math::Base::HandleException(exception);
    }
}

}  // namespace qzr::symbols
