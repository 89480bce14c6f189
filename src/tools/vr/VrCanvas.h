#pragma once

// The VR canvas: flat panels standing in the 3D scene (the VR menus, their texts and the UI cursor's
// place), which the gaze or a hand controller points at. A panel is a rectangle of the given size in its
// own plane, centred on its position and facing along its rotation's forward; its buttons are areas of it
// in panel units (x right, y up, from the centre). The window draws the panels into each eye's picture.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "math/types/Quaternion.h"
#include "math/types/Ray.h"
#include "math/types/Rect.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"

namespace qzr::tools::vr {

// A ring sector about the panel's centre, where the items of a radial menu stand: angles in degrees
// clockwise from straight up, radii in panel units. A full turn without an inner radius is a disc.
struct RingSector {
    float StartDegrees = 0.0F;
    float SpanDegrees = 360.0F;
    float InnerRadius = 0.0F;
    float OuterRadius = 0.0F;

    bool Contains(const math::types::Vector2& point) const;
    // Halfway round and halfway out, where the item's text stands (the centre of a disc).
    math::types::Vector2 Middle() const;
    // `count` sectors making up the ring between the radii, the first centred straight up, then clockwise.
    static std::vector<RingSector> Ring(std::size_t count, float innerRadius, float outerRadius);
};

struct VrButton {
    std::string Name;
    std::string Text;
    // The button's rectangle; for an item of a radial menu the square round its ring.
    math::types::Rect Area;
    std::optional<RingSector> Sector;
    bool Active = true;
    std::function<void()> OnClick;
    std::function<void()> OnPointerEnter;
    std::function<void()> OnPointerExit;
    // While the pointer rests on it, and while it is pressed.
    bool Hovered = false;
    bool Pressed = false;

    // Whether a point of the panel lies on the button: in its sector, or else in its rectangle.
    bool Contains(const math::types::Vector2& point) const;
};

class VrPanel {
public:
    explicit VrPanel(std::string name) : Name(std::move(name)) {}

    std::string Name;
    bool Active = false;
    math::types::Vector3 Position;
    math::types::Quaternion Rotation = math::types::Quaternion::identity;
    // Width and height in panel units, and the size of a unit in model units.
    math::types::Vector2 Size{1.0F, 1.0F};
    float Scale = 1.0F;
    // The layer the pointer's layer mask selects it by (0 to 31).
    std::int32_t Layer = UiLayer;
    static constexpr std::int32_t UiLayer = 5;
    // Whether a layer mask (bit i: layer i) takes in `layer`.
    static bool InMask(std::int32_t mask, std::int32_t layer) {
        return layer >= 0 && layer < 32 && ((static_cast<std::uint32_t>(mask) >> layer) & 1U) != 0;
    }
    // The panel's text, shown above its buttons.
    std::string Text;
    std::vector<std::unique_ptr<VrButton>> Buttons;

    VrButton& AddButton(std::string name, std::string text, const math::types::Rect& area);
    // An item of a radial menu round the panel's centre.
    VrButton& AddRadialButton(std::string name, std::string text, const RingSector& sector);
    // The text stands in the middle of the panel when no active button covers it, else along its top
    // edge (the label of a radial menu in the ring's hole, or above the button that opens it).
    bool TextInCentre() const;
    VrButton* FindButton(const std::string& name) const;
    // The world position of a point of the panel (panel units from its centre).
    math::types::Vector3 WorldPoint(const math::types::Vector2& local) const;

    struct Hit {
        float Distance = 0.0F;
        math::types::Vector3 Location;
        math::types::Vector3 Normal;
        VrPanel* Panel = nullptr;
        // The active button under the point, if any.
        VrButton* Button = nullptr;
    };
    // Where the ray meets the active panel within its rectangle, from its front or back.
    std::optional<Hit> Raycast(const math::types::Ray& ray);
};

class VrCanvas {
public:
    VrPanel& Add(std::string name);
    void Remove(const VrPanel* panel);
    const std::vector<std::unique_ptr<VrPanel>>& Panels() const { return _panels; }
    // The nearest hit over the active panels on the layers of `layerMask` (bit i: layer i).
    std::optional<VrPanel::Hit> Raycast(const math::types::Ray& ray, std::int32_t layerMask = -1);

private:
    std::vector<std::unique_ptr<VrPanel>> _panels;
};

}  // namespace qzr::tools::vr
