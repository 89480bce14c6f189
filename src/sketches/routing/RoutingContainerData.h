#pragma once

// The element lists of one routing container, in insertion order, and the read-only view over them that the
// container's readers (the validator, the saved record) ask.

#include <memory>
#include <unordered_set>
#include <vector>

#include "sketches/routing/RoutingElement.h"

namespace qzr::sketches::routing {

struct RoutingContainerData {
    std::vector<std::shared_ptr<RoutingSection>> Sections;
    std::vector<std::shared_ptr<RoutingNode>> Nodes;
    std::vector<std::shared_ptr<RoutingGroup>> Groups;
};

// Reads the live lists of a container's data: it stays valid as the lists change, and changes none.
class RoutingContainerIterator {
public:
    explicit RoutingContainerIterator(const RoutingContainerData& data) : _data(&data) {}

    const std::vector<std::shared_ptr<RoutingSection>>& Sections() const { return _data->Sections; }
    const std::vector<std::shared_ptr<RoutingNode>>& Nodes() const { return _data->Nodes; }
    const std::vector<std::shared_ptr<RoutingGroup>>& Groups() const { return _data->Groups; }

    // Every section, or without the excluded ones, in list order, each once.
    std::vector<RoutingSection*> GetAllComplementary(
        const std::unordered_set<const RoutingSection*>* excludedSections = nullptr) const {
        std::vector<RoutingSection*> result;
        result.reserve(_data->Sections.size());
        for (const auto& section : _data->Sections) {
            if (excludedSections == nullptr || !excludedSections->contains(section.get())) {
                result.push_back(section.get());
            }
        }
        return result;
    }

private:
    const RoutingContainerData* _data;
};

}  // namespace qzr::sketches::routing
