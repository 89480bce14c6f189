/*
 * Builds node XML for the building blocks of a symbol and hands it out by key. Small functions
 * describe single parameters, others wrap them into groups, items, ports and connectors, and one
 * table built on first use keeps the finished text. Lookups then only read that table and copy
 * from it. Text is joined without escaping, so names and values written here must already be valid
 * inside an XML attribute.
 */
#include "symbols/Resources.h"

#include <map>

namespace qzr::symbols {
namespace {

// The four attributes that differ from node to node; Node() uses it for containers and items as
// well as for parameters. It is filled by position, and the pointers are not owned: they must be
// non-null and stay valid until Node() has run, which string literals do.
struct Parameter {
    const char* name;
    const char* type;
    const char* value;
    const char* quantity;
};

// The value is text copied unchanged into the XML. Leaving it out gives 0.1, not zero, so a length
// that should start at zero has to say "0".
constexpr Parameter Length(const char* name, const char* value = "0.1") {
    return {name, "Parameter", value, "length"};
}
constexpr Parameter Angle(const char* name, const char* value = "0") {
    return {name, "Parameter", value, "plane angle"};
}
constexpr Parameter Number(const char* name, const char* value = "0") {
    return {name, "Parameter", value, "number"};
}
// Nothing is added to the value: a caller that wants the leading apostrophe, as in "'mm", writes
// it itself, and connectors pass their port name without one.
constexpr Parameter Word(const char* name, const char* value) {
    return {name, "Text", value, ""};
}

// Writes the node and puts the already finished XML of its children inside, so trees are built
// from the inside out. Length("L1") becomes a node with Name="L1" Type="Parameter" Value="0.1"
// Quantity="length" NumberFormat="0.000".
std::string Node(const Parameter& p, const std::string& children = {}) {
    // The quantity is made a std::string because comparing two char pointers would compare
    // addresses. The parentheses keep the whole choice as one operand of the joining.
    std::string xml = std::string("<node Name=\"") + p.name + "\" Type=\"" + p.type + "\" Value=\"" +
                      p.value + "\" Quantity=\"" + p.quantity + "\" NumberFormat=\"" +
                      (std::string(p.quantity) == "length" ? "0.000" : "") +
                      "\" Space=\"\" Symbol=\"\" Visible=\"-1\" Expanded=\"0\"";
    // Without children the tag closes itself, so an empty container such as Geometry is still
    // present in the XML.
    return children.empty() ? xml + "/>" : xml + ">" + children + "</node>";
}

// A container with no value or quantity of its own, holding leaf parameters in the order given.
// Containers that hold other containers call Node() directly with joined text.
std::string Group(const char* name, const char* type, const std::vector<Parameter>& parameters) {
    std::string children;
    for (const auto& p : parameters) {
        children += Node(p);
    }
    return Node({name, type, "", ""}, children);
}

// Rotation and Translation both have children X, Y and Z; only the parent tells them apart. The
// angles rely on their default of 0, while the lengths must pass "0" to avoid 0.1.
std::string Placement() {
    return Group("Rotation", "Rotation", {Angle("X"), Angle("Y"), Angle("Z")}) +
           Group("Translation", "Translation", {Length("X", "0"), Length("Y", "0"), Length("Z", "0")});
}

// An item: its aspect as value, its dimensions, placement and visibility.
std::string Item(const char* type, const std::vector<Parameter>& dimensions, const std::string& extra = {}) {
    // Dimensions come first and extra follows them inside the same Geometry node, which is how
    // Line gets D1 and then Vertices.
    std::string geometry;
    for (const auto& p : dimensions) {
        geometry += Node(p);
    }
    // The type also serves as the node's name. The Visible child added here is a node with its own
    // value, separate from the Visible attribute that Node() writes on every node.
    return Node({type, type, "1", "Aspect"}, Node({"Geometry", "Geometry", "", ""}, geometry + extra) +
                                                 Placement() +
                                                 Node({"Visible", "LogicalValue", "-1", "logical value"}));
}

// Unlike an item, a port has no aspect value, Geometry or placement: its fields are direct
// children.
std::string Port(const char* type, const std::vector<Parameter>& fields) {
    return Group(type, type, fields);
}

// Only the termination class varies between piping ports. Its pointer is stored in the result, so
// the argument must outlive the returned vector.
std::vector<Parameter> PipingPortFields(const char* terminationClass) {
    // NPD is a plain number, 50, whose unit stands beside it in NPDUnitType; the diameters are
    // lengths and carry their quantity themselves.
    return {Word("Name", "'"),
            Number("EndPractice"),
            Number("EndPreparation"),
            Number("EndStandard"),
            Length("FlangeOrHubOutsideDiameter", "0.15"),
            Length("FlangeOrHubThickness", "0.02"),
            Length("FlangeOrMechanicalGrooveWidth", "0"),
            Length("FlangeProjection", "0"),
            Length("FlangeProjectionOrSocketOffset", "0"),
            Number("FlowDirection", "3"),
            Number("ID"),
            Length("LinerThicknessAtFaceOfFlange", "0"),
            Length("LinerThicknessAtInsideDiameter", "0"),
            Number("NPD", "50"),
            Word("NPDUnitType", "'mm"),
            Length("PipingInsideDiameter", "0.05"),
            Length("PipingOutsideDiameter", "0.06"),
            Number("PipingPointBasis", "15"),
            Number("PortIndex", "1"),
            Word("PressureRating", "'0"),
            Length("RaisedFaceOrSocketDiameter", "0.1"),
            Number("RatingPractice"),
            Length("ReinforcedWallThickness", "0"),
            Number("SchedulePractice"),
            Number("ScheduleThickness"),
            Length("SeatingDepth", "0"),
            Length("SeatingOrGrooveOrSocketDepth", "0"),
            Number("TerminationClass", terminationClass),
            Number("TerminationSubClass"),
            Length("WallThicknessOrGrooveSetback", "0")};
}

// The first child, named by usesName, holds the name of the port as text; nothing here checks that
// such a port exists. Geometry and placement follow, without the Visible child that Item() adds.
std::string Connector(const char* type, const char* usesName, const char* port) {
    return Node(
        {type, type, "1", "Aspect"},
        Node(Word(usesName, port)) + Group("Geometry", "Geometry", {Length("L1", "0.05")}) + Placement());
}

// The transparent comparator std::less<> lets Get() search with a string_view without building a
// string. The returned reference stays valid until the static table is destroyed at program exit.
const std::map<std::string, std::string, std::less<>>& Templates() {
    // The lambda fills a local map and returns it, so the table can be const from the start. The
    // language runs this initialisation once, even when several threads make the first call
    // together.
    static const std::map<std::string, std::string, std::less<>> templates = [] {
        std::map<std::string, std::string, std::less<>> t;
        // Gives a Box node with value 1, its Geometry holding L1, L2 and L3 at 0.1 each, then
        // Rotation, Translation and Visible.
        t["Box"] = Item("Box", {Length("L1"), Length("L2"), Length("L3")});
        t["Cone"] = Item("Cone", {Length("L1"), Length("D1"), Length("D2", "0.05")});
        t["Cylinder"] = Item("Cylinder", {Length("L1"), Length("D1")});
        t["EccentricCircularCone"] = Item(
            "EccentricCircularCone", {Length("L1"), Length("D1"), Length("D2", "0.05"), Length("L2", "0"),
                                      Length("L3", "0"), Number("AR1", "1"), Number("AR2", "1")});
        t["EccentricRectangularPrism"] =
            Item("EccentricRectangularPrism", {Length("L1"), Length("L2"), Length("L3"), Length("L4", "0.05"),
                                               Length("L5", "0.05"), Length("L6", "0"), Length("L7", "0")});
        t["EccentricTransitionElement"] =
            Item("EccentricTransitionElement",
                 {Length("L1"), Length("L2"), Length("L3"), Length("D1"), Length("L4", "0")});
        // Vertices goes in as an empty container next to L1, so the template starts without any
        // points.
        t["ExtrudedSolid"] = Item("ExtrudedSolid", {Length("L1")}, Node({"Vertices", "Vertices", "", ""}));
        t["ExtrudedText"] =
            Item("ExtrudedText", {Length("L1", "0.1"), Length("L2", "0.01"), Word("Text", "'Text")});
        t["HexagonalSolid"] = Item("HexagonalSolid", {Length("L1"), Length("D1")});
        t["OctagonalSolid"] = Item("OctagonalSolid", {Length("L1"), Length("D1")});
        t["PolygonObject"] = Item("PolygonObject", {Length("L1")});
        t["RectangularTorus"] =
            Item("RectangularTorus", {Length("R1"), Length("L1"), Length("L2"), Angle("A1", "1.5708")});
        t["RotationalSolid"] = Item("RotationalSolid", {Angle("A1", "6.2832"), Number("BSplineDegree", "1")},
                                    Node({"Vertices", "Vertices", "", ""}));
        t["Sphere"] = Item("Sphere", {Length("D1")});
        t["SphericalSegment"] = Item("SphericalSegment", {Length("D1"), Length("L1", "0.05")});
        t["Torus"] = Item("Torus", {Length("R1"), Length("D1", "0.05"), Angle("A1", "1.5708")});
        t["TransitionElement"] =
            Item("TransitionElement", {Length("L1"), Length("L2"), Length("L3"), Length("D1")});
        t["TriangularSolid"] = Item("TriangularSolid", {Length("L1"), Length("L2", "0.05"), Length("L3")});
        t["TruncatedRectangularPrism"] =
            Item("TruncatedRectangularPrism",
                 {Length("L1"), Length("L2"), Length("L3"), Length("L4", "0.05"), Length("L5", "0.05")});
        t["VesselEnd"] = Item("VesselEnd", {Length("D1"), Length("L1", "0.05"), Number("EndType", "1")});
        t["Line"] = Item("Line", {Length("D1", "0.005")}, Node({"Vertices", "Vertices", "", ""}));
        // Built by hand because Item() would write a Geometry node even with no dimensions.
        t["Point"] = Node({"Point", "Point", "1", "Aspect"},
                          Placement() + Node({"Visible", "LogicalValue", "-1", "logical value"}));
        t["Circle"] = Item("Circle", {Length("D1")});
        t["CentreOfGravity"] =
            Node({"CentreOfGravity", "CentreOfGravity", "1", "Aspect"},
                 Group("Translation", "Translation", {Length("X", "0"), Length("Y", "0"), Length("Z", "0")}));
        t["ControlPoint"] = Item("ControlPoint", {Length("D1", "0.02")});
        t["SmartControlPoint"] = Item("SmartControlPoint", {Length("D1", "0.02")});
        // Has an empty Geometry and a placement but no Visible child, so Item() does not fit.
        t["DatumPoint"] = Node({"DatumPoint", "DatumPoint", "1", "Aspect"},
                               Node({"Geometry", "Geometry", "", ""}) + Placement());
        t["Operator"] = Item("Operator", {Length("L1", "0.3"), Length("D1", "0.2")});
        t["AngularHandle"] = Node({"AngularHandle", "AngularHandle", "1", "Aspect"}, Placement());
        t["LinearHandle"] = Node({"LinearHandle", "LinearHandle", "1", "Aspect"}, Placement());
        // Value and quantity are empty: a union carries no aspect of its own. The members nest
        // inside the Geometry node.
        t["Union"] = Node({"Union", "Union", "", ""}, Node({"Geometry", "Geometry", "", ""}) + Placement());
        // The node is named I, not ForLoop, because expressions reach the counter through the
        // loop's name, as in Geometry.I.
        t["ForLoop"] = Node(
            {"I", "ForLoop", "1", "number"},
            Group("Parameters", "Parameters", {Number("From", "1"), Number("To", "3"), Number("Step", "1")}) +
                Node({"Geometry", "Geometry", "", ""}));
        // Placed by U and V alone, with no third coordinate and no Rotation, so Placement() is not
        // used.
        t["CircularHole"] =
            Node({"CircularHole", "CircularHole", "", ""},
                 Group("Geometry", "Geometry", {Length("D1", "0.02")}) +
                     Group("Translation", "Translation", {Length("U", "0"), Length("V", "0")}));
        t["Parameter"] = Node(Length("L1"));
        t["Text"] = Node(Word("Text", "'"));
        // Key and type differ in the case of one letter, and lookups respect case: only the
        // spelling with a capital B finds this entry.
        t["WriteBackParameter"] = Node({"Result", "WritebackParameter", "0", "length"});
        // Group() would leave the node's own value and quantity empty; this one needs "0" and
        // "number" besides its two children.
        t["CodeListParameter"] = Node({"CodeList", "CodeListParameter", "0", "number"},
                                      Node(Word("TableName", "'")) + Node(Number("ValueID", "0")));
        t["XYZVector"] =
            Group("Vertex1", "XYZVector", {Length("X", "0"), Length("Y", "0"), Length("Z", "0")});
        t["UVVector"] = Group("Vertex1", "UVVector", {Length("U", "0"), Length("V", "0")});
        // The number in a key is not always the termination class: PipingPort15 passes 5 and
        // PipingPort115 passes 15. All four nodes are named PipingPort, so the XML does not tell
        // which key produced it.
        t["PipingPort10"] = Port("PipingPort", PipingPortFields("10"));
        t["PipingPort110"] = Port("PipingPort", PipingPortFields("10"));
        t["PipingPort115"] = Port("PipingPort", PipingPortFields("15"));
        t["PipingPort15"] = Port("PipingPort", PipingPortFields("5"));
        t["CablePort"] = Port("CablePort", {Length("Area", "0.001"), Length("Diameter", "0.02"), Number("ID"),
                                            Number("PortStatus"), Number("PortType"), Number("ResourceMgr"),
                                            Number("SubType"), Number("Terminal"), Number("Tightness")});
        t["CableTrayPort"] =
            Port("CableTrayPort", {Length("ActualDepth"), Length("ActualWidth", "0.3"), Length("LoadDepth"),
                                   Length("LoadWidth", "0.3"), Length("NominalDepth"),
                                   Length("NominalWidth", "0.3"), Number("PortIndex", "1")});
        t["ConduitPort"] =
            Port("ConduitPort",
                 {Length("ConduitDiameter", "0.03"), Number("EndPractice"), Number("EndPreparation"),
                  Number("EndStandard"), Length("HubOutsideDiameter", "0.04"), Length("HubThickness", "0.01"),
                  Number("ID"), Number("NCD"), Word("NCDUnitType", "'mm"), Number("PortIndex", "1"),
                  Number("ResourceMgr"), Number("SchedulePractice"), Number("ScheduleThickness"),
                  Length("WallThickness", "0.002")});
        t["HVACPort"] =
            Port("HVACPort",
                 {Length("CornerRadius", "0"), Length("CptOffset", "0"), Number("CrossSectionShape", "1"),
                  Length("Depth", "0.2"), Number("DimensionBaseOuter"), Number("EndPrep"),
                  Length("FlangeWidth", "0.03"), Number("FlowDirection", "3"), Number("ID"),
                  Length("PortDepth", "0"), Number("PortIndex", "1"), Number("PortStatus"),
                  Word("SymbolDefinition", "'"), Length("Thickness", "0.001"), Length("Width", "0.3")});
        // The hole counts agree, 2 by 2 making 4, but each is a separate literal: changing one
        // leaves the others as they are.
        t["FoundationPort"] =
            Port("FoundationPort",
                 {Length("BoltCircleDiameter", "0.2"), Number("DefaultFoundation"),
                  Length("FootprintOffset", "0"), Length("HolesDistanceX", "0.2"),
                  Length("HolesDistanceY", "0.2"), Number("HolesNumberX", "2"), Number("HolesNumberY", "2"),
                  Length("LinerThickness", "0"), Number("NumberOfHoles", "4"), Number("Type")});
        t["HangerPort"] = Port("HangerPort", {Word("Route", "'Route")});
        t["PipingConnector"] = Connector("PipingConnector", "UsesPipingPort", "PipingPort1");
        t["ElbowPipingConnector"] = Connector("ElbowPipingConnector", "UsesPipingPort", "PipingPort1");
        // Does not use Connector(), which would add the length L1 and a placement; this type has
        // its own geometry fields instead.
        t["SmartPipingConnector"] =
            Node({"SmartPipingConnector", "SmartPipingConnector", "1", "Aspect"},
                 Node(Word("UsesPipingPort", "PipingPort1")) +
                     Group("Geometry", "Geometry",
                           {Length("N1", "0"), Length("N2", "0"), Length("N3", "0"), Length("N5", "0"),
                            Angle("OR1", "0"), Number("PlacementType", "2")}));
        t["CableTrayConnector"] = Connector("CableTrayConnector", "UsesCableTrayPort", "CableTrayPort1");
        t["ConduitConnector"] = Connector("ConduitConnector", "UsesConduitPort", "ConduitPort1");
        t["CableConnector"] = Connector("CableConnector", "UsesCablePort", "CablePort1");
        t["HVACConnector"] = Connector("HVACConnector", "UsesHVACPort", "HVACPort1");
        t["FoundationConnector"] = Connector("FoundationConnector", "UsesFoundationPort", "FoundationPort1");
        t["HangerConnector"] = Connector("HangerConnector", "UsesHangerPort", "HangerPort1");
        // Version has a type of its own, so it is written out rather than made with Word(), which
        // would give it the type Text. The Date value is the literal pattern text; no date is
        // filled in here.
        t["Project"] =
            Node({"Project", "Project", "", ""},
                 Node({"Settings", "Settings", "", ""},
                      Node({"Description", "Description", "", ""},
                           Node(Word("Name", "'Default")) + Node(Word("Date", "'yyyy-MM-dd")) +
                               Node({"Version", "Version", "'1.0.0.0", ""}))) +
                     Node({"Symbol", "Symbol", "", ""}, Node({"Geometry", "Geometry", "", ""}) +
                                                            Node({"Parameters", "Parameters", "", ""})));
        return t;
    }();
    return templates;
}

}  // namespace

// The key must match exactly, including case; an unknown or empty key gives nullopt. The caller
// gets its own copy and can change it without touching the table.
std::optional<std::string> Resources::Get(std::string_view key) {
    const auto it = Templates().find(key);
    if (it == Templates().end()) {
        return std::nullopt;
    }
    return it->second;
}

// Keys come in the map's sorted order, not the order of the assignments above. The comparison is
// by character, so PipingPort110 and PipingPort115 come before PipingPort15.
std::vector<std::string> Resources::Keys() {
    std::vector<std::string> keys;
    for (const auto& [key, text] : Templates()) {
        keys.push_back(key);
    }
    return keys;
}

}  // namespace qzr::symbols
