/*
 * Builds and takes down the P&ID and PDF part of the program around one PidInstallation, which
 * owns the services while the locator, the scene components and the callbacks refer to them.
 * InstallElementStorages comes first, because the other two steps hand on the master element
 * storage it makes. AddSorviPidViewer builds the sheet viewer and registers its services, and
 * StartDrawingRepository adds the package's drawings and documents. These two share one
 * PackageDrawings holder, made by whichever needs it first, so neither depends on the other for
 * it. Uninstall withdraws the registrations and empties that holder before it frees the
 * repositories.
 */
#include "pid/PidInstaller.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "attributes/AttributeInstaller.h"
#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/customattributes/CalculatedCustomAttribute.h"
#include "attributes/customattributes/ChangeableCustomAttribute.h"
#include "attributes/customattributes/CustomAttributeEditController.h"
#include "attributes/panel/AttributesViewController.h"
#include "attributes/panel/LinkHandler.h"
#include "attributes/search/SearchInputItem.h"
#include "attributes/search/SearchManagerFactory.h"
#include "attributes/search/SearchManagers.h"
#include "core/CoreInstaller.h"
#include "core/messages/MessageManager.h"
#include "core/services/InitializationObserver.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "model/elements/MasterElementStorage.h"
#include "model/elements/SceneElementStorages.h"
#include "model/files/DocumentLinkCache.h"
#include "model/files/ModelFilePathProvider.h"
#include "pid/annotate/AutomaticLabeling.h"
#include "pid/annotate/LegendHandlers.h"
#include "pid/annotate/LegendItem.h"
#include "pid/annotate/SvgComment.h"
#include "pid/annotate/TextMarkerItem.h"
#include "pid/controller/PDFController.h"
#include "pid/controller/PDFTabController.h"
#include "pid/controller/PdfDrawingView.h"
#include "pid/controller/PdfViewsController.h"
#include "pid/controller/PersistenceManager.h"
#include "pid/controller/SheetServices.h"
#include "pid/controller/SheetViewerHooks.h"
#include "pid/controller/SorviPidColorFileTarget.h"
#include "pid/controller/SorviPidColouring.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/SorviPidSeams.h"
#include "pid/controller/SorviPidTabController.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/repositories/DrawingRepository.h"
#include "pid/repositories/PDFRepository.h"
#include "pid/repositories/SorviPidElementStorage.h"
#include "pid/repositories/SorviPidRepository.h"
#include "pid/repositories/SorviPidSketchElementStorage.h"
#include "pid/sketch/SketchConfiguration.h"
#include "pid/sketch/SketchEditing.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/sketch/SorviPidLayerManager.h"
#include "pid/view/LinkedObjectController.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidColorController.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/SorviPidView.h"
#include "pid/view/SorviPidZoomHandler.h"
#include "platform/PlatformInstaller.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/RequestPath.h"
#include "platform/auth/AuthenticationManager.h"
#include "platform/download/FileDownloader.h"

namespace qzr::pid {

namespace {

// T is the type the service was registered under and must be named at the call, as it can differ
// from the held type U: a SheetPointer registered as ISheetPointer is withdrawn as ISheetPointer.
// An empty pointer means that the step which makes the service has not run, and is skipped, so
// Uninstall also works on a half-built installation.
template <typename T, typename U>
void Unregister(const std::shared_ptr<U>& service) {
    if (service) {
        core::InstanceLocator::UnregisterInstance<T>(service.get());
    }
}

// A local package has a file when it exists; a web package is asked (its mapping files are optional).
bool PackageHasFile(const platform::RequestPath& path) {
    std::string url = path.Url;
    if (url.rfind("file://", 0) == 0) {
        url.erase(0, 7);
    } else if (url.find("://") != std::string::npos) {
        return true;
    }
    // With an error code the check does not throw: a path that is missing or can't be read gives
    // false, as does a directory, and the package counts as having no such file.
    std::error_code error;
    return std::filesystem::is_regular_file(url, error);
}

}  // namespace

// The constructor, moves and destructor are defaulted here, where the full types of the held
// services are included; destroying a unique_ptr needs its type to be complete.
PidInstallation::PidInstallation() = default;
PidInstallation::PidInstallation(PidInstallation&&) noexcept = default;
PidInstallation& PidInstallation::operator=(PidInstallation&&) noexcept = default;
PidInstallation::~PidInstallation() = default;

// Must run before StartDrawingRepository and AddSorviPidViewer, which both pass MasterElements to
// what they build and don't check it. The caller's storage is moved into the master next to a new
// one for P&ID elements and the four kinds made here. It is registered under its own type, the one
// Uninstall withdraws it by.
void InstallElementStorages(PidInstallation& pid, std::shared_ptr<model::elements::ElementStorage> elements) {
    model::elements::MasterElementStorage::OwnStorages ownStorages;
    ownStorages.Sketch = std::make_shared<model::elements::SketchElementStorage>();
    ownStorages.Spraying = std::make_shared<model::elements::SprayingElementStorage>();
    ownStorages.PointOfInterest = std::make_shared<model::elements::PointOfInterestElementStorage>();
    ownStorages.SorviPidSketch = std::make_shared<SorviPidSketchElementStorage>();
    pid.MasterElements = std::make_shared<model::elements::MasterElementStorage>(
        std::move(elements), std::make_shared<SorviPidElementStorage>(), std::move(ownStorages));
    core::InstanceLocator::RegisterInstance(pid.MasterElements, true);
}

// Starts the repositories the package has files for, then builds the PDF layer: camera, views,
// tabs and controller, each wired with the ones before it. The controller is stored in the shared
// holder, where DocumentsController finds it.
void StartDrawingRepository(PidInstallation& pid,
                            std::shared_ptr<platform::IFileDownloaderFactory> downloaders,
                            std::shared_ptr<const model::ModelFilePathProvider> paths,
                            interaction::Selection* selection,
                            interaction::CameraFittingController* fitting) {
    // An existing holder is kept, not replaced: the viewer's link and drawing lookups were built
    // with it and would go on reading the old, empty one.
    if (!pid.PackageDocuments) {
        pid.PackageDocuments = std::make_shared<PackageDrawings>();
    }
    // The P&ID sheets' repository comes with the P&ID viewer.
    if (PackageHasFile(paths->GetDrawingMappingFilePath())) {
        // The installation owns the repository, and the holder gets only a plain pointer to it.
        // That is why Uninstall must empty the holder before it resets the repository.
        pid.Drawings = std::make_unique<DrawingRepository>(downloaders, paths, pid.MasterElements);
        pid.Drawings->Start();
        pid.PackageDocuments->Drawings = pid.Drawings.get();
    }
    // Drawings and PDF documents are independent: a package may have either, both or neither.
    // Where a file is absent the holder's pointer is left alone, null in a new holder, so its
    // readers must accept null. The scene objects below are built in every case.
    if (PackageHasFile(paths->GetPdfMappingFilePath())) {
        pid.Documents = std::make_unique<PDFRepository>(downloaders, paths, pid.MasterElements);
        pid.Documents->Start();
        pid.PackageDocuments->Documents = pid.Documents.get();
    }
    // The PDF camera draws over the 3D picture while a drawing's or document's tab is shown.
    engine::SceneObject* layer = engine::SceneObject::Create("PdfViews");
    engine::SceneObject* eye = engine::SceneObject::Create("PdfCamera", layer);
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->setClearFlags(engine::CameraClearFlags::SolidColor);
    camera->setBackgroundColor(math::types::Color(0.5F, 0.5F, 0.5F, 1));
    // The mask holds one bit for each layer, so this camera draws the PDF layer and nothing else;
    // a layer numbered 5, for instance, would give 1 << 5 = 32.
    camera->setCullingMask(1 << PdfDrawingView::PdfLayer);
    // One above the sheet camera's 10.0 in AddSorviPidViewer, so the two overlay cameras keep
    // distinct depths.
    camera->setDepth(11.0F);
    // Off from the start, so that the 3D picture stays visible until a tab needs this camera; the
    // views and the tab controller are both given it below.
    camera->setEnabled(false);
    // The views of the PDF tabs stand under their container; the tab controller ties them to the tab bar.
    auto* views =
        engine::SceneObject::Create("PdfContainer", layer)->AddComponent<PdfViewsController>(pid.Services);
    // The views get their camera, 3D view, elements and openers before the tab controller and the
    // PDF controller are handed them, so neither works with half-wired views.
    views->SetCamera(camera);
    views->SetThreeDView(selection, fitting);
    views->SetElements(pid.MasterElements);
    // A page's link opens through the desktop's opener the window registers, looked up when it is clicked.
    views->SetUrlOpener([](const std::string& url) {
        // While no opener is registered the answer is false, the same as for an opener that could
        // not open the link.
        auto* opener = core::InstanceLocator::Resolve<attributes::IUrlOpener>();
        return opener != nullptr && opener->OpenUrl(url);
    });
    // The window's turning indicator, shown while a one-page PDF's page is drawn.
    core::InitializationObserver::Observe<IPdfLoadingIndicators>(
        [views](IPdfLoadingIndicators* indicators) {
            views->SetLoadingIndicator(indicators->Create(views->sceneObject()));
        },
        views->lifetimeToken());
    // The tab controller sits on the layer itself, beside the PDF controller, and must have views
    // and camera before SetServices passes it on.
    auto* tabs = layer->AddComponent<PDFTabController>(pid.Services);
    tabs->SetViews(views);
    tabs->SetCamera(camera);
    auto* pdfs = layer->AddComponent<PDFController>(
        pid.Services, [] { return core::InstanceLocator::Resolve<attributes::ISearchInputItem>(); });
    pdfs->SetServices(downloaders, paths, views, tabs, pid.MasterElements);
    pid.PackageDocuments->Controller = pdfs;
    // The callback captures a plain pointer to the controller, so the controller's lifetime token
    // goes with it to tie the callback to the component's life.
    core::InitializationObserver::Observe<IPdfTabBar>([pdfs](IPdfTabBar* bar) { pdfs->SetTabBar(bar); },
                                                      pdfs->lifetimeToken());
    // The search panel's drawing search reads the list as it is when a search starts.
    core::InitializationObserver::Observe<attributes::SearchManagerFactory>(
        [](attributes::SearchManagerFactory* f) {
            // Neither lambda captures anything, so no lifetime token is needed here. The
            // repository is resolved for each search, and a package without drawings gives an
            // empty list rather than an error.
            f->Drawings = [] {
                auto* drawings = core::InstanceLocator::Resolve<DrawingRepository>();
                return drawings != nullptr ? drawings->GetDrawings() : DrawingRepository::DrawingList();
            };
        });
}

// Null until StartDrawingRepository has stored the controller, and null again once Uninstall has
// emptied the holder; callers must check.
PDFController* PidInstallation::DocumentsController() const {
    return PackageDocuments != nullptr ? PackageDocuments->Controller.Get() : nullptr;
}

// Withdraws services from the locator but mostly leaves the objects alive in the installation.
// Each one must be withdrawn under the same type it was registered with, so a new registration in
// AddSorviPidViewer needs its matching line here.
void PidInstallation::Uninstall() {
    if (MasterElements) {
        core::InstanceLocator::UnregisterInstance(MasterElements.get());
    }
    // The viewer's services stay with this installation until it goes: the viewer's scene objects, which
    // go before it, point at them.
    Unregister<attributes::ISheetEditHighlight>(EditHighlight);
    Unregister<attributes::ISheetAttributeComments>(AttributeComments);
    Unregister<ISheetPointer>(Pointer);
    Unregister<ISheetGestureSource>(Gestures);
    // The labelling controller is a shared Instance that this installation points at but doesn't
    // own. It lives on after the core and the attributes, so the plain pointers it was given are
    // cleared, or it would keep addresses of services that are gone. Clearing Labels makes a
    // second call skip this step.
    if (Labels != nullptr) {
        // Handed the viewer's services by AddSorviPidViewer.
        auto& labels = Labels->Seams();
        labels.Executor = nullptr;
        labels.Keys = nullptr;
        labels.Messages = nullptr;
        labels.GuiState = nullptr;
        Labels = nullptr;
    }
    // The three handlers are parts of the Legends object and were registered by their addresses
    // inside it. They are withdrawn one by one while Legends still exists, before the registration
    // of the whole.
    if (Legends) {
        core::InstanceLocator::UnregisterInstance<annotate::DisplayStyleLegendHandler>(
            &Legends->DisplayStyle());
        core::InstanceLocator::UnregisterInstance<annotate::LayerLegendHandler>(&Legends->Layer());
        core::InstanceLocator::UnregisterInstance<annotate::CustomAttributeLegendHandler>(
            &Legends->CustomAttribute());
    }
    Unregister<annotate::SorviPidLegendHandlers>(Legends);
    Unregister<model::render::ISorviPidColouring>(Colouring);
    Unregister<sketch::SketchItemServices>(ItemServices);
    Unregister<PersistenceManager>(SketchFiles);
    Unregister<sketch::SorviPidSketchController>(Sketches);
    Unregister<model::render::ISorviPidColorFileTarget>(ColorFiles);
    Unregister<attributes::IElementLinkLookup>(Links);
    Unregister<attributes::IElementDrawings>(ElementDrawings);
    Unregister<attributes::ISorviPidSearchViews>(SearchViews);
    // One colour controller was registered under two interfaces, so it takes two withdrawals;
    // leaving one out would keep the controller reachable through the other.
    Unregister<attributes::AbstractColorController>(Colors);
    Unregister<ISorviPidColorController>(Colors);
    // The holder is emptied in place, not released, because other services share it and must see
    // null pointers from now on. This has to come before the two resets below, which free the
    // repositories it points at.
    if (PackageDocuments) {
        *PackageDocuments = {};
    }
    Drawings.reset();
    Documents.reset();
}

// Builds the viewer from the inside out: the services and sheet repository, then the shared
// gesture, pointer, colour and sketch objects, then the scene components that use them, and last
// the services that need the finished controller. Most steps use a pid member set a few lines
// earlier, so moving one up can hand on a null pointer.
void AddSorviPidViewer(PidInstallation& pid, std::shared_ptr<const model::ModelFilePathProvider> paths,
                       const attributes::AttributeInstallation& attributes,
                       const core::CoreInstallation& coreInstallation, trees::TreeManager* tree,
                       engine::FontLibrary& fonts) {
    // Filled in before any component is built, as the tab controller, the sheet controller and the
    // sketch item services all receive Services. The boxes, terms and 3D tab are lookups made when
    // asked, because the window may register them later.
    pid.Services.Messages = coreInstallation.Messages.get();
    pid.Services.GuiState = coreInstallation.GuiState;
    pid.Services.Executor = coreInstallation.Executor;
    pid.Services.Tree = tree;
    // The window registers its boxes when it is made, before or after the model.
    pid.Services.SheetBoxes = [] { return core::InstanceLocator::Resolve<ISorviPidMessageBoxes>(); };
    pid.Services.MessageBoxes = [] { return core::InstanceLocator::Resolve<platform::IMessageBoxService>(); };
    pid.Services.Terms = [] { return core::InstanceLocator::Resolve<platform::ITermLocalizer>(); };
    // The window's tab bar, which switches to the 3D view.
    pid.Services.ThreeDTab = [] { return core::InstanceLocator::Resolve<attributes::IThreeDTabSwitcher>(); };
    pid.Sheets =
        std::make_shared<SorviPidRepository>(std::make_shared<platform::FileDownloaderFactory>(
                                                 platform::RegisteredRequestHandlers(), paths, nullptr,
                                                 platform::AuthenticationManager::Instance()),
                                             paths, pid.MasterElements);
    pid.Sheets->Start();
    // The package's drawings and documents come once the package is loaded (StartDrawingRepository).
    if (!pid.PackageDocuments) {
        pid.PackageDocuments = std::make_shared<PackageDrawings>();
    }

    pid.Gestures = std::make_shared<SheetGestures>(pid.Services.GuiState);
    // A plain pointer to the object pid.Gestures owns, set before Services is handed to the first
    // component so that each of them gets the gestures.
    pid.Services.Gestures = pid.Gestures.get();
    core::InstanceLocator::RegisterInstance<ISheetGestureSource>(pid.Gestures, true);
    pid.Pointer = std::make_shared<SheetPointer>();
    core::InstanceLocator::RegisterInstance<ISheetPointer>(pid.Pointer, true);
    // Off until the sheets are coloured by a custom attribute of the sheets' store. The custom attributes
    // panel of the sheets finds it as the locator's colour controller.
    pid.Colors = std::make_shared<SorviPidColorController>(
        attributes.CustomAttributes != nullptr
            ? (*attributes.CustomAttributes)[attributes::AttributeSource::SorviPid]
            : std::make_shared<attributes::CustomAttributeStore>(attributes::AttributeSource::SorviPid),
        pid.Sheets);
    // The same object is registered under both interfaces, one for the sheets and one for the
    // general colour lookup. When no attribute stores were installed it works on a new store of
    // its own, so it exists in either case.
    core::InstanceLocator::RegisterInstance<ISorviPidColorController>(pid.Colors, true);
    core::InstanceLocator::RegisterInstance<attributes::AbstractColorController>(pid.Colors, true);

    // The sheet camera draws over the 3D picture while a sheet's tab is shown.
    engine::SceneObject* layer = engine::SceneObject::Create("SorviPid");
    engine::SceneObject* eye = engine::SceneObject::Create("SorviPidCamera", layer);
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->setClearFlags(engine::CameraClearFlags::SolidColor);
    camera->setBackgroundColor(math::types::Color(1, 1, 1, 1));
    // Restricts the camera to the sheet layer's single bit, so it draws none of the 3D model or
    // the PDF pages.
    camera->setCullingMask(1 << SorviPidElementHighlighter::SorviPidLayer);
    camera->setDepth(10.0F);
    camera->setEnabled(false);

    // Every sketch of every sheet.
    // The annotations show the sketches in the user object tree.
    pid.Sketches = std::make_shared<sketch::SorviPidSketchController>(
        [] { return core::InstanceLocator::Resolve<sketch::ISketchObjectDisplay>(); });
    core::InstanceLocator::RegisterInstance<sketch::SorviPidSketchController>(pid.Sketches, true);

    // Gets a plain pointer to the sketches, which the installation goes on owning after Uninstall,
    // as the components may still use it then.
    auto* tabs = layer->AddComponent<SorviPidTabController>(pid.Services, pid.Sketches.get());
    // The highlight of the plant objects that have drawings, document links or sheets.
    layer->AddComponent<LinkedObjectController>(
        [drawings =
             std::weak_ptr<const PackageDrawings>(pid.PackageDocuments)]() -> const DrawingRepository* {
            // The repository is asked for on each call since the package's drawings may arrive
            // after this component is made. A holder that is gone, one not yet filled and one
            // emptied by Uninstall all give null.
            const auto package = drawings.lock();
            return package != nullptr ? package->Drawings : nullptr;
        },
        [] { return core::InstanceLocator::Resolve<model::DocumentLinkCacheManager>(); }, pid.Sheets);
    auto* controller = layer->AddComponent<SorviPidController>(
        attributes.Selection, attributes.Fitting, pid.MasterElements, pid.Services, pid.Sheets.get(), tabs);
    pid.Viewer = controller;
    // The reference is passed to the search views, the element sheets and the symbol reader below,
    // so the controller must already have its load manager at this point.
    ViewLoadManager& views = *controller->ViewLoadManager();
    pid.SketchFiles = std::make_shared<PersistenceManager>(
        SheetsInMemory{controller, tabs, pid.Sheets,
                       [sketches = std::weak_ptr<sketch::SorviPidSketchController>(pid.Sketches)] {
                           // The temporary shared pointer ends with this statement, so the
                           // returned address is good only while the installation still owns the
                           // sketches; once they are gone the result is null.
                           return sketches.lock().get();
                       }});
    // The annotations, installed before the viewer, find it when they load an isolation-point container.
    core::InstanceLocator::RegisterInstance(pid.SketchFiles, false);
    pid.EditHighlight = std::make_shared<SheetEditHighlight>(controller);
    core::InstanceLocator::RegisterInstance<attributes::ISheetEditHighlight>(pid.EditHighlight, true);
    pid.AttributeComments = std::make_shared<SheetAttributeComments>(controller, tree);
    core::InstanceLocator::RegisterInstance<attributes::ISheetAttributeComments>(pid.AttributeComments, true);
    // Collects what a sheet view needs. It is moved into the load manager by SetServices, so
    // fields must be set before that call and the variable not read after it.
    SheetViewServices sheetViews(SorviPidStores(pid.MasterElements), fonts);
    sheetViews.Paths = paths;
    sheetViews.Messages = coreInstallation.Messages.get();
    sheetViews.GuiState = coreInstallation.GuiState;
    sheetViews.Pointer = pid.Pointer;
    sheetViews.Gestures = pid.Gestures;
    sheetViews.Colors = pid.Colors;
    views.SetServices(pid.Sheets.get(), tabs, paths, camera, std::move(sheetViews));
    pid.SearchViews = std::make_shared<SheetSearchViews>(pid.Sheets, views, pid.Services.MessageBoxes);
    core::InstanceLocator::RegisterInstance<attributes::ISorviPidSearchViews>(pid.SearchViews, true);
    // Takes the holder rather than the repositories, which may not exist yet; drawings that
    // StartDrawingRepository adds later are then found through it.
    pid.ElementDrawings =
        std::make_shared<ElementSheets>(pid.Sheets, views, pid.MasterElements, pid.PackageDocuments);
    core::InstanceLocator::RegisterInstance<attributes::IElementDrawings>(pid.ElementDrawings, true);
    pid.Links = std::make_shared<ElementLinks>(pid.Sheets, pid.PackageDocuments);
    core::InstanceLocator::RegisterInstance<attributes::IElementLinkLookup>(pid.Links, true);

    // Legend rows, sheet comments and automatic labels are sketch items of their own factories.
    annotate::LegendFactory::Register();
    annotate::CommentFactory::Register();
    pid.Labels = &annotate::SorviPidAutomaticLabelingController::Instance();
    FollowAutomaticLabels(attributes.ChangeableAttributes.get(), *pid.Labels);
    tabs->SetAutomaticLabels(pid.Labels);
    // These four pointers are the ones Uninstall clears; one added here needs clearing there too.
    auto& labels = pid.Labels->Seams();
    labels.Executor = coreInstallation.Executor;
    labels.Keys = attributes.Keys.get();
    labels.Messages = coreInstallation.Messages.get();
    labels.GuiState = coreInstallation.GuiState;
    pid.Legends = std::make_shared<annotate::SorviPidLegendHandlers>(
        annotate::SorviPidLegendManager::Instance(), [] { return sketch::SketchItemFactory::CurrentView(); },
        coreInstallation.Messages.get(), coreInstallation.GuiState);
    core::InstanceLocator::RegisterInstance<annotate::SorviPidLegendHandlers>(pid.Legends, true);
    // Each handler is also the service of its kind; the colour-file loader reports to the display styles'.
    core::InstanceLocator::RegisterInstance<annotate::DisplayStyleLegendHandler>(&pid.Legends->DisplayStyle(),
                                                                                 true);
    core::InstanceLocator::RegisterInstance<annotate::LayerLegendHandler>(&pid.Legends->Layer(), true);
    core::InstanceLocator::RegisterInstance<annotate::CustomAttributeLegendHandler>(
        &pid.Legends->CustomAttribute(), true);
    // The last argument shares ownership of the whole Legends object while pointing at its display
    // style part, so the part can't vanish while the colour-file target holds it.
    pid.ColorFiles = std::make_shared<SorviPidColorFileTarget>(
        pid.Sheets, pid.MasterElements, controller,
        std::shared_ptr<annotate::DisplayStyleLegendHandler>(pid.Legends, &pid.Legends->DisplayStyle()));
    core::InstanceLocator::RegisterInstance<model::render::ISorviPidColorFileTarget>(pid.ColorFiles, true);
    // The custom-attribute legend lists the code list of the attribute the sheets are coloured by.
    pid.Legends->SetCustomAttributeSource(ColouringLegend(pid.Colors),
                                          ActiveLegendValuesReader(pid.Services.Executor));
    // Held weakly because the subscriptions belong to the colour controller: an owning pointer
    // would keep the legends alive as long as the colours. If the legends have gone, the callback
    // does nothing.
    const auto legendChanged = [legends = std::weak_ptr<annotate::SorviPidLegendHandlers>(pid.Legends)] {
        if (const auto handlers = legends.lock()) {
            handlers->SelectedCustomAttributeChanged();
        }
    };
    // Both a newly chosen attribute and changed colours alter what the legend shows, so the two
    // events run the same update.
    pid.Colors->SelectedCustomAttributeChanged.Subscribe(legendChanged);
    pid.Colors->OnColorsChanged().Subscribe(legendChanged);

    // What the sketch item factories reach beyond the sheet; new items go on the viewer's current sheet.
    pid.ItemServices = std::make_shared<sketch::SketchItemServices>();
    // Taken after Services has all its fields, the gestures included.
    pid.ItemServices->Program = pid.Services;
    pid.ItemServices->Sketches = pid.Sketches.get();
    // The annotations' sheet comments, and the window's sketch group's active layer and layer name field.
    pid.ItemServices->SheetComments = [] {
        return core::InstanceLocator::Resolve<sketch::ISheetCommentItems>();
    };
    pid.ItemServices->ActiveLayer = [] {
        return core::InstanceLocator::Resolve<sketch::IActiveLayerDisplay>();
    };
    pid.ItemServices->LayerNameField = [] {
        return core::InstanceLocator::Resolve<sketch::ILayerNameField>();
    };
    pid.ItemServices->Stores = SorviPidStores(pid.MasterElements);
    // This repository works on a new store for the sheets' source, separate from the installed one
    // that the colour controller follows.
    pid.ItemServices->AttributeRepository = std::make_shared<attributes::ChangeableAttributeRepository>(
        std::make_shared<attributes::CustomAttributeStore>(attributes::AttributeSource::SorviPid));
    pid.ItemServices->DescriptorCreated = SketchInEditingAdder(pid.Sketches);
    // New items of a sheet get the attributes every sketch item has.
    pid.ItemServices->AddDefaultAttributes = sketch::SketchItemFactory::AddStandardAttributes;
    pid.ItemServices->ClearUndoHistory = ClearSketchUndoHistory;
    pid.ItemServices->LoadCustomSymbol = SymbolCatalogueReader(views, paths);
    pid.ItemServices->LookupAttributes = SheetElementAttributeLookup(pid.Services.Executor);
    // Captures the controller's address itself, not the installation, so it doesn't depend on
    // pid.Labels, which Uninstall sets to null.
    pid.ItemServices->AutomaticLabelsOn = [labels = pid.Labels](const std::string& sheetPath) {
        return labels->ToggleStatus(sheetPath);
    };
    // Registered only after the fields above are set, so whoever resolves it finds them filled.
    core::InstanceLocator::RegisterInstance(pid.ItemServices, false);
    // Marker strokes drawn on a sheet are its sketch items.
    annotate::InstallTextMarkerItems();
    pid.Colouring = std::make_shared<SorviPidColouring>(controller);
    core::InstanceLocator::RegisterInstance<model::render::ISorviPidColouring>(pid.Colouring, true);

    // No start-up drawing is configured: a package of sheets only opens its first sheet.
    controller->StartLoadDefaultDrawing({});
    // The tab bar is the window's and may be registered later than the viewer, so it is awaited
    // instead of resolved; the token ties the callback to the tab controller it points at.
    core::InitializationObserver::Observe<ISorviPidTabBar>(
        [tabs](ISorviPidTabBar* bar) { tabs->SetTabBar(bar); }, tabs->lifetimeToken());
    // Following the mode needs the message manager by reference, so it is left out when there is
    // none; the services above were given the plain pointer, which may then be null.
    if (coreInstallation.Messages != nullptr) {
        FollowSorviPidMode(*coreInstallation.Messages, *camera, pid.Services.GuiState);
    }
}

}  // namespace qzr::pid
