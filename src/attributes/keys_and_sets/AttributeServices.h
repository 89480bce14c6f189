#pragma once

#include <memory>

#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "attributes/custom/CustomAttributeStore.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/ModelFilePathProvider.h"
#include "platform/access/IFileDownloader.h"

namespace qzr::attributes {

class AttributeKeyManager;
class IModelLoadingState;

// The services the attribute jobs take from the service locator; a missing one is an
// InvalidOperationError naming it.
struct AttributeServices {
    static std::shared_ptr<platform::IFileDownloaderFactory> Downloaders();
    static std::shared_ptr<const model::ModelFilePathProvider> Paths();
    static AttributeKeyManager& Keys();
    static CustomAttributeRepositoryManager& CustomAttributes();
    static ChangeableAttributeMasterRepositoryManager& ChangeableAttributes();
    // Null until the octree is loaded.
    static model::elements::MasterElementStorage* Elements();
    // True when nothing reports the model's loading state.
    static bool ModelFinishedLoading();
};

}  // namespace qzr::attributes
