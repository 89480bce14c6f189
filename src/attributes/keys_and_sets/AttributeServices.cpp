/*
 * Looks each service up in the InstanceLocator on every call and keeps nothing, so a newly
 * registered one is found by the next call. Required throws for the services the jobs cannot do
 * without; the element storage and the loading state may be absent.
 */
#include "attributes/keys_and_sets/AttributeServices.h"

#include "attributes/keys_and_sets/AttributeJob.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "base/Errors.h"
#include "core/services/InstanceLocator.h"

namespace qzr::attributes {

namespace {
template <typename T>
T& Required(const char* name) {
    // Resolve gives null for an unregistered type; the error carries the readable name instead of
    // the type.
    T* service = core::InstanceLocator::Resolve<T>();
    if (!service) {
        throw base::InvalidOperationError(std::string("No ") + name + " is registered");
    }
    return *service;
}
// The locator owns the service for the life of the loaded model.
template <typename T>
std::shared_ptr<T> Borrowed(T& service) {
    // The aliasing constructor with an empty owner gives a non-null pointer that counts no
    // references and deletes nothing, so it must not be used after the service is gone.
    return std::shared_ptr<T>(std::shared_ptr<T>(), &service);
}
}  // namespace

std::shared_ptr<platform::IFileDownloaderFactory> AttributeServices::Downloaders() {
    return Borrowed(Required<platform::IFileDownloaderFactory>("file downloader factory"));
}

std::shared_ptr<const model::ModelFilePathProvider> AttributeServices::Paths() {
    return Borrowed<const model::ModelFilePathProvider>(
        Required<model::ModelFilePathProvider>("model file path provider"));
}

AttributeKeyManager& AttributeServices::Keys() {
    return Required<AttributeKeyManager>("attribute key manager");
}

CustomAttributeRepositoryManager& AttributeServices::CustomAttributes() {
    return Required<CustomAttributeRepositoryManager>("custom attribute manager");
}

ChangeableAttributeMasterRepositoryManager& AttributeServices::ChangeableAttributes() {
    return Required<ChangeableAttributeMasterRepositoryManager>("changeable attribute manager");
}

model::elements::MasterElementStorage* AttributeServices::Elements() {
    // Null is passed on so that callers can poll it.
    return core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
}

bool AttributeServices::ModelFinishedLoading() {
    const auto* state = core::InstanceLocator::Resolve<IModelLoadingState>();
    return state == nullptr || state->ModelFinishedLoading();
}

}  // namespace qzr::attributes
