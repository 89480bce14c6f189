#pragma once

// Picking on one sheet: each frame the display elements under or around the pointer are found through
// their 2D colliders, the element under the pointer shows the mouse-over colour, a left-button release
// selects or (with the addition key) toggles elements, and a drag draws the selection fence for an area
// selection. Selections made elsewhere reach the sheet through its state's selection event.

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/messages/Event.h"
#include "engine/input/KeyCode.h"
#include "engine/scene/Component.h"
#include "math/types/Color.h"
#include "math/types/Vector2.h"
#include "model/ids/ElementIdentifier.h"
#include "pid/repositories/DisplayStyle.h"
#include "pid/repositories/DrawingState.h"

namespace qzr::engine {
class Camera;
class Collider2D;
class RectTransform;
class SceneObject;
}  // namespace qzr::engine

namespace qzr::pid {

class ISorviPidColorController;
class SorviPidElementContainer;
class SorviPidLinePath;
class SorviPidView;

using math::types::Vector2;
using model::elements::ElementIdentifier;

struct SorviPidSelectionChangedEventArgs {
    std::shared_ptr<const DrawingState::Selection> SelectedObjects;
    std::shared_ptr<DrawingElement> SorviPid;
    // Raised for a pick of the user on the sheet (a left-button release), not for a selection made
    // elsewhere that the sheet shows.
    bool Picked = false;
};

// Whether the pointer is over the sheet's view and which gesture moves it; the 3D view's gesture
// controller answers in the running program.
class ISheetPointer {
public:
    enum class Gesture { None, Pan, Zoom };
    virtual ~ISheetPointer() = default;
    virtual bool PointerIsOverView() const = 0;
    virtual Gesture CurrentGesture() const = 0;
    // Where the pointer is looked under instead of the pointer itself, while this gives a point (the end
    // of the leader line of a symbol being placed).
    virtual std::optional<Vector2> HoverPoint() const { return std::nullopt; }
};

class SorviPidElementHighlighter final : public engine::Component {
public:
    static constexpr std::size_t ColliderBufferSize = 50'000;
    static constexpr float MobileDelayAfterTwoTouches = 0.5F;
    static constexpr float AreaRefreshRate = 0.0F;
    static inline const Vector2 NeutralPoint{-9999.0F, -9999.0F};
    // The layer of every sheet object and pickable sheet collider: one no other part of the scene uses (the
    // model's geometry has its own), so that only the sheet camera draws sheets.
    static constexpr int SorviPidLayer = 10;

    SorviPidElementHighlighter();
    ~SorviPidElementHighlighter() override;

    // The viewer's pointer (none: the pointer always counts as over the sheet) and its colouring by a
    // custom attribute (none: the sheet keeps its own colours).
    void SetViewerParts(std::shared_ptr<ISheetPointer> pointer,
                        std::shared_ptr<const ISorviPidColorController> colors);

    static core::Event<const SorviPidSelectionChangedEventArgs&>& OnSelectionChanged();

    engine::KeyCode AdditionSelectionButton = engine::KeyCode::LeftControl;
    float MinimalDistanceToStartAreaSelection = 7.0F;
    float UiColliderClickHitOffset = 10.0F;
    bool PreventUpdate = false;
    bool Dragging = false;
    std::unordered_set<ElementIdentifier> OnMouserOverElements;
    std::unordered_set<ElementIdentifier> LastMouseOverElements;
    SorviPidLinePath* LastClickedLinePath = nullptr;
    Vector2 LastClickedLinePathCoordinate;
    SorviPidLinePath* LastMouseOverLinePath = nullptr;

    SorviPidView* View() const;
    SorviPidElementContainer* Container() const;
    bool HasFocus() const;
    bool HiglightTextmarker() const { return _higlightTextmarker; }
    engine::RectTransform* SelectionFence() const { return _fence; }
    const Vector2& AreaFocusStart() const { return _areaFocusStart; }

    void ClearCompleteSelection(bool immediate);
    void ToggleTextmarkerHighlighting();
    void ResetAreaFocus() { _areaFocusStart = NeutralPoint; }
    Vector2 GetMousePositionOnCanvas();
    void UpdateSelectionFence(const Vector2& start, const Vector2& end);
    void DeactivateSelectionFence();
    void SetSelectionFenceColor(const math::types::Color& color, bool keepAlpha);
    std::unordered_set<ElementIdentifier> GetMouseOverElements(std::span<engine::Collider2D*> buffer,
                                                               bool closestOnly, const Vector2& p);
    void SelectElements(const std::unordered_set<ElementIdentifier>& ids);
    // Marks exactly these elements as selected, as SelectElements does.
    void ExternalSelectionUpdate(const std::vector<ElementIdentifier>& ids, bool unused);
    // With two or more touches the mouse-over rests for a while; true while it rests.
    bool DeactivateTemporaryOnMobile();
    // One log line: the message, then each element followed by a slash.
    static void PrintElements(const std::string& message, const std::unordered_set<ElementIdentifier>& ids);
    void TriggerOnSelectionChangedNotification(bool evenIfInactive);
    bool AdditionSelectionButtonPressed() const;
    // The colour controller of the sheets (in the service locator) is there and colours by a custom
    // attribute.
    bool IsCustomAttributeColorModeEnabled() const;
    // The controller's style of the element; none without a controller or a colour.
    std::optional<DisplayStyle> GetCustomAttributeColor(const ElementIdentifier& id) const;
    static void SetColliderEnabled(bool enabled, engine::SceneObject& object);
    void CollectChildren(std::unordered_set<ElementIdentifier>& ids, const ElementIdentifier& parent) const;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    ISheetPointer* Pointer() const { return _pointer.get(); }

    std::shared_ptr<ISheetPointer> _pointer;
    std::shared_ptr<const ISorviPidColorController> _colors;
    void PerformHighlighting();
    void HandleSelectedElements(const std::unordered_set<ElementIdentifier>& picked);
    void HandleSelectedElement(const ElementIdentifier& id, std::vector<ElementIdentifier>& added,
                               std::vector<ElementIdentifier>& removed);
    void HandleMouseOverElements(const std::unordered_set<ElementIdentifier>& picked);
    void HandleMouseOverElement(const ElementIdentifier& id, bool single);
    void DeselectMouseOverElements();
    void ClearOnMouseOverHighlight();
    void ClearSelectionHighlight(bool immediate);
    void SwitchMouseOver(const ElementIdentifier& id, bool active, bool withChildren);
    std::optional<ElementIdentifier> Resolve(engine::Collider2D& collider, bool pressOnLinePath);
    void ExternalSorviPidSelectionUpdate(const ElementsChangedEventArgs& e);
    void UpdateElementColors(const ElementsChangedEventArgs& e);

    mutable SorviPidView* _view = nullptr;
    engine::Camera* _camera = nullptr;
    engine::RectTransform* _fence = nullptr;
    std::vector<engine::Collider2D*> _buffer;
    Vector2 _areaFocusStart = NeutralPoint;
    Vector2 _fenceSizeLastFrame;
    float _areaRefreshTimer = 0.0F;
    float _mobileDelay = 0.5F;
    std::optional<ElementIdentifier> _currentMouseOver;
    bool _hadFocus = false;
    bool _pressStartedWithFocus = false;
    bool _pressOnLinePath = false;
    bool _higlightTextmarker = false;
    bool _resetAreaAtEndOfFrame = false;
    bool _picking = false;
    core::ScopedSubscription<const ElementsChangedEventArgs&> _selectionSubscription;
    core::ScopedSubscription<const ElementsChangedEventArgs&> _colorSubscription;
};

}  // namespace qzr::pid
