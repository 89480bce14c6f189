#pragma once

// The element factory of a discipline with its own node, section and group kinds: no colliders are kept,
// a new section takes the discipline's current profile and the reference section's orientation, and
// default runs are named after the discipline, counted from 0: "<name> (0)", "<name> (1)", ...

#include <memory>
#include <optional>
#include <string>

#include "sketches/routing/RoutingContainer.h"

namespace qzr::sketches::routing {

template <typename TNode, typename TSection, typename TGroup>
class DisciplineElementFactory : public IRoutingElementFactory {
public:
    explicit DisciplineElementFactory(std::string groupName) : _groupName(std::move(groupName)) {}

    std::shared_ptr<RoutingNode> CreateNode(const math::types::Vector3& position,
                                            const std::optional<math::types::Bounds>& /*collider*/,
                                            const RoutingNode* /*refNode*/) override {
        return std::make_shared<TNode>(position);
    }
    std::shared_ptr<RoutingSection> CreateSection(std::shared_ptr<RoutingNode> fromNode,
                                                  std::shared_ptr<RoutingNode> toNode,
                                                  const std::optional<math::types::Bounds>& /*collider*/,
                                                  std::shared_ptr<RoutingGroup> group,
                                                  const RoutingSection* refSection) override {
        auto section = std::make_shared<TSection>(std::move(fromNode), std::move(toNode));
        TakeProfile(*section);
        if (refSection != nullptr) {
            section->SetOrientation(refSection->Orientation());
        }
        section->SetGroup(std::move(group));
        return section;
    }
    std::shared_ptr<RoutingGroup> CreateGroup(const std::string& name) override {
        if (!name.empty()) {
            return std::make_shared<TGroup>(name);
        }
        return std::make_shared<TGroup>(_groupName + " (" + std::to_string(_lastGroupId++) + ")");
    }

protected:
    // Gives a new section the discipline's current profile.
    virtual void TakeProfile(TSection& section) const = 0;

private:
    std::string _groupName;
    int _lastGroupId = 0;
};

}  // namespace qzr::sketches::routing
