/*
 * Shows one PDF on a canvas of its own and turns pointer, wheel and key input into actions on its
 * pages. Instantiate builds the object tree and the viewer, and the other methods rely on both.
 * Click areas come in two steps: ReadClickAreas parses the XML into relative areas, then
 * PlaceClickAreas lays them as overlays on the first page, where Update finds them through AreaAt.
 * Positions pass between screen pixels, the page container's local space and fractions of a page,
 * with world space as the link between them. Page numbers are 1-based in this class's methods,
 * while the viewer's GetPage takes a 0-based index.
 */
#include "pid/controller/PdfDrawingView.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

#include "core/logging/IDebugLogger.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui2d/Canvas.h"
#include "engine/ui2d/RawImage.h"
#include "engine/ui2d/RectTransform.h"
#include "interaction/camera/CameraFittingController.h"
#include "pid/controller/ClickableArea.h"
#include "pid/view/DirectionalZoom.h"
#include "pid/view/FilledRectangle.h"
#include "pid/view/PdfDocument.h"
#include "pid/view/PdfViewerFactory.h"
#include "pid/view/SorviPidZoomHandler.h"

namespace qzr::pid {

using math::types::Color;
using math::types::Color32;
using math::types::Vector2;
using math::types::Vector3;

namespace {

// A line area is a bar this wide, in points.
constexpr float LineAreaWidth = 8.0F;
// A press and release closer than this (pixels) is a click.
constexpr float ClickSlop = 5.0F;

}  // namespace

PdfDrawingView* PdfDrawingView::Instantiate(
    engine::SceneObject& parent, PdfTab tab, std::shared_ptr<PdfDocument> document,
    std::shared_ptr<const std::vector<std::uint8_t>> bytes, engine::Camera& camera,
    std::function<bool(const std::string&)> openUrl, std::shared_ptr<PdfViewerConfiguration> configuration,
    interaction::Selection* selection, interaction::CameraFittingController* fitting,
    std::function<void()> layoutReady) {
    // Taken before the tab is moved into the view below, after which its Drawing could no longer
    // be read.
    const std::string name = tab.Drawing ? tab.Drawing->OriginalOrCurrentFileName() : std::string("PDF");
    engine::SceneObject* object = engine::SceneObject::Create("PdfView " + name, &parent);
    object->setLayer(PdfLayer);
    auto* view = object->AddComponent<PdfDrawingView>();
    view->_tab = std::move(tab);
    view->_camera = &camera;
    view->_selection = interaction::SelectionHandle(selection);
    view->_fitting = fitting;
    view->_canvas = object->AddComponent<engine::Canvas>();
    view->_canvas->setWorldCamera(&camera);
    // At least one pixel each way, so a camera without an area still gives a canvas with a usable
    // size.
    view->_canvas->setSize({static_cast<float>(std::max(camera.pixelWidth(), 1)),
                            static_cast<float>(std::max(camera.pixelHeight(), 1))});

    // The view area spans the canvas; the page container hangs from its top centre.
    engine::RectTransform* area = engine::Canvas::CreateObject("View", *object);
    area->setAnchorMin({0, 0});
    area->setAnchorMax({1, 1});
    area->setSizeDelta({0, 0});
    area->setAnchoredPosition({0, 0});
    view->_pages = engine::Canvas::CreateObject("Pages", area->sceneObject());
    view->_pages->setAnchorMin({0.5F, 1});
    view->_pages->setAnchorMax({0.5F, 1});
    view->_pages->setPivot({0.5F, 1});
    view->_pages->setAnchoredPosition({0, 0});
    // Let go while moving, the pages coast on, slowing down.
    view->_pages->sceneObject().AddComponent<DrawingDrag>()->SetInertia(true);

    auto loading = std::make_shared<engine::Texture2D>(1, 1, false);
    loading->SetPixel(0, 0, Color32(255, 255, 255, 255));
    loading->Apply(false);
    if (configuration == nullptr) {
        configuration = std::make_shared<PdfViewerConfiguration>();
    }
    // Writes into the caller's configuration object when one is passed, so a configuration shared
    // between views would end up holding the bytes of the last one created.
    configuration->PdfStream = std::move(bytes);
    view->_viewer =
        PdfViewerFactory().CreatePdfViewer(name, std::move(configuration), *view->_canvas, *view->_pages,
                                           std::move(loading), std::move(document));
    view->_viewer->SetUrlOpener(std::move(openUrl));
    // Registered before FinishInitializationAfterUISetup, so that the listener is in place when
    // the set-up finishes.
    if (layoutReady) {
        view->_viewer->RegisterUiSetupFinishedAfterInitializationListener(std::move(layoutReady));
    }
    view->_viewer->FinishInitializationAfterUISetup();
    return view;
}

Vector2 PdfDrawingView::ScreenSize() const {
    return {static_cast<float>(std::max(_camera->pixelWidth(), 1)),
            static_cast<float>(std::max(_camera->pixelHeight(), 1))};
}

// Takes a fraction of the page from its top-left corner, y running downwards, and goes through
// world space into the container's local space. In a page rect with x 0, y -800, width 600 and
// height 800, the position (0.5, 0.25) becomes x = 300 and y = -800 + 800 - 200 = -200.
Vector2 PdfDrawingView::PageToLocal(std::int32_t page, const Vector2& pagePosition) const {
    if (page < 1 || page > PageCount()) {
        return {};
    }
    const engine::RectTransform& p = *_viewer->GetPage(page - 1);
    const auto r = p.rect();
    const Vector3 world = p.transform().TransformPoint(
        {r.x + pagePosition.x * r.width, r.y + r.height - pagePosition.y * r.height, 0.0F});
    const Vector3 local = _pages->transform().InverseTransformPoint(world);
    return {local.x, local.y};
}

// The inverse of PageToLocal. The result is not clamped: a point left of the page gives a negative
// x, and one below it a y above 1.
Vector2 PdfDrawingView::LocalToPage(std::int32_t page, const Vector2& local) const {
    if (page < 1 || page > PageCount()) {
        return {};
    }
    const engine::RectTransform& p = *_viewer->GetPage(page - 1);
    const auto r = p.rect();
    // A page that has no size yet would cause a division by zero below.
    if (r.width <= 0 || r.height <= 0) {
        return {};
    }
    const Vector3 at =
        p.transform().InverseTransformPoint(_pages->transform().TransformPoint({local.x, local.y, 0.0F}));
    return {(at.x - r.x) / r.width, (r.y + r.height - at.y) / r.height};
}

// The result is relative to the page container, so a spot on a page keeps its local position while
// the container is scrolled or scaled.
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

// Picks the page nearest in height alone; the horizontal position plays no part. With pages
// spanning 0 to -800 and -820 to -1620, a point at -805 is 5 from the first and 15 from the
// second, so it gives page 1. On a tie the earlier page wins, and a document without pages gives
// 1.
std::int32_t PdfDrawingView::PageAt(const Vector2& screen) const {
    const Vector3 world = _camera->ScreenToWorldPoint({screen.x, screen.y, 0.0F});
    std::int32_t best = 1;
    float bestDistance = INFINITY;
    for (std::int32_t i = 0; i < PageCount(); ++i) {
        const auto corners = _viewer->GetPage(i)->GetWorldCorners();
        float y0 = corners[0].y;
        float y1 = y0;
        for (const auto& c : corners) {
            y0 = std::min(y0, c.y);
            y1 = std::max(y1, c.y);
        }
        const float d = world.y < y0 ? y0 - world.y : (world.y > y1 ? world.y - y1 : 0.0F);
        if (d < bestDistance) {
            bestDistance = d;
            best = i + 1;
        }
    }
    return best;
}

Vector2 PdfDrawingView::GetPagePosition(std::int32_t page, const Vector2& screenFraction) const {
    if (page < 1 || page > PageCount()) {
        return {};
    }
    // The viewer's coordinate calls take the 1-based page as it is, unlike GetPage.
    return _viewer->GetCurrentPdfPageCoordinate(page, screenFraction);
}

Vector2 PdfDrawingView::GetScreenFraction(std::int32_t page, const Vector2& pagePosition) const {
    if (page < 1 || page > PageCount()) {
        return {};
    }
    return _viewer->GetScreenCoordinate(page, pagePosition);
}

void PdfDrawingView::CenterOn(std::int32_t page, const Vector2& pagePosition) {
    if (page >= 1 && page <= PageCount()) {
        _viewer->CenterToPdfPageCoordinate(page, pagePosition);
    }
}

// Wraps the resolver so that each element found also leaves its Guid in `guids`, which
// PlaceClickAreas later uses for areas without further uids. If several Guids resolve to the same
// element, emplace keeps the first. The first page supplies the size, so the document needs at
// least one page.
ClickAreaMap PdfDrawingView::ReadClickAreas(std::string_view xml, const ElementResolver& resolve,
                                            ElementGuids& guids) const {
    const ElementResolver remember = [&](const core::Guid& guid) {
        auto id = resolve(guid);
        if (id) {
            guids.emplace(*id, guid);
        }
        return id;
    };
    const Vector2 size = _viewer->GetPage(0)->sizeDelta();
    return DrawingController::HandleXMLFile(xml, size, size, true, remember);
}

// Clears _hovered together with the list, since it may point to one of the destroyed areas and the
// next Update would call OnPointerExit on it.
void PdfDrawingView::RemoveClickAreas() {
    for (ClickableArea* area : _areas) {
        engine::Destroy(&area->sceneObject());
    }
    _areas.clear();
    _hovered = nullptr;
}

// Replaces whatever was placed before. The returned reference is to the view's own list, so its
// contents change with the next call to this method or RemoveClickAreas.
const std::vector<ClickableArea*>& PdfDrawingView::PlaceClickAreas(const ClickAreaMap& areas,
                                                                   const ElementGuids& guids) {
    RemoveClickAreas();
    engine::RectTransform& first = *_viewer->GetPage(0);
    const Vector2 size = first.sizeDelta();
    for (const auto& [element, list] : areas) {
        // Every overlay of the element stands for the further uids of all its areas, in their order.
        std::vector<core::Guid> ids;
        for (const DrawingClickArea& source : list) {
            for (const std::string& uid : source.ids) {
                const auto guid = core::Guid::TryParse(uid);
                // Texts that are no Guid are left out, and a uid named by several areas of the
                // element is taken once, at its first place.
                if (guid && std::find(ids.begin(), ids.end(), *guid) == ids.end()) {
                    ids.push_back(*guid);
                }
            }
        }
        const auto own = guids.find(element);
        for (const DrawingClickArea& source : list) {
            engine::RectTransform* layout =
                PdfViewerUtils::CreateTopLeftChild("ClickableArea", first.sceneObject());
            if (source.IsLine()) {
                const Vector2 start(source.RelativeLineStart.x * size.x, source.RelativeLineStart.y * size.y);
                const Vector2 end(source.RelativeLineEnd.x * size.x, source.RelativeLineEnd.y * size.y);
                const Vector2 d = end - start;
                // Pivoted at the middle of its left edge, the bar starts at the line's start and
                // turns about it, with half its width on either side.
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
            // The further uids take precedence; the element's own Guid is used only when there are
            // none. With neither, the area is still placed but gets no id here.
            if (!ids.empty()) {
                area->ids = ids;
            } else if (own != guids.end()) {
                area->SetId(own->second);
            }
            layout->sceneObject().AddComponent<FilledRectangleGraphic>()->setColor(area->NormalColor);
            _areas.push_back(area);
        }
    }
    return _areas;
}

// Coasting is stopped first, or the remaining motion would carry the pages away from the top
// again. The horizontal position is kept.
void PdfDrawingView::ScrollToTop() {
    if (auto* drag = _pages->GetComponent<DrawingDrag>()) {
        drag->StopCoasting();
    }
    _pages->setAnchoredPosition({_pages->anchoredPosition().x, 0.0F});
}

// Tests the point in each area's own local space, so a rotated line bar is hit along its real
// shape and not its bounding box. The search runs backwards: where areas overlap, the one placed
// last wins. Edges count as inside.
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

bool PdfDrawingView::PagesCoasting() const {
    const auto* drag = _pages->GetComponent<DrawingDrag>();
    return drag != nullptr && drag->Coasting();
}

// Switching off also ends what is in progress: the hovered area gets its exit call, and a
// remembered press is dropped so that a later release cannot count as a click. Dragging the pages
// stops too.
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
    HandleWheelScroll();
    // Without the pointer tools there are no keys, hover or clicks, but the wheel has already been
    // handled above and still scrolls.
    if (!_pointerTools) {
        return;
    }
    HandleKeys();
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
    // The press is checked before the release, so a quick click with both in one frame is still
    // recognised.
    if (engine::Input::GetMouseButtonDown(0)) {
        _pressedAt = mouse;
    }
    if (engine::Input::GetMouseButtonUp(0) && _pressedAt) {
        // Only the distance between press and release counts, not the path or the time. From (100,
        // 100) to (102, 103) is about 3.6 pixels and a click; to (103, 104) is exactly 5 and no
        // longer one.
        const bool click = (mouse - *_pressedAt).magnitude() < ClickSlop;
        _pressedAt.reset();
        if (click && over != nullptr) {
            // The temporary pointer from lock() keeps the element registry alive until OnClick
            // returns. If the registry is already gone, OnClick receives null for it.
            over->OnClick(_selection.Get(), _fitting.Get(), _elements.lock().get(),
                          _threeDTab ? _threeDTab() : nullptr);
        } else if (click) {
            // Links are looked up only when no click area lies under the pointer, so an area
            // covering a link takes the click.
            const PdfViewer::HyperLink* link =
                _viewer->HyperLinkAt(_camera->ScreenToWorldPoint({mouse.x, mouse.y, 0.0F}));
            if (link != nullptr) {
                _viewer->HyperLinkTriggered(link->Uri);
            }
        }
    }
}

void PdfDrawingView::HandleKeys() {
    if (engine::Input::GetKeyDown(engine::KeyCode::PageDown)) {
        _viewer->JumpToPreviousPage();
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::PageUp)) {
        _viewer->JumpToNextPage();
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::R)) {
        if (engine::Input::GetKey(engine::KeyCode::LeftShift) ||
            engine::Input::GetKey(engine::KeyCode::RightShift)) {
            _viewer->RotateDocumentCounterClockwise();
        } else {
            _viewer->RotateDocumentClockwise();
        }
    }
}

// Scrolls only when a gesture source is set and the sensitivity is positive; a sensitivity of 0
// turns wheel scrolling off.
void PdfDrawingView::HandleWheelScroll() {
    const ISheetGestureSource* source = _gestures;
    if (source == nullptr || _scrollSensitivity <= 0.0F) {
        return;
    }
    const SheetGesture gesture = source->CurrentGesture();
    if (gesture.Zoom == 0.0F || !gesture.ShouldCameraMove) {
        return;
    }
    // The wheel turned towards the user shows what follows: the pages move up.
    const Vector2 at = _pages->anchoredPosition();
    // A Zoom of -1 with a sensitivity of 40 raises y by 40 and so moves the pages up. The position
    // is not limited here.
    _pages->setAnchoredPosition({at.x, at.y - gesture.Zoom * _scrollSensitivity});
}

// Areas only hold their current colour; it is copied to their graphics here, and set only when it
// differs.
void PdfDrawingView::LateUpdate() {
    for (ClickableArea* area : _areas) {
        if (auto* graphic = area->GetComponent<FilledRectangleGraphic>();
            graphic && graphic->color() != area->CurrentColor()) {
            graphic->setColor(area->CurrentColor());
        }
    }
}

}  // namespace qzr::pid
