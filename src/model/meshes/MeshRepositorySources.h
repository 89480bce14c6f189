#pragma once

#include <memory>

namespace qzr::core {
class ExecutionController;
class GuiStateHandler;
}  // namespace qzr::core
namespace qzr::model {
class ModelFilePathProvider;
class ProjectInfoRepository;
namespace streaming {
class MeshStorage;
}
}  // namespace qzr::model

namespace qzr::model::meshes {

// Where the mesh repository reads the package's node files and writes their meshes: the package's file
// paths and mesh storage (both needed), its project info (none: an empty one), the GUI state whose cache
// sizes it follows (none: the caches keep their size until a change is announced) and the executor of its
// downloads.
struct MeshRepositorySources {
    std::shared_ptr<const ModelFilePathProvider> Paths;
    std::shared_ptr<streaming::MeshStorage> MeshStorage;
    std::shared_ptr<const ProjectInfoRepository> ProjectInfo;
    const core::GuiStateHandler* GuiState = nullptr;
    core::ExecutionController* Executor = nullptr;
};

}  // namespace qzr::model::meshes
