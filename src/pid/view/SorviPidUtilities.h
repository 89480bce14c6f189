#pragma once

// Shared functions of the sheet's display elements: text geometry, conversions between sheet space (y down)
// and display space (y up), collider preferences for picking, colour comparison, and the link between a
// display element and the element registry.

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "core/ids/Guid.h"
#include "math/types/Color.h"
#include "math/types/Rect.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"
#include "model/ids/ElementIdentifier.h"
#include "pid/repositories/ExtendedDrawingElement.h"
#include "pid/vector/Elements.h"

namespace qzr::model::elements {
class MasterElementStorage;
}
namespace qzr::engine {
class Collider2D;
class Component;
class RectTransform;
class SceneObject;
class TextGraphic;
}  // namespace qzr::engine

namespace qzr::pid {

class SorviPidElementStorage;
class SorviPidSketchElementStorage;
class SorviPidIdContainer;

using math::types::Vector2;
using model::elements::ElementIdentifier;

// The element stores the sheets share: those of one element registry, handed on by the P&ID installer
// (none when the registry is gone or none was given). A copy refers to the same registry.
class SorviPidStores {
public:
    SorviPidStores() = default;
    explicit SorviPidStores(std::weak_ptr<model::elements::MasterElementStorage> master)
        : _master(std::move(master)) {}

    // The registry (null while there is none); valid while its installation holds it.
    model::elements::MasterElementStorage* Master() const;
    // The registry's P&ID store and P&ID sketch store (null while there is no registry).
    SorviPidElementStorage* Elements() const;
    SorviPidSketchElementStorage* SketchElements() const;

    // The uid of a sheet or sketch element (empty for other sources and unknown ids).
    core::Guid GetUid(const ElementIdentifier& id) const;
    // The element of a uid on `drawing`, in the sheet store first, then the sketch store.
    ElementIdentifier GetId(const core::Guid& guid, const std::shared_ptr<DrawingElement>& drawing) const;
    // Gives the display element's id container the ids of `element`: its uid's element (a new sketch
    // element of the sheet for a uid the registry does not know) and its parent's.
    void SetIds(const Lintava::Element& element, SorviPidIdContainer& c,
                const std::shared_ptr<DrawingElement>& drawing) const;

private:
    ElementIdentifier IdentifierOrNewSketchElement(const core::Guid& uid,
                                                   const std::shared_ptr<DrawingElement>& drawing) const;

    std::weak_ptr<model::elements::MasterElementStorage> _master;
};

class SorviPidUtilities {
public:
    static constexpr float _preferLineHighlightDistance = 1.0F;

    // Text geometry.
    static Vector2 GetTextPosition(const Lintava::Text& text);
    static Vector2 TransformVertex(const Lintava::NTransform& t, const Vector2& v);
    static float CalculateRotation(const Lintava::NTransform& nt);
    static void HandleRotatedText(engine::SceneObject& go, float rotation);
    static bool IsHorizontalText(const engine::SceneObject& existingText);
    static Vector2 CalculateVerticalTextOffset(const engine::SceneObject& text, float verticalOffset);
    static float GetPreferedWidth(engine::TextGraphic& text);
    static void FitTextSize(engine::RectTransform& textUi);
    // The width the comment lines are laid out with: each character's advance at the text's size, a
    // tenth of it, summed; a character the font lacks adds nothing.
    static float CalculateWidthOfText(engine::TextGraphic& text);

    // Points and bounds.
    static Vector2 ConvertPoint(const Lintava::Point& point, const std::optional<Vector2>& offset);
    static void GetBorders(const std::vector<Vector2>& coordinates, float& minX, float& minY, float& maxX,
                           float& maxY);
    static Vector2 SceneToSvgVertex(const Vector2& v, float svgHeight);
    // Bottom left, top left, top right, bottom right.
    using Corners = std::array<math::types::Vector3, 4>;
    static math::types::Rect RectFromWorldCorners(const Corners& worldCorners);
    static void ExpandWorldCornerBounds(const engine::RectTransform& transform, Corners& elementBounds,
                                        Corners& cumulatedBounds);
    // The bounds of the display elements given to it, the first one starting them (so no sheet is clipped
    // by a fixed start); as RectFromWorldCorners, none before any element was given.
    class WorldBounds {
    public:
        // An element without a RectTransform adds nothing.
        void Add(const engine::Component& element);
        std::optional<math::types::Rect> Rect() const;

    private:
        Corners _cumulated{};
        Corners _corners{};
        bool _any = false;
    };

    // Picking: a line path's collider wins over a text's box when they are less than a unit apart.
    static bool PreferLinePath(float distanceToMouseOverElement, const engine::Collider2D* closestCollider,
                               const engine::Collider2D* collider);
    static bool PriorizeLinePathCollider(const engine::Collider2D* currentCollider,
                                         const engine::Collider2D* closestCollider, float distanceToElement);
    static math::types::Vector3 GetNearestColliderPoint(const engine::Collider2D& c,
                                                        const std::vector<Vector2>& colliderPoints,
                                                        const Vector2& rootPoint, bool polygonCollider);
    static Vector2 ClosestPointOnLine(const Vector2& vA, const Vector2& vB, const Vector2& vPoint);

    // Colours.
    static math::types::Color ConvertColor(const Lintava::Color& color);
    static bool ColorsNearlyEqual(const math::types::Color& color1, const math::types::Color& color2,
                                  float allowedOffset);
    static void SetElementColor(engine::SceneObject& gameObject, const math::types::Color& color);

    // Identity (the ids themselves come from the sheets' stores, `SorviPidStores`).
    static void RemoveHighlighter(engine::SceneObject& pathOrText);
};

}  // namespace qzr::pid
