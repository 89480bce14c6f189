#pragma once

// The saved record of a routing system: its groups, nodes and sections with their identifiers as GUID
// texts, node positions in engineering coordinates (z up) and rotations in scene axes. The record is
// written as compact JSON under the field names, and read back with every identifier and reference
// checked before a container is touched.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/ids/Guid.h"
#include "math/algebra/Vector3D.h"
#include "math/types/Quaternion.h"

namespace qzr::sketches::routing {

class RoutingContainerIterator;

// A GUID as the record writes it: an object whose "Value" is the 36-character text, lowercase hexadecimal
// digits in groups of 8, 4, 4, 4 and 12 separated by hyphens.
struct SerializableGuid {
    // NOLINTNEXTLINE(google-explicit-constructor): every identifier of the record converts as it is written.
    SerializableGuid(const core::Guid& id) : Value(id.ToString()) {}
    std::string Value;
};

// What every element record starts with: the element's identifier.
struct RoutingBaseJSON {
    core::Guid Id;
};

struct RoutingGroupJSON : RoutingBaseJSON {
    std::string Name;
};

// The float as the double of its shortest text, so that 0.05F is written as 0.05 and reads back the same.
double ShortestDouble(float value);

// Channels 0..1 of a colour.
struct ColorJSON {
    float r = 0.0F;
    float g = 0.0F;
    float b = 0.0F;
    float a = 0.0F;
};

// Piping only: a fitting's size, type (1..9), own properties text and colour.
struct PipingNodePartJSON {
    float Diameter = 0.0F;
    int Type = 1;
    std::string Properties;
    ColorJSON Color;
};

// Piping only: a pipe's size and colour.
struct PipingSectionPartJSON {
    float Diameter = 0.0F;
    ColorJSON Color;
};

// Piping only: what the system keeps besides its elements.
struct PipingSystemPartJSON {
    float CurrentDiameter = 0.0F;
    std::string Name;
};

struct RoutingNodeJSON : RoutingBaseJSON {
    // None: the node has no group.
    std::optional<core::Guid> Group;
    math::Vector3D Position;
    math::types::Quaternion Orientation;
    // Piping only: written after the common fields as "Diameter", "Type", "Properties", "Color".
    std::optional<PipingNodePartJSON> Pipe;
};

// A tray section's profile, in metres.
struct TrayProfileJSON {
    float Width = 0.0F;
    float Depth = 0.0F;
    float Thickness = 0.0F;
};

struct RoutingSectionJSON : RoutingBaseJSON {
    core::Guid FromNode;
    core::Guid ToNode;
    core::Guid Group;
    math::types::Quaternion Orientation;
    // Cableways only: written after the common fields with the colour fields the system never fills.
    std::optional<TrayProfileJSON> Tray;
    // Piping only: written after the common fields as "Diameter", "Color".
    std::optional<PipingSectionPartJSON> Pipe;
};

// A cableways node as written: the common fields, then a "Color" the system never fills.
struct CablewayNodeJson : RoutingNodeJSON {
    ColorJSON Color;
};

// A cableways section as written: the common fields, then "Diameter" and "Color" (never filled) and the
// section's profile as "Width", "Depth" and "Thickness".
struct CablewaySectionJson : RoutingSectionJSON {
    CablewaySectionJson(const RoutingSectionJSON& section, const TrayProfileJSON& profile)
        : RoutingSectionJSON(section),
          Width(profile.Width),
          Depth(profile.Depth),
          Thickness(profile.Thickness) {}
    float Diameter = 0.0F;
    ColorJSON Color;
    float Width;
    float Depth;
    float Thickness;
};

struct RoutingSystemJSON {
    std::vector<RoutingGroupJSON> Groups;
    std::vector<RoutingNodeJSON> Nodes;
    std::vector<RoutingSectionJSON> Sections;
    // Cableways only: the current profile, written after the lists as CurrentWidth, CurrentDepth and
    // CurrentThickness; nodes then carry a "Color" and sections "Diameter", "Color" and their profile.
    std::optional<TrayProfileJSON> CurrentTray;
    // Piping only: written after the lists as "Specification" (always null: a system keeps its own),
    // "CurrentDiameter" and "Name".
    std::optional<PipingSystemPartJSON> Piping;

    // From the container's lists, in their order.
    static RoutingSystemJSON FromContainer(const RoutingContainerIterator& systemIterator);
    // Compact JSON text: "Groups", "Nodes", "Sections", each element's fields in declaration order.
    std::string ToJsonText() const;

    // Texts larger than this are refused before they are parsed, and so are nestings deeper than
    // MaxDepth (the record itself is four levels deep).
    static constexpr std::size_t MaxTextSize = 64U << 20U;
    static constexpr int MaxDepth = 16;
    // The record, or an error that names the source and the cause. Every identifier must be a GUID,
    // identifiers must be unique, and each section's nodes and group and each node's group must be in the
    // record.
    static std::variant<RoutingSystemJSON, std::string> Parse(std::string_view text, std::string_view source,
                                                              bool cableways = false, bool piping = false);
};

}  // namespace qzr::sketches::routing
