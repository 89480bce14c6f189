#pragma once

// One open PDF drawing or document in its tab: the PDF viewer (PdfViewer) on a canvas of one unit a screen
// pixel, its pages scrolled by the wheel (unless its sensitivity is 0: a drawing's wheel zooms it, see
// PdfGestureController), dragged with the primary button (DrawingDrag), paged with
// Page Down and Page Up, turned a quarter clockwise with R (counter-clockwise with Shift+R); a click on a
// link of a page opens its web or mail address. A drawing with an XML companion
// gets its clickable areas over its first page: the pointer over one shows it stronger, a click selects its
// 3D objects. Positions on a page are fractions of the page's width and height from its top-left corner,
// the way page markups keep them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "interaction/selection/Selection.h"
#include "math/types/Color.h"
#include "math/types/Vector2.h"
#include "pid/controller/SorviPidSeams.h"
#include "pid/repositories/DrawingController.h"
#include "pid/view/PdfSearch.h"
#include "pid/view/PdfViewer.h"

namespace qzr::attributes {
class IThreeDTabSwitcher;
}
namespace qzr::interaction {
class CameraFittingController;
}
namespace qzr::model::elements {
class MasterElementStorage;
}
namespace qzr::engine {
class Camera;
class Canvas;
class RawImage;
class RectTransform;
class SceneObject;
class Texture2D;
}  // namespace qzr::engine

namespace qzr::pid {

class ClickableArea;
class ISheetGestureSource;
class PdfDocument;

// The GUID each 3D element of a sheet's click areas was found by.
using ElementGuids = std::unordered_map<model::elements::ElementIdentifier, core::Guid>;

class PdfDrawingView final : public engine::Component {
public:
    // The layer the PDF camera draws.
    static constexpr int PdfLayer = 23;

    // The tint of every search hit, and of the current one (the viewer's configuration's defaults).
    static constexpr math::types::Color SearchTextHitColor{0, 1, 1, 0.5F};
    static constexpr math::types::Color CurrentSearchTextHitColor{1, 0, 1, 0.5F};

    // How far one step of the wheel scrolls the pages, in screen pixels.
    static constexpr float DefaultScrollSensitivity = 60.0F;

    // Builds the view under `parent` from a read document and its file's bytes (its renderer reads them
    // again, on a thread of its own); the canvas draws with `camera`. Links open through `openUrl`. Without
    // a configuration the viewer's defaults apply. `layoutReady` runs once the pages are laid out, before
    // they are fitted to the view.
    static PdfDrawingView* Instantiate(engine::SceneObject& parent, PdfTab tab,
                                       std::shared_ptr<PdfDocument> document,
                                       std::shared_ptr<const std::vector<std::uint8_t>> bytes,
                                       engine::Camera& camera,
                                       std::function<bool(const std::string&)> openUrl = {},
                                       std::shared_ptr<PdfViewerConfiguration> configuration = nullptr,
                                       interaction::Selection* selection = nullptr,
                                       interaction::CameraFittingController* fitting = nullptr,
                                       std::function<void()> layoutReady = {});

    const PdfTab& Tab() const { return _tab; }
    PdfViewer& Viewer() const { return *_viewer; }
    const PdfDocument& Document() const { return _viewer->Document(); }
    std::int32_t PageCount() const { return _viewer->PageCount(); }
    engine::Canvas& Canvas() const { return *_canvas; }
    engine::Camera& Camera() const { return *_camera; }
    // The page container (it moves and scales as the user zooms and drags).
    engine::RectTransform& Pages() const { return *_pages; }
    float CurrentZoom() const { return _viewer->GetCurrentZoom(); }

    // The page (from 1) nearest to a screen pixel.
    std::int32_t PageAt(const math::types::Vector2& screen) const;
    std::int32_t CurrentPage() const { return _viewer->CurrentPage(); }
    // A screen fraction (0 to 1 over the canvas's pixels) as a position on `page`; the zero position for a
    // page the document does not have.
    math::types::Vector2 GetPagePosition(std::int32_t page, const math::types::Vector2& screenFraction) const;
    math::types::Vector2 GetScreenFraction(std::int32_t page, const math::types::Vector2& pagePosition) const;
    math::types::Vector2 ScreenSize() const;
    // A position on a page in the page container's own units, and back.
    math::types::Vector2 PageToLocal(std::int32_t page, const math::types::Vector2& pagePosition) const;
    math::types::Vector2 LocalToPage(std::int32_t page, const math::types::Vector2& local) const;
    math::types::Vector2 ScreenToLocal(const math::types::Vector2& screen) const;
    math::types::Vector2 LocalToScreen(const math::types::Vector2& local) const;

    // Zooms about the screen centre (within the zoom's limits).
    void ZoomTo(float zoom) { _viewer->Zoom(zoom); }
    // Moves the pages so that the position on `page` lies at the screen centre.
    void CenterOn(std::int32_t page, const math::types::Vector2& pagePosition);
    void GreyOutPagesExcept(std::int32_t page, bool greyOut) { _viewer->GreyOutPagesExcept(page, greyOut); }
    bool IsGreyedOut(std::int32_t page) const { return _viewer->IsGreyedOut(page - 1); }

    std::optional<PdfSearchHit> Search(const std::string& searchTerm, bool focusedPageOnly = false) {
        return _viewer->Search(searchTerm, focusedPageOnly);
    }
    void SearchInBackground(const std::string& searchTerm, PdfViewer::SearchDone done) {
        _viewer->SearchInBackground(searchTerm, std::move(done));
    }
    bool SearchInProgress() const { return _viewer->SearchInProgress(); }
    std::optional<PdfSearchHit> JumpToNextSearchHit(bool jumpToPage = true) {
        return _viewer->JumpToNextSearchHit(jumpToPage);
    }
    std::optional<PdfSearchHit> JumpToPreviousSearchHit(bool jumpToPage = true) {
        return _viewer->JumpToPreviousSearchHit(jumpToPage);
    }
    std::int32_t CurrentSearchHit() const { return _viewer->CurrentSearchHit(); }
    std::int32_t SearchHits() const { return _viewer->SearchHits(); }
    const std::optional<std::string>& CurrentSearchText() const { return _viewer->CurrentSearchText(); }
    engine::RectTransform* SearchHitVisualizer(std::int32_t index) const {
        return _viewer->SearchHitVisualizer(index);
    }

    // Reads the drawing's XML companion into click areas in the units of the first page, larger areas
    // first; `guids` learns the GUID each element was found by.
    ClickAreaMap ReadClickAreas(std::string_view xml, const ElementResolver& resolve,
                                ElementGuids& guids) const;
    // Places an overlay over the first page for every area, replacing the ones before. Each overlay of an
    // element stands for the further uids of all the element's areas, or for the element's own GUID
    // when its areas name none.
    const std::vector<ClickableArea*>& PlaceClickAreas(const ClickAreaMap& areas, const ElementGuids& guids);
    void RemoveClickAreas();
    const std::vector<ClickableArea*>& Areas() const { return _areas; }
    // Scrolls the pages to the top of the first page, leaving their sideways place.
    void ScrollToTop();
    // The area under a screen pixel (the smallest on top), or null.
    ClickableArea* AreaAt(const math::types::Vector2& screen) const;

    // Whether the page (from 1) shows its picture now; whether it could not be drawn (it is then left
    // blank and not asked for again).
    bool PageDrawn(std::int32_t page) const { return _viewer->IsPageRendered(page - 1); }
    bool PageFailed(std::int32_t page) const { return _viewer->IsPageFailed(page - 1); }

    // Shows or hides the view with its camera.
    void SetShown(bool shown);
    // Off while something else takes the pointer (a markup being drawn): the left button then neither
    // drags the pages nor clicks the areas and links, and the keys neither page nor turn.
    void SetPointerTools(bool enabled);
    bool PointerTools() const { return _pointerTools; }
    // The pages move on after a drag let go while moving.
    bool PagesCoasting() const;
    // Pixels a step of the wheel scrolls the pages; 0 leaves the wheel to the zoom.
    void SetScrollSensitivity(float pixels) { _scrollSensitivity = pixels; }
    // The gesture whose wheel steps scroll the pages (none: the wheel does not scroll them).
    void SetGestures(const ISheetGestureSource* gestures) { _gestures = gestures; }
    // The window's switch to the 3D view, which a click on an area shows (none: the tab stays).
    void SetThreeDTab(std::function<attributes::IThreeDTabSwitcher*()> tab) { _threeDTab = std::move(tab); }
    // The registry of every element, in which a click on an area finds its objects.
    void SetElements(std::weak_ptr<const model::elements::MasterElementStorage> elements) {
        _elements = std::move(elements);
    }
    float ScrollSensitivity() const { return _scrollSensitivity; }

protected:
    void Update() override;
    void LateUpdate() override;

private:
    void HandleKeys();
    void HandleWheelScroll();

    PdfTab _tab;
    engine::Canvas* _canvas = nullptr;
    engine::Camera* _camera = nullptr;
    engine::RectTransform* _pages = nullptr;
    PdfViewer* _viewer = nullptr;
    std::vector<ClickableArea*> _areas;
    bool _pointerTools = true;
    ClickableArea* _hovered = nullptr;
    // Where a click on an area selects its objects, and what fits the camera to them.
    interaction::SelectionHandle _selection;
    engine::Ref<interaction::CameraFittingController> _fitting;
    std::weak_ptr<const model::elements::MasterElementStorage> _elements;
    std::optional<math::types::Vector2> _pressedAt;
    float _scrollSensitivity = DefaultScrollSensitivity;
    const ISheetGestureSource* _gestures = nullptr;
    std::function<attributes::IThreeDTabSwitcher*()> _threeDTab;
};

}  // namespace qzr::pid
