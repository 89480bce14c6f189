#pragma once

// The piping discipline of the routing model: a routing system named "Piping" whose nodes are pipe
// fittings sized by the piping specification and whose sections are straight pipes. New pipes take the
// current diameter or the diameter of the fitting's port they leave, and the colour of the node they come
// from; deleting the node between two pipes joins them; a merge keeps the fitting the user placed.

#include <cctype>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "sketches/piping/PipingElements.h"
#include "sketches/piping/PipingValidator.h"
#include "sketches/routing/RoutingSystem.h"

namespace qzr::sketches::piping {

class PipingStrategy;

// The diameter a new system starts from, before it snaps to the specification's nearest.
inline constexpr float kInitialPipeDiameter = 0.1F;

class PipingElementFactory final : public routing::IRoutingElementFactory {
public:
    explicit PipingElementFactory(PipingStrategy& strategy) : _strategy(strategy) {}
    // The reference node's diameter, else the current one; a tiny collider at the position when none is
    // given.
    std::shared_ptr<routing::RoutingNode> CreateNode(const math::types::Vector3& position,
                                                     const std::optional<math::types::Bounds>& collider,
                                                     const routing::RoutingNode* refNode) override;
    std::shared_ptr<routing::RoutingSection> CreateSection(
        std::shared_ptr<routing::RoutingNode> fromNode, std::shared_ptr<routing::RoutingNode> toNode,
        const std::optional<math::types::Bounds>& collider, std::shared_ptr<routing::RoutingGroup> group,
        const routing::RoutingSection* refSection) override;
    // An empty name gives "PipingGroup (n)" with the group's running number.
    std::shared_ptr<routing::RoutingGroup> CreateGroup(const std::string& name) override;

private:
    PipingStrategy& _strategy;
};

class PipingStrategy final : public routing::IRoutingContainerStrategy {
public:
    explicit PipingStrategy(std::shared_ptr<const PipingSpecification> specification)
        : _factory(*this), _specification(std::move(specification)) {}

    routing::IRoutingElementFactory& Factory() override { return _factory; }
    std::unique_ptr<routing::RoutingValidator> CreateValidator(
        const routing::RoutingContainer& container) const override;

    const std::shared_ptr<const PipingSpecification>& Specification() const { return _specification; }
    float CurrentDiameter() const { return _currentDiameter; }
    void SetCurrentDiameter(float diameter) { _currentDiameter = diameter; }

private:
    PipingElementFactory _factory;
    std::shared_ptr<const PipingSpecification> _specification;
    float _currentDiameter = 0;
};

class PipingContainer final : public routing::RoutingContainer {
public:
    explicit PipingContainer(std::unique_ptr<PipingStrategy> strategy);

    float CurrentDiameter() const { return _pipingStrategy.CurrentDiameter(); }
    const PipingValidator& PipeValidator() const { return static_cast<const PipingValidator&>(Validator()); }

    // With a parent section the new pipe takes its diameter and colour; otherwise the diameter of the
    // port facing it at the to-node, else at the from-node, else the current one, and the from-node's colour.
    std::shared_ptr<routing::RoutingSection> CreateSection(
        routing::RoutingNode* fromNode, routing::RoutingNode* toNode,
        const std::optional<math::types::Bounds>& collider = std::nullopt,
        std::shared_ptr<routing::RoutingGroup> group = nullptr,
        const routing::RoutingSection* parentSection = nullptr) override;
    // A node between exactly two pipes joins them into the first; otherwise the plain deletion.
    routing::RoutingContainerChanges DeleteNode(routing::RoutingNode* node,
                                                routing::RoutingContainerChanges changes = {}) override;
    // The new nodes and pipes take the source node's colour when they have none.
    routing::RoutingContainerChanges ExtrudeNode(routing::RoutingNode* sourceNode,
                                                 const math::types::Vector3& delta) override;
    // The splitting node takes the split pipe's colour first.
    routing::RoutingContainerChanges SplitSection(routing::RoutingSection* orgSection,
                                                  routing::RoutingNode* node,
                                                  routing::RoutingContainerChanges changes = {}) override;
    // A fitting the user placed survives, moved onto the other node.
    routing::RoutingContainerChanges MergeNodes(routing::RoutingNode* fromNode, routing::RoutingNode* toNode,
                                                routing::RoutingContainerChanges changes = {}) override;

protected:
    // A saved fitting's type, size, colour (always set afterwards) and own properties; a saved pipe's size
    // and colour.
    void UpdateNodeData(routing::RoutingNode& node, const routing::RoutingNodeJSON& data) override;
    void UpdateSectionData(routing::RoutingSection& section,
                           const routing::RoutingSectionJSON& data) override;

private:
    PipingStrategy& _pipingStrategy;
};

class PipingSystem final : public routing::BaseRoutingSystem {
public:
    // The current diameter snaps to the specification's nearest; the specification needs one diameter.
    PipingSystem(std::shared_ptr<const PipingSpecification> specification, float initialDiameter);

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }
    std::string ToString() const override { return "PipingSystem"; }
    const std::shared_ptr<const PipingSpecification>& Specification() const {
        return _strategy->Specification();
    }
    const PipingValidator& PipeValidator() const { return _container->PipeValidator(); }
    PipingContainer& Pipes() { return *_container; }
    float CurrentDiameter() const { return _strategy->CurrentDiameter(); }
    void SetCurrentDiameter(float diameter) { _strategy->SetCurrentDiameter(diameter); }

    // The properties the node has with the preview's pipes: a real node's own, brought up to date; for a
    // preview node a separate object, kept while the preview holds that node.
    INodeProperties* GetNodeProperties(routing::RoutingNode* node) const;
    // The preview node standing for the real node, or none.
    routing::RoutingPreviewNode* GetPreviewNode(const routing::RoutingNode* refNode) const;
    routing::RoutingPreviewSection* GetPreviewSection(const routing::RoutingSection* refSection) const;
    float GetNodeDiameter(const routing::RoutingNode* node) const;
    // The straight pipe between the fittings' ports: the section's length less both port offsets. Two flanged
    // fittings that overlap share their flanges.
    float GetRealSectionLength(const routing::RoutingSection* section) const;
    float GetRealSectionLength(const routing::RoutingSection* section, float& offsetFrom,
                               float& offsetTo) const;

    // The record with each fitting's and pipe's own fields, the current diameter and the name. A node
    // without a colour is written dark grey (56/255), a pipe without one mid grey.
    routing::RoutingSystemJSON CreateJsonObject() const override;

protected:
    bool ReadsPipingRecord() const override { return true; }
    // The saved current diameter as it is, and the saved name unless it is blank.
    void TakeSystemState(const routing::RoutingSystemJSON& record) override;

private:
    struct Parts {
        std::unique_ptr<PipingContainer> Container;
        std::unique_ptr<PipingPreviewContainer> Preview;
    };
    static Parts MakeParts(std::unique_ptr<PipingStrategy> strategy);
    PipingSystem(Parts parts, float initialDiameter);

    PipingStrategy* _strategy;
    PipingContainer* _container;
    std::string _name = "Piping";
    mutable std::unordered_map<const routing::RoutingNode*, std::unique_ptr<INodeProperties>>
        _previewProperties;
};

class PipingIteratorExtension {
public:
    // The run of pipes between reducers: the section, then depth first from its from-node and its to-node,
    // stopping at reducers.
    static std::vector<routing::RoutingSection*> GetLinkedRecursivelyToReducer(
        const routing::RoutingContainer& container, routing::RoutingSection* startSection);
    // Nothing from a reducer.
    static std::vector<routing::RoutingSection*> GetLinkedRecursivelyToReducer(
        const routing::RoutingContainer& container, const routing::RoutingNode* startNode);
    static void GetLinkedRecursivelyToReducer(const routing::RoutingContainer& container,
                                              std::vector<routing::RoutingSection*>& linkedSections,
                                              const routing::RoutingNode* startNode);
};

}  // namespace qzr::sketches::piping
