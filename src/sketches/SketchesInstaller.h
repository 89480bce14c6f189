#pragma once

// Creates the routing system manager of the run, with the log it warns through, and the piping
// specification repository (the built-in specification until a package's workbooks replace it), and
// registers them in the instance locator, where the sketch routing systems find them. It also holds what
// sketch items are drawn with: the model's shared mesh cache and the shared materials.

#include <memory>

#include "core/jobs/ExecutionController.h"
#include "platform/access/RequestPath.h"
#include "sketches/items/RenderInformation.h"

namespace qzr::core {
class IDebugLogger;
}
namespace qzr::model::meshes {
class MeshCache;
}
namespace qzr::platform {
class IFileDownloaderFactory;
}

namespace qzr::sketches {

namespace routing {
class RoutingSystemManager;
}
namespace piping {
class PipingSpecificationRepository;
}

struct SketchesInstallation {
    std::shared_ptr<routing::RoutingSystemManager> RoutingSystems;
    std::shared_ptr<piping::PipingSpecificationRepository> PipingSpecifications;
    // What the sketch items are drawn with; every item kit of a sketch view takes it
    // (items::SketchItemKit(ItemRendering(), view's items controller)).
    std::shared_ptr<model::meshes::MeshCache> MeshCache;
    std::shared_ptr<const engine::IMaterialStorage> Materials;
    items::SketchRenderServices ItemRendering() const { return {MeshCache.get(), Materials.get()}; }
    // The read of the package's pipe size workbooks (StartPipingSpecificationFetch); stopped
    // by Uninstall.
    core::RoutineHandle PipingSpecificationFetch;

    SketchesInstallation();
    SketchesInstallation(SketchesInstallation&&) noexcept;
    SketchesInstallation& operator=(SketchesInstallation&&) noexcept;
    ~SketchesInstallation();
    void Uninstall();
};

// Without a mesh cache sketch items are made but draw nothing (and say so in the log).
SketchesInstallation InstallSketches(core::IDebugLogger& log,
                                     std::shared_ptr<model::meshes::MeshCache> meshCache);

// Starts reading the package's pipe size workbooks at `measurements` and `endPreparations`
// through `downloaders` into the installation's repository (piping::LoadPipingSpecification).
void StartPipingSpecificationFetch(SketchesInstallation& sketches,
                                   std::shared_ptr<platform::IFileDownloaderFactory> downloaders,
                                   platform::RequestPath measurements, platform::RequestPath endPreparations);

}  // namespace qzr::sketches
