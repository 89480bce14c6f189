/*
 * Keeps one record for each open PDF tab, pairing the tab with its view, its click areas and the
 * overlays now placed. Lookups go through these records by comparing tabs, and the remembered
 * current tab is resolved to its view anew on each use. CreatePDF adds a record with a hidden
 * view, SwitchTo shows it and has its overlays placed, and Remove drops the record and destroys
 * the view. Click areas can be read before or after their tab is shown, since they stay in the
 * record until then. One loading indicator serves all views and waits for a single view at a time,
 * which Update checks every frame.
 */
#include "pid/controller/PdfViewsController.h"

#include <algorithm>

#include "core/logging/IDebugLogger.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "pid/controller/PdfDrawingView.h"
#include "pid/controller/SoleInstance.h"
#include "pid/view/PdfDocument.h"
#include "pid/view/PdfGestureController.h"
#include "pid/view/PdfViewerConfiguration.h"

namespace qzr::pid {

// Both limits are exclusive: a file of exactly 10485760 bytes keeps the configuration as it came,
// and one of exactly 52428800 bytes still counts as large. A file of 20000000 bytes gets a timeout
// of 30 seconds and a thumbnail threshold of 0.3, one of 60000000 bytes gets 50 seconds and 0.25;
// the other three settings are the same for both.
void PdfViewsController::AdjustConfigurationToSize(PdfViewerConfiguration& configuration,
                                                   std::size_t length) {
    if (length <= ConsiderPdfAsLargeBytes) {
        return;
    }
    const bool huge = length > ConsiderPdfAsHugeBytes;
    configuration.SetAsyncRenderTaskTimeoutInSeconds(huge ? 50.0F : 30.0F);
    configuration.SetStartPartialRenderingZoomTreshold(1.25F);
    configuration.SetPartialRenderingLod0RenderQualityDotsPerInch(128);
    configuration.SetMaximumRenderQualityDotsPerInch(384);
    configuration.SetThumbnailRenderQualityTreshold(huge ? 0.25F : 0.3F);
}

PdfDrawingView* PdfViewsController::CreatePDF(const PdfTab& tab, std::shared_ptr<PdfDocument> document,
                                              std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                              std::optional<std::string> pdfFilePath) {
    // A tab that is already open returns before anything is touched: the document and bytes passed
    // in go unused, and neither the current tab nor the loading indicator changes.
    if (PdfDrawingView* open = Find(tab)) {
        return open;
    }
    if (_camera == nullptr || document == nullptr) {
        return nullptr;
    }
    auto configuration = std::make_shared<PdfViewerConfiguration>();
    // Null bytes count as length 0, so such a view keeps the default settings.
    AdjustConfigurationToSize(*configuration, bytes != nullptr ? bytes->size() : 0);
    // The layout callback looks up the current view when it runs instead of holding on to the view
    // made here.
    PdfDrawingView* view = PdfDrawingView::Instantiate(
        sceneObject(), tab, std::move(document), std::move(bytes), *_camera, _openUrl,
        std::move(configuration), _selection, _fitting, [this] { AlignScrollViewOnTop(); });
    view->SetElements(_elements);
    view->SetGestures(_services.Gestures);
    view->SetThreeDTab(_services.ThreeDTab);
    view->SetShown(false);
    // A drawing's wheel zooms it; the pages of other PDFs scroll.
    if (tab.ViewType() == interaction::TabViewType::DrawingPdf) {
        view->SetScrollSensitivity(0.0F);
    }
    // The record holds the view as a bare pointer and does not own it, which is why Remove has to
    // destroy the view's scene object itself.
    PdfViewData data;
    data.PdfName = tab.DisplayName();
    data.TabMode = tab.ViewType();
    data.Tab = tab;
    data.PdfView = view;
    data.PdfFilePath = std::move(pdfFilePath);
    data.Identifier = tab.Identifier;
    _pdfViews.push_back(std::move(data));
    ActivatePdfLoadingIndicator(view, true);
    _current = tab;
    return view;
}

// The pointer leads into the vector of records, so it holds only until a record is added or
// erased; look it up again after CreatePDF or Remove.
PdfViewData* PdfViewsController::Data(const PdfTab& tab) {
    const auto found = std::find_if(_pdfViews.begin(), _pdfViews.end(),
                                    [&](const PdfViewData& d) { return d.Tab.SameTab(tab); });
    return found != _pdfViews.end() ? &*found : nullptr;
}

const PdfViewData* PdfViewsController::GetDrawingSheetData(const PdfTab& tab) const {
    // The cast only shares the search with the non-const lookup: Data changes nothing, and the
    // result is handed out as const again.
    return const_cast<PdfViewsController*>(this)->Data(tab);
}

const PdfViewData* PdfViewsController::GetCurrentDrawingSheetData() const {
    return _current ? GetDrawingSheetData(*_current) : nullptr;
}

PdfDrawingView* PdfViewsController::Find(const PdfTab& tab) const {
    const PdfViewData* data = GetDrawingSheetData(tab);
    return data != nullptr ? data->PdfView : nullptr;
}

PdfDrawingView* PdfViewsController::CurrentView() const {
    return _current ? Find(*_current) : nullptr;
}

interaction::TabViewType PdfViewsController::CurrentTabViewType() const {
    const PdfViewData* data = GetCurrentDrawingSheetData();
    return data != nullptr ? data->TabMode : interaction::TabViewType::Root;
}

std::vector<PdfDrawingView*> PdfViewsController::Views() const {
    std::vector<PdfDrawingView*> views;
    views.reserve(_pdfViews.size());
    for (const PdfViewData& data : _pdfViews) {
        views.push_back(data.PdfView);
    }
    return views;
}

std::optional<std::string> PdfViewsController::GetName(const core::Guid& identifier) const {
    // Records without an identifier never match, because an empty optional is unequal to every
    // GUID.
    const auto found = std::find_if(_pdfViews.begin(), _pdfViews.end(),
                                    [&](const PdfViewData& d) { return d.Identifier == identifier; });
    if (found == _pdfViews.end()) {
        return std::nullopt;
    }
    return found->PdfName;
}

void PdfViewsController::SwitchTo(const PdfTab& tab) {
    PdfDrawingView* next = Find(tab);
    if (next == nullptr) {
        core::Logger().LogError(tab.DisplayName() + " not found!");
        return;
    }
    // Must be read before _current is overwritten, or it would name the new view and the old one
    // would stay on screen.
    PdfDrawingView* previous = CurrentView();
    _current = tab;
    DeActivatePdf(next, true);
    // Switching to the tab that is already current makes both pointers equal; without this test
    // the view just shown would be hidden again.
    if (previous != nullptr && previous != next) {
        DeActivatePdf(previous, false);
    }
    RefreshClickables();
}

void PdfViewsController::LoadClickAreas(const PdfTab& tab, std::string_view xml,
                                        const ElementResolver& resolve) {
    PdfViewData* data = Data(tab);
    if (data == nullptr) {
        return;
    }
    // The old areas and GUIDs go first, so that elements found only in an earlier companion do not
    // linger in the GUID map, which the read fills through a reference.
    data->ClickableObjectAreas.reset();
    data->ClickableObjectGuids.clear();
    data->ClickableObjectAreas = data->PdfView->ReadClickAreas(xml, resolve, data->ClickableObjectGuids);
    if (_current && _current->SameTab(tab)) {
        SetClickables(*data);
    }
    _clickablesLoaded = true;
}

void PdfViewsController::SetClickables(PdfViewData& data) {
    // This empties the overlay lists but erases no record, so the reference to `data` stays valid.
    // It also means that a record without areas ends up with no overlays and no selection ids.
    RemoveClickableObjects(std::nullopt);
    data.SelectionIds.clear();
    if (!data.ClickableObjectAreas) {
        return;
    }
    // An element is listed once for its entry, however many areas it has on the sheet.
    for (const auto& [element, areas] : *data.ClickableObjectAreas) {
        data.SelectionIds.push_back(element);
    }
    if (data.PdfView != nullptr) {
        data.ClickableObjects =
            data.PdfView->PlaceClickAreas(*data.ClickableObjectAreas, data.ClickableObjectGuids);
    }
}

void PdfViewsController::RemoveClickableObjects(const std::optional<PdfTab>& tab) {
    for (PdfViewData& data : _pdfViews) {
        if (tab && !data.Tab.SameTab(*tab)) {
            continue;
        }
        if (data.PdfView != nullptr) {
            data.PdfView->RemoveClickAreas();
        }
        // Emptied together with the view's overlays, so that the record keeps no pointers to
        // removed ones.
        data.ClickableObjects.clear();
    }
}

// The message goes out even when no tab is current; only placing the overlays needs one.
void PdfViewsController::RefreshClickables() {
    if (auto* bus = _services.Messages) {
        bus->Send<bool>(core::MessageType::PdfZoomChanged, true);
    }
    if (PdfViewData* data = _current ? Data(*_current) : nullptr) {
        SetClickables(*data);
    }
}

void PdfViewsController::AlignScrollViewOnTop() {
    if (PdfDrawingView* view = CurrentView()) {
        view->ScrollToTop();
    }
}

// Despite the name, `active` true shows the view and false hides it; a null viewer is ignored.
void PdfViewsController::DeActivatePdf(PdfDrawingView* viewer, bool active) {
    if (viewer != nullptr) {
        viewer->SetShown(active);
    }
}

std::optional<PdfTab> PdfViewsController::DeactivateAllViews() {
    for (const PdfViewData& data : _pdfViews) {
        DeActivatePdf(data.PdfView, false);
    }
    std::optional<PdfTab> previous = std::move(_current);
    // Moving from an optional leaves it engaged with a moved-from tab, so it has to be reset for
    // Current() to report none.
    _current.reset();
    return previous;
}

void PdfViewsController::Remove(const PdfTab& tab) {
    const auto found = std::find_if(_pdfViews.begin(), _pdfViews.end(),
                                    [&](const PdfViewData& d) { return d.Tab.SameTab(tab); });
    if (found == _pdfViews.end()) {
        core::Logger().Log("PDFView not found: " + tab.DisplayName());
        return;
    }
    // Copied out because the erase below invalidates `found`. The record goes before the view is
    // destroyed, so that no lookup can return a view on its way out.
    PdfDrawingView* view = found->PdfView;
    _pdfViews.erase(found);
    // No other tab takes over: after the current one is removed there is no current view until
    // SwitchTo or CreatePDF sets one.
    if (_current && _current->SameTab(tab)) {
        _current.reset();
    }
    // Update hides the indicator only by way of the view it waits for, so it has to be turned off
    // here while that view still exists.
    if (_loadingViewer.Get() == view) {
        ActivatePdfLoadingIndicator(view, false);
    }
    engine::Destroy(&view->sceneObject());
}

void PdfViewsController::SetLoadingIndicator(std::shared_ptr<IPdfLoadingIndicator> indicator) {
    // An indicator being replaced is turned off first, as nothing here refers to it afterwards.
    // Setting the same one again skips this, and a new one takes over the present state: it
    // appears at once if a view is still being waited for.
    if (_loadingIndicator && _loadingIndicator != indicator) {
        _loadingIndicator->SetIndicatorActive(false);
        _loadingIndicator->SetParentShown(false);
    }
    _loadingIndicator = std::move(indicator);
    if (_loadingIndicator) {
        _loadingIndicator->SetParentShown(_loadingViewer.Get() != nullptr);
        _loadingIndicator->SetIndicatorActive(_loadingViewer.Get() != nullptr);
    }
}

void PdfViewsController::ActivatePdfLoadingIndicator(PdfDrawingView* viewer, bool active) {
    const bool shown = active && viewer != nullptr;
    // There is one slot: a later view replaces the one waited for, and a call with `active` false
    // empties it whichever viewer is passed.
    _loadingViewer = shown ? viewer : nullptr;
    if (_loadingIndicator) {
        _loadingIndicator->SetParentShown(shown);
        _loadingIndicator->SetIndicatorActive(shown);
    }
}

void PdfViewsController::DeactivateLoadingIcon() {
    if (_loadingIndicator) {
        _loadingIndicator->SetParentShown(false);
        _loadingIndicator->SetIndicatorActive(false);
    }
    _loadingViewer = nullptr;
}

bool PdfViewsController::LoadingIndicatorShown() const {
    return _loadingIndicator != nullptr && _loadingIndicator->ParentShown();
}

void PdfViewsController::Update() {
    // While the pan tool drags, the pages do not coast.
    const auto* state = _services.GuiState;
    const bool panning = state != nullptr && state->GetValue<bool>(core::ConfigKey::PDFPanMode) &&
                         engine::Input::GetMouseButton(0);
    // Acts only when the state changes: a drag lasting 30 frames makes two calls, one with false
    // as it starts and one with true as it ends.
    if (panning != _lastPanActive) {
        _lastPanActive = panning;
        if (PdfDrawingView* view = CurrentView()) {
            PdfGestureController::DeActivateScrollViewDampingAndElasticy(!panning, view->Viewer());
        }
    }
    PdfDrawingView* viewer = _loadingViewer.Get();
    // The indicator stays until the only page of a one-page PDF is drawn (or could not be).
    if (viewer != nullptr && (viewer->PageDrawn(1) || viewer->PageFailed(1) || viewer->PageCount() != 1)) {
        // This also clears the view waited for, so the check rests until the next one is set. A
        // PDF of three pages gets here in the first Update after CreatePDF, drawn or not.
        ActivatePdfLoadingIndicator(viewer, false);
    }
}

void PdfViewsController::Awake() {
    // Observers are told only if this instance could register as the sole one.
    if (RegisterSoleInstance<PdfViewsController>(this, "2nd instance of PDFViewsController not allowed!")) {
        core::InitializationObserver::Notify<PdfViewsController>(this);
    }
}

void PdfViewsController::OnDestroy() {
    core::InstanceLocator::UnregisterInstance<PdfViewsController>(this);
    // Passing null turns the shown indicator off before letting go of it, since it is shared and
    // may outlive this controller.
    SetLoadingIndicator(nullptr);
    _pdfViews.clear();
    _current.reset();
}

}  // namespace qzr::pid
