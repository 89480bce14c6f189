#pragma once

// The start-up sequence: it creates the services of the loaded model, registers them in the service
// locator and then, frame by frame, reads the package (project info with its version window, the octree
// with its integrity test), fits the camera to the whole model, adds the streaming components, which bring
// the model to the screen, reads what the attribute queries need (the GUID and string stores, the
// attribute set and lookup-group mappings, the attribute keys) and the package's default levels of the
// model hierarchy tree, and starts the drawing repository and the P&ID viewer of the package. The loading
// screen shows the steps until the first streaming pass is done, the status bar what is loading. Later
// start-up steps (textures, user interface) join here.

#include <memory>
#include <string>

#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "engine/scene/Component.h"
#include "shared/io/ChunkedStream.h"

namespace qzr::core {
class ExecutionController;
class GuiStateHandler;
class MessageManager;
}  // namespace qzr::core

namespace qzr::platform {
class IFileDownloaderFactory;
class RequestPath;
}  // namespace qzr::platform

namespace qzr::pid {
class DrawingRepository;
}  // namespace qzr::pid

namespace qzr::attributes {
class DefaultSearchManager;
class SorviPidSearchManager;
}  // namespace qzr::attributes

namespace qzr::shell {
class StatusMessage;
}

namespace qzr::model {
namespace SerializationModel {
struct AttributeStringStore;
struct ObjectGuidStore;
}  // namespace SerializationModel
class ModelFilePathProvider;
class DocumentLinkCacheManager;
class DocumentsRepository;
class ILinkConditionSearch;
class OctreeRepository;
class TextureIndexFiles;
class VolumeRepository;
class ProjectInfoRepository;
namespace elements {
class GuidManager;
class ElementStorage;
class MasterElementStorage;
}  // namespace elements
namespace meshes {
class AspectController;
class MeshCache;
}  // namespace meshes
namespace streaming {
class MeshStorage;
}
namespace render {
class MeshCombiner;
class MeshController;
}  // namespace render
}  // namespace qzr::model

namespace qzr::attributes {
class AttributeKeyManager;
class AttributeTreeRepository;
class ChangeableAttributeMasterRepositoryManager;
class CustomAttributeRepositoryManager;
class ISelectedObjects;
}  // namespace qzr::attributes
namespace qzr::interaction {
class MeshColliderRepository;
class MeshControllerRaycaster;
class SketchItemRaycaster;
class RaycastManager;
}  // namespace qzr::interaction

namespace qzr::app {

class StartCamera;

class Setup final : public engine::Component {
public:
    enum class LoadState { Loading, Loaded, Failed };

    // `modelPath`: the package's folder or web address.
    Setup(std::string modelPath, StartCamera* camera);
    ~Setup() override;

    // The start-up of the running program, or null.
    static Setup* Instance();

    LoadState State() const { return _state; }
    // Why the package could not be opened (empty while loading or after success).
    const std::string& Failure() const { return _failure; }
    // The model is open and its streaming has come to rest: nothing loads, combines or uploads.
    bool IsSettled() const;
    // The package's folder or web address as given.
    const std::string& ModelPath() const { return _modelPath; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    core::Routine PreInitialization();
    // The status bar follows the streaming until the model is on the screen.
    core::Routine ReportStreaming();
    void StartRepositories();
    void ShowStatus(const std::string& text);
    core::Routine LoadAttributeStores();
    core::Routine LoadActiveAttributes();
    core::Routine Download(std::shared_ptr<platform::RequestPath> path, shared::ChunkedData& data);
    void Fail(const std::string& message);

    std::string _modelPath;
    std::string _modelUrl;
    std::shared_ptr<platform::IFileDownloaderFactory> _downloaderFactory;
    StartCamera* _camera;
    LoadState _state = LoadState::Loading;
    std::string _failure;
    std::unique_ptr<core::ExecutionController> _executor;
    core::RoutineHandle _loading;
    core::RoutineHandle _reporting;
    std::unique_ptr<core::GuiStateHandler> _guiState;
    std::shared_ptr<core::MessageManager> _messages;
    std::shared_ptr<model::ModelFilePathProvider> _paths;
    std::shared_ptr<model::ProjectInfoRepository> _projectInfo;
    std::shared_ptr<model::OctreeRepository> _octree;
    std::shared_ptr<model::elements::ElementStorage> _elements;
    std::shared_ptr<model::elements::MasterElementStorage> _masterElements;
    std::shared_ptr<model::streaming::MeshStorage> _meshStorage;
    std::shared_ptr<model::meshes::MeshCache> _meshCache;
    std::shared_ptr<model::meshes::AspectController> _aspects;
    std::shared_ptr<attributes::ChangeableAttributeMasterRepositoryManager> _changeableAttributes;
    std::shared_ptr<attributes::CustomAttributeRepositoryManager> _customAttributes;
    std::shared_ptr<attributes::AttributeKeyManager> _attributeKeys;
    std::shared_ptr<attributes::ISelectedObjects> _selectedObjects;
    std::shared_ptr<attributes::AttributeTreeRepository> _attributeTree;
    std::shared_ptr<model::SerializationModel::ObjectGuidStore> _guidStore;
    std::shared_ptr<model::SerializationModel::AttributeStringStore> _stringStore;
    std::unique_ptr<model::TextureIndexFiles> _textureIndexes;
    std::unique_ptr<model::VolumeRepository> _volumes;
    model::render::MeshCombiner* _combiner = nullptr;
    model::render::MeshController* _meshController = nullptr;
    std::unique_ptr<pid::DrawingRepository> _drawings;
    std::shared_ptr<model::DocumentLinkCacheManager> _linkCaches;
    std::shared_ptr<model::ILinkConditionSearch> _linkConditions;
    std::unique_ptr<model::DocumentsRepository> _documents;
    std::shared_ptr<shell::StatusMessage> _status;
    std::shared_ptr<interaction::RaycastManager> _raycastManager;
    std::shared_ptr<interaction::MeshColliderRepository> _colliderRepository;
    std::shared_ptr<interaction::MeshControllerRaycaster> _meshRaycaster;
    std::shared_ptr<interaction::SketchItemRaycaster> _sketchRaycaster;
    std::shared_ptr<model::elements::GuidManager> _guidManager;
    std::shared_ptr<attributes::DefaultSearchManager> _modelSearch;
    std::shared_ptr<attributes::SorviPidSearchManager> _sheetSearch;
};

// The name of a package for the user: the last part of its folder or web address ("plant" for
// "/data/plant/" and for "https://host/models/plant").
std::string PackageDisplayName(const std::string& modelPath);

}  // namespace qzr::app
