#pragma once

// The services of the open model that the viewer's commands read when they act: its objects, attribute
// keys, aspects, folders, downloads, project information and attribute search, its custom attributes, its
// hierarchy and object trees and project files, meshes, colliders, link caches, background highlight, P&ID
// viewer and full-detail pictures, its GUI state; the window's settings and search input, the program's
// messages, message boxes and job executor. A getter returns null while there is none (before a model is
// open); an empty getter stands for none as well.

#include <functional>
#include <stdexcept>

namespace qzr::attributes {
class AttributeKeyManager;
class CustomAttributeController;
class CustomAttributeExcelRepository;
class CustomAttributePersistenceRepository;
class CustomAttributeRepositoryManager;
class ISearchInputItem;
}  // namespace qzr::attributes
namespace qzr::core {
class ExecutionController;
class GuiStateHandler;
class MessageManager;
}  // namespace qzr::core
namespace qzr::interaction {
class MeshColliderRepository;
}
namespace qzr::model {
class DocumentLinkCacheManager;
class ILinkConditionSearch;
class ModelFilePathProvider;
class ProjectInfoRepository;
}  // namespace qzr::model
namespace qzr::model::render {
class BackgroundColorController;
class IScreenshotService;
class MeshController;
}  // namespace qzr::model::render
namespace qzr::pid {
class SorviPidController;
class SorviPidRepository;
}  // namespace qzr::pid
namespace qzr::shell {
class ISettingsController;
}
namespace qzr::trees {
class AttributeTree;
class SaveLoadManager;
class TreeManager;
}  // namespace qzr::trees
namespace qzr::model::elements {
class MasterElementStorage;
}
namespace qzr::model::meshes {
class AspectController;
}
namespace qzr::platform {
class IFileDownloaderFactory;
class IMessageBoxService;
}  // namespace qzr::platform

namespace qzr::api {

struct ViewerModelServices {
    std::function<model::elements::MasterElementStorage*()> Elements;
    std::function<attributes::AttributeKeyManager*()> AttributeKeys;
    std::function<model::meshes::AspectController*()> Aspects;
    std::function<const model::ModelFilePathProvider*()> Paths;
    std::function<platform::IFileDownloaderFactory*()> Downloaders;
    std::function<const model::ProjectInfoRepository*()> ProjectInfo;
    std::function<model::ILinkConditionSearch*()> LinkSearch;
    std::function<attributes::CustomAttributeRepositoryManager*()> CustomAttributes;
    std::function<attributes::CustomAttributePersistenceRepository*()> CustomAttributeLoads;
    std::function<attributes::CustomAttributeController*()> CustomAttributeSetup;
    std::function<attributes::CustomAttributeExcelRepository*()> CustomAttributeWorkbooks;
    std::function<trees::AttributeTree*()> Hierarchy;
    std::function<trees::TreeManager*()> Trees;
    std::function<trees::SaveLoadManager*()> Projects;
    std::function<model::render::MeshController*()> Meshes;
    std::function<interaction::MeshColliderRepository*()> Colliders;
    std::function<model::DocumentLinkCacheManager*()> LinkCaches;
    std::function<model::render::BackgroundColorController*()> Background;
    std::function<pid::SorviPidController*()> Sheets;
    std::function<pid::SorviPidRepository*()> SheetList;
    std::function<model::render::IScreenshotService*()> Screenshots;
    std::function<core::GuiStateHandler*()> GuiState;
    std::function<shell::ISettingsController*()> Settings;
    std::function<attributes::ISearchInputItem*()> SearchInput;
    std::function<core::MessageManager*()> Messages;
    std::function<platform::IMessageBoxService*()> MessageBoxes;
    std::function<core::ExecutionController*()> Executor;
};

// What `getter` gives, null when it is empty.
template <class T>
T* Current(const std::function<T*()>& getter) {
    return getter ? getter() : nullptr;
}

// What `getter` gives; a runtime error with `missing` while there is none.
template <class T>
T& Required(const std::function<T*()>& getter, const char* missing) {
    T* service = Current(getter);
    if (service == nullptr) {
        throw std::runtime_error(missing);
    }
    return *service;
}

}  // namespace qzr::api
