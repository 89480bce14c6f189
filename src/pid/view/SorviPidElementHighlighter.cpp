#include "pid/view/SorviPidElementHighlighter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "core/time/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/TextGraphic.h"
#include "engine/ui2d/Canvas.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/view/ColorDefinitions.h"
#include "pid/view/FilledRectangle.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidColorController.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidIdContainer.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidTextMarker.h"
#include "pid/view/SorviPidUtilities.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid {

using engine::Input;
using math::types::Vector3;

namespace {

// A filled rectangle drawn while an area is being selected.
class FenceGraphic final : public engine::MeshGraphic {
protected:
    void OnPopulateMesh(engine::VertexHelper& vh) override {
        const auto* rect = GetComponent<engine::RectTransform>();
        const math::types::Rect r = rect != nullptr ? rect->rect() : math::types::Rect();
        AddFilledRectangle(vh, r, color());
    }
};

}  // namespace

core::Event<const SorviPidSelectionChangedEventArgs&>& SorviPidElementHighlighter::OnSelectionChanged() {
    static core::Event<const SorviPidSelectionChangedEventArgs&> event;
    return event;
}

bool SorviPidElementHighlighter::IsCustomAttributeColorModeEnabled() const {
    return _colors != nullptr && _colors->IsEnabled();
}

std::optional<DisplayStyle> SorviPidElementHighlighter::GetCustomAttributeColor(
    const ElementIdentifier& id) const {
    return _colors != nullptr ? _colors->GetColor(id) : std::nullopt;
}

SorviPidElementHighlighter::SorviPidElementHighlighter() : _buffer(ColliderBufferSize, nullptr) {}

SorviPidElementHighlighter::~SorviPidElementHighlighter() = default;

void SorviPidElementHighlighter::SetViewerParts(std::shared_ptr<ISheetPointer> pointer,
                                                std::shared_ptr<const ISorviPidColorController> colors) {
    _pointer = std::move(pointer);
    _colors = std::move(colors);
}

SorviPidView* SorviPidElementHighlighter::View() const {
    if (_view == nullptr) {
        _view = GetComponentInParent<SorviPidView>();
    }
    return _view;
}

SorviPidElementContainer* SorviPidElementHighlighter::Container() const {
    auto* view = View();
    return view != nullptr ? view->ElementContainer : nullptr;
}

bool SorviPidElementHighlighter::HasFocus() const {
    const bool now = !Pointer() || Pointer()->PointerIsOverView();
    return now || _hadFocus;
}

void SorviPidElementHighlighter::Awake() {
    // The view's camera, else the first camera below the nearest ancestor that has one.
    if (auto* view = View(); view != nullptr && view->SorviPidCamera != nullptr) {
        _camera = view->SorviPidCamera;
    }
    for (engine::SceneObject* ancestor = sceneObject().parent(); _camera == nullptr && ancestor != nullptr;
         ancestor = ancestor->parent()) {
        _camera = ancestor->GetComponentInChildren<engine::Camera>();
    }
    engine::RectTransform* fence = engine::Canvas::CreateObject("SelectionFence", sceneObject());
    fence->setAnchorMin({0, 0});
    fence->setAnchorMax({0, 0});
    fence->setPivot({0, 0});
    auto* graphic = fence->sceneObject().AddComponent<FenceGraphic>();
    _fence = fence;
    const math::types::Color over = ColorDefinitions::MouseOverColor();
    graphic->setColor({over.r, over.g, over.b, 0.25F});
    fence->sceneObject().SetActive(false);
}

void SorviPidElementHighlighter::Start() {
    _selectionSubscription = core::ScopedSubscription<const ElementsChangedEventArgs&>(
        DrawingState::OnSelectionChanged(),
        [this](const ElementsChangedEventArgs& e) { ExternalSorviPidSelectionUpdate(e); });
    _colorSubscription = core::ScopedSubscription<const ElementsChangedEventArgs&>(
        DrawingState::OnColorsChanged(),
        [this](const ElementsChangedEventArgs& e) { UpdateElementColors(e); });
    // One frame later the sheet publishes its state again, so the new elements show it.
    const core::OwnerToken token = lifetimeToken();
    core::ExecutionController::StartRoutine(
        [](SorviPidElementHighlighter* self, core::OwnerToken alive) -> core::Routine {
            co_yield nullptr;
            if (!alive.expired() && self->View() != nullptr) {
                self->View()->ApplyState();
            }
        }(this, token));
}

void SorviPidElementHighlighter::OnDestroy() {
    _selectionSubscription.Reset();
    _colorSubscription.Reset();
}

void SorviPidElementHighlighter::LateUpdate() {
    _hadFocus = !Pointer() || Pointer()->PointerIsOverView();
    if (_resetAreaAtEndOfFrame) {
        _resetAreaAtEndOfFrame = false;
        ResetAreaFocus();
    }
}

bool SorviPidElementHighlighter::AdditionSelectionButtonPressed() const {
    return Input::GetKey(AdditionSelectionButton);
}

void SorviPidElementHighlighter::Update() {
    if (PreventUpdate) {
        return;
    }
    const bool focus = HasFocus();
    if (!focus) {
        if (Input::GetMouseButtonDown(0)) {
            _pressStartedWithFocus = false;
        }
        DeselectMouseOverElements();
        return;
    }
    if (Input::GetMouseButtonDown(0)) {
        _pressStartedWithFocus = true;
    }
    if (Input::GetMouseButtonUp(0) && !_pressStartedWithFocus) {
        return;
    }
    const float dt = static_cast<float>(core::Time::DeltaTime());
    _mobileDelay -= dt;
    _areaRefreshTimer -= dt;
    if (Input::touchCount() > 1) {
        _mobileDelay = MobileDelayAfterTwoTouches;
        ClearOnMouseOverHighlight();
    } else if (_mobileDelay > 0.0F) {
        ClearOnMouseOverHighlight();
    }
    // While the text marker draws, the left button draws and selects nothing.
    if (const SorviPidView* view = View();
        view != nullptr && view->TextMarker != nullptr && view->TextMarker->DrawingActive()) {
        ResetAreaFocus();
        return;
    }
    const auto gesture = Pointer() ? Pointer()->CurrentGesture() : ISheetPointer::Gesture::None;
    if (gesture == ISheetPointer::Gesture::Pan || gesture == ISheetPointer::Gesture::Zoom) {
        ResetAreaFocus();
        return;
    }
    PerformHighlighting();
}

void SorviPidElementHighlighter::PerformHighlighting() {
    Vector2 p = GetMousePositionOnCanvas();
    if (Pointer()) {
        if (const std::optional<Vector2> hover = Pointer()->HoverPoint()) {
            p = *hover;
        }
    }
    if (Input::GetMouseButtonDown(0)) {
        _pressOnLinePath = true;
        _areaFocusStart = p;
    }
    if (!Input::GetMouseButton(0) && !Input::GetMouseButtonUp(0) && !Dragging) {
        _areaFocusStart = NeutralPoint;
    }
    std::fill(_buffer.begin(), _buffer.end(), nullptr);
    const int layerMask = 1 << SorviPidLayer;
    bool closestOnly = true;
    if (Dragging) {
        _areaFocusStart = p;
        DeactivateSelectionFence();
        engine::Physics2D::OverlapCircleNonAlloc(p, UiColliderClickHitOffset, _buffer, layerMask);
    } else if (!(_areaFocusStart == NeutralPoint) &&
               (_areaFocusStart - p).magnitude() > MinimalDistanceToStartAreaSelection) {
        UpdateSelectionFence(_areaFocusStart, p);
        if (_areaRefreshTimer > 0.0F) {
            return;
        }
        engine::Physics2D::OverlapAreaNonAlloc(_areaFocusStart, p, _buffer, layerMask, -1.0F, 1.0F);
        _areaRefreshTimer += AreaRefreshRate;
        closestOnly = false;
    } else {
        DeactivateSelectionFence();
        engine::Physics2D::OverlapCircleNonAlloc(p, UiColliderClickHitOffset, _buffer, layerMask);
    }
    const auto picked = GetMouseOverElements(_buffer, closestOnly, p);
    LastMouseOverElements = picked;
    if (Dragging) {
        _pressOnLinePath = false;
        return;
    }
    HandleSelectedElements(picked);
    HandleMouseOverElements(picked);
    _pressOnLinePath = false;
}

std::optional<ElementIdentifier> SorviPidElementHighlighter::Resolve(engine::Collider2D& collider,
                                                                     bool pressOnLinePath) {
    auto* highlighter = collider.GetComponentInParent<SorviPidHighlighter>();
    auto* line = collider.GetComponentInChildren<SorviPidLinePath>();
    if (pressOnLinePath) {
        LastClickedLinePath = line;
        LastClickedLinePathCoordinate = GetMousePositionOnCanvas();
    }
    LastMouseOverLinePath = line;
    if (highlighter == nullptr) {
        return std::nullopt;
    }
    return highlighter->Id();
}

std::unordered_set<ElementIdentifier> SorviPidElementHighlighter::GetMouseOverElements(
    std::span<engine::Collider2D*> buffer, bool closestOnly, const Vector2& p) {
    std::unordered_set<ElementIdentifier> found;
    if (!closestOnly) {
        for (engine::Collider2D* collider : buffer) {
            if (collider == nullptr) {
                break;
            }
            if (auto id = Resolve(*collider, _pressOnLinePath)) {
                found.insert(*id);
            }
        }
        return found;
    }
    float best = UiColliderClickHitOffset + 1.0F;
    engine::Collider2D* closest = nullptr;
    std::optional<ElementIdentifier> chosen;
    for (engine::Collider2D* collider : buffer) {
        if (collider == nullptr) {
            break;
        }
        const math::types::Rect box = collider->bounds();
        const Vector2 nearest(std::clamp(p.x, box.x, box.x + box.width),
                              std::clamp(p.y, box.y, box.y + box.height));
        float d = (nearest - p).magnitude();
        if (auto* edge = dynamic_cast<engine::EdgeCollider2D*>(collider)) {
            const Vector3 q = SorviPidUtilities::GetNearestColliderPoint(*edge, edge->points, p, false);
            d = (Vector2(q.x, q.y) - p).magnitude();
        } else if (auto* polygon = dynamic_cast<engine::PolygonCollider2D*>(collider)) {
            std::vector<Vector2> points = polygon->points;
            points.insert(points.end(), polygon->points.begin(), polygon->points.end());
            const Vector3 q = SorviPidUtilities::GetNearestColliderPoint(*polygon, polygon->points, p, true);
            d = (Vector2(q.x, q.y) - p).magnitude();
        }
        const bool taken = (d < best || SorviPidUtilities::PriorizeLinePathCollider(collider, closest, d)) &&
                           !SorviPidUtilities::PreferLinePath(best, closest, collider);
        if (!taken) {
            continue;
        }
        closest = collider;
        if (auto id = Resolve(*collider, _pressOnLinePath)) {
            chosen = id;
            best = d;
        }
    }
    if (chosen) {
        found.insert(*chosen);
    }
    return found;
}

void SorviPidElementHighlighter::HandleSelectedElements(const std::unordered_set<ElementIdentifier>& picked) {
    if (!Input::GetMouseButtonUp(0)) {
        return;
    }
    auto* view = View();
    if (view == nullptr) {
        return;
    }
    DrawingState& state = view->State();
    const bool addition = AdditionSelectionButtonPressed();
    // Every notification raised from here on, also through the sheet state, tells of the user's pick.
    _picking = true;
    struct EndPick {
        bool& Flag;
        ~EndPick() { Flag = false; }
    } endPick{_picking};
    if (picked.empty() && !addition) {
        ClearCompleteSelection(false);
        return;
    }
    if (picked.size() == 1 && addition && state.CurrentSelection()->contains(*picked.begin())) {
        state.RemoveSelection({*picked.begin()}, true);
        return;
    }
    if (!addition) {
        state.ClearSelection(true);
        ClearOnMouseOverHighlight();
    }
    std::vector<ElementIdentifier> added;
    std::vector<ElementIdentifier> removed;
    for (const ElementIdentifier& id : picked) {
        HandleSelectedElement(id, added, removed);
    }
    if (!added.empty()) {
        state.AppendSelection(added, false);
    }
    if (!removed.empty()) {
        state.RemoveSelection(removed, false);
    }
    TriggerOnSelectionChangedNotification(false);
}

void SorviPidElementHighlighter::HandleSelectedElement(const ElementIdentifier& id,
                                                       std::vector<ElementIdentifier>& added,
                                                       std::vector<ElementIdentifier>& removed) {
    auto* container = Container();
    auto* view = View();
    if (container == nullptr || view == nullptr) {
        return;
    }
    // The element is toggled once, whatever number of parts carry it: every part follows the element.
    const bool select = !view->State().CurrentSelection()->contains(id);
    for (SorviPidHighlighter* part : container->GetSorviPidHighlighter(id)) {
        part->SetMouseOverHighlight(false, true);
        part->SetSelectedVisually(select);
    }
    (select ? added : removed).push_back(id);
}

void SorviPidElementHighlighter::HandleMouseOverElements(
    const std::unordered_set<ElementIdentifier>& picked) {
    if (picked.empty()) {
        DeselectMouseOverElements();
        return;
    }
    auto* view = View();
    const Vector2 fenceSize =
        _fence != nullptr && _fence->sceneObject().activeSelf() ? _fence->sizeDelta() : Vector2(0, 0);
    std::vector<ElementIdentifier> toRemove;
    const bool areaUnderWay = !(_areaFocusStart == NeutralPoint);
    if (!areaUnderWay || fenceSize.x < _fenceSizeLastFrame.x || fenceSize.y < _fenceSizeLastFrame.y) {
        for (const ElementIdentifier& id : OnMouserOverElements) {
            if (!picked.contains(id) &&
                (view == nullptr || !view->State().CurrentSelection()->contains(id))) {
                toRemove.push_back(id);
            }
        }
    }
    _fenceSizeLastFrame = fenceSize;
    std::vector<ElementIdentifier> added;
    for (const ElementIdentifier& id : picked) {
        if (!OnMouserOverElements.contains(id)) {
            added.push_back(id);
        }
    }
    for (const ElementIdentifier& id : toRemove) {
        SwitchMouseOver(id, false, false);
    }
    for (const ElementIdentifier& id : added) {
        HandleMouseOverElement(id, picked.size() == 1);
    }
}

void SorviPidElementHighlighter::HandleMouseOverElement(const ElementIdentifier& id, bool single) {
    if (_currentMouseOver && *_currentMouseOver == id) {
        return;
    }
    auto* view = View();
    if (single && _currentMouseOver &&
        (view == nullptr || !view->State().CurrentSelection()->contains(*_currentMouseOver))) {
        SwitchMouseOver(*_currentMouseOver, false, false);
    }
    if (DeactivateTemporaryOnMobile()) {
        return;
    }
    _currentMouseOver = id;
    SwitchMouseOver(id, true, false);
}

bool SorviPidElementHighlighter::DeactivateTemporaryOnMobile() {
    if (Input::touchCount() >= 2) {
        _mobileDelay = MobileDelayAfterTwoTouches;
        return true;
    }
    return _mobileDelay > 0.0F;
}

void SorviPidElementHighlighter::ExternalSelectionUpdate(const std::vector<ElementIdentifier>& ids, bool) {
    SelectElements({ids.begin(), ids.end()});
}

void SorviPidElementHighlighter::PrintElements(const std::string& message,
                                               const std::unordered_set<ElementIdentifier>& ids) {
    std::string line = message + ": ";
    for (const ElementIdentifier& id : ids) {
        line += id.ToString() + "/";
    }
    core::Logger().Log(line);
}

void SorviPidElementHighlighter::SwitchMouseOver(const ElementIdentifier& id, bool active,
                                                 bool withChildren) {
    if (auto* container = Container()) {
        for (SorviPidHighlighter* part : container->GetSorviPidHighlighter(id)) {
            part->SetMouseOverHighlight(active, withChildren);
        }
    }
    if (!active) {
        OnMouserOverElements.erase(id);
    }
}

void SorviPidElementHighlighter::DeselectMouseOverElements() {
    if (_currentMouseOver) {
        SwitchMouseOver(*_currentMouseOver, false, true);
        _currentMouseOver.reset();
    }
    const auto copy = OnMouserOverElements;
    for (const ElementIdentifier& id : copy) {
        SwitchMouseOver(id, false, true);
    }
}

void SorviPidElementHighlighter::ClearOnMouseOverHighlight() {
    const auto copy = OnMouserOverElements;
    for (const ElementIdentifier& id : copy) {
        SwitchMouseOver(id, false, false);
    }
    _currentMouseOver.reset();
    _resetAreaAtEndOfFrame = true;
}

void SorviPidElementHighlighter::ClearSelectionHighlight(bool immediate) {
    _currentMouseOver.reset();
    if (immediate) {
        ResetAreaFocus();
    } else {
        _resetAreaAtEndOfFrame = true;
    }
}

void SorviPidElementHighlighter::ClearCompleteSelection(bool immediate) {
    _currentMouseOver.reset();
    auto* view = View();
    if (view != nullptr) {
        view->State().ClearSelection(true);
    }
    if (auto* container = Container()) {
        for (SorviPidHighlighter* part : container->GetSorviPidHighlighters()) {
            part->SetMouseOverHighlight(false, true);
        }
    }
    ClearSelectionHighlight(immediate);
    if (view != nullptr) {
        view->State().ClearSelection(true);
    }
    OnMouserOverElements.clear();
    TriggerOnSelectionChangedNotification(immediate);
}

void SorviPidElementHighlighter::ToggleTextmarkerHighlighting() {
    _higlightTextmarker = !_higlightTextmarker;
    if (auto* container = Container()) {
        for (engine::TextGraphic* text : container->AllTexts()) {
            SetColliderEnabled(!_higlightTextmarker, text->sceneObject());
        }
        for (SorviPidLinePath* path : container->AllPaths()) {
            SetColliderEnabled(!_higlightTextmarker, path->sceneObject());
        }
        for (SorviPidLinePath* marker : container->AllTextmarker()) {
            SetColliderEnabled(_higlightTextmarker, marker->sceneObject());
        }
    }
    ClearCompleteSelection(false);
}

void SorviPidElementHighlighter::SetColliderEnabled(bool enabled, engine::SceneObject& object) {
    for (engine::Collider2D* collider : object.GetComponentsInChildren<engine::Collider2D>()) {
        collider->setEnabled(enabled);
    }
}

Vector2 SorviPidElementHighlighter::GetMousePositionOnCanvas() {
    if (_camera == nullptr) {
        Awake();
    }
    if (_camera == nullptr) {
        return NeutralPoint;
    }
    const Vector3 world = _camera->ScreenToWorldPoint(Input::mousePosition());
    return {world.x, world.y};
}

void SorviPidElementHighlighter::UpdateSelectionFence(const Vector2& a, const Vector2& b) {
    if (_fence == nullptr) {
        return;
    }
    if (!_fence->sceneObject().activeSelf()) {
        _fence->sceneObject().SetActive(true);
    }
    _fence->setAnchoredPosition(Vector2::Min(a, b));
    _fence->setSizeDelta({std::abs(b.x - a.x), std::abs(b.y - a.y)});
    if (auto* graphic = _fence->GetComponent<engine::MeshGraphic>()) {
        graphic->SetVerticesDirty();
    }
}

void SorviPidElementHighlighter::DeactivateSelectionFence() {
    if (_fence != nullptr && _fence->sceneObject().activeSelf()) {
        _fence->sceneObject().SetActive(false);
    }
}

void SorviPidElementHighlighter::SetSelectionFenceColor(const math::types::Color& color, bool keepAlpha) {
    if (auto* graphic = _fence != nullptr ? _fence->GetComponent<engine::MeshGraphic>() : nullptr) {
        graphic->setColor({color.r, color.g, color.b, keepAlpha ? graphic->color().a : color.a});
    }
}

void SorviPidElementHighlighter::SelectElements(const std::unordered_set<ElementIdentifier>& ids) {
    if (auto* container = Container()) {
        for (SorviPidHighlighter* part : container->GetSorviPidHighlighters()) {
            part->SetSelectedVisually(ids.contains(part->Id()));
        }
    }
}

void SorviPidElementHighlighter::TriggerOnSelectionChangedNotification(bool evenIfInactive) {
    auto* view = View();
    if (view == nullptr || (!evenIfInactive && !sceneObject().activeInHierarchy())) {
        return;
    }
    OnSelectionChanged().Invoke(
        SorviPidSelectionChangedEventArgs{view->State().CurrentSelection(), view->Drawing(), _picking});
}

void SorviPidElementHighlighter::ExternalSorviPidSelectionUpdate(const ElementsChangedEventArgs& e) {
    auto* view = View();
    if (view == nullptr || !e.Drawing || !view->Drawing() || !e.Drawing->Equals(*view->Drawing())) {
        return;
    }
    SelectElements(e.ChangedElements ? *e.ChangedElements : std::unordered_set<ElementIdentifier>());
    TriggerOnSelectionChangedNotification(false);
}

void SorviPidElementHighlighter::UpdateElementColors(const ElementsChangedEventArgs& e) {
    auto* view = View();
    auto* container = Container();
    if (view == nullptr || container == nullptr || !e.Drawing || !view->Drawing() ||
        !e.Drawing->Equals(*view->Drawing())) {
        return;
    }
    if (e.AllChanged) {
        for (SorviPidHighlighter* part : container->GetSorviPidHighlighters()) {
            part->UpdateColor();
        }
        return;
    }
    if (e.ChangedElements) {
        for (const ElementIdentifier& id : *e.ChangedElements) {
            for (SorviPidHighlighter* part : container->GetSorviPidHighlighter(id)) {
                part->UpdateColor();
            }
        }
    }
}

void SorviPidElementHighlighter::CollectChildren(std::unordered_set<ElementIdentifier>& ids,
                                                 const ElementIdentifier& parent) const {
    auto* container = Container();
    if (container == nullptr) {
        return;
    }
    for (SorviPidLinePath* path : container->GetChildrenPaths(parent)) {
        if (const auto* c = path->GetComponent<SorviPidIdContainer>();
            c != nullptr && ids.insert(c->Id()).second) {
            CollectChildren(ids, c->Id());
        }
    }
    for (engine::TextGraphic* text : container->GetChildrenTexts(parent)) {
        if (const auto* c = text->GetComponent<SorviPidIdContainer>();
            c != nullptr && ids.insert(c->Id()).second) {
            CollectChildren(ids, c->Id());
        }
    }
}

}  // namespace qzr::pid
