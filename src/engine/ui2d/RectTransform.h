#pragma once

// The placement of a 2D content object inside its parent's rectangle: anchors (fractions of the parent's
// rectangle), a pivot (a fraction of the object's own rectangle), the anchored position (the pivot's offset
// from the anchor point) and the size (sizeDelta: what the object adds to the span between its anchors).
// Scale and rotation stay on the object's Transform. The component writes the Transform's local position
// whenever a value or the parent's rectangle changes, so drawing and picking go through the ordinary
// scene maths.

#include <array>

#include "engine/scene/Component.h"
#include "math/types/Rect.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"

namespace qzr::engine {

class RectTransform : public Component {
public:
    using Vector2 = math::types::Vector2;

    // Takes the object's present local position as its anchored position, so adding it moves nothing.
    RectTransform();

    const Vector2& anchorMin() const { return _anchorMin; }
    void setAnchorMin(const Vector2& value);
    const Vector2& anchorMax() const { return _anchorMax; }
    void setAnchorMax(const Vector2& value);
    const Vector2& pivot() const { return _pivot; }
    void setPivot(const Vector2& value);
    const Vector2& anchoredPosition() const { return _anchoredPosition; }
    void setAnchoredPosition(const Vector2& value);
    const Vector2& sizeDelta() const { return _sizeDelta; }
    void setSizeDelta(const Vector2& value);

    // The rectangle in the object's own space: its pivot sits at the origin.
    math::types::Rect rect() const;
    // Sets sizeDelta so that the rectangle gets this size with the current anchors.
    void SetSizeWithCurrentAnchors(const Vector2& size);

    // Scale and rotation (degrees about z) of the Transform.
    Vector2 localScale() const;
    void setLocalScale(const Vector2& value);
    float localRotation() const;
    void setLocalRotation(float degrees);

    // The rectangle of the parent's RectTransform, or none at a root.
    RectTransform* parentRect() const;
    // Corners of the rectangle in the world: bottom left, top left, top right, bottom right.
    std::array<math::types::Vector3, 4> GetWorldCorners() const;
    // A world point in the object's own space (z dropped).
    Vector2 WorldToLocal(const math::types::Vector3& world) const;

    // Writes the local position from the values and refreshes the children, whose rectangles may span
    // this one's.
    void Apply();

protected:
    // The object keeps the local position its new parent gave it: that becomes its anchored position, so a
    // later layout under the new parent's rectangle does not move it.
    void OnTransformParentChanged() override;

private:
    Vector2 AnchorPoint() const;

    Vector2 _anchorMin{0.5F, 0.5F};
    Vector2 _anchorMax{0.5F, 0.5F};
    Vector2 _pivot{0.5F, 0.5F};
    Vector2 _anchoredPosition{0.0F, 0.0F};
    Vector2 _sizeDelta{100.0F, 100.0F};
};

}  // namespace qzr::engine
