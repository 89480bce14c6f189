/*
 * Keeps the tab bar, the views and the application's PDF state in step. CreateNewPdf puts a view
 * behind a tab, while the bar's change and close events come back through OnTabChanged and
 * CloseTab. Both of these end in ActivateSelectorAndRaycaster when the shown PDF changes, which
 * switches the camera and publishes the state. The views, camera and tab bar are raw pointers that
 * this class does not own, and the views or the camera may be null. A tab bar has to be set before
 * the first PDF is opened.
 */
#include "pid/controller/PDFTabController.h"

#include "core/logging/IDebugLogger.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/Camera.h"
#include "pid/controller/PdfDrawingView.h"
#include "pid/controller/PdfViewsController.h"

namespace qzr::pid {

std::optional<core::MessageType> PDFTabController::ModeMessageOf(interaction::TabViewType kind) {
    switch (kind) {
        case interaction::TabViewType::DrawingPdf:
            return core::MessageType::DrawingMode;
        case interaction::TabViewType::DocumentPdf:
            return core::MessageType::DocumentMode;
        case interaction::TabViewType::Screenshot:
            return core::MessageType::ScreenshotMode;
        case interaction::TabViewType::Help:
            return core::MessageType::HelpMode;
        case interaction::TabViewType::Photo:
            return core::MessageType::PhotoMode;
        case interaction::TabViewType::DrawingSvg:
            return core::MessageType::DrawingSvgMode;
        default:
            return std::nullopt;
    }
}

// Starts with the PDF state off. No tab is passed, so no mode message goes out; only the camera
// and the GUI state are set.
void PDFTabController::Awake() {
    core::InstanceLocator::RegisterInstance<PDFTabController>(this, true);
    ActivateSelectorAndRaycaster(false, std::nullopt);
}

void PDFTabController::OnDestroy() {
    SetTabBar(nullptr);
    core::InstanceLocator::UnregisterInstance<PDFTabController>(this);
}

// Unhooks from the old bar before taking the new one, so the old bar must still exist at this
// point. Clearing _initialized lets the next CreateNewPdf subscribe to the new bar. OnDestroy
// passes null because the subscribed lambdas capture this object.
void PDFTabController::SetTabBar(IPdfTabBar* tabBar) {
    if (_tabBar != nullptr && _initialized) {
        _tabBar->OnPdfTabChanged.Unsubscribe(_changedToken);
        _tabBar->OnPdfTabClosed.Unsubscribe(_closedToken);
    }
    _initialized = false;
    _tabBar = tabBar;
}

// Safe to call before every opening: once subscribed it returns at once, so an event is never
// handled twice.
void PDFTabController::Initialize() {
    if (_initialized || _tabBar == nullptr) {
        return;
    }
    _changedToken =
        _tabBar->OnPdfTabChanged.Subscribe([this](const std::optional<PdfTab>& tab) { OnTabChanged(tab); });
    _closedToken = _tabBar->OnPdfTabClosed.Subscribe([this](const PdfTab& tab) { CloseTab(tab); });
    _initialized = true;
}

bool PDFTabController::CreateNewPdf(const PdfTab& tab, std::shared_ptr<PdfDocument> document,
                                    std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                    std::optional<std::string> pdfFilePath) {
    if (_tabBar == nullptr) {
        core::Logger().LogError("Can't create new pdf, tab button controller should be initialized first ");
        return false;
    }
    if (_views == nullptr) {
        return false;
    }
    // Subscribed before AddTab below, so that a change raised while the tab is being added already
    // reaches OnTabChanged.
    Initialize();
    if (_views->Contains(tab)) {
        _tabBar->SwitchTo(tab);
        return true;
    }
    if (PdfDrawingView* shown = _views->CurrentView()) {
        _views->DeActivatePdf(shown, false);
    }
    // The view has to exist before its tab is added: OnTabChanged looks the tab up in the views,
    // and for an unknown tab it would hide all views and switch the PDF state off.
    if (_views->CreatePDF(tab, std::move(document), std::move(bytes), std::move(pdfFilePath)) == nullptr) {
        return false;
    }
    _tabBar->AddTab(tab, true);
    _views->SwitchTo(tab);
    return true;
}

void PDFTabController::CloseTab(const PdfTab& tab) {
    if (_views == nullptr || !_views->Contains(tab)) {
        return;
    }
    // Asked before Remove, since afterwards the closed tab can no longer be recognised as the
    // shown one. Closing a tab in the background leaves camera and mode alone.
    const bool shown = _views->Current() && _views->Current()->SameTab(tab);
    _views->Remove(tab);
    if (shown) {
        ActivateSelectorAndRaycaster(false, tab);
    }
}

void PDFTabController::OnTabChanged(const std::optional<PdfTab>& tab) {
    if (_views == nullptr) {
        return;
    }
    if (tab && _views->Contains(*tab)) {
        _views->SwitchTo(*tab);
        ActivateSelectorAndRaycaster(true, *tab);
    } else {
        // The tab that was showing is needed here because its kind decides which mode message is
        // sent with false. Leaving a drawing, for example, sends DrawingMode false.
        const std::optional<PdfTab> previous = _views->DeactivateAllViews();
        ActivateSelectorAndRaycaster(false, previous);
        _views->DeactivateLoadingIcon();
    }
    // Current is read after the switch, so listeners get the entry that is now shown.
    OnPdfChanged.Invoke(tab && _views->Contains(*tab) ? _views->Current() : std::nullopt, tab);
}

void PDFTabController::ActivateSelectorAndRaycaster(bool activate, const std::optional<PdfTab>& tab) {
    // The PDF camera draws the views over the 3D picture, with its grey background, and its canvas takes
    // the pointer only while a PDF is shown.
    if (_camera != nullptr) {
        _camera->setEnabled(activate);
    }
    // Set before the message is sent, so that a receiver asking Active() gets the new value.
    _active = activate;
    if (tab) {
        const std::optional<core::MessageType> message = ModeMessageOf(tab->ViewType());
        if (!message) {
            // Root has no mode of its own and passes silently; any other kind without a message is
            // logged, which shows up a kind that ModeMessageOf does not cover.
            if (tab->ViewType() != interaction::TabViewType::Root) {
                core::Logger().LogError("No logic for TabViewMode '" +
                                        std::to_string(static_cast<int>(tab->ViewType())) + "' existing...");
            }
        } else if (auto* bus = _services.Messages) {
            bus->Send<bool>(*message, activate);
        }
    }
    if (auto* state = _services.GuiState) {
        state->Set(core::ConfigKey::PdfTabActive, activate);
    }
}

}  // namespace qzr::pid
