#pragma once

// A route of named nodes and sections for tests, and a change record written out with those names.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sketches/routing/RoutingContainer.h"

namespace qzr::sketches::routing::testing {

class NamedRoute {
public:
    explicit NamedRoute(RoutingContainer& container) : _container(container) {}

    RoutingNode* Node(const std::string& name, const math::types::Vector3& position,
                      const std::optional<math::types::Bounds>& collider = std::nullopt) {
        RoutingNode* node = _container.CreateNode(position, collider).get();
        _names[node] = name;
        _nodes[name] = node;
        return node;
    }
    // A section between two named nodes, in the named group (made on first use) or a new one.
    RoutingSection* Section(const std::string& from, const std::string& to, const std::string& group = {},
                            const std::optional<math::types::Bounds>& collider = std::nullopt) {
        std::shared_ptr<RoutingGroup> run;
        if (!group.empty()) {
            auto& slot = _groups[group];
            if (!slot) {
                slot = _container.CreateGroup(group);
                _names[slot.get()] = group;
            }
            run = slot;
        }
        RoutingSection* section =
            _container.CreateSection(_nodes.at(from), _nodes.at(to), collider, run).get();
        _names[section] = from + to;
        _sections[from + to] = section;
        return section;
    }
    RoutingNode* N(const std::string& name) const { return _nodes.at(name); }
    RoutingSection* S(const std::string& name) const { return _sections.at(name); }
    void Name(const IRoutingElement* element, const std::string& name) { _names[element] = name; }

    // "Changed C, Deleted AB, New A?, ..." where ? stands for an element the route did not name.
    std::string Describe(const RoutingContainerChanges& changes) const {
        std::string text;
        for (const auto& operation : changes.Operations()) {
            if (!text.empty()) {
                text += ", ";
            }
            text += operation.Type == RoutingOperationType::New       ? "New "
                    : operation.Type == RoutingOperationType::Changed ? "Changed "
                                                                      : "Deleted ";
            text += NameOf(operation.Element.get());
        }
        return text;
    }
    std::string NameOf(const IRoutingElement* element) const {
        if (const auto found = _names.find(element); found != _names.end()) {
            return found->second;
        }
        if (const auto* section = dynamic_cast<const RoutingSection*>(element)) {
            return NameOf(section->FromNode()) + NameOf(section->ToNode());
        }
        return element->ElementKind() == IRoutingElement::Kind::Group ? "group?" : "?";
    }

private:
    RoutingContainer& _container;
    std::map<const IRoutingElement*, std::string> _names;
    std::map<std::string, RoutingNode*> _nodes;
    std::map<std::string, RoutingSection*> _sections;
    std::map<std::string, std::shared_ptr<RoutingGroup>> _groups;
};

// A straight route A - B - C along x, one metre apart, in one run.
inline void Straight(NamedRoute& route) {
    route.Node("A", {0, 0, 0});
    route.Node("B", {1, 0, 0});
    route.Node("C", {2, 0, 0});
    route.Section("A", "B", "run");
    route.Section("B", "C", "run");
}

// Four nodes joined in order in one run: A - B, B - C, C - D.
inline void Chain(NamedRoute& route, const math::types::Vector3& a, const math::types::Vector3& b,
                  const math::types::Vector3& c, const math::types::Vector3& d) {
    route.Node("A", a);
    route.Node("B", b);
    route.Node("C", c);
    route.Node("D", d);
    route.Section("A", "B", "run");
    route.Section("B", "C", "run");
    route.Section("C", "D", "run");
}

// A - B along x, B - C up, C - D along x.
inline void ZShape(NamedRoute& route) {
    Chain(route, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0});
}

// A - B - C along x, then C - D up.
inline void Bend(NamedRoute& route) {
    Chain(route, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0});
}

// A(0, 0, 0) - B(2, 0, 0) - C(2, 1, 0) - D(1, 1, 0): D hangs above the middle of A - B.
inline void Hook(NamedRoute& route) {
    Chain(route, {0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0});
}

// Two routes in two runs: A(0, 0, 0) - B(2, 0, 0), with the given collider, and C(1, 1, 0) - D(1, 2, 0)
// above its middle.
inline void Apart(NamedRoute& route, const std::optional<math::types::Bounds>& colliderOfAb = std::nullopt) {
    route.Node("A", {0, 0, 0});
    route.Node("B", {2, 0, 0});
    route.Node("C", {1, 1, 0});
    route.Node("D", {1, 2, 0});
    route.Section("A", "B", "first", colliderOfAb);
    route.Section("C", "D", "second");
}

}  // namespace qzr::sketches::routing::testing
