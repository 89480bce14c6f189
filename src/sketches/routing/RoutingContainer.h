#pragma once

// The topology of one routing system: its nodes, its sections (each joins a from-node to a to-node) and its
// groups, in insertion order. Every edit goes through here: the validator decides whether it may happen, the
// container carries it out and returns the change record. The container keeps an index of each node's
// linked sections and of what it holds, so queries do not scan the lists, and a revision that moves on with
// every change, so the validator's integrity answer is computed once per state.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "sketches/routing/RoutingContainerChanges.h"
#include "sketches/routing/RoutingContainerData.h"
#include "sketches/routing/RoutingElement.h"
#include "sketches/routing/RoutingSystemJson.h"

namespace qzr::sketches::routing {

class RoutingContainer;
class RoutingValidator;

enum class SectionCompareMode { ExactDirection = 0, IgnoreDirection = 1 };

// Makes the elements of one discipline.
class IRoutingElementFactory {
public:
    virtual ~IRoutingElementFactory() = default;
    virtual std::shared_ptr<RoutingNode> CreateNode(const math::types::Vector3& position,
                                                    const std::optional<math::types::Bounds>& collider,
                                                    const RoutingNode* refNode) = 0;
    // The reference section is the one whose orientation the new one copies (the section it splits).
    virtual std::shared_ptr<RoutingSection> CreateSection(std::shared_ptr<RoutingNode> fromNode,
                                                          std::shared_ptr<RoutingNode> toNode,
                                                          const std::optional<math::types::Bounds>& collider,
                                                          std::shared_ptr<RoutingGroup> group,
                                                          const RoutingSection* refSection) = 0;
    // An empty name gives the discipline's default name.
    virtual std::shared_ptr<RoutingGroup> CreateGroup(const std::string& name) = 0;
};

// The plain factory: keeps colliders (unless told not to) and names default groups prefix + counter + suffix.
class RoutingElementFactory : public IRoutingElementFactory {
public:
    RoutingElementFactory(std::string prefix = "Run ", std::string suffix = {}, int firstNumber = 1,
                          bool keepColliders = true);
    std::shared_ptr<RoutingNode> CreateNode(const math::types::Vector3& position,
                                            const std::optional<math::types::Bounds>& collider,
                                            const RoutingNode* refNode) override;
    std::shared_ptr<RoutingSection> CreateSection(std::shared_ptr<RoutingNode> fromNode,
                                                  std::shared_ptr<RoutingNode> toNode,
                                                  const std::optional<math::types::Bounds>& collider,
                                                  std::shared_ptr<RoutingGroup> group,
                                                  const RoutingSection* refSection) override;
    std::shared_ptr<RoutingGroup> CreateGroup(const std::string& name) override;

private:
    std::string _prefix;
    std::string _suffix;
    int _nextNumber;
    bool _keepColliders;
};

// What a discipline supplies: its factory and its validator's limits.
class IRoutingContainerStrategy {
public:
    virtual ~IRoutingContainerStrategy() = default;
    virtual IRoutingElementFactory& Factory() = 0;
    virtual std::unique_ptr<RoutingValidator> CreateValidator(const RoutingContainer& container) const = 0;
};

// The plain discipline: the plain factory and a validator without limits.
class RoutingContainerStrategy : public IRoutingContainerStrategy {
public:
    IRoutingElementFactory& Factory() override { return _factory; }
    std::unique_ptr<RoutingValidator> CreateValidator(const RoutingContainer& container) const override;

private:
    RoutingElementFactory _factory;
};

// The edits of a route, as its users make them; `RoutingContainer` carries them out.
class IRoutingContainer {
public:
    virtual ~IRoutingContainer() = default;
    virtual std::shared_ptr<RoutingNode> CreateNode(
        const math::types::Vector3& position,
        const std::optional<math::types::Bounds>& collider = std::nullopt,
        const RoutingNode* refNode = nullptr) = 0;
    virtual bool AddNode(std::shared_ptr<RoutingNode> node) = 0;
    virtual RoutingContainerChanges DeleteNode(RoutingNode* node, RoutingContainerChanges changes = {}) = 0;
    virtual bool AddSection(std::shared_ptr<RoutingSection> section) = 0;
    virtual std::shared_ptr<RoutingSection> CreateSection(
        RoutingNode* fromNode, RoutingNode* toNode,
        const std::optional<math::types::Bounds>& collider = std::nullopt,
        std::shared_ptr<RoutingGroup> group = nullptr, const RoutingSection* parentSection = nullptr) = 0;
    virtual RoutingContainerChanges DeleteSection(RoutingSection* section,
                                                  RoutingContainerChanges changes = {}) = 0;
    virtual RoutingContainerChanges DeleteAllLinkedSections(RoutingSection* section,
                                                            RoutingContainerChanges changes = {}) = 0;
    virtual RoutingContainerChanges MergeNodes(RoutingNode* fromNode, RoutingNode* toNode,
                                               RoutingContainerChanges changes = {}) = 0;
    virtual RoutingContainerChanges ExtrudeNode(RoutingNode* sourceNode,
                                                const math::types::Vector3& delta) = 0;
    virtual RoutingContainerChanges MoveNode(RoutingNode* node, const math::types::Vector3& delta) = 0;
    virtual RoutingContainerChanges MoveSection(RoutingSection* section,
                                                const math::types::Vector3& delta) = 0;
    virtual RoutingContainerChanges DeleteGroupRecursively(RoutingGroup* group) = 0;
    virtual RoutingContainerChanges SplitSection(RoutingSection* orgSection, RoutingNode* node,
                                                 RoutingContainerChanges changes = {}) = 0;
    virtual RoutingContainerChanges MoveToGroup(const std::vector<std::shared_ptr<IRoutingElement>>& elements,
                                                const std::shared_ptr<RoutingGroup>& group) = 0;
    virtual std::shared_ptr<RoutingGroup> CreateGroup(const std::string& name = {}) = 0;
};

class RoutingContainer : public IRoutingContainer {
public:
    explicit RoutingContainer(std::unique_ptr<IRoutingContainerStrategy> strategy);
    ~RoutingContainer() override;
    RoutingContainer(const RoutingContainer&) = delete;
    RoutingContainer& operator=(const RoutingContainer&) = delete;

    const std::vector<std::shared_ptr<RoutingNode>>& Nodes() const { return _data.Nodes; }
    const std::vector<std::shared_ptr<RoutingSection>>& Sections() const { return _data.Sections; }
    const std::vector<std::shared_ptr<RoutingGroup>>& Groups() const { return _data.Groups; }
    // A reader of the live lists (it stays valid while the container lives).
    RoutingContainerIterator Iterator() const { return RoutingContainerIterator(_data); }
    IRoutingContainerStrategy& Strategy() { return *_strategy; }
    // One validator for the container's life; it reads the lists as they are.
    RoutingValidator& Validator() const { return *_validator; }
    // Moves on with every change of the lists or of a node's position.
    std::uint64_t Revision() const { return _revision; }

    // Queries.
    bool Contains(const RoutingNode* node) const { return node != nullptr && _nodeIndex.contains(node); }
    bool Contains(const RoutingSection* section) const {
        return section != nullptr && _sectionIndex.contains(section);
    }
    bool Contains(const RoutingGroup* group) const;
    std::shared_ptr<RoutingNode> Shared(const RoutingNode* node) const;
    std::shared_ptr<RoutingSection> Shared(const RoutingSection* section) const;
    // The sections whose from- or to-node is the node, in container order, that pass match when given.
    std::vector<RoutingSection*> GetLinked(
        const RoutingNode* node, const std::function<bool(const RoutingSection&)>& match = {}) const;
    std::size_t LinkedCount(const RoutingNode* node) const;
    // Depth-first from the node: each linked section not yet collected that passes match, then on from its
    // other node.
    std::vector<RoutingSection*> GetLinkedRecursively(
        const RoutingNode* startNode, const std::function<bool(const RoutingSection&)>& match = {}) const;
    // The section's ends that have only this section, from-node first.
    std::vector<RoutingNode*> FindEndNodes(const RoutingSection* section) const;
    RoutingSection* Find(const RoutingNode* fromNode, const RoutingNode* toNode,
                         SectionCompareMode mode) const;
    // The sections (the given ones, or all) that the node moved by delta lies on within 0.005, or, with
    // considerBounds, whose collider meets the node's box.
    std::vector<RoutingSection*> FindOverlapping(
        const RoutingNode* node, const math::types::Vector3& delta, bool considerBounds,
        const std::vector<RoutingSection*>* sections = nullptr) const;

    // Creation: none or false when the validator refuses.
    // The reference node is the one the new node takes after (the node it is extruded from).
    std::shared_ptr<RoutingNode> CreateNode(const math::types::Vector3& position,
                                            const std::optional<math::types::Bounds>& collider = std::nullopt,
                                            const RoutingNode* refNode = nullptr) override;
    bool AddNode(std::shared_ptr<RoutingNode> node) override;
    std::shared_ptr<RoutingSection> CreateSection(
        RoutingNode* fromNode, RoutingNode* toNode,
        const std::optional<math::types::Bounds>& collider = std::nullopt,
        std::shared_ptr<RoutingGroup> group = nullptr,
        const RoutingSection* parentSection = nullptr) override;
    bool AddSection(std::shared_ptr<RoutingSection> section) override;
    std::shared_ptr<RoutingGroup> CreateGroup(const std::string& name = {}) override;

    // Removal without a record or checks.
    void DestroyNode(RoutingNode* node);
    void DestroySection(RoutingSection* section);

    // Edits; each adds to the given record, or to a new one, and returns it.
    RoutingContainerChanges DeleteSection(RoutingSection* section,
                                          RoutingContainerChanges changes = {}) override;
    RoutingContainerChanges DeleteNode(RoutingNode* node, RoutingContainerChanges changes = {}) override;
    RoutingContainerChanges DeleteAllLinkedSections(RoutingSection* section,
                                                    RoutingContainerChanges changes = {}) override;
    RoutingContainerChanges MergeNodes(RoutingNode* fromNode, RoutingNode* toNode,
                                       RoutingContainerChanges changes = {}) override;
    // Puts an existing node into a section: the section is replaced by its two halves.
    RoutingContainerChanges SplitSection(RoutingSection* orgSection, RoutingNode* node,
                                         RoutingContainerChanges changes = {}) override;
    // Deletes a run: its sections (with the end nodes no other section uses) and the group; its nodes that
    // are still ends of other sections go to the first such section's group, the others are deleted.
    RoutingContainerChanges DeleteGroupRecursively(RoutingGroup* group) override;
    // Extrudes the node by delta as the validator plans it: the new node and its section, the section to
    // the node merged into, or the new node put into the split section and joined to the source. Empty
    // when the validator refuses.
    RoutingContainerChanges ExtrudeNode(RoutingNode* sourceNode, const math::types::Vector3& delta) override;
    // Moves the node by delta as the validator plans it (the delta may be shortened): onto another node it
    // merges with it (and is not moved first); onto sections it splits them, and its own sections of the
    // split section's run get new runs. Empty when the validator refuses.
    RoutingContainerChanges MoveNode(RoutingNode* node, const math::types::Vector3& delta) override;
    // Moves the section with what it drags along by delta as the validator plans it: the moving nodes are
    // moved, then merged with the fixed nodes they land on, then put into the fixed sections they land on.
    // Empty when the validator refuses.
    RoutingContainerChanges MoveSection(RoutingSection* section, const math::types::Vector3& delta) override;
    // Gives each node that no longer belongs to a run through it the group (none: its first section's).
    void CorrectSectionNodesGroups(const std::vector<RoutingNode*>& nodes,
                                   const std::shared_ptr<RoutingGroup>& group,
                                   RoutingContainerChanges& changes);
    RoutingContainerChanges MoveToGroup(const std::vector<std::shared_ptr<IRoutingElement>>& elements,
                                        const std::shared_ptr<RoutingGroup>& group) override;

    // Takes on a saved state: elements whose identifiers the record holds are updated in place, the others
    // are created with the saved identifiers, and those the record no longer holds are removed (their
    // items learn of it from the record, not through OnDestroyElement). With oldPosition (an anchor in
    // engineering coordinates) the saved positions are offsets in scene axes from it. The record was
    // checked when it was read, so nothing here can fail half-way.
    virtual RoutingContainerChanges RestoreState(const RoutingSystemJSON& oldState,
                                                 const std::optional<math::types::Vector3>& oldPosition);

protected:
    // The section's end that is previousNode becomes newNode, in the index too.
    void Reconnect(RoutingSection* section, RoutingNode* previousNode, RoutingNode* newNode);
    // Exchanges the section's from- and to-node.
    void SwapSectionDirection(RoutingSection* section);
    // Hooks of the disciplines: their own data of a saved element.
    virtual void UpdateNodeData(RoutingNode& /*node*/, const RoutingNodeJSON& /*data*/) {}
    virtual void UpdateSectionData(RoutingSection& /*section*/, const RoutingSectionJSON& /*data*/) {}
    virtual void UpdateGroupData(RoutingGroup& /*group*/, const RoutingGroupJSON& /*data*/) {}

private:
    struct NodeEntry {
        std::shared_ptr<RoutingNode> Node;
        // In container order.
        std::vector<RoutingSection*> Linked;
    };
    struct SectionEntry {
        std::shared_ptr<RoutingSection> Section;
        std::uint64_t Order;
    };

    void Link(RoutingNode* node, RoutingSection* section);
    void Unlink(RoutingNode* node, RoutingSection* section);
    // Takes the section out of the lists and the index (its listener is not told).
    void RemoveSection(RoutingSection* section);
    // The same for many sections at once, each list walked once.
    void RemoveSections(const std::unordered_set<const RoutingSection*>& sections);

    std::unique_ptr<IRoutingContainerStrategy> _strategy;
    RoutingContainerData _data;
    std::unordered_map<const RoutingNode*, NodeEntry> _nodeIndex;
    std::unordered_map<const RoutingSection*, SectionEntry> _sectionIndex;
    std::uint64_t _nextOrder = 0;
    std::uint64_t _revision = 0;
    std::unique_ptr<RoutingValidator> _validator;
};

}  // namespace qzr::sketches::routing
