#pragma once

// What the project file fuzz targets do with each input: the container parsed with the project limits and
// every object of it built, as a load does before anything enters the tree. Errors of ours end it.

#include <cstdint>
#include <span>

#include "base/Errors.h"
#include "shared/containers/SerializationContainer.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"

namespace qzr::trees::fuzzing {

inline void LoadProjectInput(TreeManager& manager, std::span<const std::uint8_t> bytes) {
    SaveLoadManager projects(manager);
    try {
        const auto container = shared::SerializationContainer::Parse(bytes, SaveLoadManager::ReadLimits());
        projects.LoadFromContainerRecursive(container, nullptr);
    } catch (const base::Error&) {
    }
}

}  // namespace qzr::trees::fuzzing
