/*
 * Turns a routing system's container into a record and JSON text, and reads such text back into a
 * record. On the way out FromContainer copies the container's lists and ToJsonText writes them,
 * adding the tray or piping fields when those parts are set. On the way in Parse checks size,
 * nesting and syntax, then reads groups, nodes and sections in that order, because nodes refer to
 * groups and sections refer to both. The reading helpers throw Malformed with the place and cause,
 * and Parse turns that into an error text, so a caller gets a whole record or none.
 */
#include "sketches/routing/RoutingSystemJson.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <unordered_set>

#include "core/json/JsonSerializerSettings.h"
#include "core/json/OrderedJson.h"
#include "math/conversions/CoordinateConversions.h"
#include "sketches/routing/RoutingContainer.h"

namespace qzr::sketches::routing {

namespace {

using Json = core::OrderedJson;

// The parameter converts from core::Guid, which is why callers can pass an element's identifier
// directly.
Json Id(const SerializableGuid& id) {
    return Json{{"Value", id.Value}};
}

// The components go in as widened floats, not through ShortestDouble: 0.7071068F is written as
// 0.7071068286895752, which still reads back as the same float.
Json Rotation(const math::types::Quaternion& q) {
    return Json{{"x", q.x}, {"y", q.y}, {"z", q.z}, {"w", q.w}};
}

// Carries the place and cause but not the source name, which Parse puts in front when it catches
// this.
struct Malformed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The result refers into the object, so the document must outlive it. A member that is present but
// null is returned like any other; its type is for the caller to check.
const Json& Member(const Json& object, const char* name, const std::string& where) {
    if (!object.is_object()) {
        throw Malformed(where + " is not an object");
    }
    const auto found = object.find(name);
    if (found == object.end()) {
        throw Malformed(where + " has no \"" + name + "\"");
    }
    return *found;
}

// The object here is the whole document, so a text such as [1,2] is refused by Member as "the
// routing system is not an object". An empty list passes.
const Json& ArrayMember(const Json& object, const char* name) {
    const Json& value = Member(object, name, "the routing system");
    if (!value.is_array()) {
        throw Malformed(std::string("\"") + name + "\" is not a list");
    }
    return value;
}

// Goes two levels down, to the named member and then to its "Value". The text comes back unparsed
// so that a node's blank group can be recognised before ParseGuid would refuse it.
std::string GuidText(const Json& object, const char* name, const std::string& where) {
    const Json& value = Member(Member(object, name, where), "Value", where + " \"" + name + "\"");
    if (!value.is_string()) {
        throw Malformed(where + " \"" + name + "\" is not a text");
    }
    return value.get<std::string>();
}

core::Guid ParseGuid(const Json& object, const char* name, const std::string& where) {
    const std::string text = GuidText(object, name, where);
    const auto guid = core::Guid::TryParse(text);
    if (!guid) {
        // The quoted text is cut at 60 characters so that a very long value does not fill the
        // error message.
        throw Malformed(where + " \"" + name + "\" is not an identifier: \"" + text.substr(0, 60) + "\"");
    }
    return *guid;
}

// Whole numbers pass as well as fractions, since both count as numbers in JSON; a number in quotes
// such as "0" does not.
double Number(const Json& object, const char* name, const std::string& where) {
    const Json& value = Member(object, name, where);
    if (!value.is_number()) {
        throw Malformed(where + " \"" + name + "\" is not a number");
    }
    return value.get<double>();
}

// A number the element keeps in single precision: one beyond its range would be written back as null,
// which no reader takes.
double SingleNumber(const Json& object, const char* name, const std::string& where) {
    const double value = Number(object, name, where);
    // The test is made on the float, because 1e39 is finite as a double but becomes infinite in
    // single precision.
    if (!std::isfinite(static_cast<float>(value))) {
        throw Malformed(where + " \"" + name + "\" is out of range");
    }
    // The double is returned unrounded; narrowing it is left to the caller.
    return value;
}

// The components are taken as they stand, without normalising. They are read in the order x, y, z,
// w, so the first bad one in that order is the one reported.
math::types::Quaternion ParseRotation(const Json& object, const std::string& where) {
    const Json& value = Member(object, "Orientation", where);
    const std::string inner = where + " \"Orientation\"";
    return {static_cast<float>(SingleNumber(value, "x", inner)),
            static_cast<float>(SingleNumber(value, "y", inner)),
            static_cast<float>(SingleNumber(value, "z", inner)),
            static_cast<float>(SingleNumber(value, "w", inner))};
}

// A profile's sizes: finite and not negative.
TrayProfileJSON Tray(const Json& object, const std::string& prefix, const std::string& where) {
    // The prefix lets one reader serve two places: with "" it reads a section's "Width", with
    // "Current" the system's "CurrentWidth".
    TrayProfileJSON tray;
    for (auto [name, field] :
         {std::pair{"Width", &tray.Width}, {"Depth", &tray.Depth}, {"Thickness", &tray.Thickness}}) {
        const std::string member = prefix + name;
        const double value = Number(object, member.c_str(), where);
        // Checked before narrowing to float, with both ends included: 0 and 1e6 pass, -0.1 and
        // 1000001 are refused.
        if (!std::isfinite(value) || value < 0.0 || value > 1e6) {
            throw Malformed(where + " \"" + member + "\" is not a size");
        }
        *field = static_cast<float>(value);
    }
    return tray;
}

// An empty text counts as blank too, since the search finds nothing in it.
bool Blank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// The element's "Id", which no other element of its kind in the record may have.
core::Guid UniqueId(std::unordered_set<core::Guid>& seen, const Json& object, const std::string& where) {
    const core::Guid id = ParseGuid(object, "Id", where);
    // The insert does two jobs: it detects a repeat, and it records the identifier for the later
    // Known checks. The sets are kept per kind, so a node and a section may share an identifier.
    if (!seen.insert(id).second) {
        throw Malformed(where + " repeats the identifier " + id.ToString());
    }
    return id;
}

// Gives a right answer only once the set is complete, so the whole list that fills it must be read
// before the first element that refers to it.
void Known(const std::unordered_set<core::Guid>& ids, const core::Guid& id, const std::string& where,
           const char* what) {
    if (!ids.contains(id)) {
        throw Malformed(where + " names a " + what + " that is not in the record: " + id.ToString());
    }
}

// Channels go through ShortestDouble, so 0.1F is written as 0.1 and not as 0.10000000149011612.
Json Colour(const ColorJSON& c) {
    return Json{{"r", ShortestDouble(c.r)},
                {"g", ShortestDouble(c.g)},
                {"b", ShortestDouble(c.b)},
                {"a", ShortestDouble(c.a)}};
}

// A size in metres: finite and not negative.
float Size(const Json& object, const char* name, const std::string& where) {
    // Same limits as a tray's sizes: zero is accepted and 1e6 is the largest value.
    const double value = Number(object, name, where);
    if (!std::isfinite(value) || value < 0.0 || value > 1e6) {
        throw Malformed(where + " \"" + std::string(name) + "\" is not a size");
    }
    return static_cast<float>(value);
}

// All four channels are required. The limits are far wider than 0 to 1, and a value such as 1.5 is
// kept rather than clamped.
ColorJSON ParseColour(const Json& object, const std::string& where) {
    const Json& value = Member(object, "Color", where);
    const std::string inner = where + " \"Color\"";
    ColorJSON colour;
    for (auto [name, field] :
         {std::pair{"r", &colour.r}, {"g", &colour.g}, {"b", &colour.b}, {"a", &colour.a}}) {
        const double channel = Number(value, name, inner);
        if (!std::isfinite(channel) || channel < -1e6 || channel > 1e6) {
            throw Malformed(inner + " \"" + name + "\" is not a colour channel");
        }
        *field = static_cast<float>(channel);
    }
    return colour;
}

PipingNodePartJSON PipeNode(const Json& node, const std::string& where) {
    PipingNodePartJSON part;
    part.Diameter = Size(node, "Diameter", where);
    const Json& type = Member(node, "Type", where);
    // The integer test must come first: asking a text for a number would throw the JSON library's
    // own exception, which Parse's Malformed handler does not catch. It also refuses 1.5 and 1.0
    // instead of rounding them.
    if (!type.is_number_integer() || type.get<std::int64_t>() < 1 || type.get<std::int64_t>() > 9) {
        throw Malformed(where + " \"Type\" is not a fitting type (1 to 9)");
    }
    part.Type = static_cast<int>(type.get<std::int64_t>());
    const Json& properties = Member(node, "Properties", where);
    if (!properties.is_string() && !properties.is_null()) {
        throw Malformed(where + " \"Properties\" is not a text");
    }
    // Null is read as an empty text, so it is written back as a text and not as null.
    part.Properties = properties.is_string() ? properties.get<std::string>() : "";
    part.Color = ParseColour(node, where);
    return part;
}

}  // namespace

// to_chars gives the shortest digits that identify the float, and strtod gives the double nearest
// to those digits: 0.05F becomes "0.05" and then the double 0.05.
double ShortestDouble(float value) {
    char text[32];
    // One byte of the buffer is held back for the terminator, which to_chars does not write and
    // strtod needs.
    char* end = std::to_chars(text, text + sizeof(text) - 1, value).ptr;
    *end = '\0';
    return std::strtod(text, nullptr);
}

// Fills the fields common to all disciplines; Tray, Pipe, CurrentTray and Piping stay unset and
// have to be added to the record before ToJsonText can write them.
RoutingSystemJSON RoutingSystemJSON::FromContainer(const RoutingContainerIterator& container) {
    RoutingSystemJSON record;
    for (const auto& group : container.Groups()) {
        record.Groups.push_back({{group->Id()}, group->Name()});
    }
    for (const auto& node : container.Nodes()) {
        std::optional<core::Guid> group;
        if (node->Group() != nullptr) {
            group = node->Group()->Id();
        }
        // The position is converted from scene axes, so (5, 0, 4.25) is recorded as X 5, Y 4.25, Z
        // 0. The orientation is copied without conversion.
        record.Nodes.push_back({{node->Id()}, group,
                                math::Extensions::ToLargeEngineeringCoordinates(node->Position()),
                                node->Orientation(), std::nullopt});
    }
    for (const auto& section : container.Sections()) {
        // A section's group is not optional in the record, so a missing one becomes the empty
        // identifier, where a node's stays unset.
        record.Sections.push_back({{section->Id()}, section->FromNode()->Id(), section->ToNode()->Id(),
                                   section->Group() != nullptr ? section->Group()->Id() : core::Guid::Empty(),
                                   section->Orientation(), std::nullopt, std::nullopt});
    }
    return record;
}

// The JSON type keeps members in the order they are added, so the order of the statements below is
// the order of the fields in the text. Moving one changes the bytes written.
std::string RoutingSystemJSON::ToJsonText() const {
    Json groups = Json::array();
    for (const auto& group : Groups) {
        groups.push_back(Json{{"Id", Id(group.Id)}, {"Name", group.Name}});
    }
    Json nodes = Json::array();
    for (const auto& node : Nodes) {
        // A node without a group is written with a blank group, which reads back as none.
        nodes.push_back(
            Json{{"Id", Id(node.Id)},
                 {"Group", node.Group ? Id(*node.Group) : Json{{"Value", ""}}},
                 {"Position", Json{{"X", node.Position.X}, {"Y", node.Position.Y}, {"Z", node.Position.Z}}},
                 {"Orientation", Rotation(node.Orientation)}});
        // A node holds no tray data of its own, so the system's current profile decides whether it
        // gets a colour. That colour is the default one, with four zero channels.
        if (CurrentTray) {
            nodes.back()["Color"] = Colour(CablewayNodeJson{node, ColorJSON{}}.Color);
        }
        if (node.Pipe) {
            // Taken after the push, so it refers to the stored object; it must not be kept across
            // another push, which may move the elements.
            Json& written = nodes.back();
            written["Diameter"] = ShortestDouble(node.Pipe->Diameter);
            written["Type"] = node.Pipe->Type;
            written["Properties"] = node.Pipe->Properties;
            written["Color"] = Colour(node.Pipe->Color);
        }
    }
    Json sections = Json::array();
    for (const auto& section : Sections) {
        sections.push_back(Json{{"Id", Id(section.Id)},
                                {"FromNode", Id(section.FromNode)},
                                {"ToNode", Id(section.ToNode)},
                                {"Group", Id(section.Group)},
                                {"Orientation", Rotation(section.Orientation)}});
        // Unlike a node's colour, this depends on the section's own profile and not on
        // CurrentTray.
        if (section.Tray) {
            const CablewaySectionJson tray(section, *section.Tray);
            Json& written = sections.back();
            written["Diameter"] = tray.Diameter;
            written["Color"] = Colour(tray.Color);
            // Tray sizes are written as widened floats, so 0.3F appears as 0.30000001192092896,
            // while pipe sizes go through ShortestDouble.
            written["Width"] = tray.Width;
            written["Depth"] = tray.Depth;
            written["Thickness"] = tray.Thickness;
        }
        if (section.Pipe) {
            Json& written = sections.back();
            written["Diameter"] = ShortestDouble(section.Pipe->Diameter);
            written["Color"] = Colour(section.Pipe->Color);
        }
    }
    Json system{
        {"Groups", std::move(groups)}, {"Nodes", std::move(nodes)}, {"Sections", std::move(sections)}};
    if (CurrentTray) {
        system["CurrentWidth"] = CurrentTray->Width;
        system["CurrentDepth"] = CurrentTray->Depth;
        system["CurrentThickness"] = CurrentTray->Thickness;
    }
    if (Piping) {
        // Parse does not read this member back.
        system["Specification"] = nullptr;
        system["CurrentDiameter"] = ShortestDouble(Piping->CurrentDiameter);
        system["Name"] = Piping->Name;
    }
    return system.dump();
}

// The flags make the discipline's extra fields required; without them those fields are ignored, as
// are members with unknown names. Reading stops at the first thing refused.
std::variant<RoutingSystemJSON, std::string> RoutingSystemJSON::Parse(std::string_view text,
                                                                      std::string_view source, bool cableways,
                                                                      bool piping) {
    const std::string prefix = std::string(source) + ": ";
    // A text of exactly MaxTextSize bytes, 67108864, still passes.
    if (text.size() > MaxTextSize) {
        return prefix + "the routing system is " + std::to_string(text.size()) + " bytes, more than the " +
               std::to_string(MaxTextSize) + " a routing system may have";
    }
    try {
        // The depth is counted over the text first, so that the parser builds the record without a
        // callback: the callback parser looks through an array for discarded values at the end of each of
        // its objects, which costs the square of the array's length.
        if (core::JsonNestingDepth(text) > MaxDepth) {
            throw Malformed("the routing system is nested deeper than " + std::to_string(MaxDepth) +
                            " levels");
        }
        Json document;
        // Covers the parser alone. The later reads test a value's type before taking it, so they
        // report through Malformed instead.
        try {
            document = Json::parse(text);
        } catch (const Json::exception& error) {
            // A syntax error, or a number beyond the range of a double (out_of_range).
            return prefix + "not JSON (" + error.what() + ")";
        }
        RoutingSystemJSON record;
        std::unordered_set<core::Guid> groups;
        std::unordered_set<core::Guid> nodes;
        std::unordered_set<core::Guid> sections;
        std::size_t index = 0;
        for (const Json& group : ArrayMember(document, "Groups")) {
            // Elements are numbered from 0 within their list, so the second group is "group 1" in
            // an error.
            const std::string where = "group " + std::to_string(index++);
            const Json& name = Member(group, "Name", where);
            if (!name.is_string() && !name.is_null()) {
                throw Malformed(where + " \"Name\" is not a text");
            }
            record.Groups.push_back(
                {{UniqueId(groups, group, where)}, name.is_string() ? name.get<std::string>() : ""});
        }
        index = 0;
        for (const Json& node : ArrayMember(document, "Nodes")) {
            const std::string where = "node " + std::to_string(index++);
            RoutingNodeJSON entry;
            entry.Id = UniqueId(nodes, node, where);
            // Blank means no group and must be tested before ParseGuid. The "Group" member itself
            // is still required.
            if (!Blank(GuidText(node, "Group", where))) {
                entry.Group = ParseGuid(node, "Group", where);
                Known(groups, *entry.Group, where, "group");
            }
            const Json& position = Member(node, "Position", where);
            const std::string at = where + " \"Position\"";
            // Coordinates stay in engineering axes here; the change to scene axes belongs to
            // restoring the container.
            entry.Position = {SingleNumber(position, "X", at), SingleNumber(position, "Y", at),
                              SingleNumber(position, "Z", at)};
            entry.Orientation = ParseRotation(node, where);
            if (piping) {
                entry.Pipe = PipeNode(node, where);
            }
            record.Nodes.push_back(std::move(entry));
        }
        index = 0;
        for (const Json& section : ArrayMember(document, "Sections")) {
            const std::string where = "section " + std::to_string(index++);
            RoutingSectionJSON entry;
            entry.Id = UniqueId(sections, section, where);
            entry.FromNode = ParseGuid(section, "FromNode", where);
            entry.ToNode = ParseGuid(section, "ToNode", where);
            // Has no blank case as a node's group has: it goes straight to ParseGuid and must be
            // in the record.
            entry.Group = ParseGuid(section, "Group", where);
            Known(nodes, entry.FromNode, where, "node");
            Known(nodes, entry.ToNode, where, "node");
            Known(groups, entry.Group, where, "group");
            // Compares parsed identifiers, after both are known to name nodes of the record.
            if (entry.FromNode == entry.ToNode) {
                throw Malformed(where + " joins a node to itself");
            }
            entry.Orientation = ParseRotation(section, where);
            if (cableways) {
                entry.Tray = Tray(section, "", where);
            }
            if (piping) {
                entry.Pipe =
                    PipingSectionPartJSON{Size(section, "Diameter", where), ParseColour(section, where)};
            }
            record.Sections.push_back(std::move(entry));
        }
        if (cableways) {
            record.CurrentTray = Tray(document, "Current", "the routing system");
        }
        if (piping) {
            PipingSystemPartJSON part;
            part.CurrentDiameter = Size(document, "CurrentDiameter", "the routing system");
            // Looked up directly and not through Member because this one may be absent; a missing
            // or null name reads as empty. The document is known to be an object by now, since the
            // lists were read from it.
            const auto name = document.find("Name");
            if (name != document.end() && !name->is_string() && !name->is_null()) {
                throw Malformed("the routing system \"Name\" is not a text");
            }
            part.Name = name != document.end() && name->is_string() ? name->get<std::string>() : "";
            record.Piping = std::move(part);
        }
        return record;
    } catch (const Malformed& error) {
        return prefix + error.what();
    }
}

}  // namespace qzr::sketches::routing
