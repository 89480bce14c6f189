#include "pid/controller/PDFController.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "attributes/search/SearchInputItem.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/state/ModeType.h"
#include "core/text/Format.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui2d/RectTransform.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/ModelFilePathProvider.h"
#include "pid/controller/ClickableArea.h"
#include "pid/controller/PdfDrawingView.h"
#include "pid/repositories/DrawingClickAreas.h"
#include "pid/view/PdfDocument.h"
#include "platform/access/IFileDownloader.h"
#include "shared/uri/Uri.h"

namespace qzr::pid {

namespace {

using math::types::Vector2;
using math::types::Vector3;

core::ModeType ModeOf(const PdfTab& tab) {
    switch (tab.ViewType()) {
        case interaction::TabViewType::DrawingPdf:
            return core::ModeType::DrawingMode;
        case interaction::TabViewType::Screenshot:
            return core::ModeType::Screenshot;
        case interaction::TabViewType::Help:
            return core::ModeType::Help;
        case interaction::TabViewType::Photo:
            return core::ModeType::Photo;
        case interaction::TabViewType::DrawingSvg:
            return core::ModeType::DrawingSvg;
        default:
            return core::ModeType::DocumentMode;
    }
}

bool IsPdfMode(core::ModeType mode) {
    switch (mode) {
        case core::ModeType::DrawingMode:
        case core::ModeType::DocumentMode:
        case core::ModeType::Screenshot:
        case core::ModeType::Help:
        case core::ModeType::Photo:
        case core::ModeType::DrawingSvg:
            return true;
        default:
            return false;
    }
}

// The tab of an entry is named after it; a tab without one goes by its identifier, else its name.
PdfTab GetTabInfo(interaction::TabViewType tabType, const std::shared_ptr<DrawingElement>& drawingElement,
                  std::optional<core::Guid> identifier, const std::string& tabName) {
    PdfTab tab;
    tab.Drawing = drawingElement;
    tab.IsDocument = tabType != interaction::TabViewType::DrawingPdf;
    if (!drawingElement || (tabType != interaction::TabViewType::DrawingPdf &&
                            tabType != interaction::TabViewType::DocumentPdf)) {
        tab.Kind = tabType;
    }
    if (!drawingElement) {
        tab.Identifier = identifier;
        tab.Name = tabName;
    }
    return tab;
}

std::optional<model::elements::ElementIdentifier> ResolveThreeD(const core::Guid& guid) {
    const auto* master = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
    model::elements::ElementIdentifier id;
    if (master != nullptr && master->GetThreeDElementStorage().TryGetElementStorageIdentifier(guid, id)) {
        return id;
    }
    return std::nullopt;
}

// Downloads a file and hands its bytes to `done`, or the downloader's error text to `failed`.
core::Routine Download(std::shared_ptr<platform::IFileDownloader> downloader, platform::RequestPath path,
                       std::function<void(std::vector<std::uint8_t>)> done,
                       std::function<void(const std::string&)> failed) {
    downloader->Init(std::make_shared<platform::RequestPath>(std::move(path)));
    while (!downloader->IsDone()) {
        co_yield core::WaitUntil{[w = downloader.get()] { return w->IsDone(); }};
    }
    const auto error = downloader->ErrorMessage();
    if (error && !error->empty()) {
        failed(*error);
        co_return;
    }
    const auto buffer = downloader->Buffer();
    done(buffer ? buffer->ToArray() : std::vector<std::uint8_t>());
}

// Polls the drawing program each frame until it has read the document, then hands it to `opened`, or the
// cause it could not be read to `failed`.
core::Routine ReadDocument(std::shared_ptr<PdfDocument::Opening> opening,
                           std::function<void(std::shared_ptr<PdfDocument>)> opened,
                           std::function<void(const std::string&)> failed) {
    for (;;) {
        std::unique_ptr<PdfDocument> document;
        std::string error;
        try {
            document = opening->Poll();
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (!error.empty()) {
            failed(error);
            co_return;
        }
        if (document != nullptr) {
            opened(std::move(document));
            co_return;
        }
        co_yield nullptr;
    }
}

// The centre of an element placed on a page, as a fraction of that (1-based) page's size.
std::optional<Vector2> PageFractionOf(const PdfDrawingView& view, std::int32_t page,
                                      const engine::RectTransform& element) {
    const auto corners = element.GetWorldCorners();
    const Vector3 local = view.Pages().transform().InverseTransformPoint((corners[0] + corners[2]) * 0.5F);
    return view.LocalToPage(page, {local.x, local.y});
}

// Waits for the view of `tab` to have its areas and its first picture, without end only while the view is
// there and at most `FocusTimeout`, then focuses the object when that view is the one shown.
core::Routine FocusWhenReady(PDFController& controller, PdfTab tab, std::string objectToFocus) {
    const auto deadline = std::chrono::steady_clock::now() + PDFController::FocusTimeout;
    for (;;) {
        PdfDrawingView* view = controller.Find(tab);
        if (view == nullptr) {
            co_return;
        }
        if (!view->Areas().empty() && view->PageDrawn(1)) {
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            core::Logger().LogWarning("The object " + objectToFocus + " is not shown on the drawing " +
                                      tab.DisplayName() + ": its areas did not arrive in time.");
            co_return;
        }
        co_yield nullptr;
    }
    if (controller.GetPdfViewer() == controller.Find(tab)) {
        controller.CurrentPDFZoomToObject(objectToFocus);
    }
}

}  // namespace

PDFController::PDFController() = default;
PDFController::~PDFController() = default;

void PDFController::Awake() {
    if (core::InstanceLocator::Resolve<PDFController>() != nullptr) {
        core::Logger().LogError("2nd instance of PDFController not allowed!");
        return;
    }
    core::InstanceLocator::RegisterInstance<PDFController>(this, true);
    core::InstanceLocator::RegisterInstance<attributes::IPdfLinkViewer>(this, true);
}

void PDFController::OnDestroy() {
    SetLoadingIndicator(nullptr);
    for (const core::RoutineHandle& load : _loads) {
        core::ExecutionController::StopRoutine(load);
    }
    _loads.clear();
    SetTabBar(nullptr);
    core::InstanceLocator::UnregisterInstance<attributes::IPdfLinkViewer>(this);
    core::InstanceLocator::UnregisterInstance<PDFController>(this);
}

void PDFController::SetServices(std::shared_ptr<platform::IFileDownloaderFactory> downloaders,
                                std::shared_ptr<const model::ModelFilePathProvider> paths,
                                engine::Camera* camera) {
    _downloaders = std::move(downloaders);
    _paths = std::move(paths);
    _camera = camera;
}

void PDFController::SetTabBar(IPdfTabBar* tabBar) {
    if (_tabBar != nullptr) {
        _tabBar->OnPdfTabChanged.Unsubscribe(_changedToken);
        _tabBar->OnPdfTabClosed.Unsubscribe(_closedToken);
    }
    _tabBar = tabBar;
    if (_tabBar != nullptr) {
        _changedToken =
            _tabBar->OnPdfTabChanged.Subscribe([this](const std::optional<PdfTab>& tab) { Show(tab); });
        _closedToken = _tabBar->OnPdfTabClosed.Subscribe([this](const PdfTab& tab) { Close(tab); });
    }
}

void PDFController::OpenDrawing(const std::shared_ptr<DrawingElement>& drawing,
                                std::optional<core::Guid> objectToFocus, OpenedCallback opened) {
    if (!drawing || drawing->OriginalOrCurrentFileName().empty() || _paths == nullptr) {
        return;
    }
    const std::string fileName = drawing->OriginalOrCurrentFileName();
    std::optional<std::string> focus;
    if (objectToFocus) {
        focus = objectToFocus->ToString();
    }
    OpenPDF(_paths->GetDrawingPdfFilePath(fileName), _paths->GetDrawingXmlFilePath(fileName),
            PdfTab{false, drawing}.DisplayName(), interaction::TabViewType::DrawingPdf, drawing, std::nullopt,
            std::move(focus), std::move(opened));
}

void PDFController::OpenDocument(const std::shared_ptr<DrawingElement>& document, OpenedCallback opened) {
    if (!document || document->OriginalOrCurrentFileName().empty() || _paths == nullptr) {
        return;
    }
    OpenPDF(_paths->GetDocumentPdfFilePath(document->OriginalOrCurrentFileName()), std::nullopt,
            PdfTab{true, document}.DisplayName(), interaction::TabViewType::DocumentPdf, document,
            std::nullopt, std::nullopt, std::move(opened));
}

bool PDFController::ShowExistingView(const PdfTab& tab, const std::optional<std::string>& objectToFocus,
                                     const OpenedCallback& opened) {
    if (Find(tab) == nullptr || _tabBar == nullptr) {
        return false;
    }
    _tabBar->SwitchTo(tab);
    if (objectToFocus) {
        ZoomToObject(tab, *objectToFocus);
    }
    if (opened) {
        opened(true);
    }
    return true;
}

void PDFController::OpenPDF(std::vector<std::uint8_t> pdfData, const std::string& tabName,
                            interaction::TabViewType tabType,
                            const std::shared_ptr<DrawingElement>& drawingElement,
                            std::optional<core::Guid> identifier, std::optional<std::string> objectToFocus,
                            OpenedCallback callback) {
    const PdfTab tab = GetTabInfo(tabType, drawingElement, identifier, tabName);
    if (ShowExistingView(tab, objectToFocus, callback)) {
        return;
    }
    OpenBytes(tab, std::move(pdfData), std::nullopt, std::move(objectToFocus), std::move(callback));
}

void PDFController::OpenPDF(const platform::RequestPath& pdfFilePath,
                            std::optional<platform::RequestPath> xmlFilePath, const std::string& tabName,
                            interaction::TabViewType tabType,
                            const std::shared_ptr<DrawingElement>& drawingElement,
                            std::optional<core::Guid> identifier, std::optional<std::string> objectToFocus,
                            OpenedCallback callback) {
    const PdfTab tab = GetTabInfo(tabType, drawingElement, identifier, tabName);
    if (ShowExistingView(tab, objectToFocus, callback)) {
        return;
    }
    const auto report = [callback](bool ok) {
        if (callback) {
            callback(ok);
        }
    };
    if (_downloaders == nullptr || _camera == nullptr) {
        report(false);
        return;
    }
    const auto failed = [tab, report](const std::string& cause) {
        const std::string text = core::Format(LocalizeTerm(OpenErrorTerm), tab.DisplayName(), cause);
        core::Logger().LogError(text);
        if (auto* boxes = core::InstanceLocator::Resolve<ISorviPidMessageBoxes>()) {
            boxes->ShowError(text);
        }
        report(false);
    };
    const auto done = [this, tab, xmlFilePath, objectToFocus, callback](std::vector<std::uint8_t> bytes) {
        OpenBytes(tab, std::move(bytes), xmlFilePath, objectToFocus, callback);
    };
    _loads.push_back(
        core::ExecutionController::StartRoutine(Download(_downloaders->Create(), pdfFilePath, done, failed)));
}

void PDFController::OpenBytes(const PdfTab& tab, std::vector<std::uint8_t> bytes,
                              std::optional<platform::RequestPath> xml,
                              std::optional<std::string> objectToFocus, OpenedCallback opened) {
    const auto report = [opened](bool ok) {
        if (opened) {
            opened(ok);
        }
    };
    if (_camera == nullptr) {
        report(false);
        return;
    }
    // A tab opened twice while its file was read keeps the first view.
    if (Find(tab) != nullptr) {
        if (_tabBar != nullptr) {
            _tabBar->SwitchTo(tab);
        }
        report(true);
        return;
    }
    const auto fail = [tab, report](const std::string& cause) {
        const std::string text = core::Format(LocalizeTerm(OpenErrorTerm), tab.DisplayName(), cause);
        core::Logger().LogError(text);
        if (auto* boxes = core::InstanceLocator::Resolve<ISorviPidMessageBoxes>()) {
            boxes->ShowError(text);
        }
        report(false);
    };
    // The view's renderer reads the bytes again, on a thread of its own.
    auto kept = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    const auto show = [this, tab, report, xml, objectToFocus, kept](std::shared_ptr<PdfDocument> document) {
        if (Find(tab) != nullptr) {
            report(true);
            return;
        }
        PdfDrawingView* view =
            PdfDrawingView::Instantiate(sceneObject(), tab, std::move(document), kept, *_camera, _openUrl);
        view->SetShown(false);
        _views.push_back(view);
        ActivatePdfLoadingIndicator(view, true);
        if (xml && _downloaders != nullptr) {
            // The companion is optional: without one the drawing simply has no areas.
            _loads.push_back(core::ExecutionController::StartRoutine(
                DrawingClickAreas::LoadXmlFile(*xml, *_downloaders, [this, tab](const std::string& text) {
                    if (PdfDrawingView* open = Find(tab)) {
                        try {
                            open->SetClickAreas(text, ResolveThreeD);
                        } catch (const std::exception& e) {
                            core::Logger().LogWarning("The XML companion of the drawing " +
                                                      tab.DisplayName() + " is left out: " + e.what());
                        }
                    }
                })));
        }
        if (_tabBar != nullptr) {
            _tabBar->AddTab(tab, true);
        } else {
            Show(tab);
        }
        if (objectToFocus) {
            ZoomToObject(tab, *objectToFocus);
        }
        // Without a tab bar the view shows only until another PDF is opened; it still is a view shown.
        report(true);
    };
    // The drawing program reads the document beside the window's frames.
    std::shared_ptr<PdfDocument::Opening> opening;
    try {
        opening = std::make_shared<PdfDocument::Opening>(*kept, tab.DisplayName());
    } catch (const std::exception& e) {
        fail(e.what());
        return;
    }
    _loads.push_back(core::ExecutionController::StartRoutine(ReadDocument(opening, show, fail)));
}

bool PDFController::OpenPdfLink(const std::string& url) {
    if (_downloaders == nullptr || _camera == nullptr) {
        return false;
    }
    std::string name = url;
    if (const auto uri = shared::Uri::TryParse(url); uri && uri->Scheme() == "file") {
        name = uri->LocalPath();
    }
    OpenPDF(platform::RequestPath(url), std::nullopt, name, interaction::TabViewType::DocumentPdf, nullptr,
            std::nullopt, std::nullopt, nullptr);
    return true;
}

PdfDrawingView* PDFController::Find(const PdfTab& tab) const {
    const auto found =
        std::find_if(_views.begin(), _views.end(), [&](PdfDrawingView* v) { return v->Tab().SameTab(tab); });
    return found != _views.end() ? *found : nullptr;
}

std::vector<PdfDrawingView*> PDFController::Views() const {
    return _views;
}

PdfDrawingView* PDFController::GetPdfViewer() const {
    return _shown;
}

void PDFController::GoToPage(std::int32_t page) {
    if (_shown != nullptr) {
        _shown->Viewer().JumpToPage(page + 1);
    }
}

std::int32_t PDFController::GetMostVisiblePageIndex() const {
    return _shown != nullptr ? _shown->CurrentPage() : 0;
}

std::int32_t PDFController::GetPageCount() const {
    return _shown != nullptr ? _shown->PageCount() : 0;
}

bool PDFController::IsDrawingPdf() const {
    return _shown != nullptr && _shown->Tab().ViewType() == interaction::TabViewType::DrawingPdf;
}

// The viewer's names are swapped: its "previous page" is the following one.
void PDFController::CurrentPDFPageDown() {
    if (_shown != nullptr) {
        _shown->Viewer().JumpToPreviousPage();
    }
}

void PDFController::CurrentPDFPageUp() {
    if (_shown != nullptr) {
        _shown->Viewer().JumpToNextPage();
    }
}

void PDFController::CurrentPDFZoomIn() {
    if (_shown != nullptr) {
        _shown->Viewer().ZoomIn();
    }
}

void PDFController::CurrentPDFZoomOut() {
    if (_shown != nullptr) {
        _shown->Viewer().ZoomOut();
    }
}

void PDFController::CurrentPDFZoomToFit() {
    if (_shown != nullptr) {
        _shown->Viewer().ZoomToFit();
    }
}

void PDFController::OnPdfSearchNextButton() {
    if (_shown != nullptr) {
        if (const auto hit = _shown->JumpToNextSearchHit(false)) {
            CenterPageToObject(*_shown, hit->PdfPage, _shown->SearchHitVisualizer(hit->SearchHitIndex),
                               std::nullopt);
        }
    }
}

void PDFController::OnPdfSearchPreviousButton() {
    if (_shown != nullptr) {
        if (const auto hit = _shown->JumpToPreviousSearchHit(false)) {
            CenterPageToObject(*_shown, hit->PdfPage, _shown->SearchHitVisualizer(hit->SearchHitIndex),
                               std::nullopt);
        }
    }
}

void PDFController::OnPdfSearch3DButton() {
    if (_shown == nullptr) {
        return;
    }
    const std::optional<std::string>& text = _shown->CurrentSearchText();
    if (!text || text->empty()) {
        return;
    }
    const std::string term = *text;
    if (_tabBar != nullptr) {
        _tabBar->SwitchTo3DTab();
    }
    if (auto* input = core::InstanceLocator::Resolve<attributes::ISearchInputItem>()) {
        input->SearchFromPdfViewer(term);
    }
}

void PDFController::CenterPageToObject(PdfDrawingView& viewer, std::int32_t page,
                                       const engine::RectTransform* focusObject,
                                       std::optional<Vector2> forcedFocusPosition) {
    if (page < 0 || page >= viewer.PageCount()) {
        core::Logger().LogError(core::Format("No page with index {0} found!", page));
        return;
    }
    if (focusObject == nullptr && forcedFocusPosition) {
        const Vector2 size = viewer.Document().PageSize(page);
        if (size.x > 0 && size.y > 0) {
            viewer.CenterOn(page + 1, {forcedFocusPosition->x / size.x, forcedFocusPosition->y / size.y});
        }
        return;
    }
    if (focusObject != nullptr) {
        if (const auto at = PageFractionOf(viewer, page + 1, *focusObject)) {
            viewer.CenterOn(page + 1, *at);
        }
    }
}

void PDFController::ZoomToObject(const PdfTab& tab, const std::string& objectToFocus) {
    _loads.push_back(core::ExecutionController::StartRoutine(FocusWhenReady(*this, tab, objectToFocus)));
}

void PDFController::CurrentPDFZoomToObject(const std::string& objectToFocus) {
    PdfDrawingView* viewer = _shown;
    if (viewer == nullptr) {
        return;
    }
    const auto guid = core::Guid::TryParse(objectToFocus);
    if (!guid) {
        return;
    }
    const auto& areas = viewer->Areas();
    const auto target =
        std::find_if(areas.begin(), areas.end(), [&](const ClickableArea* a) { return a->Id() == *guid; });
    if (target == areas.end()) {
        return;
    }
    const auto* rect = (*target)->GetComponent<engine::RectTransform>();
    const engine::SceneObject* pageObject = rect != nullptr ? rect->sceneObject().parent() : nullptr;
    const auto* page = pageObject != nullptr ? pageObject->GetComponent<engine::RectTransform>() : nullptr;
    if (rect == nullptr || page == nullptr) {
        return;
    }
    const Vector2 size = rect->sizeDelta();
    const float d = std::max(size.x, size.y);
    const float h = page->sizeDelta().y;
    if (d <= 0.0F || h <= 0.0F) {
        return;
    }
    viewer->ZoomTo(h / d / FocusZoomDivisor);
    CenterPageToObject(*viewer, 0, rect, std::nullopt);
}

void PDFController::Show(const std::optional<PdfTab>& tab) {
    PdfDrawingView* next = tab ? Find(*tab) : nullptr;
    for (PdfDrawingView* view : _views) {
        if (view != next) {
            view->SetShown(false);
        }
    }
    _shown = next;
    if (next != nullptr) {
        next->SetShown(true);
    }
    if (_camera != nullptr) {
        _camera->setEnabled(next != nullptr);
    }
    // Another kind of tab shows no indicator of a PDF being drawn.
    if (next == nullptr) {
        DeactivateLoadingIcon();
    }
    auto* state = core::GuiStateHandler::Instance();
    if (state == nullptr) {
        return;
    }
    const auto mode = state->GetValue<core::ModeType>(core::ConfigKey::Mode);
    if (next != nullptr) {
        state->Set(core::ConfigKey::Mode, ModeOf(next->Tab()));
    } else if (IsPdfMode(mode)) {
        state->Set(core::ConfigKey::Mode, core::ModeType::Default3DViewer);
    }
    state->Set(core::ConfigKey::PdfTabActive, next != nullptr);
}

void PDFController::SetLoadingIndicator(std::shared_ptr<IPdfLoadingIndicator> indicator) {
    if (_loadingIndicator && _loadingIndicator != indicator) {
        _loadingIndicator->SetIndicatorActive(false);
        _loadingIndicator->SetParentShown(false);
    }
    _loadingIndicator = std::move(indicator);
    _loadingIndicatorWatch = nullptr;
}

void PDFController::ActivatePdfLoadingIndicator(PdfDrawingView* viewer, bool active) {
    if (_loadingIndicator) {
        _loadingIndicator->SetParentShown(active);
        _loadingIndicator->SetIndicatorActive(active);
    }
    _loadingIndicatorWatch = active ? viewer : nullptr;
    if (active) {
        WatchLoadingIndicator();
    }
}

void PDFController::DeactivateLoadingIcon() {
    if (_loadingIndicator) {
        _loadingIndicator->SetParentShown(false);
    }
}

// Ends the indicator once its viewer needs it no more.
void PDFController::WatchLoadingIndicator() {
    PdfDrawingView* viewer = _loadingIndicatorWatch;
    if (viewer == nullptr) {
        return;
    }
    const bool gone = std::find(_views.begin(), _views.end(), viewer) == _views.end();
    // A page that could not be drawn is not asked for again: the indicator would turn for ever.
    if (gone || viewer->PageCount() != 1 || viewer->PageDrawn(1) || viewer->PageFailed(1)) {
        ActivatePdfLoadingIndicator(nullptr, false);
    }
}

void PDFController::Update() {
    WatchLoadingIndicator();
    _loads.erase(std::remove_if(_loads.begin(), _loads.end(),
                                [](const core::RoutineHandle& h) {
                                    const auto* executor = core::ExecutionController::Instance();
                                    return executor == nullptr || !executor->IsRunning(h);
                                }),
                 _loads.end());
    // Another tab's handlers may set their own mode after this one's; the shown page keeps its own.
    if (_shown != nullptr) {
        if (auto* state = core::GuiStateHandler::Instance()) {
            const core::ModeType wanted = ModeOf(_shown->Tab());
            if (state->GetValue<core::ModeType>(core::ConfigKey::Mode) != wanted) {
                state->Set(core::ConfigKey::Mode, wanted);
            }
        }
    }
}

void PDFController::Close(const PdfTab& tab) {
    PdfDrawingView* view = Find(tab);
    if (view == nullptr) {
        return;
    }
    if (_shown == view) {
        Show(std::nullopt);
    }
    _views.erase(std::find(_views.begin(), _views.end(), view));
    WatchLoadingIndicator();
    engine::Destroy(&view->sceneObject());
}

}  // namespace qzr::pid
