#pragma once

// The model's installer: the services of the loaded model package, created and registered in the order
// the start-up needs them. `InstallModel` runs as the start-up wakes; the routines then read the
// package frame by frame, and the scene components stream it to the screen.

#include <functional>
#include <memory>
#include <string>

#include "base/Errors.h"
#include "core/jobs/Routine.h"
#include "core/services/Registrations.h"
#include "math/conversions/IGeometryTranslationProvider.h"
#include "platform/PlatformInstaller.h"

namespace qzr::core {
struct CoreInstallation;
class ExecutionController;
class MemoryController;
class MessageManager;
}  // namespace qzr::core
namespace qzr::engine {
class SceneObject;
}
namespace qzr::platform {
class IFileDownloaderFactory;
}

namespace qzr::model {

class DocumentLinkCacheManager;
class DocumentsRepository;
class ModelFilePathProvider;
class OctreeRepository;
class ProjectInfoRepository;
class TextureIndexFiles;
class VolumeRepository;
namespace elements {
class ElementStorage;
class GuidManager;
}  // namespace elements
namespace meshes {
class AspectController;
class MeshCache;
}  // namespace meshes
namespace streaming {
class MeshStorage;
}
namespace render {
class GraphicsClipping;
class IViewCamera;
class MeshCombiner;
class MeshController;
class QualityController;
}  // namespace render

struct ModelInstallation {
    // The package's address in normal form, as every request takes it.
    std::string ModelUrl;
    // Runs the model's downloads and passes, and tells of the model's changes (the core installation's;
    // they outlive this installation).
    core::ExecutionController* Executor = nullptr;
    core::MessageManager* Messages = nullptr;
    // Carry out the package's requests and report their failures (the platform installation's).
    platform::RequestHandlerFactory Requests{nullptr};
    // Reads the package, bound to its saved copy if there is one (made by the model check).
    std::shared_ptr<platform::IFileDownloaderFactory> Downloaders;
    std::shared_ptr<ModelFilePathProvider> Paths;
    // Registered once read and found compatible.
    std::shared_ptr<ProjectInfoRepository> ProjectInfo;
    std::shared_ptr<OctreeRepository> Octree;
    // The octree's geometry translation as the coordinate conversions read it (they keep it weakly).
    std::shared_ptr<const math::IGeometryTranslationProvider> GeometryTranslation;
    std::shared_ptr<elements::ElementStorage> Elements;
    // The budgets of textures and meshes for this machine's memory and the octree's elements (registered
    // with the octree).
    std::shared_ptr<core::MemoryController> Memory;
    std::shared_ptr<streaming::MeshStorage> MeshStorage;
    std::shared_ptr<meshes::MeshCache> MeshCache;
    std::shared_ptr<meshes::AspectController> Aspects;
    std::shared_ptr<elements::GuidManager> GuidManager;
    std::unique_ptr<TextureIndexFiles> TextureIndexes;
    std::unique_ptr<VolumeRepository> Volumes;
    // Scene components on the management object; they go with the scene.
    render::MeshCombiner* Combiner = nullptr;
    render::MeshController* MeshController = nullptr;
    std::shared_ptr<DocumentLinkCacheManager> LinkCaches;
    std::unique_ptr<DocumentsRepository> Documents;
    // Every registration of the steps below, withdrawn newest first; last, so that it goes before the
    // services.
    core::Registrations Registered;

    ModelInstallation();
    ModelInstallation(ModelInstallation&&) noexcept;
    ModelInstallation& operator=(ModelInstallation&&) noexcept;
    ~ModelInstallation();

    // Ends the repositories and withdraws every registration; the shared services go with this object.
    void Uninstall();
};

// `modelPath`: the package's folder or web address. Marks the package as not yet on the screen, and
// registers the package's file paths, the mesh storage, its cache and the GUID manager of new sketch
// objects; the project info waits for its file. The model's jobs run on core's executor and its changes
// are told to core's message manager; its requests are carried out by the platform's handlers.
ModelInstallation InstallModel(const std::string& modelPath, const core::CoreInstallation& coreInstallation,
                               const platform::PlatformInstallation& platformInstallation);

// The model check: a saved copy of the package, its login and its data version window. Registers the
// downloader factory the check made; a package that needs a login or has no project info throws
// base::IOError.
core::Routine CheckPackage(ModelInstallation& model);

// Reads the project info and registers it; a package outside this viewer's data versions throws
// base::NotSupportedError.
core::Routine LoadProjectInfo(ModelInstallation& model);

// The octree does not match the digest in the project info: the package's data are corrupt.
class ModelValidationError : public base::FormatError {
public:
    explicit ModelValidationError(const std::string& message) : base::FormatError(message) {}
};

// Reads the octree (a failed download throws base::IOError "Loading octree failed: " and the cause),
// calls `decoding`, decodes it on a worker and checks it against the digest in the project info beside
// the decoding (ModelValidationError when it differs, before any fault of the decoding), then registers it
// with its elements and logs its size. The memory controller then sizes the budgets of textures and meshes
// from the machine's memory and the number of elements, and is registered too.
core::Routine LoadOctree(ModelInstallation& model, std::function<void()> decoding);

// Registers the aspects of the octree and reads the texture, panorama and picture indexes, which the
// texture controller reads as it starts.
core::Routine LoadMeshIndexes(ModelInstallation& model);

// Adds the components that stream the model to the screen to `management` (texture controller, mesh
// combiner, shape renderer, mesh controller) and asks for the first streaming pass. Those that follow the
// view get `camera`, the 3D view's camera (null without one), which outlives them; the shape renderer draws
// with the clipping boxes of `clipping`, which outlives it too.
void AddStreamingComponents(ModelInstallation& model, engine::SceneObject& management,
                            render::IViewCamera* camera, const render::GraphicsClipping& clipping);

// Before any package: the sun with its day and night cycle, and the components that render the 3D view on
// demand (quality, render controller, suspension). `camera`: the 3D view's camera, which outlives them.
// Returns the quality controller of the run, which the settings set and show.
render::QualityController* AddRendering(render::IViewCamera& camera);

// The colour controllers of markups, highlights and the background, and the package's list of
// additional objects, read through the model's downloaders and paths.
void AddColorComponents(const ModelInstallation& model, engine::SceneObject& management);

// Starts reading the package's named clipping volumes.
void StartVolumeRepository(ModelInstallation& model);

// Registers the document link caches of the 3D objects and the P&ID elements and starts the documents'
// repository.
void StartDocumentRepository(ModelInstallation& model);

}  // namespace qzr::model
