#pragma once

// The rules of the piping discipline: which nodes, pipes, splits, merges and deletions are allowed, in
// which directions a fitting may be moved or extruded and how far, which automatic type (end, straight,
// tee, elbow) a node has from its pipes, and which pipes and fittings are faulty after an edit. Each node
// type has a node strategy: one for the four automatic types, and one for the fittings the user places.

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "sketches/piping/PipingNodeProperties.h"
#include "sketches/routing/RoutingPreviewContainer.h"
#include "sketches/routing/RoutingValidator.h"

namespace qzr::sketches::piping {

class PipingStrategy;
class PipingValidator;

class IPipingNodeStrategy {
public:
    virtual ~IPipingNodeStrategy() = default;
    virtual routing::NodeDirectionInfo EvaluateMoveNodeDirection(
        const routing::RoutingNode* node, const math::types::Vector3& direction) const = 0;
    // Whether a node of this kind may have pipes leaving it in these directions.
    virtual bool IsSectionsCorrect(const std::vector<math::types::Vector3>& directions) const = 0;
    virtual bool IsDeleteNodeAllowed(const routing::RoutingNode* node) const = 0;
};

// End, straight transit, tee and elbow: the type follows from the pipes.
class AutoNodeStrategy : public IPipingNodeStrategy {
public:
    explicit AutoNodeStrategy(const PipingValidator& validator) : _validator(validator) {}
    routing::NodeDirectionInfo EvaluateMoveNodeDirection(
        const routing::RoutingNode* node, const math::types::Vector3& direction) const override;
    bool IsSectionsCorrect(const std::vector<math::types::Vector3>& directions) const override;
    bool IsDeleteNodeAllowed(const routing::RoutingNode* node) const override;

private:
    const PipingValidator& _validator;
};

// A valve, flange, filter or symbol: at most two pipes, in line along the fitting's axis.
class SpecialNodeStrategy : public IPipingNodeStrategy {
public:
    explicit SpecialNodeStrategy(const PipingValidator& validator) : _validator(validator) {}
    routing::NodeDirectionInfo EvaluateMoveNodeDirection(
        const routing::RoutingNode* node, const math::types::Vector3& direction) const override;
    bool IsSectionsCorrect(const std::vector<math::types::Vector3>& directions) const override;
    bool IsDeleteNodeAllowed(const routing::RoutingNode* node) const override;

protected:
    const PipingValidator& _validator;
};

// A reducer may go only when its two ports are of one diameter.
class ReducerNodeStrategy final : public SpecialNodeStrategy {
public:
    using SpecialNodeStrategy::SpecialNodeStrategy;
    bool IsDeleteNodeAllowed(const routing::RoutingNode* node) const override;
};

class PipingIntegrityInfo final : public routing::IntegrityInfo {
public:
    // Pipes whose ends' fittings overlap by more than 0.005.
    std::vector<routing::RoutingSection*> NegativeSections;
    // Fittings whose pipes their strategy refuses.
    std::vector<routing::RoutingNode*> ErrorNodes;

    bool IsValid() const override {
        return IntegrityInfo::IsValid() && NegativeSections.empty() && ErrorNodes.empty();
    }
    std::string ToString() const override;
    std::vector<routing::IRoutingElementListener*> ErrorItems() const override;
};

class PipingValidator final : public routing::RoutingValidator {
public:
    PipingValidator(const routing::RoutingContainer& container,
                    std::shared_ptr<const PipingSpecification> specification, const PipingStrategy& strategy);
    ~PipingValidator() override;

    const PipingSpecification* Specification() const { return _specification.get(); }
    float CurrentDiameter() const;

    // Refused where a node of the current diameter already lies (pipes of another diameter may share it).
    bool IsCreateNodeAllowed(const math::types::Vector3& position,
                             const std::optional<math::types::Bounds>& collider) const override;
    bool IsDeleteNodeAllowed(const routing::RoutingNode* node) const override;
    bool IsCreateSectionAllowed(const routing::RoutingNode* fromNode,
                                const routing::RoutingNode* toNode) const override;
    bool IsSplitSectionAllowed(const routing::RoutingSection* orgSection,
                               const routing::RoutingNode* node) const override;
    // Two fittings the user placed never merge; nor do nodes of different diameters.
    bool IsMergeNodeAllowed(const routing::RoutingNode* fromNode,
                            const routing::RoutingNode* toNode) const override;
    routing::NodeDirectionInfo EvaluateMoveNodeDirection(
        const routing::RoutingNode* node, const math::types::Vector3& direction) const override;
    // The plain answer, with the move kept short enough that each stretching pipe it shortens keeps its
    // shortest length.
    routing::MoveSectionDirectionInfo EvaluateMoveSectionDirection(
        const routing::RoutingSection* section, const math::types::Vector3& direction) const override;
    // Only nodes of the current diameter within half of it from the new position.
    routing::RoutingNode* FindIntersectNode(const routing::RoutingNode* node,
                                            const math::types::Vector3& newPosition) const override;
    routing::RoutingNode* FindIntersectNode(const std::vector<routing::RoutingNode*>& nodes,
                                            const routing::RoutingNode* node,
                                            const math::types::Vector3& newPosition) const override;
    // Only the sections nearer than half the node's diameter to where it comes.
    std::vector<routing::RoutingSection*> FindOverlappingSections(
        const routing::RoutingNode* node, const math::types::Vector3& delta,
        const std::vector<routing::RoutingSection*>* staticSections = nullptr) const override;

    // The base check, the pipes left negative by their fittings and the fittings whose pipes their strategy
    // refuses; brings every node's properties up to date. Logs " Integrity check: " and the answer when
    // it fails, unless silently.
    PipingIntegrityInfo CheckIntegrity(const routing::RoutingContainerChanges* changes, bool silently) const;
    PipingIntegrityInfo CheckIntegrity(bool silently) const { return CheckIntegrity(nullptr, silently); }

    // The node's properties for these pipes and diameter: an automatic type is worked out from the pipes.
    INodeProperties* GetNodeProperties(routing::RoutingNode* node, const SectionList& sections,
                                       float diameter) const;
    INodeProperties* GetNodeProperties(routing::RoutingNode* node) const;
    PipingNodeType GetActualAutoNodeType(const routing::RoutingNode* node, const SectionList& sections) const;
    // The shortest the pipe may become between its fittings; -1 between two automatic nodes (no limit).
    float GetMinSectionLength(const routing::RoutingSection* section) const;
    const IPipingNodeStrategy& GetNodeStrategy(PipingNodeType type) const;
    // A pipe may turn about one end when the other is an end node and the pivot an elbow, an end node, or a
    // tee of which the pipe is the branch.
    bool CanRotateSection(const routing::RoutingSection* section) const;
    bool CanRotate(const INodeProperties* rotateAroundNode, const INodeProperties* rotatedNode,
                   const routing::RoutingSection* section) const;

    // Appends the vector unless it is about zero or one of the list runs the same way.
    static void AddNotParallel(std::vector<math::types::Vector3>& list, const math::types::Vector3& vector);
    static bool CheckDistance(const math::types::Vector3& a, const math::types::Vector3& b,
                              float maxDistance);
    static float DistanceToSection(const routing::RoutingSection* section,
                                   const math::types::Vector3& position);

    // For the node strategies.
    const routing::RoutingContainer& Routes() const { return Container(); }
    // The section's far node is an end, elbow or straight node, or a tee of which the section is the branch.
    bool IsFlexible(const routing::RoutingSection* section, const routing::RoutingNode* node) const;

private:
    std::shared_ptr<const PipingSpecification> _specification;
    const PipingStrategy& _strategy;
    AutoNodeStrategy _defaultStrategy;
    std::map<PipingNodeType, std::unique_ptr<IPipingNodeStrategy>> _strategies;
};

// The preview of a piping edit: a move that ends in a merge shows the fitting that will survive it.
class PipingPreviewContainer final : public routing::RoutingPreviewContainer {
public:
    explicit PipingPreviewContainer(const routing::RoutingContainer& container) : _container(container) {}
    // With a merge the preview node stands for the target, or for the moving node when that is a placed
    // fitting and the target automatic; it lies at the target, and the target's other pipes join it.
    void UpdateMoveNode(const routing::MoveNodeInfo& info) override;

private:
    const routing::RoutingContainer& _container;
};

}  // namespace qzr::sketches::piping
