/*
 * Implements the nodes, sections and groups of a routing network with the geometry they are
 * compared by. A section shares ownership of its two end nodes and computes its direction from
 * their current positions, so moving a node reshapes the sections that hold it. Nodes and sections
 * share ownership of their group, while the group lists its members without owning them. Both
 * sides of that link must change together: SetGroup does this during a member's life, and the
 * destructors take the member off the list at its end.
 */
#include "sketches/routing/RoutingElement.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/logging/IDebugLogger.h"

namespace qzr::sketches::routing {

namespace {

// Numbers each kind separately, starting at 1. The array has room for three kinds; a value beyond
// that makes at() throw.
int NextDebugId(IRoutingElement::Kind kind) {
    static std::array<int, 3> counters{};
    return ++counters.at(static_cast<std::size_t>(kind));
}

// Three decimals per coordinate; text longer than the buffer is cut, not written past its end.
std::string Text(const math::types::Vector3& v) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%.3f, %.3f, %.3f)", v.x, v.y, v.z);
    return buffer;
}

// An end of one segment lies strictly inside the other (ends excluded), within epsilon.
bool LiesInside(const math::types::Vector3& point, const math::types::Vector3& a,
                const math::types::Vector3& b, float epsilon) {
    // The ends have to be ruled out first, because an end projects onto itself and would pass the
    // test below. Sections that merely share a node would then count as overlapping.
    if (ApproximatelyEqual(point, a, epsilon) || ApproximatelyEqual(point, b, epsilon)) {
        return false;
    }
    // A point beyond an end projects onto that end: for a segment from x = 0 to 1, x = 1.5 lands
    // on 1, is 0.5 away and so is not inside.
    return ApproximatelyEqual(point, ProjectOnSegment(point, a, b), epsilon);
}

// Moves a member from its old group's list to the new one's.
template <typename T>
void SwitchGroup(std::shared_ptr<RoutingGroup>& slot, T* member, std::shared_ptr<RoutingGroup> group) {
    // The same group again changes nothing: the member keeps its place in the list.
    if (slot == group) {
        return;
    }
    // The old list is left while the slot still owns the group, since the assignment below may
    // release its last owner.
    if (slot) {
        slot->Remove(member);
    }
    slot = std::move(group);
    if (slot) {
        slot->Add(member);
    }
}

}  // namespace

// Compares axis by axis, so the tolerance is a box and not a distance: with epsilon 0.0001 an
// offset of 0.00009 on all three axes is still equal. A difference of exactly epsilon is not.
bool ApproximatelyEqual(const math::types::Vector3& a, const math::types::Vector3& b, float epsilon) {
    return std::fabs(a.x - b.x) < epsilon && std::fabs(a.y - b.y) < epsilon && std::fabs(a.z - b.z) < epsilon;
}

// Gives 1 for the same direction, -1 for the opposite one and 0 otherwise, which includes vectors
// too short to have a direction.
int Parallelism(const math::types::Vector3& a, const math::types::Vector3& b) {
    constexpr float epsilon = 0.0001F;
    if (ApproximatelyEqual(a, math::types::Vector3::zero, epsilon) ||
        ApproximatelyEqual(b, math::types::Vector3::zero, epsilon)) {
        return 0;
    }
    const float d =
        math::types::Vector3::Dot(math::types::Vector3::Normalize(a), math::types::Vector3::Normalize(b));
    // The tolerance applies to the cosine of the angle, so directions up to about 0.8 degrees
    // apart still count as parallel.
    if (std::fabs(1.0F - std::fabs(d)) < epsilon) {
        return d > 0.0F ? 1 : -1;
    }
    return 0;
}

// The positive axes come first and the negative ones follow in the same order, so entry i + 3 is
// the opposite of entry i.
const std::array<math::types::Vector3, 6>& All6Directions() {
    static const std::array<math::types::Vector3, 6> directions{
        math::types::Vector3(1, 0, 0),  math::types::Vector3(0, 1, 0),  math::types::Vector3(0, 0, 1),
        math::types::Vector3(-1, 0, 0), math::types::Vector3(0, -1, 0), math::types::Vector3(0, 0, -1)};
    return directions;
}

math::types::Vector3 ProjectOnSegment(const math::types::Vector3& point, const math::types::Vector3& a,
                                      const math::types::Vector3& b) {
    const math::types::Vector3 ab = b - a;
    const float length = ab.sqrMagnitude();
    // Both ends coincide: there is nothing to divide by, and the single point is the answer.
    if (length <= 0.0F) {
        return a;
    }
    // Here length is the squared length, which turns the dot product into a fraction of the
    // segment. From (0, 0, 0) to (2, 0, 0), the point (3, 1, 0) gives 6 / 4 = 1.5, clamped to 1,
    // hence the far end.
    const float t = std::clamp(math::types::Vector3::Dot(point - a, ab) / length, 0.0F, 1.0F);
    return a + ab * t;
}

IRoutingElement::IRoutingElement(Kind kind)
    : _kind(kind), _id(core::Guid::NewGuid()), _debugId(NextDebugId(kind)) {}

// Takes the number it is given: no new id is drawn and the counters do not advance.
IRoutingElement::IRoutingElement(Kind kind, int debugId) : _kind(kind), _debugId(debugId) {}

void IRoutingElement::OnDestroyElement() const {
    if (_listener != nullptr) {
        _listener->OnDestroyElement();
    }
}

std::string IRoutingElement::ToString() const {
    return "#" + std::to_string(_debugId);
}

RoutingNode::RoutingNode(const math::types::Vector3& position, std::optional<math::types::Bounds> collider)
    : IRoutingElement(Kind::Node), _position(position), _collider(std::move(collider)) {}

RoutingNode::RoutingNode(int debugId, const math::types::Vector3& position)
    : IRoutingElement(Kind::Node, debugId), _position(position) {}

// The group's list holds a plain pointer to this node, which must not outlive it.
RoutingNode::~RoutingNode() {
    if (_group) {
        _group->Remove(this);
    }
}

void RoutingNode::SetPosition(const math::types::Vector3& position) {
    _position = position;
    // The counter belongs to someone else and is optional. It goes up on each call, even when the
    // position stays the same.
    if (_revision != nullptr) {
        ++*_revision;
    }
}

void RoutingNode::SetGroup(std::shared_ptr<RoutingGroup> group) {
    SwitchGroup(_group, this, std::move(group));
}

// Leaves the list but keeps _group set. A later SetGroup with that same group therefore returns
// early and does not list the node again.
void RoutingNode::LeaveGroupList() {
    if (_group) {
        _group->Remove(this);
    }
}

bool RoutingNode::Overlaps(const RoutingNode* other) const {
    return other != nullptr && ApproximatelyEqual(Position(), other->Position(), 0.0001F);
}

std::string RoutingNode::ToString() const {
    return "Node #" + std::to_string(DebugId()) + " " + Text(Position());
}

RoutingSection::RoutingSection(std::shared_ptr<RoutingNode> fromNode, std::shared_ptr<RoutingNode> toNode,
                               std::optional<math::types::Bounds> collider)
    : IRoutingElement(Kind::Section),
      _from(std::move(fromNode)),
      _to(std::move(toNode)),
      _collider(std::move(collider)) {}

RoutingSection::RoutingSection(int debugId, std::shared_ptr<RoutingNode> fromNode,
                               std::shared_ptr<RoutingNode> toNode)
    : IRoutingElement(Kind::Section, debugId), _from(std::move(fromNode)), _to(std::move(toNode)) {}

RoutingSection::~RoutingSection() {
    if (_group) {
        _group->Remove(this);
    }
}

// Not normalized: its length is that of the section, and it is zero when both ends coincide.
math::types::Vector3 RoutingSection::Direction() const {
    return _to->Position() - _from->Position();
}

std::vector<math::types::Vector3> RoutingSection::PossibleMoveDirections() const {
    const math::types::Vector3 direction = Direction();
    std::vector<math::types::Vector3> result;
    for (const math::types::Vector3& axis : All6Directions()) {
        // Drops the axes the section runs along. A section along x keeps the four y and z
        // directions; a slanted or zero-length one keeps all six.
        if (Parallelism(axis, direction) == 0) {
            result.push_back(axis);
        }
    }
    return result;
}

void RoutingSection::SetGroup(std::shared_ptr<RoutingGroup> group) {
    SwitchGroup(_group, this, std::move(group));
}

// Points from the given node towards the other end, so the two ends get opposite vectors. A node
// that is not an end gets a warning and the zero vector.
math::types::Vector3 RoutingSection::GetDirectionRelativeToNode(const RoutingNode* node) const {
    if (node == _from.get()) {
        return Direction();
    }
    if (node == _to.get()) {
        return Direction() * -1.0F;
    }
    core::Logger().LogWarning("Node" + (node ? node->ToString() : std::string()) +
                              " is not part of section " + ToString());
    return math::types::Vector3::zero;
}

// Ends are matched by address, not by position. For a foreign node the result is null, which
// callers have to expect.
RoutingNode* RoutingSection::GetComplementaryNode(const RoutingNode* node) const {
    if (node == _from.get()) {
        return _to.get();
    }
    if (node == _to.get()) {
        return _from.get();
    }
    core::Logger().LogWarning("Node" + (node ? node->ToString() : std::string()) +
                              " is not part of section " + ToString());
    return nullptr;
}

bool RoutingSection::Reconnect(const RoutingNode* previousNode, std::shared_ptr<RoutingNode> newNode) {
    if (previousNode == _from.get()) {
        // May release the last owner of the old end, so previousNode must not be used after this.
        _from = std::move(newNode);
        return true;
    }
    if (previousNode == _to.get()) {
        _to = std::move(newNode);
        return true;
    }
    core::Logger().LogWarning("section node not found! section = " + ToString() +
                              " | Node = " + (previousNode ? previousNode->ToString() : std::string()));
    return false;
}

bool RoutingSection::Overlaps(const RoutingSection* other) const {
    if (other == nullptr) {
        return false;
    }
    constexpr float epsilon = 0.0001F;
    const math::types::Vector3 a = _from->Position();
    const math::types::Vector3 b = _to->Position();
    const math::types::Vector3 c = other->_from->Position();
    const math::types::Vector3 d = other->_to->Position();
    const bool sameEnds = (ApproximatelyEqual(a, c, epsilon) && ApproximatelyEqual(b, d, epsilon)) ||
                          (ApproximatelyEqual(a, d, epsilon) && ApproximatelyEqual(b, c, epsilon));
    // All four ends are tested because a short section within a longer one has both ends inside
    // while the longer has none. An end touching the middle of the other section counts as
    // overlap; two sections that cross between their ends do not.
    return sameEnds || LiesInside(c, a, b, epsilon) || LiesInside(d, a, b, epsilon) ||
           LiesInside(a, c, d, epsilon) || LiesInside(b, c, d, epsilon);
}

std::string RoutingSection::ToString() const {
    return "Section #" + std::to_string(DebugId()) + " [" + _from->ToString() + " -> " + _to->ToString() +
           "]";
}

RoutingGroup::RoutingGroup(std::string name) : IRoutingElement(Kind::Group), _name(std::move(name)) {}

// Add and Remove change only the group's list. The member's own pointer to the group is set by
// SwitchGroup, which calls them.
void RoutingGroup::Add(RoutingSection* section) {
    _sections.Add(section);
}
void RoutingGroup::Add(RoutingNode* node) {
    _nodes.Add(node);
}
void RoutingGroup::Remove(RoutingSection* section) {
    _sections.Remove(section);
}
void RoutingGroup::Remove(RoutingNode* node) {
    _nodes.Remove(node);
}
// The sections removed here keep their own pointer to this group.
void RoutingGroup::Remove(const std::unordered_set<const RoutingSection*>& sections) {
    _sections.RemoveIf([&](const RoutingSection* section) { return sections.contains(section); });
}

std::string RoutingGroup::ToString() const {
    return "Group #" + std::to_string(DebugId()) + " " + _name;
}

}  // namespace qzr::sketches::routing
