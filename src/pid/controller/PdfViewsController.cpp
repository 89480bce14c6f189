#include "pid/controller/PdfViewsController.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/logging/IDebugLogger.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/time/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui2d/Canvas.h"
#include "engine/ui2d/RawImage.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/controller/PdfDrawingView.h"
#include "pid/view/PdfDocument.h"
#include "pid/view/PdfGestureController.h"
#include "pid/view/PdfViewerConfiguration.h"

namespace qzr::pid {

namespace {

using math::types::Color32;

constexpr std::int32_t IndicatorTextureSide = 64;
constexpr float IndicatorSide = 48.0F;

// Three quarters of a ring, dark grey, the rest clear: turned, it shows that something is on its way.
std::shared_ptr<engine::Texture2D> IndicatorTexture() {
    auto texture = std::make_shared<engine::Texture2D>(IndicatorTextureSide, IndicatorTextureSide, false);
    const float centre = (IndicatorTextureSide - 1) / 2.0F;
    for (std::int32_t y = 0; y < IndicatorTextureSide; ++y) {
        for (std::int32_t x = 0; x < IndicatorTextureSide; ++x) {
            const float dx = static_cast<float>(x) - centre;
            const float dy = static_cast<float>(y) - centre;
            const float r = std::sqrt(dx * dx + dy * dy) / centre;
            const float angle = std::atan2(dy, dx);
            const bool ring = r > 0.65F && r < 0.95F && angle > -std::numbers::pi_v<float> / 2;
            texture->SetPixel(x, y, ring ? Color32(60, 60, 60, 220) : Color32(0, 0, 0, 0));
        }
    }
    texture->Apply(false);
    return texture;
}

}  // namespace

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
    if (PdfDrawingView* open = Find(tab)) {
        return open;
    }
    if (_camera == nullptr || document == nullptr) {
        return nullptr;
    }
    auto configuration = std::make_shared<PdfViewerConfiguration>();
    AdjustConfigurationToSize(*configuration, bytes != nullptr ? bytes->size() : 0);
    PdfDrawingView* view = PdfDrawingView::Instantiate(
        sceneObject(), tab, std::move(document), std::move(bytes), *_camera, _openUrl,
        std::move(configuration), _selection, [this] { AlignScrollViewOnTop(); });
    view->SetShown(false);
    // A drawing's wheel zooms it; the pages of other PDFs scroll.
    if (tab.ViewType() == interaction::TabViewType::DrawingPdf) {
        view->SetScrollSensitivity(0.0F);
    }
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

PdfViewData* PdfViewsController::Data(const PdfTab& tab) {
    const auto found = std::find_if(_pdfViews.begin(), _pdfViews.end(),
                                    [&](const PdfViewData& d) { return d.Tab.SameTab(tab); });
    return found != _pdfViews.end() ? &*found : nullptr;
}

const PdfViewData* PdfViewsController::GetDrawingSheetData(const PdfTab& tab) const {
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
    PdfDrawingView* previous = CurrentView();
    _current = tab;
    DeActivatePdf(next, true);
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
    data->ClickableObjectAreas.reset();
    data->ClickableObjectGuids.clear();
    data->ClickableObjectAreas = data->PdfView->ReadClickAreas(xml, resolve, data->ClickableObjectGuids);
    if (_current && _current->SameTab(tab)) {
        SetClickables(*data);
    }
    _clickablesLoaded = true;
}

void PdfViewsController::SetClickables(PdfViewData& data) {
    RemoveClickableObjects(std::nullopt);
    data.SelectionIds.clear();
    if (!data.ClickableObjectAreas) {
        return;
    }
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
        data.ClickableObjects.clear();
    }
}

void PdfViewsController::RefreshClickables() {
    if (auto* bus = core::InstanceLocator::Resolve<core::MessageManager>()) {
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
    PdfDrawingView* view = found->PdfView;
    _pdfViews.erase(found);
    if (_current && _current->SameTab(tab)) {
        _current.reset();
    }
    if (_loadingViewer.Get() == view) {
        ActivatePdfLoadingIndicator(view, false);
    }
    // The indicator waits under the controller for the next view.
    if (engine::RectTransform* indicator = _loadingIndicator.Get();
        indicator != nullptr && indicator->sceneObject().parent() != &sceneObject()) {
        indicator->sceneObject().SetParent(&sceneObject(), false);
    }
    engine::Destroy(&view->sceneObject());
}

void PdfViewsController::EnsureLoadingIndicator() {
    if (_loadingIndicator) {
        return;
    }
    engine::RectTransform* indicator = engine::Canvas::CreateObject("PdfLoadingIndicator", sceneObject());
    indicator->sceneObject().setLayer(PdfDrawingView::PdfLayer);
    indicator->setAnchorMin({0.5F, 0.5F});
    indicator->setAnchorMax({0.5F, 0.5F});
    indicator->setPivot({0.5F, 0.5F});
    indicator->setAnchoredPosition({0, 0});
    indicator->setSizeDelta({IndicatorSide, IndicatorSide});
    indicator->sceneObject().AddComponent<engine::RawImage>()->setTexture(IndicatorTexture());
    indicator->sceneObject().SetActive(false);
    _loadingIndicator = indicator;
}

void PdfViewsController::ActivatePdfLoadingIndicator(PdfDrawingView* viewer, bool active) {
    EnsureLoadingIndicator();
    engine::RectTransform* indicator = _loadingIndicator.Get();
    if (active && viewer != nullptr) {
        // Over the view's pages, drawn last.
        indicator->sceneObject().SetParent(&viewer->sceneObject(), false);
        indicator->sceneObject().SetAsLastSibling();
        indicator->setAnchoredPosition({0, 0});
        _loadingViewer = viewer;
    } else {
        _loadingViewer = nullptr;
    }
    indicator->sceneObject().SetActive(active && viewer != nullptr);
}

void PdfViewsController::DeactivateLoadingIcon() {
    if (engine::RectTransform* indicator = _loadingIndicator.Get()) {
        indicator->sceneObject().SetActive(false);
    }
    _loadingViewer = nullptr;
}

bool PdfViewsController::LoadingIndicatorShown() const {
    const engine::RectTransform* indicator = _loadingIndicator.Get();
    return indicator != nullptr && indicator->sceneObject().activeSelf();
}

engine::SceneObject* PdfViewsController::LoadingIndicator() const {
    engine::RectTransform* indicator = _loadingIndicator.Get();
    return indicator != nullptr ? &indicator->sceneObject() : nullptr;
}

void PdfViewsController::Update() {
    // While the pan tool drags, the pages do not coast.
    const auto* state = core::GuiStateHandler::Instance();
    const bool panning = state != nullptr && state->GetValue<bool>(core::ConfigKey::PDFPanMode) &&
                         engine::Input::GetMouseButton(0);
    if (panning != _lastPanActive) {
        _lastPanActive = panning;
        if (PdfDrawingView* view = CurrentView()) {
            PdfGestureController::DeActivateScrollViewDampingAndElasticy(!panning, view->Viewer());
        }
    }
    engine::RectTransform* indicator = _loadingIndicator.Get();
    if (indicator == nullptr || !indicator->sceneObject().activeSelf()) {
        return;
    }
    PdfDrawingView* viewer = _loadingViewer.Get();
    // The indicator stays until the only page of a one-page PDF is drawn (or could not be).
    if (viewer == nullptr || viewer->PageDrawn(1) || viewer->PageFailed(1) || viewer->PageCount() != 1) {
        ActivatePdfLoadingIndicator(viewer, false);
        return;
    }
    const float turn =
        -360.0F * LoadingIndicatorTurnsPerSecond * static_cast<float>(core::Time::UnscaledTime());
    indicator->transform().setLocalEulerAngles({0, 0, std::fmod(turn, 360.0F)});
}

void PdfViewsController::Awake() {
    if (core::InstanceLocator::Resolve<PdfViewsController>() != nullptr) {
        core::Logger().LogError("2nd instance of PDFViewsController not allowed!");
        return;
    }
    core::InstanceLocator::RegisterInstance<PdfViewsController>(this, true);
}

void PdfViewsController::OnDestroy() {
    core::InstanceLocator::UnregisterInstance<PdfViewsController>(this);
    _pdfViews.clear();
    _current.reset();
}

}  // namespace qzr::pid
