#pragma once

// What the handles and modifier targets need of the open sketch: the scene camera, the sketch cursor
// (its snap position, its visibility and its queue of per-frame operations), the handle drawer, the
// view's minimap and undo history, and screen updates. The sketch view implements it.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/messages/Lifetime.h"
#include "math/types/Ray.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"

namespace qzr::sketches::items {
class SketchItem;
}

namespace qzr::sketches::modifiers {

class SketchItemModifier;

// The cursor's list of modifier steps, run once per frame after the cursor has updated the hovered
// element and the snap position, so that a step's snapping decision and snap point belong to one frame.
// A step is queued at most once per frame (known by its handle and its kind); a step whose handle is gone
// is skipped.
class ModifierOperations {
public:
    enum class Kind : std::uint8_t { Move, FinishMove, Scale, FinishScale };

    // False when the same step of the same handle is already queued.
    bool Enqueue(const SketchItemModifier& owner, Kind kind, core::OwnerToken lifetime,
                 std::function<void()> step);
    bool IsQueued(const SketchItemModifier& owner, Kind kind) const;
    // Runs the queued steps in order; steps queued meanwhile wait for the next run.
    void Run();
    bool Empty() const { return _queue.empty(); }

private:
    struct Entry {
        const SketchItemModifier* Owner;
        Kind What;
        core::OwnerToken Lifetime;
        std::function<void()> Step;
    };
    std::vector<Entry> _queue;
};

class IModifierEnvironment {
public:
    virtual ~IModifierEnvironment() = default;

    // The scene camera's ray through a screen point (pixels); none without a scene camera.
    virtual std::optional<math::types::Ray> PointerRay(const math::types::Vector2& screenPoint) const = 0;
    // A world point on the screen: x and y in pixels, z the depth in front of the camera.
    virtual math::types::Vector3 WorldToScreenPoint(const math::types::Vector3& point) const = 0;
    // One centimetre on the screen.
    virtual float IgnoreSnappingDistancePixels() const = 0;

    // The sketch cursor.
    virtual bool CursorVisible() const = 0;
    virtual math::types::Vector3 SnapPosition() const = 0;
    // The normal of the surface under the cursor.
    virtual math::types::Vector3 SnapNormal() const { return math::types::Vector3::up; }
    virtual void SetCurrentPositioner(SketchItemModifier* modifier) = 0;
    virtual ModifierOperations& Operations() = 0;
    virtual bool EscapeHeld() const = 0;
    // Either Ctrl key is held.
    virtual bool ControlHeld() const { return false; }

    // Whether the item has a drawn shape on its object or below it; drags of items without do nothing.
    virtual bool HasRenderInformation(const items::SketchItem& item) const = 0;

    // The handle drawer: show or hide every handle of the selection, and place them again.
    virtual void SetHandlesVisible(bool visible) = 0;
    virtual void RepositionHandles(items::SketchItem& item) = 0;
    // Destroys every handle and draws the handles of the edit mode for the item again (none for an item
    // that is gone).
    virtual void RestoreHandles(items::SketchItem& /*item*/) {}
    // The first sketch item of the selection; none without one.
    virtual items::SketchItem* FirstSelectedItem() const { return nullptr; }
    // Destroys every handle and lets the view handle its selection again: the box and the handles of what
    // is selected now.
    virtual void HandleSketchSelection() {}

    // The open view's minimap around a handle drag: its setting is stored at the drag's start, the map is
    // hidden meanwhile and the stored setting comes back at the end or on a cancel.
    virtual void UpdateSettingValues() {}
    virtual void HideMinimap() = 0;
    virtual void RestoreMinimap() = 0;
    // One undo step holding the item's state after the change.
    virtual void RecordChange(items::SketchItem& item) = 0;
    virtual void RequestResponsiveUpdate() = 0;
};

}  // namespace qzr::sketches::modifiers
