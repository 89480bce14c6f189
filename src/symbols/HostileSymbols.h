#pragma once

// Symbol node XML made to cost the interpreter more than its size: unions and groups nested thousands of
// levels deep, a chain of parameters each referring to the next, parameters whose expansion into text
// runs in a circle, and loops inside loops. The symbol tests use them at full size; the fuzz target
// writes small ones as seeds.

#include <cstddef>
#include <string>

namespace qzr::symbols::HostileSymbols {

inline std::string Node(const std::string& name, const std::string& type, const std::string& value,
                        const std::string& children) {
    return "<node Name=\"" + name + "\" Type=\"" + type + "\" Value=\"" + value + "\" Visible=\"-1\">" +
           children + "</node>";
}

inline std::string Parameter(const std::string& name, const std::string& value) {
    return "<node Name=\"" + name + "\" Type=\"Parameter\" Value=\"" + value +
           "\" Quantity=\"length\" Visible=\"-1\"/>";
}

inline std::string Project(const std::string& parameters, const std::string& geometry) {
    return Node(
        "Project", "Project", "",
        Node("Symbol", "Symbol", "",
             Node("Parameters", "Parameters", "", parameters) + Node("Geometry", "Geometry", "", geometry)));
}

// Union > Geometry > Union > Geometry ... with a box at the bottom.
inline std::string NestedUnions(std::size_t levels) {
    std::string open;
    std::string close;
    for (std::size_t i = 0; i < levels; ++i) {
        open +=
            "<node Name=\"Union\" Type=\"Union\" Value=\"\"><node Name=\"Geometry\" Type=\"Geometry\" "
            "Value=\"\">";
        close += "</node></node>";
    }
    const std::string box = Node(
        "Box", "Box", "1",
        Node("Geometry", "Geometry", "", Parameter("L1", "1") + Parameter("L2", "1") + Parameter("L3", "1")));
    return Project(Parameter("L1", "1"), open + box + close);
}

// Nodes of the old format without a type, which the upgrade turns into texts and lets nest anywhere.
inline std::string NestedGroups(std::size_t levels) {
    std::string open;
    std::string close;
    for (std::size_t i = 0; i < levels; ++i) {
        open += "<node Name=\"Group\">";
        close += "</node>";
    }
    return Project(Parameter("L1", "1"), open + close);
}

// Inside a box: parameters of the symbol itself take their values from its variant table instead.
inline std::string InBox(const std::string& parameters) {
    return Project(Parameter("L1", "1"),
                   Node("Box", "Box", "1", Node("Geometry", "Geometry", "", parameters)));
}

// The box's P0 = P1 + 1, P1 = P2 + 1, ..., the last one 1.
inline std::string ReferenceChain(std::size_t length) {
    std::string parameters;
    for (std::size_t i = 0; i + 1 < length; ++i) {
        parameters +=
            Parameter("P" + std::to_string(i), "Geometry.Box.Geometry.P" + std::to_string(i + 1) + " + 1");
    }
    parameters += Parameter("P" + std::to_string(length - 1), "1");
    return InBox(parameters);
}

// The box's P0 = P1 + 1, ..., the last one P0 + 1: a circle of `length` parameters.
inline std::string ReferenceRing(std::size_t length) {
    std::string parameters;
    for (std::size_t i = 0; i < length; ++i) {
        parameters += Parameter("P" + std::to_string(i),
                                "Geometry.Box.Geometry.P" + std::to_string((i + 1) % length) + " + 1");
    }
    return InBox(parameters);
}

// The box's A and B refer to each other by their full names, which the expansion into text follows.
inline std::string ExpansionCycle() {
    return InBox(Parameter("A", "Project.Symbol.Geometry.Box.Geometry.B + 1") +
                 Parameter("B", "Project.Symbol.Geometry.Box.Geometry.A + 1"));
}

// A loop of `passes` passes inside another, a sphere in the inner one sized by both counters (a loop
// whose counter nothing uses stops after one pass).
inline std::string NestedLoops(std::size_t passes) {
    const auto loop = [&](const std::string& name, const std::string& inner) {
        return Node(
            name, "ForLoop", "1",
            Node("Parameters", "Parameters", "",
                 Parameter("From", "1") + Parameter("To", std::to_string(passes)) + Parameter("Step", "1")) +
                Node("Geometry", "Geometry", "", inner));
    };
    const std::string sphere =
        Node("Sphere", "Sphere", "1",
             Node("Geometry", "Geometry", "",
                  Parameter("D1", "0.001 * Geometry.I + 0.001 * Geometry.I.Geometry.J")));
    return Project(Parameter("L1", "1"), loop("I", loop("J", sphere)));
}

}  // namespace qzr::symbols::HostileSymbols
