#pragma once

// The elements of a hand-drawn route: nodes, the sections that join two nodes, and the groups (named runs
// of sections). The container owns them; change records and scene items share them, so a deleted element
// stays readable for whoever still has to remove its item.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/ids/Guid.h"
#include "math/types/Bounds.h"
#include "math/types/Quaternion.h"
#include "math/types/Vector3.h"

namespace qzr::sketches::routing {

class RoutingGroup;

// What shows an element (a sketch item): told when the element is destroyed.
class IRoutingElementListener {
public:
    virtual ~IRoutingElementListener() = default;
    virtual void OnDestroyElement() = 0;
};

class IRoutingElement : public std::enable_shared_from_this<IRoutingElement> {
public:
    enum class Kind { Node, Section, Group };

    virtual ~IRoutingElement() = default;
    IRoutingElement(const IRoutingElement&) = delete;
    IRoutingElement& operator=(const IRoutingElement&) = delete;

    Kind ElementKind() const { return _kind; }
    const core::Guid& Id() const { return _id; }
    void SetId(const core::Guid& id) { _id = id; }
    // A running number per kind, shown in names.
    int DebugId() const { return _debugId; }
    IRoutingElementListener* Listener() const { return _listener; }
    void RegisterListener(IRoutingElementListener* listener) { _listener = listener; }
    void OnDestroyElement() const;
    virtual std::string ToString() const;

protected:
    explicit IRoutingElement(Kind kind);
    // A stand-in of a preview: the given number and an empty identifier, no running number drawn.
    IRoutingElement(Kind kind, int debugId);

private:
    Kind _kind;
    core::Guid _id;
    int _debugId;
    IRoutingElementListener* _listener = nullptr;
};

class RoutingNode : public IRoutingElement {
public:
    explicit RoutingNode(const math::types::Vector3& position,
                         std::optional<math::types::Bounds> collider = std::nullopt);

    virtual math::types::Vector3 Position() const { return _position; }
    virtual void SetPosition(const math::types::Vector3& position);
    const math::types::Quaternion& Orientation() const { return _orientation; }
    void SetOrientation(const math::types::Quaternion& orientation) { _orientation = orientation; }
    // The collider's box in scene coordinates; none while the node has no collider.
    const std::optional<math::types::Bounds>& Collider() const { return _collider; }
    void SetCollider(std::optional<math::types::Bounds> collider) { _collider = std::move(collider); }
    ~RoutingNode() override;
    RoutingGroup* Group() const { return _group.get(); }
    const std::shared_ptr<RoutingGroup>& GroupShared() const { return _group; }
    // Moves the node from its old group's node list to the new one's.
    void SetGroup(std::shared_ptr<RoutingGroup> group);
    // Leaves the group's list but keeps the reference (a destroyed node still names its group).
    void LeaveGroupList();
    // The other node lies at this one within 0.0001 on each axis.
    virtual bool Overlaps(const RoutingNode* other) const;
    std::string ToString() const override;

    // The container's revision counter, bumped on every move (set by the container that holds the node).
    void SetRevision(std::uint64_t* revision) { _revision = revision; }

protected:
    // A preview's stand-in node (see IRoutingElement).
    RoutingNode(int debugId, const math::types::Vector3& position);

private:
    math::types::Vector3 _position;
    math::types::Quaternion _orientation = math::types::Quaternion::identity;
    std::optional<math::types::Bounds> _collider;
    std::shared_ptr<RoutingGroup> _group;
    std::uint64_t* _revision = nullptr;
};

class RoutingSection : public IRoutingElement {
public:
    RoutingSection(std::shared_ptr<RoutingNode> fromNode, std::shared_ptr<RoutingNode> toNode,
                   std::optional<math::types::Bounds> collider = std::nullopt);
    ~RoutingSection() override;

    RoutingNode* FromNode() const { return _from.get(); }
    RoutingNode* ToNode() const { return _to.get(); }
    const std::shared_ptr<RoutingNode>& FromNodeShared() const { return _from; }
    const std::shared_ptr<RoutingNode>& ToNodeShared() const { return _to; }
    // To-node position minus from-node position; its length is the section's length.
    math::types::Vector3 Direction() const;
    const math::types::Quaternion& Orientation() const { return _orientation; }
    void SetOrientation(const math::types::Quaternion& orientation) { _orientation = orientation; }
    const std::optional<math::types::Bounds>& Collider() const { return _collider; }
    RoutingGroup* Group() const { return _group.get(); }
    const std::shared_ptr<RoutingGroup>& GroupShared() const { return _group; }
    // Keeps the groups' section lists in step.
    void SetGroup(std::shared_ptr<RoutingGroup> group);
    bool Contains(const RoutingNode* node) const {
        return node != nullptr && (node == _from.get() || node == _to.get());
    }
    // The direction leaving the node along the section; the zero vector and a warning for another node.
    math::types::Vector3 GetDirectionRelativeToNode(const RoutingNode* node) const;
    // The other end; none and a warning for a node not in the section.
    RoutingNode* GetComplementaryNode(const RoutingNode* node) const;
    // The end that is previousNode becomes newNode (a warning and no change when neither end is).
    bool Reconnect(const RoutingNode* previousNode, std::shared_ptr<RoutingNode> newNode);
    void SwapDirection() { std::swap(_from, _to); }
    // The six axis directions (+x, +y, +z, -x, -y, -z) that do not run along the section.
    virtual std::vector<math::types::Vector3> PossibleMoveDirections() const;
    void SetEnds(std::shared_ptr<RoutingNode> fromNode, std::shared_ptr<RoutingNode> toNode) {
        _from = std::move(fromNode);
        _to = std::move(toNode);
    }
    // Both ends of the other lie at this section's ends, or an end of either lies inside the other's segment.
    bool Overlaps(const RoutingSection* other) const;
    std::string ToString() const override;

protected:
    // A preview's stand-in section (see IRoutingElement).
    RoutingSection(int debugId, std::shared_ptr<RoutingNode> fromNode, std::shared_ptr<RoutingNode> toNode);

private:
    std::shared_ptr<RoutingNode> _from;
    std::shared_ptr<RoutingNode> _to;
    math::types::Quaternion _orientation = math::types::Quaternion::identity;
    std::optional<math::types::Bounds> _collider;
    std::shared_ptr<RoutingGroup> _group;
};

// The members of a group in the order they joined. Adding, finding and removing one cost the same however
// long the list is: a removed member leaves a gap, which the next read of the list (or enough gaps) closes.
template <typename T>
class RoutingMemberList {
public:
    const std::vector<T*>& Items() const {
        Close();
        return _items;
    }
    void Add(T* item) {
        if (item != nullptr && _positions.emplace(item, _items.size()).second) {
            _items.push_back(item);
        }
    }
    void Remove(const T* item) {
        const auto found = _positions.find(item);
        if (found == _positions.end()) {
            return;
        }
        _items[found->second] = nullptr;
        _positions.erase(found);
        if (++_gaps > _items.size() / 2) {
            Close();
        }
    }
    template <typename Predicate>
    void RemoveIf(Predicate&& predicate) {
        for (T*& item : _items) {
            if (item != nullptr && predicate(item)) {
                _positions.erase(item);
                item = nullptr;
                ++_gaps;
            }
        }
        Close();
    }

private:
    void Close() const {
        if (_gaps == 0) {
            return;
        }
        std::size_t kept = 0;
        for (T* item : _items) {
            if (item != nullptr) {
                _positions[item] = kept;
                _items[kept++] = item;
            }
        }
        _items.resize(kept);
        _gaps = 0;
    }

    mutable std::vector<T*> _items;
    mutable std::unordered_map<const T*, std::size_t> _positions;
    mutable std::size_t _gaps = 0;
};

// A group's members keep it alive; its lists only name them (a member leaves the list as it goes).
class RoutingGroup : public IRoutingElement {
public:
    explicit RoutingGroup(std::string name);

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    const std::vector<RoutingSection*>& Sections() const { return _sections.Items(); }
    const std::vector<RoutingNode*>& Nodes() const { return _nodes.Items(); }
    // No duplicates; removing an absent element does nothing. Whether an element is listed is known
    // without a walk of the list.
    virtual void Add(RoutingSection* section);
    virtual void Add(RoutingNode* node);
    virtual void Remove(RoutingSection* section);
    virtual void Remove(RoutingNode* node);
    // Takes each of the sections out of the list in one pass; the others keep their order.
    void Remove(const std::unordered_set<const RoutingSection*>& sections);
    std::string ToString() const override;

private:
    std::string _name;
    RoutingMemberList<RoutingSection> _sections;
    RoutingMemberList<RoutingNode> _nodes;
};

// The element as the shared object that holds it; none for an element no shared pointer holds.
template <typename T>
std::shared_ptr<T> SharedElement(T* element) {
    if (element == nullptr) {
        return nullptr;
    }
    return std::static_pointer_cast<T>(element->weak_from_this().lock());
}

// Each axis differs by less than epsilon.
bool ApproximatelyEqual(const math::types::Vector3& a, const math::types::Vector3& b, float epsilon);
// +1 when the two run the same way, -1 when opposite, 0 otherwise or when either is about zero (0.0001).
int Parallelism(const math::types::Vector3& a, const math::types::Vector3& b);
// The six axis directions of the scene: +x, +y, +z, -x, -y, -z.
const std::array<math::types::Vector3, 6>& All6Directions();
// The element kinds under the names the route's readers know them by. Each kind is one class that is both
// what readers ask and the plain element: the disciplines derive their nodes, sections and runs from it,
// and the preview its stand-in nodes and sections.
using IRoutingNode = RoutingNode;
using BaseRoutingSection = RoutingSection;
using IRoutingGroup = RoutingGroup;

// The point's projection on the segment from a to b, clamped to the segment.
math::types::Vector3 ProjectOnSegment(const math::types::Vector3& point, const math::types::Vector3& a,
                                      const math::types::Vector3& b);

}  // namespace qzr::sketches::routing
