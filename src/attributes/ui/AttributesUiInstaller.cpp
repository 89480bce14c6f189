/*
 * Fills the service bundles of the attribute panels with small functions instead of pointers. Most
 * of them ask the instance locator at the moment they are called, so a panel made early finds
 * whatever is registered when it acts. Callers must therefore expect null and should not keep a
 * result across a change of model. Two parts also change the locator: the custom attribute user
 * interface can be offered and withdrawn, and the first search panel is registered as the search
 * input.
 */
#include "attributes/ui/AttributesUiInstaller.h"

#include <exception>
#include <utility>

#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/customattributes/CustomAttributeColorController.h"
#include "attributes/customattributes/CustomAttributeController.h"
#include "attributes/customattributes/CustomAttributeDefinitions.h"
#include "attributes/customattributes/CustomAttributeEditController.h"
#include "attributes/customattributes/CustomAttributePersistence.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "attributes/keys_and_sets/AttributeUtils.h"
#include "attributes/panel/AttributesViewController.h"
#include "attributes/panel/LinkHandler.h"
#include "attributes/search/SearchManagerFactory.h"
#include "attributes/search/SearchManagers.h"
#include "attributes/ui/SearchPanelController.h"
#include "attributes/ui/SearchPanelDock.h"
#include "core/jobs/ExecutionController.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "interaction/selection/BoundingBoxDrawer.h"
#include "interaction/selection/IProjectionSphereController.h"
#include "interaction/selection/SelectionController.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/DocumentLinkCache.h"
#include "model/render/MeshController.h"
#include "platform/IBrowserClientServices.h"
#include "platform/access/IMessageBoxService.h"

namespace qzr::attributes {

namespace {

// Gives null both when no store manager is registered and when the manager throws for this source,
// so callers have one case to check. The shared pointer keeps the store alive while a caller works
// with it.
std::shared_ptr<CustomAttributeStore> StoreOf(model::AttributeSource source) {
    auto* stores = core::InstanceLocator::Resolve<CustomAttributeRepositoryManager>();
    if (stores == nullptr) {
        return nullptr;
    }
    try {
        return (*stores)[source];
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Nothing is captured by these functions, so the bundle can be copied freely and holds no object
// of a model. It becomes the `Edits` part of the custom attribute panel's services.
CustomAttributeEditServices OpenModelCustomAttributeEditServices() {
    using core::InstanceLocator;
    CustomAttributeEditServices services;
    // The function itself is stored, not its result: the store is looked up per source at each
    // call.
    services.Store = StoreOf;
    services.Events = [] { return InstanceLocator::Resolve<AttributeEventManager>(); };
    services.Executor = [] { return InstanceLocator::Resolve<core::ExecutionController>(); };
    services.Elements = [] { return InstanceLocator::Resolve<model::elements::MasterElementStorage>(); };
    services.Meshes = [] { return InstanceLocator::Resolve<model::render::MeshController>(); };
    services.Boxes = [] {
        return InstanceLocator::Resolve<interaction::views::CustomAttributeBoundingBoxDrawer>();
    };
    // Resolved by interface, so the editing code needs no knowledge of the class that shows the
    // sheets.
    services.SheetHighlight = [] { return InstanceLocator::Resolve<ISheetEditHighlight>(); };
    services.SheetComments = [] { return InstanceLocator::Resolve<ISheetAttributeComments>(); };
    return services;
}

}  // namespace

CustomAttributesPanelServices OpenModelCustomAttributeServices() {
    using core::InstanceLocator;
    CustomAttributesPanelServices services;
    services.Controller = [] { return InstanceLocator::Resolve<CustomAttributeController>(); };
    services.Definitions = [] { return InstanceLocator::Resolve<CustomAttributeExcelRepository>(); };
    services.Persistence = [] { return InstanceLocator::Resolve<CustomAttributePersistenceRepository>(); };
    // The sheets' colour controller is registered as the locator's colour controller by the P&ID viewer.
    services.Colors = [](model::AttributeSource source) -> AbstractColorController* {
        // The default source has a controller type of its own in the locator; every other source
        // gets the one registered under the abstract type.
        if (source == model::AttributeSource::Default) {
            return InstanceLocator::Resolve<DefaultColorController>();
        }
        return InstanceLocator::Resolve<AbstractColorController>();
    };
    services.Store = StoreOf;
    // Built once at this point, yet nothing is resolved by it now: its members look up their
    // services when they are called, like the ones around it.
    services.Edits = OpenModelCustomAttributeEditServices();
    services.UserInterface = [] { return InstanceLocator::Resolve<CustomAttributeUserInterface>(); };
    services.BrowserClient = [] { return InstanceLocator::Resolve<platform::IBrowserClientServices>(); };
    // The latest offer wins. An earlier user interface is unregistered before the new one takes
    // its place, and the locator is handed the shared pointer, so it shares in keeping the object
    // alive.
    services.OfferUserInterface = [](std::shared_ptr<CustomAttributeUserInterface> ui) {
        if (auto* other = InstanceLocator::Resolve<CustomAttributeUserInterface>()) {
            InstanceLocator::UnregisterInstance(other);
        }
        InstanceLocator::RegisterInstance<CustomAttributeUserInterface>(std::move(ui), false);
        InstanceLocator::MarkLongLived<CustomAttributeUserInterface>();
    };
    // Withdraws only the user interface that is still the registered one. If A was offered and
    // then B, a later withdrawal of A changes nothing and B stays; null is ignored.
    services.WithdrawUserInterface = [](const CustomAttributeUserInterface* ui) {
        if (ui != nullptr && InstanceLocator::Resolve<CustomAttributeUserInterface>() == ui) {
            InstanceLocator::UnregisterInstance(ui);
        }
    };
    return services;
}

AttributesPanelServices OpenModelAttributesPanelServices() {
    using core::InstanceLocator;
    AttributesPanelServices services;
    // The GUI state here and the picking below come from their own Instance functions, not from
    // the locator.
    services.GuiState = [] { return core::GuiStateHandler::Instance(); };
    services.Executor = [] { return InstanceLocator::Resolve<core::ExecutionController>(); };
    services.Keys = [] { return InstanceLocator::Resolve<AttributeKeyManager>(); };
    services.Elements = [] { return InstanceLocator::Resolve<model::elements::MasterElementStorage>(); };
    services.Picking = [] { return interaction::SelectionController::Instance(); };
    services.Drawings = [] { return InstanceLocator::Resolve<IElementDrawings>(); };
    services.ProjectionSpheres = [] {
        return InstanceLocator::Resolve<interaction::IProjectionSphereController>();
    };
    services.ThreeDTabs = [] { return InstanceLocator::Resolve<IThreeDTabSwitcher>(); };
    services.LinkCaches = [] { return InstanceLocator::Resolve<model::DocumentLinkCacheManager>(); };
    services.SearchManagers = [] { return InstanceLocator::Resolve<SearchManagerFactory>(); };
    services.MessageBoxes = [] { return InstanceLocator::Resolve<platform::IMessageBoxService>(); };
    services.BrowserClient = [] { return InstanceLocator::Resolve<platform::IBrowserClientServices>(); };
    // The P&ID viewer and the link searches come with the open model.
    services.Links.PdfViewer = [] { return InstanceLocator::Resolve<IPdfLinkViewer>(); };
    // The `Links` part is a nested bundle for following links, filled in the same way, so its
    // members may give null as well.
    services.Links.Messages = [] { return InstanceLocator::Resolve<core::MessageManager>(); };
    services.Links.Conditions = [] { return InstanceLocator::Resolve<model::ILinkConditionSearch>(); };
    return services;
}

// The caller owns the result and has to keep it as long as the panel is to work. A second window
// gets a working panel too, but the registered search input stays the first one.
std::unique_ptr<SearchPanelInstallation> InstallSearchPanel(QWidget& window, SearchPanelServices services) {
    auto installation = std::make_unique<SearchPanelInstallation>(window, std::move(services));
    // The first panel is the one, and it stays registered when packages change; it withdraws itself when
    // it goes.
    if (core::InstanceLocator::Resolve<ISearchInputItem>() == nullptr) {
        core::InstanceLocator::MarkLongLived<ISearchInputItem>();
        // The locator is given the address of a panel that belongs to the installation. Returning
        // the unique_ptr moves only the pointer, so this address stays valid after the return.
        core::InstanceLocator::RegisterInstance<ISearchInputItem>(&installation->Panel(), true);
    }
    return installation;
}

SearchPanelServices OpenModelSearchPanelServices() {
    using core::InstanceLocator;
    SearchPanelServices services;
    // The written return type turns the pointer into one to const, so the search panel can create
    // managers through the factory but not alter it. The elements below are handed out in the same
    // way.
    services.SearchManagers = []() -> const SearchManagerFactory* {
        return InstanceLocator::Resolve<SearchManagerFactory>();
    };
    services.Elements = []() -> const model::elements::MasterElementStorage* {
        return InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    };
    services.SheetViews = [] { return InstanceLocator::Resolve<ISorviPidSearchViews>(); };
    return services;
}

// A smaller bundle for the attribute list editors: the key manager and the executor are looked up
// at each call, so the editors too follow the model that is open.
DragConfigServices OpenModelDragConfigServices() {
    using core::InstanceLocator;
    DragConfigServices services;
    services.Keys = [] { return InstanceLocator::Resolve<AttributeKeyManager>(); };
    services.Executor = [] { return InstanceLocator::Resolve<core::ExecutionController>(); };
    return services;
}

}  // namespace qzr::attributes
