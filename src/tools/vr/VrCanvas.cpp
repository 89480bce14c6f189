/*
 * Turns a pointing ray into a hit on a flat panel and the button under it. VrCanvas::Raycast asks
 * the panels its mask takes in, VrPanel::Raycast carries the ray into the panel's plane and units,
 * and the button tests that point against its sector or rectangle. The canvas owns its panels and
 * they own their buttons through unique_ptr, so references handed out stay valid while the lists
 * grow and end when the panel is removed.
 */
#include "tools/vr/VrCanvas.h"

#include <algorithm>
#include <cmath>

namespace qzr::tools::vr {

using math::types::Vector2;
using math::types::Vector3;

VrButton& VrPanel::AddButton(std::string name, std::string text, const math::types::Rect& area) {
    auto button = std::make_unique<VrButton>();
    button->Name = std::move(name);
    button->Text = std::move(text);
    button->Area = area;
    Buttons.push_back(std::move(button));
    return *Buttons.back();
}

namespace {

constexpr float kDegrees = 180.0F / 3.14159265358979F;

}  // namespace

bool RingSector::Contains(const Vector2& point) const {
    const float radius = point.magnitude();
    if (radius < InnerRadius || radius > OuterRadius) {
        return false;
    }
    if (SpanDegrees >= 360.0F) {
        return true;
    }
    // Clockwise from straight up.
    const float angle = std::atan2(point.x, point.y) * kDegrees;
    // atan2 gives -180 to 180, so the difference can be negative, and fmod keeps its sign; adding
    // a turn and folding again brings it into one turn from 0. For a sector from -45 spanning 90,
    // a point at -30 gives 15 and lies inside, one at -90 gives 315 and lies outside.
    const float along = std::fmod(std::fmod(angle - StartDegrees, 360.0F) + 360.0F, 360.0F);
    return along <= SpanDegrees;
}

Vector2 RingSector::Middle() const {
    if (InnerRadius <= 0.0F && SpanDegrees >= 360.0F) {
        return Vector2::zero;
    }
    const float angle = (StartDegrees + SpanDegrees / 2.0F) / kDegrees;
    const float radius = (InnerRadius + OuterRadius) / 2.0F;
    return {radius * std::sin(angle), radius * std::cos(angle)};
}

std::vector<RingSector> RingSector::Ring(std::size_t count, float innerRadius, float outerRadius) {
    std::vector<RingSector> sectors;
    if (count == 0) {
        return sectors;
    }
    const float span = 360.0F / static_cast<float>(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Backing off half a span centres the first sector at the top: a count of 4 gives starts
        // of -45, 45, 135 and 225.
        sectors.push_back({-span / 2.0F + span * static_cast<float>(i), span, innerRadius, outerRadius});
    }
    return sectors;
}

bool VrButton::Contains(const Vector2& point) const {
    return Sector ? Sector->Contains(point) : Area.Contains(point);
}

VrButton& VrPanel::AddRadialButton(std::string name, std::string text, const RingSector& sector) {
    const float r = sector.OuterRadius;
    VrButton& button =
        AddButton(std::move(name), std::move(text), math::types::Rect(-r, -r, 2.0F * r, 2.0F * r));
    // Once the sector is set, hits are tested against it and no longer against the square.
    button.Sector = sector;
    return button;
}

bool VrPanel::TextInCentre() const {
    return std::none_of(Buttons.begin(), Buttons.end(),
                        [](const auto& button) { return button->Active && button->Contains(Vector2::zero); });
}

VrButton* VrPanel::FindButton(const std::string& name) const {
    for (const auto& button : Buttons) {
        if (button->Name == name) {
            return button.get();
        }
    }
    return nullptr;
}

Vector3 VrPanel::WorldPoint(const Vector2& local) const {
    return Position + Rotation * Vector3(local.x * Scale, local.y * Scale, 0.0F);
}

std::optional<VrPanel::Hit> VrPanel::Raycast(const math::types::Ray& ray) {
    if (!Active || Scale <= 0.0F) {
        return std::nullopt;
    }
    const Vector3 normal = Rotation * Vector3::forward;
    const float facing = Vector3::Dot(ray.direction(), normal);
    if (std::abs(facing) < 1e-6F) {
        return std::nullopt;
    }
    // With a unit direction, a panel 4 ahead that faces along the ray gives 4 / 1 = 4; a negative
    // result lies behind the origin.
    const float distance = Vector3::Dot(Position - ray.origin(), normal) / facing;
    if (distance < 0.0F) {
        return std::nullopt;
    }
    const Vector3 location = ray.GetPoint(distance);
    const Vector3 local = math::types::Quaternion::Inverse(Rotation) * (location - Position);
    const Vector2 point(local.x / Scale, local.y / Scale);
    if (std::abs(point.x) > Size.x / 2.0F || std::abs(point.y) > Size.y / 2.0F) {
        return std::nullopt;
    }
    // The normal is turned to the side the ray comes from.
    Hit hit{distance, location, facing < 0.0F ? normal : -normal, this, nullptr};
    // No early exit: where active buttons overlap, the last one added wins.
    for (const auto& button : Buttons) {
        if (button->Active && button->Contains(point)) {
            hit.Button = button.get();
        }
    }
    return hit;
}

VrPanel& VrCanvas::Add(std::string name) {
    _panels.push_back(std::make_unique<VrPanel>(std::move(name)));
    return *_panels.back();
}

void VrCanvas::Remove(const VrPanel* panel) {
    std::erase_if(_panels, [panel](const auto& p) { return p.get() == panel; });
}

std::optional<VrPanel::Hit> VrCanvas::Raycast(const math::types::Ray& ray, std::int32_t layerMask) {
    std::optional<VrPanel::Hit> nearest;
    for (const auto& panel : _panels) {
        if (!VrPanel::InMask(layerMask, panel->Layer)) {
            continue;
        }
        // Strictly nearer, so at equal distance the earlier panel stays.
        if (auto hit = panel->Raycast(ray); hit && (!nearest || hit->Distance < nearest->Distance)) {
            nearest = hit;
        }
    }
    return nearest;
}

}  // namespace qzr::tools::vr
