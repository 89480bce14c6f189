/*
 * Opens PDFs as tabs and passes page, zoom and search commands to the view that is shown. Opening
 * from a path runs in stages: the file is downloaded, its document is read over several frames,
 * the tab is created, and an XML companion, if given, then supplies the clickable areas. The
 * routines behind these stages are kept in _loads, which Update prunes and OnDestroy stops. Views
 * are looked up by tab at each stage, since tabs can open or close in between. Focusing an object
 * is a further routine that waits for the areas and the first picture.
 */
#include "pid/controller/PDFController.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "attributes/search/SearchInputItem.h"
#include "core/logging/IDebugLogger.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/state/ModeType.h"
#include "core/text/Format.h"
#include "core/time/Time.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui2d/RectTransform.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/ModelFilePathProvider.h"
#include "pid/controller/ClickableArea.h"
#include "pid/controller/PDFTabController.h"
#include "pid/controller/PdfDrawingView.h"
#include "pid/controller/PdfViewsController.h"
#include "pid/controller/SoleInstance.h"
#include "pid/repositories/DrawingController.h"
#include "pid/view/PdfDocument.h"
#include "pid/view/SorviPidZoomHandler.h"
#include "platform/access/IFileDownloader.h"
#include "shared/uri/Uri.h"

namespace qzr::pid {

namespace {

using math::types::Vector2;
using math::types::Vector3;

// The mode that belongs to a tab's view type; Update compares it with the GUI state's current
// mode. DocumentPdf has no case of its own and, like other unlisted types, gives DocumentMode.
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

// The tab of an entry is named after it; a tab without one goes by its identifier, else its name.
PdfTab GetTabInfo(interaction::TabViewType tabType, const std::shared_ptr<DrawingElement>& drawingElement,
                  std::optional<core::Guid> identifier, const std::string& tabName) {
    PdfTab tab;
    tab.Drawing = drawingElement;
    tab.IsDocument = tabType != interaction::TabViewType::DrawingPdf;
    // With an entry, IsDocument alone tells DrawingPdf from DocumentPdf, so Kind stays unset for
    // those two. A Photo tab with an entry needs Kind, and a tab without an entry always gets it.
    // Tabs are looked up by this value, so the same input must build the same tab each time.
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

// Looks a GUID up among the 3D elements. A null registry gives the same empty result as an unknown
// GUID, so callers need no separate check.
std::optional<model::elements::ElementIdentifier> ResolveThreeD(
    const model::elements::MasterElementStorage* master, const core::Guid& guid) {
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
    // A download that is already done skips the wait. The wait condition holds a raw pointer,
    // which stays valid because the routine's own shared_ptr parameter lives as long as the
    // routine does.
    while (!downloader->IsDone()) {
        co_yield core::WaitUntil{[w = downloader.get()] { return w->IsDone(); }};
    }
    const auto error = downloader->ErrorMessage();
    if (error && !error->empty()) {
        failed(*error);
        co_return;
    }
    // A download that ends without error but has no buffer still counts as done and hands over
    // zero bytes; it is then up to the document reading to reject them.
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
        // The cause is carried out of the catch block as text, so `failed` runs after the
        // exception has been handled, and `opened` is called outside the try: an exception thrown
        // by it is not taken for a reading error.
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
    // Corners 0 and 2 lie diagonally opposite, so their midpoint is the centre even if the element
    // is rotated: (0, 0) and (4, 2) give (2, 1). The point is in world space and has to be brought
    // into the space of the pages before LocalToPage can use it.
    const auto corners = element.GetWorldCorners();
    const Vector3 local = view.Pages().transform().InverseTransformPoint((corners[0] + corners[2]) * 0.5F);
    return view.LocalToPage(page, {local.x, local.y});
}

// Waits for the view of `tab` to have its areas and its first picture, without end only while the view is
// there and at most `FocusTimeout`, then focuses the object when that view is the one shown.
core::Routine FocusWhenReady(PDFController& controller, PdfTab tab, std::string objectToFocus) {
    const auto deadline = std::chrono::steady_clock::now() + PDFController::FocusTimeout;
    for (;;) {
        // The view is looked up anew on each pass, because the tab may be closed between frames
        // and a kept pointer would dangle. A closed tab ends the wait without a warning.
        PdfDrawingView* view = controller.Find(tab);
        if (view == nullptr) {
            co_return;
        }
        // The areas come from the XML companion and the picture from the renderer, in either
        // order, so both are awaited. A drawing that never gets areas runs into the deadline
        // below.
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
    // CurrentPDFZoomToObject acts on whichever view is shown. If the user has moved to another tab
    // during the wait, the focus is dropped rather than applied to the wrong PDF.
    if (controller.GetPdfViewer() == controller.Find(tab)) {
        controller.CurrentPDFZoomToObject(objectToFocus);
    }
}

}  // namespace

PDFController::PDFController(ViewerServices services,
                             std::function<attributes::ISearchInputItem*()> searchInput)
    : _services(std::move(services)), _searchInput(std::move(searchInput)) {}
PDFController::~PDFController() = default;

void PDFController::Awake() {
    // A second instance stops here, before observers are told of it and before it could take over
    // as the link viewer.
    if (!RegisterSoleInstance<PDFController>(this, "2nd instance of PDFController not allowed!")) {
        return;
    }
    core::InitializationObserver::Notify<PDFController>(this);
    core::InstanceLocator::RegisterInstance<attributes::IPdfLinkViewer>(this, true);
}

void PDFController::OnDestroy() {
    // The running routines hold callbacks that capture `this`, so they are stopped before the
    // controller goes away; otherwise a late download would call into a destroyed object.
    for (const core::RoutineHandle& load : _loads) {
        core::ExecutionController::StopRoutine(load);
    }
    _loads.clear();
    core::InstanceLocator::UnregisterInstance<attributes::IPdfLinkViewer>(this);
    core::InstanceLocator::UnregisterInstance<PDFController>(this);
}

void PDFController::SetServices(std::shared_ptr<platform::IFileDownloaderFactory> downloaders,
                                std::shared_ptr<const model::ModelFilePathProvider> paths,
                                PdfViewsController* views, PDFTabController* tabs,
                                std::weak_ptr<const model::elements::MasterElementStorage> elements) {
    _downloaders = std::move(downloaders);
    _paths = std::move(paths);
    // The registry is held weakly: it is locked only when an XML companion arrives, so this
    // controller does not keep a closed model's elements alive.
    _elements = std::move(elements);
    _views = views;
    _tabs = tabs;
}

void PDFController::SetTabBar(IPdfTabBar* tabBar) {
    // The bar is stored in the tab controller, not here. SetServices therefore has to run first;
    // without a tab controller this call has no effect and TabBar() answers null.
    if (_tabs != nullptr) {
        _tabs->SetTabBar(tabBar);
    }
}

IPdfTabBar* PDFController::TabBar() const {
    return _tabs != nullptr ? _tabs->TabBar() : nullptr;
}

void PDFController::OpenDrawing(const std::shared_ptr<DrawingElement>& drawing,
                                std::optional<core::Guid> objectToFocus, OpenedCallback opened) {
    // Without an entry, a file name or the path provider nothing is opened, and `opened` is not
    // called either, so a caller must not wait for it in these cases.
    if (!drawing || drawing->OriginalOrCurrentFileName().empty() || _paths == nullptr) {
        return;
    }
    const std::string fileName = drawing->OriginalOrCurrentFileName();
    std::optional<std::string> focus;
    if (objectToFocus) {
        focus = objectToFocus->ToString();
    }
    // A drawing brings its XML companion path along, which is what gives it clickable areas;
    // OpenDocument passes none. The object to focus travels as GUID text and is parsed back in
    // CurrentPDFZoomToObject.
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

// Brings the tab to the front if it already has a view. True means the request is finished, with
// the focus started and `opened` told, so the caller must return at once or the callback would run
// twice. Without a tab bar it answers false even if the view exists.
bool PDFController::ShowExistingView(const PdfTab& tab, const std::optional<std::string>& objectToFocus,
                                     const OpenedCallback& opened) {
    IPdfTabBar* tabBar = TabBar();
    if (Find(tab) == nullptr || tabBar == nullptr) {
        return false;
    }
    tabBar->SwitchTo(tab);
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
    // Bytes already in memory skip the download and have no path to pass on, nor an XML companion,
    // so such a tab gets no clickable areas from here.
    OpenBytes(tab, std::move(pdfData), std::nullopt, std::nullopt, std::move(objectToFocus),
              std::move(callback));
}

void PDFController::OpenPDF(const platform::RequestPath& pdfFilePath,
                            std::optional<platform::RequestPath> xmlFilePath, const std::string& tabName,
                            interaction::TabViewType tabType,
                            const std::shared_ptr<DrawingElement>& drawingElement,
                            std::optional<core::Guid> identifier, std::optional<std::string> objectToFocus,
                            OpenedCallback callback) {
    const PdfTab tab = GetTabInfo(tabType, drawingElement, identifier, tabName);
    // Checked before any download starts, so opening a shown file again costs no request.
    // OpenBytes repeats the check, because the same tab may be opened by another request while
    // this one is loading.
    if (ShowExistingView(tab, objectToFocus, callback)) {
        return;
    }
    const auto report = [callback](bool ok) {
        if (callback) {
            callback(ok);
        }
    };
    if (_downloaders == nullptr || _tabs == nullptr) {
        report(false);
        return;
    }
    // Captures copies of the tab and the services instead of `this`. The user sees the same
    // localized text that goes to the log, and the callback hears false last.
    const auto failed = [tab, report, services = _services](const std::string& cause) {
        const std::string text = core::Format(services.LocalizeTerm(OpenErrorTerm), tab.DisplayName(), cause);
        core::Logger().LogError(text);
        if (auto* boxes = services.Boxes()) {
            boxes->ShowError(text);
        }
        report(false);
    };
    const auto done = [this, tab, path = pdfFilePath.Url, xmlFilePath, objectToFocus,
                       callback](std::vector<std::uint8_t> bytes) {
        OpenBytes(tab, std::move(bytes), path, xmlFilePath, objectToFocus, callback);
    };
    _loads.push_back(
        core::ExecutionController::StartRoutine(Download(_downloaders->Create(), pdfFilePath, done, failed)));
}

// Second half of opening, shared by both OpenPDF overloads: reads the document in a routine and
// then creates the tab in `show`. Apart from exceptions, each path through it ends in one
// `report`, true once the tab is there and false if it could not be made.
void PDFController::OpenBytes(const PdfTab& tab, std::vector<std::uint8_t> bytes,
                              std::optional<std::string> pdfFilePath,
                              std::optional<platform::RequestPath> xml,
                              std::optional<std::string> objectToFocus, OpenedCallback opened) {
    const auto report = [opened](bool ok) {
        if (opened) {
            opened(ok);
        }
    };
    if (_tabs == nullptr) {
        report(false);
        return;
    }
    // A tab opened twice while its file was read keeps the first view.
    if (Find(tab) != nullptr) {
        if (IPdfTabBar* tabBar = TabBar()) {
            tabBar->SwitchTo(tab);
        }
        report(true);
        return;
    }
    const auto fail = [tab, report, services = _services](const std::string& cause) {
        const std::string text = core::Format(services.LocalizeTerm(OpenErrorTerm), tab.DisplayName(), cause);
        core::Logger().LogError(text);
        if (auto* boxes = services.Boxes()) {
            boxes->ShowError(text);
        }
        report(false);
    };
    // The view's renderer reads the bytes again, on a thread of its own.
    auto kept = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    // Runs some frames after the checks above, once the document is read. `kept` is captured by
    // value so that the bytes outlive this function and can be shared with the new view.
    const auto show = [this, tab, report, pdfFilePath, xml, objectToFocus,
                       kept](std::shared_ptr<PdfDocument> document) {
        // Two requests for one tab can both get past the earlier check while their documents are
        // being read. The first to finish creates the view; the second drops its document and
        // still reports success.
        if (Find(tab) != nullptr) {
            report(true);
            return;
        }
        // Without a tab bar nothing opens (the tab controller says why).
        if (!_tabs->CreateNewPdf(tab, std::move(document), kept, pdfFilePath)) {
            report(false);
            return;
        }
        if (xml && _downloaders != nullptr && _views != nullptr) {
            // The companion is optional: without one the drawing simply has no areas.
            _views->BeginClickablesLoad();
            // Loads the companion in a routine of its own, so the PDF is usable before its areas
            // exist. The text handler captures the tab rather than a view pointer, as the tab may
            // be closed by the time the text arrives.
            _loads.push_back(core::ExecutionController::StartRoutine(
                DrawingController::LoadXmlFile(*xml, *_downloaders, [this, tab](const std::string& text) {
                    if (_views != nullptr) {
                        try {
                            // The local shared_ptr keeps the registry alive while the areas are
                            // built. If the model is already gone it is null, and ResolveThreeD
                            // then finds none of the GUIDs.
                            const auto master = _elements.lock();
                            _views->LoadClickAreas(tab, text, [&master](const core::Guid& guid) {
                                return ResolveThreeD(master.get(), guid);
                            });
                        } catch (const std::exception& e) {
                            core::Logger().LogWarning("The XML companion of the drawing " +
                                                      tab.DisplayName() + " is left out: " + e.what());
                        }
                    }
                })));
        }
        // Can be started before the XML has arrived, because the focus routine waits for the areas
        // itself. The callback below does not wait for it: true means the tab is open, not that
        // the object is in focus.
        if (objectToFocus) {
            ZoomToObject(tab, *objectToFocus);
        }
        report(true);
    };
    // The drawing program reads the document beside the window's frames.
    std::shared_ptr<PdfDocument::Opening> opening;
    // Starting to read can throw at once, before there is a routine to report it. Such an error
    // takes the same `fail` path as one found later while polling.
    try {
        opening = std::make_shared<PdfDocument::Opening>(*kept, tab.DisplayName());
    } catch (const std::exception& e) {
        fail(e.what());
        return;
    }
    _loads.push_back(core::ExecutionController::StartRoutine(ReadDocument(opening, show, fail)));
}

// True means only that opening was started or the tab was already there; a failed download is
// shown to the user later and does not reach the caller, as no callback is passed. The name is the
// only thing that tells link tabs apart, so the same URL leads back to its existing tab.
bool PDFController::OpenPdfLink(const std::string& url) {
    if (_downloaders == nullptr || _tabs == nullptr) {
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
    return _views != nullptr ? _views->Find(tab) : nullptr;
}

std::vector<PdfDrawingView*> PDFController::Views() const {
    return _views != nullptr ? _views->Views() : std::vector<PdfDrawingView*>();
}

PdfDrawingView* PDFController::GetPdfViewer() const {
    return _views != nullptr ? _views->CurrentView() : nullptr;
}

// Takes a 0-based index while the viewer counts from 1, so index 0 jumps to page 1.
void PDFController::GoToPage(std::int32_t page) {
    if (GetPdfViewer() != nullptr) {
        GetPdfViewer()->Viewer().JumpToPage(page + 1);
    }
}

// With no PDF shown this answers 0, the same value as a first page would have; GetPageCount, which
// is then 0 too, tells the cases apart.
std::int32_t PDFController::GetMostVisiblePageIndex() const {
    return GetPdfViewer() != nullptr ? GetPdfViewer()->CurrentPage() : 0;
}

std::int32_t PDFController::GetPageCount() const {
    return GetPdfViewer() != nullptr ? GetPdfViewer()->PageCount() : 0;
}

bool PDFController::IsDrawingPdf() const {
    return _views != nullptr && _views->CurrentTabViewType() == interaction::TabViewType::DrawingPdf;
}

// The viewer's names are swapped: its "previous page" is the following one.
void PDFController::CurrentPDFPageDown() {
    if (GetPdfViewer() != nullptr) {
        GetPdfViewer()->Viewer().JumpToPreviousPage();
    }
}

void PDFController::CurrentPDFPageUp() {
    if (GetPdfViewer() != nullptr) {
        GetPdfViewer()->Viewer().JumpToNextPage();
    }
}

void PDFController::CurrentPDFZoomIn() {
    if (GetPdfViewer() != nullptr) {
        GetPdfViewer()->Viewer().ZoomIn();
    }
}

void PDFController::CurrentPDFZoomOut() {
    if (GetPdfViewer() != nullptr) {
        GetPdfViewer()->Viewer().ZoomOut();
    }
}

void PDFController::CurrentPDFZoomToFit() {
    if (GetPdfViewer() != nullptr) {
        GetPdfViewer()->Viewer().ZoomToFit();
    }
}

void PDFController::OnPdfSearchNextButton() {
    if (GetPdfViewer() != nullptr) {
        // The jump picks the next hit and its page; centring on the hit's visualizer then brings
        // the exact spot into view, not just the page. Without a hit the view stays where it is.
        if (const auto hit = GetPdfViewer()->JumpToNextSearchHit(false)) {
            CenterPageToObject(*GetPdfViewer(), hit->PdfPage,
                               GetPdfViewer()->SearchHitVisualizer(hit->SearchHitIndex), std::nullopt);
        }
    }
}

void PDFController::OnPdfSearchPreviousButton() {
    if (GetPdfViewer() != nullptr) {
        if (const auto hit = GetPdfViewer()->JumpToPreviousSearchHit(false)) {
            CenterPageToObject(*GetPdfViewer(), hit->PdfPage,
                               GetPdfViewer()->SearchHitVisualizer(hit->SearchHitIndex), std::nullopt);
        }
    }
}

void PDFController::OnPdfSearch3DButton() {
    if (GetPdfViewer() == nullptr) {
        return;
    }
    const std::optional<std::string>& text = GetPdfViewer()->CurrentSearchText();
    if (!text || text->empty()) {
        return;
    }
    // `text` refers to a string inside the current view. It is copied before the tab switch, since
    // switching changes which view is current and may alter that string.
    const std::string term = *text;
    if (IPdfTabBar* tabBar = TabBar()) {
        tabBar->SwitchTo3DTab();
    }
    // The input is asked for only now, after the switch, and may be absent; the search is then
    // skipped but the 3D tab stays in front.
    if (auto* input = _searchInput ? _searchInput() : nullptr) {
        input->SearchFromPdfViewer(term);
    }
}

// Centres the view on an element, or on a given position if there is no element; the element wins
// when both are passed. `page` is 0-based here, while CenterOn and PageFractionOf count from 1,
// hence the `page + 1` in the calls below.
void PDFController::CenterPageToObject(PdfDrawingView& viewer, std::int32_t page,
                                       const engine::RectTransform* focusObject,
                                       std::optional<Vector2> forcedFocusPosition) {
    if (page < 0 || page >= viewer.PageCount()) {
        core::Logger().LogError(core::Format("No page with index {0} found!", page));
        return;
    }
    // A page still coasting would carry the centred point away.
    PdfGestureController::StopCoasting(viewer.Viewer());
    if (focusObject == nullptr && forcedFocusPosition) {
        const Vector2 size = viewer.Document().PageSize(page);
        // The position is in the units of the page size and becomes a fraction of it: (300, 200)
        // on a page of 600 by 800 gives (0.5, 0.25). An empty page size would divide by zero, so
        // it leaves the view as it is.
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
    // Returns at once; the zoom happens in a later frame if the areas arrive in time. The handle
    // is kept so that OnDestroy can stop the routine, which holds a reference to this controller.
    _loads.push_back(core::ExecutionController::StartRoutine(FocusWhenReady(*this, tab, objectToFocus)));
}

void PDFController::CurrentPDFZoomToObject(const std::string& objectToFocus) {
    PdfDrawingView* viewer = GetPdfViewer();
    if (viewer == nullptr) {
        return;
    }
    // Text that is no GUID is ignored without a message, as is an object that has no area on this
    // drawing.
    const auto guid = core::Guid::TryParse(objectToFocus);
    if (!guid) {
        return;
    }
    const auto& areas = viewer->Areas();
    // Id() is an area's first GUID, so an area standing for several objects is found only by that
    // one. If areas share a first GUID, the earliest in the list is taken.
    const auto target =
        std::find_if(areas.begin(), areas.end(), [&](const ClickableArea* a) { return a->Id() == *guid; });
    if (target == areas.end()) {
        return;
    }
    const auto* rect = (*target)->GetComponent<engine::RectTransform>();
    // The area's parent object is its page, whose height sets the scale for the zoom below.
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
    // The zoom grows as the area gets smaller. An area of 40 by 20 on a page 800 high has d = 40,
    // so 800 / 40 = 20, which FocusZoomDivisor then reduces to leave some surroundings visible.
    // The check above keeps d from being zero.
    viewer->ZoomTo(h / d / FocusZoomDivisor);
    // Index 0 is the first page, the same one whose picture FocusWhenReady waits for.
    CenterPageToObject(*viewer, 0, rect, std::nullopt);
}

void PDFController::Update() {
    // Drops the handles of finished routines so that the list does not grow with every opened
    // file. This comes before the early return below, so it also happens while no PDF is shown.
    _loads.erase(std::remove_if(_loads.begin(), _loads.end(),
                                [this](const core::RoutineHandle& h) {
                                    const auto* executor = _services.Executor;
                                    return executor == nullptr || !executor->IsRunning(h);
                                }),
                 _loads.end());
    PdfDrawingView* shown = GetPdfViewer();
    if (shown == nullptr) {
        return;
    }
    // The mouse wheel zooms drawings only; gestures count wherever they happen.
    if (const ISheetGestureSource* source = _services.Gestures) {
        _gestures.HandleGestureControllerZoom(shown->Viewer(), source->CurrentGesture(), shown->ScreenSize(),
                                              static_cast<float>(core::Time::DeltaTime()), IsDrawingPdf(),
                                              false);
    }
    // Another tab's handlers may leave their mode after this one entered its own: the shown PDF's mode
    // is announced again.
    auto* state = _services.GuiState;
    // Compared each frame, so a mode changed by another tab is put right on the next update, and
    // nothing is sent while the mode already fits.
    if (state != nullptr && _tabs != nullptr &&
        state->GetValue<core::ModeType>(core::ConfigKey::Mode) != ModeOf(shown->Tab())) {
        if (const auto message = PDFTabController::ModeMessageOf(shown->Tab().ViewType())) {
            if (auto* bus = _services.Messages) {
                bus->Send<bool>(*message, true);
            }
        }
        // Read again because a receiver of the message may have set the mode by now. If none did,
        // or there was no message or bus to send it, the mode is written directly.
        if (state->GetValue<core::ModeType>(core::ConfigKey::Mode) != ModeOf(shown->Tab())) {
            state->Set(core::ConfigKey::Mode, ModeOf(shown->Tab()));
        }
    }
}

}  // namespace qzr::pid
