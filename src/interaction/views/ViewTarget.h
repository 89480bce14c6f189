#pragma once

// The view something the user adds belongs to: the 3D model view, a 3D sketch, a P&ID sheet or a page of
// the document viewer. What the libraries above need of such a view without knowing how it draws: its
// kind, the conversion between screen pixels and its own coordinates, bringing it to the front, showing
// one of its points and its saved form. The markups' targets implement it; the libraries that place
// their own things in a view make and read targets through the IViewTargetFactory that the program
// registers in the instance locator.

#include <cstdint>
#include <functional>
#include <memory>

#include "core/json/OrderedJsonFwd.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"

namespace qzr::engine {
class SceneObject;
}

namespace qzr::interaction {

enum class TargetType : std::int32_t {
    Undefined = 0,
    ThreeD = 1,
    Sketch = 2,
    SorviPid = 3,
    DocumentPdf = 4,
    DrawingPdf = 5,
    DrawingSvg = 6,
    Photo = 7,
    Screenshot = 8,
};

// "ThreeD", "SorviPid", ...: the kind's own name.
const char* TargetTypeName(TargetType type);

class IViewTarget {
public:
    virtual ~IViewTarget() = default;

    virtual TargetType Type() const = 0;
    // Screen pixels (origin bottom left, y up) to the view's own coordinates and back.
    virtual math::types::Vector3 ConvertScreenToTargetCoordinate(
        const math::types::Vector2& screen) const = 0;
    virtual math::types::Vector2 ConvertTargetToScreenCoordinate(const math::types::Vector3& point) const = 0;
    // Brings the view to the front and calls back once it is shown; never when it cannot.
    virtual void ChangeTarget(std::function<void()> success) = 0;
    // Moves a flat view so that a point of its own coordinates lies in its middle, keeping its zoom. The
    // 3D views are fitted by the camera instead and do nothing here.
    virtual void CenterOnTargetCoordinate(const math::types::Vector3&) {}
    // Whether the view is the one the window shows now.
    virtual bool IsInFront() const { return true; }
    // Puts a drawing into the view: its objects go under `container`, drawn by the view's camera.
    virtual void MoveContainer(engine::SceneObject& container) = 0;
    // The saved form: the persisted target object with "Type" written last.
    virtual core::OrderedJson CreatePersistenceTarget() const = 0;
};

using ViewTargetPtr = std::shared_ptr<IViewTarget>;

class IViewTargetFactory {
public:
    virtual ~IViewTargetFactory() = default;
    // The target of the view a tab of the given kind (TabViewType) shows now, or null for a tab kind
    // without one.
    virtual ViewTargetPtr CreateForTab(std::int32_t tabViewType) = 0;
    // A saved target object. FormatError without "Type", ArgumentError "Unknown Target: ..." for a kind
    // this program does not know.
    virtual ViewTargetPtr FromPersistence(const core::OrderedJson& json) = 0;
};

}  // namespace qzr::interaction
