#include "model/files/AttributeStores.h"

#include "base/Errors.h"
#include "core/services/InstanceLocator.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/AttributeLookupGroupDeserializer.h"
#include "model/files/AttributeSetRepresentationDeserializer.h"
#include "model/files/ProjectInfoRepository.h"

// The attribute readers as the loaders call them: with the stores that the start-up registered for the
// loaded model. Kept apart from the readers so that they build without the service locator.
namespace qzr::model {

namespace SM = SerializationModel;

AttributeStores AttributeStores::FromServices() {
    AttributeStores stores;
    stores.GuidStore = core::InstanceLocator::Resolve<SM::ObjectGuidStore>();
    stores.GlobalStringStore = core::InstanceLocator::Resolve<SM::AttributeStringStore>();
    const auto* master = core::InstanceLocator::Resolve<elements::MasterElementStorage>();
    if (stores.GuidStore == nullptr || stores.GlobalStringStore == nullptr || master == nullptr) {
        throw base::InvalidOperationError("The attribute stores of the model are not loaded");
    }
    stores.ThreeDElementStorage = &master->GetThreeDElementStorage();
    stores.SorviPidElementStorage = master->GetSorviPidElementStorage();
    stores.OldStringFormat = CommonSerialization::IsOldStringFormat();
    return stores;
}

bool CommonSerialization::IsOldStringFormat() {
    const auto* repository = core::InstanceLocator::Resolve<ProjectInfoRepository>();
    // Without project info there is no older package to be compatible with.
    if (repository == nullptr || !repository->ProjectInfo()) {
        return false;
    }
    return repository->ProjectInfo()->DataModelMajorVersion < 6;
}

AttributeLookupGroup AttributeLookupGroupDeserializer::Deserialize(shared::Stream& stream,
                                                                   AttributeSource attributeSource) {
    AttributeStores::CheckSource(attributeSource);
    const auto stores = AttributeStores::FromServices();
    const auto bytes = stream.ReadToEnd();
    return Deserialize(std::span<const std::uint8_t>(bytes), attributeSource, stores);
}

void AttributeSetRepresentationDeserializer::Deserialize(shared::Stream& stream,
                                                         AttributeSource attributeSource,
                                                         IDeserializeHandler& handler) {
    AttributeStores::CheckSource(attributeSource);
    const auto stores = AttributeStores::FromServices();
    const auto bytes = stream.ReadToEnd();
    Deserialize(std::span<const std::uint8_t>(bytes), attributeSource, stores, handler);
}

}  // namespace qzr::model
