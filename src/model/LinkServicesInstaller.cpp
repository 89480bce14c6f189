#include "model/LinkServicesInstaller.h"

#include "core/services/InstanceLocator.h"
#include "model/elements/MasterElementStorage.h"
#include "model/meshes/AspectController.h"

namespace qzr::model {

LinkSearchServices RegisteredLinkSearchServices() {
    LinkSearchServices services;
    services.MasterElements = [] { return core::InstanceLocator::Resolve<elements::MasterElementStorage>(); };
    services.Search = [] { return core::InstanceLocator::Resolve<ILinkConditionSearch>(); };
    return services;
}

render::ColorLoader::Services RegisteredColorLoaderServices() {
    render::ColorLoader::Services services;
    services.MasterElements = core::InstanceLocator::Resolve<elements::MasterElementStorage>();
    services.Aspects = core::InstanceLocator::Resolve<meshes::AspectController>();
    services.GroupSelection = [] { return core::InstanceLocator::Resolve<render::IColorGroupSelection>(); };
    services.Search = [] { return core::InstanceLocator::Resolve<ILinkConditionSearch>(); };
    services.Sheets = [] { return core::InstanceLocator::Resolve<render::ISorviPidColorFileTarget>(); };
    return services;
}

}  // namespace qzr::model
