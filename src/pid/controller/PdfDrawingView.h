#pragma once

// One open PDF drawing or document: its pages one below the other on a canvas of one unit a screen pixel,
// zoomed about the pointer and dragged with the primary button (DirectionalZoom, DrawingDrag), each page
// drawn when it comes into sight and drawn again sharper when zoomed in. A drawing with an XML companion
// gets its clickable areas over its first page: the pointer over one shows it stronger, a click selects its
// 3D objects. Positions on a page are fractions of the page's width and height from its top-left corner,
// the way page markups keep them.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "math/types/Color.h"
#include "math/types/Vector2.h"
#include "pid/controller/SorviPidSeams.h"
#include "pid/repositories/DrawingClickAreas.h"
#include "pid/view/PdfSearch.h"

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
class DirectionalZoom;
class PdfDocument;

class PdfDrawingView final : public engine::Component {
public:
    // The layer the PDF camera draws.
    static constexpr int PdfLayer = 23;
    // Page pictures are drawn at most this much sharper than the screen shows them.
    static constexpr float OversampleLimit = 1.25F;
    // The grey of the pages that a markup greys out.
    static constexpr float GreyOut = 0.6F;

    // The tint of every search hit, and of the current one.
    static constexpr math::types::Color SearchTextHitColor{0, 1, 1, 0.5F};
    static constexpr math::types::Color CurrentSearchTextHitColor{1, 0, 1, 0.5F};

    // Builds the view under `parent` from a read document; the canvas draws with `camera`.
    static PdfDrawingView* Instantiate(engine::SceneObject& parent, PdfTab tab,
                                       std::shared_ptr<PdfDocument> document, engine::Camera& camera);

    const PdfTab& Tab() const { return _tab; }
    const PdfDocument& Document() const { return *_document; }
    std::int32_t PageCount() const;
    engine::Canvas& Canvas() const { return *_canvas; }
    engine::Camera& Camera() const { return *_camera; }
    // The element the pages lie on (it moves and scales as the user zooms and drags).
    engine::RectTransform& Pages() const { return *_pages; }
    DirectionalZoom& Zoom() const { return *_zoom; }
    float CurrentZoom() const;

    // The page (from 1) whose position is nearest to a screen pixel, and the position on it.
    std::int32_t PageAt(const math::types::Vector2& screen) const;
    std::int32_t CurrentPage() const;
    // A screen fraction (0 to 1 over the canvas's pixels) as a position on `page`; the zero position for a
    // page the document does not have.
    math::types::Vector2 GetPagePosition(std::int32_t page, const math::types::Vector2& screenFraction) const;
    math::types::Vector2 GetScreenFraction(std::int32_t page, const math::types::Vector2& pagePosition) const;
    math::types::Vector2 ScreenSize() const;
    // A position on a page in the pages element's own units, and back.
    math::types::Vector2 PageToLocal(std::int32_t page, const math::types::Vector2& pagePosition) const;
    math::types::Vector2 LocalToPage(std::int32_t page, const math::types::Vector2& local) const;
    math::types::Vector2 ScreenToLocal(const math::types::Vector2& screen) const;
    math::types::Vector2 LocalToScreen(const math::types::Vector2& local) const;

    // Zooms about the screen centre (within the zoom's limits).
    void ZoomTo(float zoom);
    // Moves the pages so that the position on `page` lies at the screen centre.
    void CenterOn(std::int32_t page, const math::types::Vector2& pagePosition);
    void GreyOutPagesExcept(std::int32_t page, bool greyOut);
    bool IsGreyedOut(std::int32_t page) const;

    // Finds the term in the document's text (ignoring case) and marks every hit on its page; the current hit
    // is chosen from the current page on and shown. A page that cannot be searched is logged and skipped.
    std::optional<PdfSearchHit> Search(const std::string& searchTerm, bool focusedPageOnly = false);
    // Steps to the next or previous hit, wrapping, and shows its page when `jumpToPage`.
    std::optional<PdfSearchHit> JumpToNextSearchHit(bool jumpToPage = true);
    std::optional<PdfSearchHit> JumpToPreviousSearchHit(bool jumpToPage = true);
    std::int32_t CurrentSearchHit() const { return _search.CurrentSearchHit(); }
    std::int32_t SearchHits() const { return _search.SearchHits(); }
    // The term of the last search; none before.
    const std::optional<std::string>& CurrentSearchText() const { return _currentSearchText; }
    // The marker of a hit (its first line; the further lines are its children), or null.
    engine::RectTransform* SearchHitVisualizer(std::int32_t index) const;

    // Reads the drawing's XML companion into areas over the first page (replacing earlier ones).
    void SetClickAreas(std::string_view xml, const ElementResolver& resolve);
    const std::vector<ClickableArea*>& Areas() const { return _areas; }
    // The area under a screen pixel (the smallest on top), or null.
    ClickableArea* AreaAt(const math::types::Vector2& screen) const;

    // Whether the page (from 1) has a picture now; whether it could not be drawn (it is then left blank
    // and not asked for again).
    bool PageDrawn(std::int32_t page) const;
    bool PageFailed(std::int32_t page) const;

    // Shows or hides the view with its camera.
    void SetShown(bool shown);
    // Off while something else takes the pointer (a markup being drawn): the left button then neither
    // drags the pages nor clicks the areas.
    void SetPointerTools(bool enabled);
    bool PointerTools() const { return _pointerTools; }

protected:
    void Update() override;
    void LateUpdate() override;

private:
    struct Page {
        engine::RectTransform* Layout = nullptr;
        engine::RawImage* Image = nullptr;
        // Pixels a point of the picture drawn now; 0 while none is.
        float RenderedScale = 0.0F;
        float Top = 0.0F;
        float Left = 0.0F;
        math::types::Vector2 Size;
        bool GreyedOut = false;
        // The drawing program could not draw it within its limits.
        bool Failed = false;
    };

    void Layout();
    void FitToScreen();
    void RenderVisiblePage();
    const Page* PageOf(std::int32_t page) const;
    void MarkSearchHits();
    void SetSearchHitColor(std::int32_t index, const math::types::Color& color);
    // Makes the hit current in its colour, the one before in the others', and centres on it when `jump`.
    std::optional<PdfSearchHit> ShowSearchHit(std::optional<PdfSearchHit> hit, std::int32_t before,
                                              bool jump);

    PdfTab _tab;
    std::shared_ptr<PdfDocument> _document;
    engine::Canvas* _canvas = nullptr;
    engine::Camera* _camera = nullptr;
    engine::RectTransform* _pages = nullptr;
    DirectionalZoom* _zoom = nullptr;
    std::vector<Page> _pageList;
    std::vector<ClickableArea*> _areas;
    // Layout units a point: the first page fits the screen at zoom 1.
    float _unitsPerPoint = 1.0F;
    math::types::Vector2 _screen;
    bool _fitted = false;
    bool _pointerTools = true;
    ClickableArea* _hovered = nullptr;
    std::optional<math::types::Vector2> _pressedAt;
    std::shared_ptr<engine::Texture2D> _blank;
    PdfSearch _search;
    std::optional<std::string> _currentSearchText;
    std::vector<engine::RectTransform*> _searchHitVisualizers;
};

}  // namespace qzr::pid
