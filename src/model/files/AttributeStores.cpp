#include "model/files/AttributeStores.h"

#include <string>

#include "core/Errors.h"
#include "core/InstanceLocator.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/ProjectInfoRepository.h"

namespace qzr::model {

namespace SM = SerializationModel;

AttributeStores AttributeStores::FromServices() {
    AttributeStores stores;
    stores.GuidStore = core::InstanceLocator::Resolve<SM::ObjectGuidStore>();
    stores.GlobalStringStore = core::InstanceLocator::Resolve<SM::AttributeStringStore>();
    const auto* master = core::InstanceLocator::Resolve<elements::MasterElementStorage>();
    if (stores.GuidStore == nullptr || stores.GlobalStringStore == nullptr || master == nullptr) {
        throw core::InvalidOperationError("The attribute stores of the model are not loaded");
    }
    stores.ThreeDElementStorage = &master->GetThreeDElementStorage();
    stores.SorviPidElementStorage = master->GetSorviPidElementStorage();
    stores.OldStringFormat = CommonSerialization::IsOldStringFormat();
    return stores;
}

void AttributeStores::CheckSource(AttributeSource attributeSource) {
    if (attributeSource != AttributeSource::Default && attributeSource != AttributeSource::SorviPid) {
        throw core::ArgumentOutOfRangeError("attributeSource: " +
                                            std::to_string(static_cast<std::int32_t>(attributeSource)));
    }
}

elements::IElementStorage& AttributeStores::ElementStorage(AttributeSource attributeSource) const {
    CheckSource(attributeSource);
    auto* storage =
        attributeSource == AttributeSource::SorviPid ? SorviPidElementStorage : ThreeDElementStorage;
    if (storage == nullptr) {
        throw core::InvalidOperationError("The element storage of attribute source " +
                                          std::to_string(static_cast<std::int32_t>(attributeSource)) +
                                          " is not loaded");
    }
    return *storage;
}

bool CommonSerialization::IsOldStringFormat() {
    const auto* repository = core::InstanceLocator::Resolve<ProjectInfoRepository>();
    // Without project info there is no older package to be compatible with.
    if (repository == nullptr || !repository->ProjectInfo()) {
        return false;
    }
    return repository->ProjectInfo()->DataModelMajorVersion < 6;
}

}  // namespace qzr::model
