#include "pid/controller/PdfDrawingView.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "core/logging/IDebugLogger.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui2d/Canvas.h"
#include "engine/ui2d/MeshGraphic.h"
#include "engine/ui2d/RawImage.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/controller/ClickableArea.h"
#include "pid/view/DirectionalZoom.h"
#include "pid/view/FilledRectangle.h"
#include "pid/view/PdfDocument.h"

namespace qzr::pid {

using math::types::Color;
using math::types::Color32;
using math::types::Vector2;
using math::types::Vector3;

namespace {

// Pages stand this far apart, in layout units.
constexpr float PageGap = 16.0F;
// A line area is a bar this wide.
constexpr float LineAreaWidth = 8.0F;
// A press and release closer than this (pixels) is a click.
constexpr float ClickSlop = 5.0F;

// The translucent face of a clickable area, in the area's current colour.
class AreaGraphic final : public engine::MeshGraphic {
public:
    AreaGraphic() { setSharedMaterial(std::make_shared<engine::Material>("Lines/Color Blended")); }

protected:
    void OnPopulateMesh(engine::VertexHelper& vh) override {
        if (const auto* layout = sceneObject().GetComponent<engine::RectTransform>()) {
            AddFilledRectangle(vh, layout->rect(), Color32(color()));
        }
    }
};

engine::RectTransform* TopLeftChild(const std::string& name, engine::SceneObject& parent) {
    engine::RectTransform* rect = engine::Canvas::CreateObject(name, parent);
    rect->setAnchorMin({0, 1});
    rect->setAnchorMax({0, 1});
    rect->setPivot({0, 1});
    return rect;
}

std::shared_ptr<engine::Texture2D> TextureOf(const PdfDocument::Picture& picture) {
    auto texture = std::make_shared<engine::Texture2D>(picture.Width, picture.Height, false);
    std::vector<Color32> pixels(static_cast<std::size_t>(picture.Width) * picture.Height);
    // The picture's rows run from the top, the texture's from the bottom.
    for (std::int32_t y = 0; y < picture.Height; ++y) {
        const std::uint8_t* row = picture.Rgba.data() + static_cast<std::size_t>(y) * picture.Width * 4;
        Color32* out = pixels.data() + static_cast<std::size_t>(picture.Height - 1 - y) * picture.Width;
        for (std::int32_t x = 0; x < picture.Width; ++x) {
            out[x] = Color32(row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]);
        }
    }
    texture->SetPixels32(pixels);
    texture->Apply(false, true);
    return texture;
}

}  // namespace

PdfDrawingView* PdfDrawingView::Instantiate(engine::SceneObject& parent, PdfTab tab,
                                            std::shared_ptr<PdfDocument> document, engine::Camera& camera) {
    const std::string name = tab.Drawing ? tab.Drawing->OriginalOrCurrentFileName() : std::string("PDF");
    engine::SceneObject* object = engine::SceneObject::Create("PdfView " + name, &parent);
    object->setLayer(PdfLayer);
    auto* view = object->AddComponent<PdfDrawingView>();
    view->_tab = std::move(tab);
    view->_document = std::move(document);
    view->_camera = &camera;
    view->_search = PdfSearch(
        [view](std::int32_t page, const std::string& term) {
            try {
                return view->_document->FindText(page, term);
            } catch (const std::exception& e) {
                core::Logger().LogWarning(e.what());
                return std::vector<PdfDocument::TextMatch>();
            }
        },
        view->_document->PageCount());
    view->_canvas = object->AddComponent<engine::Canvas>();

    view->_pages = engine::Canvas::CreateObject("Pages", *object);
    view->_pages->setAnchorMin({0, 0});
    view->_pages->setAnchorMax({0, 0});
    view->_pages->setPivot({0, 1});
    view->_zoom = view->_pages->sceneObject().AddComponent<DirectionalZoom>();
    view->_pages->sceneObject().AddComponent<DrawingDrag>();

    view->_blank = std::make_shared<engine::Texture2D>(1, 1, false);
    view->_blank->SetPixel(0, 0, Color32(255, 255, 255, 255));
    view->_blank->Apply(false);
    for (std::int32_t i = 0; i < view->_document->PageCount(); ++i) {
        Page page;
        page.Layout = TopLeftChild("Page " + std::to_string(i + 1), view->_pages->sceneObject());
        page.Image = page.Layout->sceneObject().AddComponent<engine::RawImage>();
        page.Image->setTexture(view->_blank);
        view->_pageList.push_back(page);
    }
    view->_canvas->setWorldCamera(&camera);
    view->LateUpdate();
    return view;
}

std::int32_t PdfDrawingView::PageCount() const {
    return static_cast<std::int32_t>(_pageList.size());
}

float PdfDrawingView::CurrentZoom() const {
    return _zoom->CurrentZoom();
}

Vector2 PdfDrawingView::ScreenSize() const {
    return {static_cast<float>(std::max(_camera->pixelWidth(), 1)),
            static_cast<float>(std::max(_camera->pixelHeight(), 1))};
}

void PdfDrawingView::Layout() {
    float top = 0.0F;
    float widest = 0.0F;
    for (std::int32_t i = 0; i < PageCount(); ++i) {
        widest = std::max(widest, _document->PageSize(i).x * _unitsPerPoint);
    }
    for (std::int32_t i = 0; i < PageCount(); ++i) {
        Page& page = _pageList[static_cast<std::size_t>(i)];
        page.Size = _document->PageSize(i) * _unitsPerPoint;
        page.Top = top;
        page.Left = (widest - page.Size.x) / 2.0F;
        page.Layout->setAnchoredPosition({page.Left, -page.Top});
        page.Layout->setSizeDelta(page.Size);
        page.Image->SetVerticesDirty();
        top += page.Size.y + PageGap;
    }
    _pages->setSizeDelta({widest, std::max(top - PageGap, 1.0F)});
}

void PdfDrawingView::FitToScreen() {
    const Vector2 first = _document->PageSize(0);
    _unitsPerPoint = std::min(_screen.y * 0.95F / first.y, _screen.x * 0.95F / first.x);
    Layout();
    _pages->transform().setLocalScale({1, 1, 1});
    const Page& page = _pageList.front();
    _pages->setAnchoredPosition(
        {(_screen.x - page.Size.x) / 2.0F - page.Left, _screen.y - (_screen.y - page.Size.y) / 2.0F});
    _zoom->Init();
    _fitted = true;
}

const PdfDrawingView::Page* PdfDrawingView::PageOf(std::int32_t page) const {
    if (page < 1 || page > PageCount()) {
        return nullptr;
    }
    return &_pageList[static_cast<std::size_t>(page - 1)];
}

Vector2 PdfDrawingView::PageToLocal(std::int32_t page, const Vector2& pagePosition) const {
    const Page* p = PageOf(page);
    if (p == nullptr) {
        return {};
    }
    return {p->Left + pagePosition.x * p->Size.x, -(p->Top + pagePosition.y * p->Size.y)};
}

Vector2 PdfDrawingView::LocalToPage(std::int32_t page, const Vector2& local) const {
    const Page* p = PageOf(page);
    if (p == nullptr || p->Size.x <= 0 || p->Size.y <= 0) {
        return {};
    }
    return {(local.x - p->Left) / p->Size.x, (-local.y - p->Top) / p->Size.y};
}

Vector2 PdfDrawingView::ScreenToLocal(const Vector2& screen) const {
    const Vector3 world = _camera->ScreenToWorldPoint({screen.x, screen.y, 0.0F});
    const Vector3 local = _pages->transform().InverseTransformPoint(world);
    return {local.x, local.y};
}

Vector2 PdfDrawingView::LocalToScreen(const Vector2& local) const {
    const Vector3 world = _pages->transform().TransformPoint({local.x, local.y, 0.0F});
    const Vector3 screen = _camera->WorldToScreenPoint(world);
    return {screen.x, screen.y};
}

std::int32_t PdfDrawingView::PageAt(const Vector2& screen) const {
    const Vector2 local = ScreenToLocal(screen);
    std::int32_t best = 1;
    float bestDistance = INFINITY;
    for (std::int32_t i = 0; i < PageCount(); ++i) {
        const Page& p = _pageList[static_cast<std::size_t>(i)];
        const float y = -local.y;
        const float d = y < p.Top ? p.Top - y : (y > p.Top + p.Size.y ? y - p.Top - p.Size.y : 0.0F);
        if (d < bestDistance) {
            bestDistance = d;
            best = i + 1;
        }
    }
    return best;
}

std::int32_t PdfDrawingView::CurrentPage() const {
    return PageAt(ScreenSize() * 0.5F);
}

Vector2 PdfDrawingView::GetPagePosition(std::int32_t page, const Vector2& screenFraction) const {
    const Vector2 size = ScreenSize();
    return LocalToPage(page, ScreenToLocal({screenFraction.x * size.x, screenFraction.y * size.y}));
}

Vector2 PdfDrawingView::GetScreenFraction(std::int32_t page, const Vector2& pagePosition) const {
    if (PageOf(page) == nullptr) {
        return {};
    }
    const Vector2 size = ScreenSize();
    const Vector2 screen = LocalToScreen(PageToLocal(page, pagePosition));
    return {screen.x / size.x, screen.y / size.y};
}

void PdfDrawingView::ZoomTo(float zoom) {
    if (zoom > 0.0F && _zoom->CurrentZoom() > 0.0F) {
        _zoom->ZoomElementBy(zoom / _zoom->CurrentZoom(), ScreenSize() * 0.5F);
    }
}

void PdfDrawingView::CenterOn(std::int32_t page, const Vector2& pagePosition) {
    if (PageOf(page) == nullptr) {
        return;
    }
    // The zoom counts image points from the pages' bottom-left corner.
    const Vector2 local = PageToLocal(page, pagePosition);
    _zoom->Center({local.x, local.y + _pages->rect().height});
}

void PdfDrawingView::GreyOutPagesExcept(std::int32_t page, bool greyOut) {
    for (std::int32_t i = 0; i < PageCount(); ++i) {
        Page& p = _pageList[static_cast<std::size_t>(i)];
        p.GreyedOut = greyOut && i + 1 != page;
        p.Image->setColor(p.GreyedOut ? Color(GreyOut, GreyOut, GreyOut, 1) : Color(1, 1, 1, 1));
    }
}

bool PdfDrawingView::IsGreyedOut(std::int32_t page) const {
    const Page* p = PageOf(page);
    return p != nullptr && p->GreyedOut;
}

void PdfDrawingView::SetClickAreas(std::string_view xml, const ElementResolver& resolve) {
    for (ClickableArea* area : _areas) {
        engine::Destroy(&area->sceneObject());
    }
    _areas.clear();
    _hovered = nullptr;
    Page& first = _pageList.front();
    // The GUID each element was found by, for areas whose companion names no uids of their own.
    std::unordered_map<model::elements::ElementIdentifier, core::Guid> guids;
    const ElementResolver remember = [&](const core::Guid& guid) {
        auto id = resolve(guid);
        if (id) {
            guids.emplace(*id, guid);
        }
        return id;
    };
    const ClickAreaMap map = DrawingClickAreas::HandleXMLFile(xml, first.Size, first.Size, true, remember);
    const Vector2 size = first.Size;
    for (const auto& [element, list] : map) {
        for (const DrawingClickArea& source : list) {
            engine::RectTransform* layout = TopLeftChild("ClickableArea", first.Layout->sceneObject());
            if (source.IsLine()) {
                const Vector2 start(source.RelativeLineStart.x * size.x, source.RelativeLineStart.y * size.y);
                const Vector2 end(source.RelativeLineEnd.x * size.x, source.RelativeLineEnd.y * size.y);
                const Vector2 d = end - start;
                layout->setPivot({0, 0.5F});
                layout->setAnchoredPosition({start.x, -start.y});
                layout->setSizeDelta({d.magnitude(), LineAreaWidth});
                // Page positions run downwards, the canvas upwards.
                const float angle = static_cast<float>(std::atan2(-d.y, d.x) * 180.0 / std::numbers::pi);
                layout->transform().setLocalEulerAngles({0, 0, angle});
            } else {
                const auto& r = source.RelativeBoundRect;
                layout->setAnchoredPosition({r.x * size.x, -r.y * size.y});
                layout->setSizeDelta({r.width * size.x, r.height * size.y});
            }
            auto* area = layout->sceneObject().AddComponent<ClickableArea>();
            for (const std::string& uid : source.ids) {
                if (auto guid = core::Guid::TryParse(uid)) {
                    area->ids.push_back(*guid);
                }
            }
            if (area->ids.empty()) {
                if (auto found = guids.find(element); found != guids.end()) {
                    area->SetId(found->second);
                }
            }
            layout->sceneObject().AddComponent<AreaGraphic>()->setColor(area->NormalColor);
            _areas.push_back(area);
        }
    }
}

std::optional<PdfSearchHit> PdfDrawingView::Search(const std::string& searchTerm, bool focusedPageOnly) {
    _currentSearchText = searchTerm;
    std::optional<std::int32_t> jumped;
    std::optional<PdfSearchHit> hit = _search.Search(
        CurrentPage() - 1, searchTerm, [&jumped](std::int32_t page) { jumped = page; }, focusedPageOnly);
    MarkSearchHits();
    return ShowSearchHit(std::move(hit), -1, jumped.has_value());
}

std::optional<PdfSearchHit> PdfDrawingView::JumpToNextSearchHit(bool jumpToPage) {
    const std::int32_t before = _search.CurrentSearchHit();
    return ShowSearchHit(_search.JumpToNextSearchHit(), before, jumpToPage);
}

std::optional<PdfSearchHit> PdfDrawingView::JumpToPreviousSearchHit(bool jumpToPage) {
    const std::int32_t before = _search.CurrentSearchHit();
    return ShowSearchHit(_search.JumpToPreviousSearchHit(), before, jumpToPage);
}

std::optional<PdfSearchHit> PdfDrawingView::ShowSearchHit(std::optional<PdfSearchHit> hit,
                                                          std::int32_t before, bool jump) {
    if (!hit) {
        return hit;
    }
    if (before >= 0 && before != hit->SearchHitIndex) {
        SetSearchHitColor(before, SearchTextHitColor);
    }
    SetSearchHitColor(hit->SearchHitIndex, CurrentSearchTextHitColor);
    if (jump && !hit->Lines.empty()) {
        const Vector2 size = _document->PageSize(hit->PdfPage);
        const PdfDocument::TextBox& box = hit->Lines.front();
        CenterOn(hit->PdfPage + 1, {static_cast<float>((box.Left + box.Width / 2) / size.x),
                                    static_cast<float>((box.Top + box.Height / 2) / size.y)});
    }
    return hit;
}

void PdfDrawingView::MarkSearchHits() {
    for (engine::RectTransform* marker : _searchHitVisualizers) {
        engine::Destroy(&marker->sceneObject());
    }
    _searchHitVisualizers.clear();
    for (const PdfSearchHit& hit : _search.Hits()) {
        const Page& page = _pageList[static_cast<std::size_t>(hit.PdfPage)];
        // Layout units a point of this page.
        const float scale = page.Size.x / _document->PageSize(hit.PdfPage).x;
        const auto place = [scale](engine::RectTransform& marker, const PdfDocument::TextBox& box,
                                   double left, double top) {
            marker.setAnchoredPosition({static_cast<float>((box.Left - left) * scale),
                                        -static_cast<float>((box.Top - top) * scale)});
            marker.setSizeDelta(
                {static_cast<float>(box.Width * scale), static_cast<float>(box.Height * scale)});
            marker.sceneObject().AddComponent<AreaGraphic>()->setColor(SearchTextHitColor);
        };
        engine::RectTransform* first = TopLeftChild("SearchHitVisualizer", page.Layout->sceneObject());
        place(*first, hit.Lines.front(), 0, 0);
        // Further lines of the hit sit under its first, placed from its top-left corner.
        for (std::size_t k = 1; k < hit.Lines.size(); ++k) {
            place(*TopLeftChild("SearchHitVisualizer", first->sceneObject()), hit.Lines[k],
                  hit.Lines.front().Left, hit.Lines.front().Top);
        }
        _searchHitVisualizers.push_back(first);
    }
}

void PdfDrawingView::SetSearchHitColor(std::int32_t index, const Color& color) {
    engine::RectTransform* marker = SearchHitVisualizer(index);
    if (marker == nullptr) {
        return;
    }
    for (AreaGraphic* graphic : marker->sceneObject().GetComponentsInChildren<AreaGraphic>()) {
        graphic->setColor(color);
    }
}

engine::RectTransform* PdfDrawingView::SearchHitVisualizer(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= _searchHitVisualizers.size()) {
        return nullptr;
    }
    return _searchHitVisualizers[static_cast<std::size_t>(index)];
}

ClickableArea* PdfDrawingView::AreaAt(const Vector2& screen) const {
    const Vector3 world = _camera->ScreenToWorldPoint({screen.x, screen.y, 0.0F});
    for (auto it = _areas.rbegin(); it != _areas.rend(); ++it) {
        const auto* layout = (*it)->GetComponent<engine::RectTransform>();
        const Vector3 local = layout->transform().InverseTransformPoint(world);
        const auto r = layout->rect();
        if (local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height) {
            return *it;
        }
    }
    return nullptr;
}

void PdfDrawingView::SetShown(bool shown) {
    sceneObject().SetActive(shown);
    if (shown) {
        _canvas->setWorldCamera(_camera);
    }
}

void PdfDrawingView::SetPointerTools(bool enabled) {
    _pointerTools = enabled;
    if (auto* drag = _pages->GetComponent<DrawingDrag>()) {
        drag->setEnabled(enabled);
    }
    if (!enabled && _hovered != nullptr) {
        _hovered->OnPointerExit();
        _hovered = nullptr;
    }
    _pressedAt.reset();
}

void PdfDrawingView::Update() {
    if (!_pointerTools) {
        return;
    }
    const Vector3 mouse3 = engine::Input::mousePosition();
    const Vector2 mouse(mouse3.x, mouse3.y);
    ClickableArea* over = AreaAt(mouse);
    if (over != _hovered) {
        if (_hovered != nullptr) {
            _hovered->OnPointerExit();
        }
        if (over != nullptr) {
            over->OnPointerEnter();
        }
        _hovered = over;
    }
    if (engine::Input::GetMouseButtonDown(0)) {
        _pressedAt = mouse;
    }
    if (engine::Input::GetMouseButtonUp(0) && _pressedAt) {
        const bool click = (mouse - *_pressedAt).magnitude() < ClickSlop;
        _pressedAt.reset();
        if (click && over != nullptr) {
            over->OnClick();
        }
    }
}

void PdfDrawingView::LateUpdate() {
    const Vector2 screen = ScreenSize();
    if (screen != _screen) {
        _screen = screen;
        _canvas->setSize(screen);
        _zoom->RootCanvasSize = screen;
        if (!_fitted) {
            FitToScreen();
        }
    }
    for (ClickableArea* area : _areas) {
        if (auto* graphic = area->GetComponent<AreaGraphic>();
            graphic && graphic->color() != area->CurrentColor()) {
            graphic->setColor(area->CurrentColor());
        }
    }
    RenderVisiblePage();
}

void PdfDrawingView::RenderVisiblePage() {
    if (_document->PageInProgress()) {
        // The drawing program works beside the window: a page lands in the frame that finds it drawn.
        std::optional<PdfDocument::PageOutcome> drawn = _document->PollPage();
        if (!drawn) {
            return;
        }
        Page& page = _pageList[static_cast<std::size_t>(drawn->Index)];
        if (drawn->Error.empty()) {
            page.RenderedScale = static_cast<float>(drawn->Drawn.Width) / _document->PageSize(drawn->Index).x;
            page.Image->setTexture(TextureOf(drawn->Drawn));
        } else {
            // Asked again it would fail again: the page stays as it is, and the rest go on.
            page.Failed = true;
            core::Logger().LogWarning(drawn->Error);
        }
    }
    // Pixels a point as the screen shows the pages now.
    const float wanted = _unitsPerPoint * _pages->transform().localScale().x;
    for (std::int32_t i = 0; i < PageCount(); ++i) {
        Page& page = _pageList[static_cast<std::size_t>(i)];
        const Vector2 a = LocalToScreen({page.Left, -page.Top});
        const Vector2 b = LocalToScreen({page.Left + page.Size.x, -page.Top - page.Size.y});
        const bool visible = std::max(a.x, b.x) >= 0 && std::min(a.x, b.x) <= _screen.x &&
                             std::max(a.y, b.y) >= 0 && std::min(a.y, b.y) <= _screen.y;
        if (!visible) {
            // Far pages give their pictures back; they are drawn again when they come into sight.
            const float distance = std::min(
                {std::fabs(a.y), std::fabs(b.y), std::fabs(a.y - _screen.y), std::fabs(b.y - _screen.y)});
            if (page.RenderedScale > 0 && distance > _screen.y * 3) {
                page.Image->setTexture(_blank);
                page.RenderedScale = 0;
            }
            continue;
        }
        if (page.Failed || (page.RenderedScale > 0 && page.RenderedScale >= wanted * 0.8F)) {
            continue;
        }
        // One page at a time, so that zooming into a long document keeps the drawing program on the
        // pages in sight.
        _document->BeginPage(i, wanted * OversampleLimit);
        return;
    }
}

bool PdfDrawingView::PageDrawn(std::int32_t page) const {
    const Page* drawn = PageOf(page);
    return drawn != nullptr && drawn->RenderedScale > 0;
}

bool PdfDrawingView::PageFailed(std::int32_t page) const {
    const Page* drawn = PageOf(page);
    return drawn != nullptr && drawn->Failed;
}

}  // namespace qzr::pid
