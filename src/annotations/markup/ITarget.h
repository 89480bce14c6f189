#pragma once

// The view a markup belongs to. A target remembers where its view looked when the markup was made, brings
// that view back when the markup opens, holds it while the markup is edited, and converts positions
// between the screen (pixels, origin bottom left, y up), the drawing canvas, its own coordinates (in
// which the strokes are kept) and the coordinates of the saved markup.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "annotations/markup/Style.h"
#include "core/messages/Event.h"
#include "interaction/views/ViewTarget.h"
#include "math/algebra/Vector3D.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"

namespace qzr::engine {
class SceneObject;
}

namespace qzr::annotations {

// What targets reach of the rest of the program (Targets.h).
struct TargetEnvironment;
using TargetEnvironmentPtr = std::shared_ptr<const TargetEnvironment>;

// The kinds of view, shared with the libraries that place their own things in a view.
using interaction::TargetType;

// The picture a markup's preview is taken of.
enum class ScreenshotRenderMode : std::int32_t { ThreeD = 1, SorviPid = 2, Pdf = 3 };

// A dotted version number of the program that wrote a markup (two to four parts).
struct ViewerVersion {
    std::vector<std::int32_t> Parts;
    std::int32_t Major() const { return Parts.empty() ? 0 : Parts.front(); }
    // FormatError unless two to four non-negative whole numbers separated by dots.
    static ViewerVersion Parse(const std::string& text);
};

class ITarget : public interaction::IViewTarget {
public:
    // 1: the drawing lies on the screen (pixels about the screen centre); 2: in the view's world.
    virtual std::int32_t CanvasMode() const = 0;
    virtual std::optional<ScreenshotRenderMode> ScreenshotTarget() const = 0;
    // Raised after the target moved its view, so that everything drawn through it is drawn again.
    core::Event<> RequireRedraw;

    virtual math::types::Vector2 ConvertScreenToCanvasPosition(const math::types::Vector2& screen) const = 0;
    // The inverse of ConvertScreenToCanvasPosition.
    virtual math::types::Vector2 ConvertCanvasToScreenPosition(const math::types::Vector2& canvas) const = 0;
    // Target points of one stroke as canvas positions, as ConvertTargetToScreenCoordinate and then
    // ConvertScreenToCanvasPosition give them point by point (a target may look its view up once).
    virtual void ConvertTargetToCanvasPositions(const std::vector<math::types::Vector3>& points,
                                                std::vector<math::types::Vector2>& canvas) const {
        canvas.clear();
        canvas.reserve(points.size());
        for (const math::types::Vector3& point : points) {
            canvas.push_back(ConvertScreenToCanvasPosition(ConvertTargetToScreenCoordinate(point)));
        }
    }
    virtual math::Vector3D ConvertTargetToPersistenceCoordinate(const math::types::Vector3& point) const = 0;
    virtual math::types::Vector3 ConvertPersistenceToTargetCoordinate(
        const math::Vector3D& point, const std::optional<ViewerVersion>& version) = 0;
    // From render sizes to canvas units.
    virtual float CalculateSizeScale() const = 0;

    virtual void HandleMarkupOpening() = 0;
    virtual void HandleMarkupClosed() = 0;
    virtual void HandleMarkupApplying(bool anyChanges) = 0;
    virtual void HandleUpdate() = 0;

    virtual bool EqualGroup(const ITarget& other) const = 0;
    virtual std::int32_t GetGroupHashcode() const = 0;
    virtual bool IsConvertible(const ITarget& other) const = 0;
    // ArgumentError "Target is not compatible" unless IsConvertible.
    virtual std::shared_ptr<ITarget> ConvertTarget(const ITarget& other) const = 0;
    virtual math::types::Vector3 UpgradeTargetCoordinate(const math::types::Vector3& point) const = 0;
    virtual RenderCommandList Upgrade(const RenderCommandList& commands) = 0;
    // The stored points still follow the scheme of an older program (converted when the markup opens).
    virtual bool RequiresUpgrade() const { return false; }
    // What the target reaches of the rest of the program (cameras, sheets, tabs); the targets made from
    // this one (copies, conversions) are given the same. None: the target needs nothing of it.
    virtual TargetEnvironmentPtr Environment() const { return nullptr; }
};

}  // namespace qzr::annotations
