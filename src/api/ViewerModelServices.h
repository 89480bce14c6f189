#pragma once

// The services of the open model that the viewer's commands read when they act: its objects, attribute
// keys, aspects, folders, downloads, project information and attribute search, its custom attributes, the
// program's messages and message boxes. A getter returns null while there is none (before a model is
// open); an empty getter stands for none as well.

#include <functional>
#include <stdexcept>

namespace qzr::attributes {
class AttributeKeyManager;
class CustomAttributePersistenceRepository;
class CustomAttributeRepositoryManager;
}  // namespace qzr::attributes
namespace qzr::core {
class MessageManager;
}
namespace qzr::model {
class ILinkConditionSearch;
class ModelFilePathProvider;
class ProjectInfoRepository;
}  // namespace qzr::model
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
    std::function<core::MessageManager*()> Messages;
    std::function<platform::IMessageBoxService*()> MessageBoxes;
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
