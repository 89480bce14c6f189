#pragma once

// The views of the open PDF tabs, one a tab: makes a tab's view with the viewer's settings chosen by the
// file's size, shows the loading indicator until the view has something to show, shows the view of the
// selected tab and hides the others, and lets a view go with its tab.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ids/Guid.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "pid/controller/PdfDrawingView.h"
#include "pid/controller/SorviPidSeams.h"
#include "pid/repositories/DrawingController.h"
#include "pid/view/ViewerServices.h"

namespace qzr::interaction {
class CameraFittingController;
class Selection;
}  // namespace qzr::interaction
namespace qzr::model::elements {
class MasterElementStorage;
}
namespace qzr::engine {
class Camera;
class RectTransform;
class SceneObject;
}  // namespace qzr::engine

namespace qzr::pid {

class ClickableArea;
class PdfDocument;
struct PdfViewerConfiguration;

// One open view and what it was opened from.
struct PdfViewData {
    std::string PdfName;
    interaction::TabViewType TabMode = interaction::TabViewType::Root;
    PdfTab Tab;
    PdfDrawingView* PdfView = nullptr;
    // The file the PDF came from; none for bytes handed over.
    std::optional<std::string> PdfFilePath;
    std::optional<core::Guid> Identifier;
    // A drawing's click areas by 3D element, larger areas first (none until its companion is read), and
    // the GUIDs the elements were found by.
    std::optional<ClickAreaMap> ClickableObjectAreas;
    ElementGuids ClickableObjectGuids;
    // The overlays shown for them: only the current view has its overlays placed.
    std::vector<ClickableArea*> ClickableObjects;
    // The 3D elements with at least one click area on the sheet.
    std::vector<model::elements::ElementIdentifier> SelectionIds;
};

class PdfViewsController final : public engine::Component {
public:
    static constexpr std::size_t ConsiderPdfAsLargeBytes = 10485760;
    static constexpr std::size_t ConsiderPdfAsHugeBytes = 52428800;

    // A zoom is told on `services`' message bus; the pan tool is read from its GUI state.
    explicit PdfViewsController(ViewerServices services) : _services(std::move(services)) {}

    void SetCamera(engine::Camera* camera) { _camera = camera; }
    // How the links of the pages to web and mail addresses open.
    void SetUrlOpener(std::function<bool(const std::string&)> openUrl) { _openUrl = std::move(openUrl); }
    // Where a click on a drawing's area selects its objects (the 3D view's selection) and what fits the
    // camera to them (the 3D view's camera fitting).
    void SetThreeDView(interaction::Selection* selection, interaction::CameraFittingController* fitting) {
        _selection = selection;
        _fitting = fitting;
    }
    // The registry of every element, in which a click on an area finds its objects (not kept alive here).
    void SetElements(std::weak_ptr<const model::elements::MasterElementStorage> elements) {
        _elements = std::move(elements);
    }

    // The viewer's settings for a file of `length` bytes: larger files wait longer for a render, begin
    // tiles later and draw them coarser.
    static void AdjustConfigurationToSize(PdfViewerConfiguration& configuration, std::size_t length);

    // Makes the view of a read document (hidden until SwitchTo), the tab's current one; null without a
    // camera. A tab that has a view already keeps it.
    PdfDrawingView* CreatePDF(const PdfTab& tab, std::shared_ptr<PdfDocument> document,
                              std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                              std::optional<std::string> pdfFilePath);
    // Shows the tab's view, hides the one shown before and places the shown view's click areas (and
    // tells the message bus, PdfZoomChanged); an unknown tab is logged and changes nothing.
    void SwitchTo(const PdfTab& tab);
    // Destroys the tab's view; an unknown tab is logged.
    void Remove(const PdfTab& tab);
    PdfDrawingView* Find(const PdfTab& tab) const;
    bool Contains(const PdfTab& tab) const { return Find(tab) != nullptr; }
    // The view of the current tab, or null.
    PdfDrawingView* CurrentView() const;
    const std::optional<PdfTab>& Current() const { return _current; }
    // The current view's kind; Root without one.
    interaction::TabViewType CurrentTabViewType() const;
    // Hides every view, forgets the current tab and returns it.
    std::optional<PdfTab> DeactivateAllViews();
    void DeActivatePdf(PdfDrawingView* viewer, bool active);
    const PdfViewData* GetDrawingSheetData(const PdfTab& tab) const;
    const PdfViewData* GetCurrentDrawingSheetData() const;
    // The name of the first view opened with that identifier, or none.
    std::optional<std::string> GetName(const core::Guid& identifier) const;
    std::vector<PdfDrawingView*> Views() const;

    // A drawing's companion is on its way: a focus waits until its areas are placed.
    void BeginClickablesLoad() { _clickablesLoaded = false; }
    bool ClickablesLoaded() const { return _clickablesLoaded; }
    // Reads a drawing's XML companion into its view's click areas and places them while the view is the
    // current one (else when it is shown next).
    void LoadClickAreas(const PdfTab& tab, std::string_view xml, const ElementResolver& resolve);
    // Rebuilds the overlays of one view, removing those of every view first.
    void SetClickables(PdfViewData& data);
    // Removes the overlays of a tab's view, or of every view without a tab.
    void RemoveClickableObjects(const std::optional<PdfTab>& tab);
    // Tells the message bus that the shown sheet changed (PdfZoomChanged) and places its overlays.
    void RefreshClickables();
    // Scrolls the current view to its top; every view's layout runs it once it is ready.
    void AlignScrollViewOnTop();

    // Shows the indicator over the views while `viewer` has nothing to show: until the only page of a
    // one-page PDF is drawn, at once gone for one of several pages.
    void ActivatePdfLoadingIndicator(PdfDrawingView* viewer, bool active);
    void DeactivateLoadingIcon();
    bool LoadingIndicatorShown() const;
    // The window's cyclic loading indicator; without one (no window) the views show none.
    void SetLoadingIndicator(std::shared_ptr<IPdfLoadingIndicator> indicator);
    IPdfLoadingIndicator* LoadingIndicator() const { return _loadingIndicator.get(); }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    PdfViewData* Data(const PdfTab& tab);

    ViewerServices _services;
    engine::Camera* _camera = nullptr;
    std::function<bool(const std::string&)> _openUrl;
    interaction::Selection* _selection = nullptr;
    interaction::CameraFittingController* _fitting = nullptr;
    std::weak_ptr<const model::elements::MasterElementStorage> _elements;
    std::vector<PdfViewData> _pdfViews;
    std::optional<PdfTab> _current;
    std::shared_ptr<IPdfLoadingIndicator> _loadingIndicator;
    // The view the indicator waits for, while it does.
    engine::Ref<PdfDrawingView> _loadingViewer;
    // The pan tool's drag seen in the frame before.
    bool _lastPanActive = false;
    bool _clickablesLoaded = false;
};

}  // namespace qzr::pid
