#include "pid/PidInstaller.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/customattributes/CalculatedCustomAttribute.h"
#include "attributes/customattributes/ChangeableCustomAttribute.h"
#include "attributes/customattributes/CustomAttributeEditController.h"
#include "attributes/keys_and_sets/AttributeLookupGroupLoader.h"
#include "attributes/keys_and_sets/FilteredAttributeLoader.h"
#include "attributes/panel/AttributesViewController.h"
#include "attributes/search/SearchManagerFactory.h"
#include "attributes/search/SearchManagers.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/messages/MessageManager.h"
#include "core/services/InitializationObserver.h"
#include "core/state/GuiStateHandler.h"
#include "core/state/ModeType.h"
#include "core/text/Format.h"
#include "core/text/Utf8.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "interaction/input/GestureController.h"
#include "model/elements/MasterElementStorage.h"
#include "model/elements/SceneElementStorages.h"
#include "model/files/ModelFilePathProvider.h"
#include "pid/annotate/AutomaticLabeling.h"
#include "pid/annotate/LegendHandlers.h"
#include "pid/annotate/LegendItem.h"
#include "pid/annotate/SvgComment.h"
#include "pid/annotate/TextMarkerItem.h"
#include "pid/controller/PDFController.h"
#include "pid/controller/PdfDrawingView.h"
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
#include "pid/sketch/SorviPidLeaderLine.h"
#include "pid/view/LinkedObjectController.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidColorController.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/SorviPidView.h"
#include "pid/view/SorviPidZoomHandler.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/RequestPath.h"
#include "platform/download/FileDownloader.h"

namespace qzr::pid {

namespace {

using model::elements::ElementIdentifier;

// A local package has a file when it exists; a web package is asked (its mapping files are optional).
bool PackageHasFile(const platform::RequestPath& path) {
    std::string url = path.Url;
    if (url.rfind("file://", 0) == 0) {
        url.erase(0, 7);
    } else if (url.find("://") != std::string::npos) {
        return true;
    }
    std::error_code error;
    return std::filesystem::is_regular_file(url, error);
}

// The sheets read the 3D view's gesture: the same mouse pans and zooms a sheet while its tab is shown.
class SheetGestures final : public ISheetGestureSource {
public:
    SheetGesture CurrentGesture() const override {
        const interaction::Gesture g = interaction::GestureController::GetGesture();
        SheetGesture sheet;
        sheet.ShouldCameraMove = g.ShouldCameraMove;
        sheet.DeltaY = g.DeltaY;
        sheet.Zoom = g.Zoom;
        sheet.MoveMode = static_cast<SheetGesture::Mode>(static_cast<int>(g.Mode));
        sheet.ZoomPosition = g.ZoomPosition;
        return sheet;
    }
    // The menu's pan mode (kept by the shell's pan handler) while the left button is held.
    bool PanModeActive() const override {
        const auto* state = core::GuiStateHandler::Instance();
        return state != nullptr && state->GetValue<bool>(core::ConfigKey::SorviPidPanMode) &&
               engine::Input::GetMouseButton(0);
    }
};

class SheetPointer final : public ISheetPointer {
public:
    // The pointer is over the view area that carries the gesture controller (the 3D view, where the
    // sheets draw).
    bool PointerIsOverView() const override { return interaction::GestureController::PointerIsOverModel(); }
    Gesture CurrentGesture() const override {
        switch (interaction::GestureController::GetGesture().Mode) {
            case interaction::Gesture::MoveMode::Pan:
            case interaction::Gesture::MoveMode::Rotate:
                return Gesture::Pan;
            case interaction::Gesture::MoveMode::Zoom:
                return Gesture::Zoom;
            default:
                return Gesture::None;
        }
    }
};

// The P&ID sheets' search finds the drawings of its hits in the sheets' repository and opens them
// through the view loader.
class SheetSearchViews final : public attributes::ISorviPidSearchViews,
                               public std::enable_shared_from_this<SheetSearchViews> {
public:
    // The repository is held weakly: it goes with its package, and the service locator (which owns this)
    // must not be the one to end it.
    SheetSearchViews(const std::shared_ptr<SorviPidRepository>& repository, ViewLoadManager& views)
        : _repository(repository), _views(&views), _viewsLifetime(views.lifetimeToken()) {}

    DrawingHits GetRelatedDrawings(const std::vector<ElementIdentifier>& hits) override {
        DrawingHits groups;
        const auto repository = _repository.lock();
        if (!repository) {
            return groups;
        }
        for (auto& [drawing, elements] : repository->GetRelatedDrawings(hits)) {
            groups.emplace_back(std::move(drawing), std::move(elements));
        }
        return groups;
    }
    void SetSelection(const DrawingHits& groups) override {
        SorviPidRepository::RelatedDrawings related;
        for (const auto& [drawing, elements] : groups) {
            related.emplace_back(std::const_pointer_cast<DrawingElement>(drawing), elements);
        }
        if (const auto repository = _repository.lock()) {
            repository->SetSelection(related);
        }
    }
    void AskOpenRelated(const std::vector<ElementIdentifier>& hits, const std::string& message) override {
        auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>();
        const std::string text = core::Format(message, GetRelatedDrawings(hits).size());
        if (boxes == nullptr) {
            core::Logger().LogWarning(text + " (no one to ask: the drawings stay closed)");
            return;
        }
        boxes->ShowYesNo(
            text, "", platform::MessageBoxResult::Yes, platform::MessageBoxResult::No,
            [self = weak_from_this(), hits](platform::MessageBoxResult answer) {
                const auto views = self.lock();
                if (answer == platform::MessageBoxResult::Yes && views && views->Views() != nullptr) {
                    views->Views()->OpenAllPids(hits);
                }
            });
    }
    void Open(const std::vector<Drawing>& drawings, bool explicitFit) override {
        std::vector<std::shared_ptr<DrawingElement>> sheets;
        for (const auto& drawing : drawings) {
            sheets.push_back(std::const_pointer_cast<DrawingElement>(drawing));
        }
        if (auto* views = Views()) {
            views->Open(sheets, explicitFit);
        }
    }
    void SelectObjectsAndOpenPid(const std::vector<ElementIdentifier>& ids, bool zoom) override {
        if (auto* views = Views()) {
            views->SelectObjectsAndOpenPid(ids, zoom);
        }
    }

    Drawing CurrentOpenPid() const override {
        auto* views = Views();
        return views != nullptr ? views->GetCurrentOpenPid() : nullptr;
    }
    std::vector<Drawing> AllOpenPids() const override {
        std::vector<Drawing> open;
        if (auto* views = Views()) {
            for (auto& sheet : views->GetAllOpenPids()) {
                open.push_back(std::move(sheet));
            }
        }
        return open;
    }

private:
    ViewLoadManager* Views() const { return _viewsLifetime.expired() ? nullptr : _views; }

    std::weak_ptr<SorviPidRepository> _repository;
    ViewLoadManager* _views;
    core::OwnerToken _viewsLifetime;
};

// The P&ID sheets that show an element, as the attributes panel lists them; a row opens its sheet in the
// sheet's tab through the view loader.
class ElementSheets final : public attributes::IElementDrawings {
public:
    ElementSheets(const std::shared_ptr<SorviPidRepository>& repository, ViewLoadManager& views)
        : _repository(repository), _views(&views), _viewsLifetime(views.lifetimeToken()) {}

    std::vector<attributes::DrawingItem> DrawingsFor(const ElementIdentifier& element) const override {
        std::vector<attributes::DrawingItem> items;
        const auto repository = _repository.lock();
        if (!repository || !repository->IsReady()) {
            return items;
        }
        for (const auto& sheet : repository->GetDrawingsForUid(element)) {
            if (sheet) {
                items.push_back(
                    {attributes::DrawingItem::Kind::SorviPid, SorviPidRepository::DisplayPath(*sheet)});
            }
        }
        return items;
    }
    std::vector<ElementIdentifier> Linked3DElements(const ElementIdentifier& pidElement) const override {
        const auto repository = _repository.lock();
        if (!repository || !repository->IsReady()) {
            return {};
        }
        return repository->GetLinked3DUids(pidElement);
    }
    void Open(const attributes::DrawingItem& item) override {
        const auto repository = _repository.lock();
        if (!repository || _viewsLifetime.expired() || item.Type != attributes::DrawingItem::Kind::SorviPid) {
            return;
        }
        if (auto sheet = repository->GetDrawingByDisplayPath(item.Text)) {
            _views->OpenPid(
                sheet, [] {}, std::nullopt);
        } else {
            core::Logger().LogWarning("The sheet " + item.Text + " is not in the package's sheet list.");
        }
    }

private:
    std::weak_ptr<SorviPidRepository> _repository;
    ViewLoadManager* _views;
    core::OwnerToken _viewsLifetime;
};

// What the calculated custom attributes ask about an element's links: the drawings and the P&ID sheets
// that show a 3D element, the 3D elements a sheet element is linked to. The package's PDF drawings have
// no repository of their own here, so their question has no answer.
class ElementLinks final : public attributes::IElementLinkLookup {
public:
    explicit ElementLinks(const std::shared_ptr<SorviPidRepository>& repository) : _repository(repository) {}

    std::optional<bool> HasLink(const ElementIdentifier& element, Kind kind) const override {
        const auto sheets = _repository.lock();
        switch (kind) {
            case Kind::ThreeD:
                if (!sheets || !sheets->IsReady()) {
                    return std::nullopt;
                }
                return !sheets->GetLinked3DUids(element).empty();
            case Kind::SorviPid:
                if (!sheets || !sheets->IsReady()) {
                    return std::nullopt;
                }
                return !sheets->GetDrawingsForUid(element).empty();
            case Kind::Drawing:
                if (const auto* drawings = core::InstanceLocator::Resolve<DrawingRepository>()) {
                    return !drawings->GetDrawingIdsForUid(element).empty();
                }
                return std::nullopt;
            case Kind::Pdf:
                return std::nullopt;
        }
        return std::nullopt;
    }

private:
    std::weak_ptr<SorviPidRepository> _repository;
};

}  // namespace

PidInstallation::PidInstallation() = default;
PidInstallation::PidInstallation(PidInstallation&&) noexcept = default;
PidInstallation& PidInstallation::operator=(PidInstallation&&) noexcept = default;
PidInstallation::~PidInstallation() = default;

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

void StartDrawingRepository(PidInstallation& pid,
                            std::shared_ptr<platform::IFileDownloaderFactory> downloaders,
                            std::shared_ptr<const model::ModelFilePathProvider> paths) {
    // The P&ID sheets' repository comes with the P&ID viewer.
    if (PackageHasFile(paths->GetDrawingMappingFilePath())) {
        pid.Drawings = std::make_unique<DrawingRepository>(downloaders, paths, pid.MasterElements);
        pid.Drawings->Start();
    }
    if (PackageHasFile(paths->GetPdfMappingFilePath())) {
        pid.Documents = std::make_unique<PDFRepository>(downloaders, paths, pid.MasterElements);
        pid.Documents->Start();
    }
    // The PDF camera draws over the 3D picture while a drawing's or document's tab is shown.
    engine::SceneObject* layer = engine::SceneObject::Create("PdfViews");
    engine::SceneObject* eye = engine::SceneObject::Create("PdfCamera", layer);
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->setClearFlags(engine::CameraClearFlags::SolidColor);
    camera->setBackgroundColor(math::types::Color(0.5F, 0.5F, 0.5F, 1));
    camera->setCullingMask(1 << PdfDrawingView::PdfLayer);
    camera->setDepth(11.0F);
    camera->setEnabled(false);
    auto* pdfs = layer->AddComponent<PDFController>();
    pdfs->SetServices(downloaders, paths, camera);
    core::InitializationObserver::Observe<IPdfTabBar>([pdfs](IPdfTabBar* bar) { pdfs->SetTabBar(bar); },
                                                      pdfs->lifetimeToken());
    // The search panel's drawing search reads the list as it is when a search starts.
    core::InitializationObserver::Observe<attributes::SearchManagerFactory>(
        [](attributes::SearchManagerFactory* f) {
            f->Drawings = [] {
                auto* drawings = core::InstanceLocator::Resolve<DrawingRepository>();
                return drawings != nullptr ? drawings->GetDrawings() : DrawingRepository::DrawingList();
            };
        });
}

void PidInstallation::Uninstall() {
    if (MasterElements) {
        core::InstanceLocator::UnregisterInstance(MasterElements.get());
        if (SorviPidStores::Master() == MasterElements) {
            SorviPidStores::Master().reset();
        }
    }
    Drawings.reset();
    Documents.reset();
}

void AddSorviPidViewer(std::shared_ptr<const model::ModelFilePathProvider> paths,
                       std::shared_ptr<model::elements::MasterElementStorage> master,
                       core::MessageManager* messages) {
    static std::shared_ptr<SorviPidRepository> repository;
    repository = std::make_shared<SorviPidRepository>(
        std::make_shared<platform::FileDownloaderFactory>(paths, nullptr), paths, master);
    repository->Start();

    SorviPidZoomHandler::SetGestureSource(std::make_shared<SheetGestures>());
    SorviPidElementHighlighter::SetPointer(std::make_shared<SheetPointer>());
    // Off until the sheets are coloured by a custom attribute of the sheets' store. The custom attributes
    // panel of the sheets finds it as the locator's colour controller.
    static std::shared_ptr<SorviPidColorController> colors;
    if (colors) {
        core::InstanceLocator::UnregisterInstance<ISorviPidColorController>(colors.get());
        core::InstanceLocator::UnregisterInstance<attributes::AbstractColorController>(colors.get());
    }
    auto* customAttributes = core::InstanceLocator::Resolve<attributes::CustomAttributeRepositoryManager>();
    colors = std::make_shared<SorviPidColorController>(
        customAttributes != nullptr
            ? (*customAttributes)[attributes::AttributeSource::SorviPid]
            : std::make_shared<attributes::CustomAttributeStore>(attributes::AttributeSource::SorviPid));
    core::InstanceLocator::RegisterInstance<ISorviPidColorController>(colors, true);
    core::InstanceLocator::RegisterInstance<attributes::AbstractColorController>(colors, true);
    // While a custom value row of the sheets is edited, the sheet in front greys what the row does not
    // concern; when editing ends it shows its colours again.
    attributes::CustomAttributeEditController::SheetHighlight() =
        [](const std::unordered_set<model::elements::ElementIdentifier>* associated) {
            SorviPidController* controller = SorviPidController::Instance();
            SorviPidView* view = controller != nullptr ? controller->CurrentView() : nullptr;
            if (controller != nullptr) {
                controller->DeactivateHighlightLinkedObjects();
            }
            if (view == nullptr || view->ElementContainer == nullptr) {
                return;
            }
            for (SorviPidHighlighter* part : view->ElementContainer->GetSorviPidHighlighters()) {
                part->SetGreyedOut(associated != nullptr && !associated->contains(part->Id()));
            }
            if (associated == nullptr) {
                view->State().ApplyColors();
            }
        };

    // The sheet camera draws over the 3D picture while a sheet's tab is shown.
    engine::SceneObject* layer = engine::SceneObject::Create("SorviPid");
    engine::SceneObject* eye = engine::SceneObject::Create("SorviPidCamera", layer);
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->setClearFlags(engine::CameraClearFlags::SolidColor);
    camera->setBackgroundColor(math::types::Color(1, 1, 1, 1));
    camera->setCullingMask(1 << SorviPidElementHighlighter::SorviPidLayer);
    camera->setDepth(10.0F);
    camera->setEnabled(false);

    auto* tabs = layer->AddComponent<SorviPidTabController>();
    // The highlight of the plant objects that have drawings, document links or sheets.
    layer->AddComponent<LinkedObjectController>();
    auto* controller = layer->AddComponent<SorviPidController>();
    controller->ViewLoadManager()->SetServices(repository.get(), tabs, paths, camera);
    static std::shared_ptr<SheetSearchViews> searchViews;
    if (searchViews) {
        core::InstanceLocator::UnregisterInstance<attributes::ISorviPidSearchViews>(searchViews.get());
    }
    searchViews = std::make_shared<SheetSearchViews>(repository, *controller->ViewLoadManager());
    core::InstanceLocator::RegisterInstance<attributes::ISorviPidSearchViews>(searchViews, true);
    static std::shared_ptr<ElementSheets> sheets;
    if (sheets) {
        core::InstanceLocator::UnregisterInstance<attributes::IElementDrawings>(sheets.get());
    }
    sheets = std::make_shared<ElementSheets>(repository, *controller->ViewLoadManager());
    core::InstanceLocator::RegisterInstance<attributes::IElementDrawings>(sheets, true);
    static std::shared_ptr<ElementLinks> links;
    if (links) {
        core::InstanceLocator::UnregisterInstance<attributes::IElementLinkLookup>(links.get());
    }
    links = std::make_shared<ElementLinks>(repository);
    core::InstanceLocator::RegisterInstance<attributes::IElementLinkLookup>(links, true);
    static std::shared_ptr<SorviPidColorFileTarget> colorFiles;
    if (colorFiles) {
        core::InstanceLocator::UnregisterInstance<model::render::ISorviPidColorFileTarget>(colorFiles.get());
    }
    colorFiles = std::make_shared<SorviPidColorFileTarget>(repository);
    core::InstanceLocator::RegisterInstance<model::render::ISorviPidColorFileTarget>(colorFiles, true);
    // Every sketch of every sheet, for the program's life like the sheets' states.
    static std::shared_ptr<sketch::SorviPidSketchController> sketches;
    if (sketches) {
        core::InstanceLocator::UnregisterInstance<sketch::SorviPidSketchController>(sketches.get());
    }
    sketches = std::make_shared<sketch::SorviPidSketchController>();
    // Legend rows are sketch items of their own factory.
    annotate::LegendFactory::Register();
    // Sheet comments and automatic labels are sketch items of their own factory.
    annotate::CommentFactory::Register();
    {
        // An edited value of a sheet element rewrites the labels of its attribute (or does so at the next
        // switch-on). The attribute services are made anew with every package; the handler goes with them.
        static const void* editedValuesOf = nullptr;
        auto* changeable =
            core::InstanceLocator::Resolve<attributes::ChangeableAttributeMasterRepositoryManager>();
        if (changeable != nullptr && changeable != editedValuesOf) {
            editedValuesOf = changeable;
            (*changeable)[attributes::AttributeSource::SorviPid].AttributeValueChanged.Subscribe(
                [](const std::string& name, const std::optional<std::string>&) {
                    annotate::SorviPidAutomaticLabelingController::Instance().UpdateAutomaticLabel(name);
                });
        }
        // The labelling switch shows the status of the sheet that comes to the front.
        static bool subscribed = false;
        annotate::SorviPidAutomaticLabelingController::Instance();
        if (!subscribed) {
            subscribed = true;
            SorviPidTabController::OnPidChanged().Subscribe([](const PidTab&, const PidTab& requested) {
                if (requested.IsSorviPid && requested.Drawing != nullptr) {
                    annotate::SorviPidAutomaticLabelingController::Instance().CheckViewToggleStatus(
                        *requested.Drawing);
                }
            });
        }
    }
    annotate::SorviPidLegendHandlers::Install(std::make_unique<annotate::SorviPidLegendHandlers>(
        [] { return sketch::SketchItemFactory::CurrentView(); }, messages));
    // The custom-attribute legend lists the code list of the attribute the sheets are coloured by.
    annotate::SorviPidLegendHandlers::Instance()->SetCustomAttributeSource(
        []() -> std::optional<annotate::CustomAttributeLegend> {
            auto* colouring = dynamic_cast<SorviPidColorController*>(
                core::InstanceLocator::Resolve<ISorviPidColorController>());
            if (colouring == nullptr || !colouring->IsEnabled() || !colouring->CurrentAttribute()) {
                return std::nullopt;
            }
            const attributes::CustomAttributeDefinition& definition =
                colouring->CurrentAttribute()->Definition();
            if (!definition.CodeList) {
                return std::nullopt;
            }
            annotate::CustomAttributeLegend legend{core::Utf8::Trim(definition.Name), {}};
            for (const auto& entry : definition.CodeList->Entries) {
                if (entry != nullptr) {
                    legend.Entries.push_back({entry->Value, entry->Color, true});
                }
            }
            return legend;
        },
        [](SorviPidView& view, const std::string& name, std::function<void(std::vector<std::string>)> done) {
            auto* executor = core::ExecutionController::Instance();
            if (executor == nullptr || view.ElementContainer == nullptr) {
                return;
            }
            const auto ids = view.ElementContainer->AllElementIdentifiers();
            executor->EnqueueJob(std::make_shared<attributes::FilteredAttributeLoader>(
                std::vector<std::string>{name}, model::AttributeSource::SorviPid,
                [ids, name, done = std::move(done)](attributes::FilteredAttributes result) {
                    std::vector<std::string> active;
                    for (const auto& id : ids) {
                        const auto element = result.find(id);
                        if (element == result.end()) {
                            continue;
                        }
                        const auto value = element->second.find(name);
                        if (value != element->second.end() && value->second &&
                            std::find(active.begin(), active.end(), *value->second) == active.end()) {
                            active.push_back(*value->second);
                        }
                    }
                    done(std::move(active));
                },
                true));
        });
    {
        const auto changed = [] {
            if (auto* handlers = annotate::SorviPidLegendHandlers::Instance()) {
                handlers->SelectedCustomAttributeChanged();
            }
        };
        colors->SelectedCustomAttributeChanged.Subscribe(changed);
        colors->OnColorsChanged().Subscribe(changed);
    }
    core::InstanceLocator::RegisterInstance<sketch::SorviPidSketchController>(sketches, true);
    // New items join the sketch being edited on their sheet; restores and layer deletions start the sheet's
    // undo history afresh.
    sketch::SketchItemFactory::Services().DescriptorCreated =
        [](const std::shared_ptr<sketch::BaseDescriptor>& d) {
            auto* configs = core::InstanceLocator::Resolve<sketch::SorviPidSketchController>();
            SorviPidView* view = sketch::SketchItemFactory::CurrentView();
            if (configs == nullptr || view == nullptr) {
                return;
            }
            for (const auto& config : configs->GetSketchConfigs(view->Drawing())) {
                if (config->IsCurrentlyInEditMode) {
                    config->AddDescriptor(d);
                    return;
                }
            }
        };
    // New items of a sheet get the attributes every sketch item has.
    sketch::SketchItemFactory::Services().AddDefaultAttributes =
        sketch::SketchItemFactory::AddStandardAttributes;
    sketch::SketchItemFactory::Services().ClearUndoHistory = [](SorviPidView& view) {
        if (auto* controller = sketch::SketchController::GetController(&view)) {
            controller->UnReDoManager()->ClearAllChangeset();
        }
    };
    // While a symbol with a leader line and no element is being placed, the sheet looks under the line's
    // end for the element it will refer to.
    SorviPidElementHighlighter::HoverPointOverride = []() -> std::optional<math::types::Vector2> {
        if (!sketch::SorviPidLeaderLine::IsUsePreviewSketchLeaderLinePosition()) {
            return std::nullopt;
        }
        return sketch::SorviPidLeaderLine::PreviewSketchLeaderLinePosition();
    };
    // Symbols placed on a sheet are read by the sheet reader from the model's symbol catalogue.
    sketch::SketchItemFactory::Services().LoadCustomSymbol =
        [views = controller->ViewLoadManager(), alive = controller->ViewLoadManager()->lifetimeToken(),
         paths](const std::string& path, std::shared_ptr<CustomSymbolItem> target,
                std::function<void()> loaded) {
            if (!alive.expired()) {
                views->OpenPidForCustomSymbol(paths->GetAbsolutePath(path), std::move(loaded),
                                              std::move(target));
            }
        };
    // Sketch items read the attributes of sheet elements (a break line's parent, a symbol's related
    // element, their own custom values on save) through the attribute lookup jobs.
    sketch::SketchItemFactory::Services().LookupAttributes =
        [](const ElementIdentifier& element, bool customAttributes, bool changeableAttributes,
           sketch::SketchItemServices::AttributesFound done) {
            // Runs `done` once: with the result, or with none when the job goes without one.
            struct Once {
                sketch::SketchItemServices::AttributesFound Done;
                void operator()(std::optional<attributes::AttributeValues> values) {
                    if (auto done = std::exchange(Done, nullptr)) {
                        done(std::move(values));
                    }
                }
                ~Once() { (*this)(std::nullopt); }
            };
            auto once = std::make_shared<Once>(Once{std::move(done)});
            auto* executor = core::ExecutionController::Instance();
            if (executor == nullptr) {
                (*once)(std::nullopt);
                return;
            }
            try {
                executor->EnqueueJob(std::make_shared<attributes::AttributeLookupGroupLoader>(
                    [once](attributes::LookupResult result) {
                        if (result.empty()) {
                            (*once)(std::nullopt);
                        } else {
                            (*once)(std::move(result.begin()->second));
                        }
                    },
                    std::vector<ElementIdentifier>{element}, model::AttributeSource::SorviPid,
                    customAttributes, changeableAttributes));
            } catch (const std::exception& e) {
                core::Logger().LogWarning(std::string("The attributes of a sheet element are not read: ") +
                                          e.what());
                (*once)(std::nullopt);
            }
        };
    // Marker strokes drawn on a sheet are its sketch items.
    annotate::InstallTextMarkerItems();
    static std::shared_ptr<SorviPidColouring> colouring;
    if (colouring) {
        core::InstanceLocator::UnregisterInstance<model::render::ISorviPidColouring>(colouring.get());
    }
    colouring = std::make_shared<SorviPidColouring>();
    core::InstanceLocator::RegisterInstance<model::render::ISorviPidColouring>(colouring, true);
    // No start-up drawing is configured: a package of sheets only opens its first sheet.
    controller->StartLoadDefaultDrawing({});
    core::InitializationObserver::Observe<ISorviPidTabBar>(
        [tabs](ISorviPidTabBar* bar) { tabs->SetTabBar(bar); }, tabs->lifetimeToken());

    if (messages != nullptr) {
        // While a sheet is shown the 3D camera stands still and the sheet camera draws.
        messages->Register<bool>(
            core::MessageType::SorviPidMode, camera->lifetimeToken(),
            [camera](const bool& on, const core::MessageInfo&) {
                camera->setEnabled(on);
                if (auto* state = core::GuiStateHandler::Instance()) {
                    state->Set(core::ConfigKey::Mode,
                               on ? core::ModeType::SorviPidMode : core::ModeType::Default3DViewer);
                }
            });
    }
}

}  // namespace qzr::pid
