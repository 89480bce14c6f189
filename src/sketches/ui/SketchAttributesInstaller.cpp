/*
 * Hands out a factory for a sketch's attribute repository. Calling it builds the repository on the
 * default source's custom attributes and registers it before returning it.
 */
#include "sketches/ui/SketchAttributesInstaller.h"

#include "attributes/custom/CustomAttributeStore.h"
#include "core/services/InstanceLocator.h"

namespace qzr::sketches {

std::function<std::shared_ptr<attributes::ChangeableAttributeRepository>()> SketchAttributeRepositories() {
    // Both managers are resolved at each call, so a factory kept for long follows later changes.
    return []() -> std::shared_ptr<attributes::ChangeableAttributeRepository> {
        // Those of the package open now.
        auto* masters =
            core::InstanceLocator::Resolve<attributes::ChangeableAttributeMasterRepositoryManager>();
        auto* customs = core::InstanceLocator::Resolve<attributes::CustomAttributeRepositoryManager>();
        // With either one absent, nothing is made or registered.
        if (masters == nullptr || customs == nullptr) {
            return nullptr;
        }
        auto repository = std::make_shared<attributes::ChangeableAttributeRepository>(
            (*customs)[attributes::AttributeSource::Default]);
        (*masters)[attributes::AttributeSource::Default].Register(repository);
        return repository;
    };
}

}  // namespace qzr::sketches
