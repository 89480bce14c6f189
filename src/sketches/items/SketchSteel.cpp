/*
 * Builds the closed outline of a wide-flange section from a table of measures and applies it to a
 * member's drawn solid. The measures must be set before the outline is built, because the walk
 * reads them from the object and ignores its profile argument. A profile change goes through the
 * member's target when that can take it, otherwise straight to the extruded solid.
 */
#include "sketches/items/SketchSteel.h"

#include <algorithm>
#include <array>

#include "engine/scene/Transform.h"
#include "sketches/items/ISketchItemHost.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/items/SketchItemContainer.h"

namespace qzr::sketches::items {

using math::Vector2D;

void SteelHEB::SetMeasurementsByProfile(SteelProfiles profile) {
    struct Measures {
        double height, width, web, flange;
    };
    static constexpr std::array<Measures, 10> kTable{{
        {100, 100, 6, 10},
        {160, 160, 8, 13},
        {200, 200, 9, 15},
        {260, 260, 10, 17.5},
        {300, 300, 11, 19},
        {400, 300, 13.5, 24},
        {500, 300, 14.5, 28},
        {600, 300, 15.5, 30},
        {800, 300, 17.5, 33},
        {1000, 300, 19, 36},
    }};
    // The profile's number is the row index, so the rows must stay in the enum's numeric order.
    // Number 3 picks 260, 260, 10, 17.5, which gives a web length of 260 - 2 * 17.5 = 225 mm.
    const auto index = static_cast<std::int32_t>(profile);
    const Measures& measures = index >= 0 && index < static_cast<std::int32_t>(kTable.size())
                                   ? kTable[static_cast<std::size_t>(index)]
                                   : kTable[0];
    _height = measures.height;
    _width = measures.width;
    _web = measures.web;
    _flange = measures.flange;
}

std::vector<Vector2D> SteelHEB::CreateVertices(SteelProfiles /*profile*/) const {
    const double b = Width();
    const double tw = Web();
    const double tf = Flange();
    const double wl = WebLength();
    // Each entry is a step from the previous point, the first from the origin, with x along the
    // height here. For measures 100, 100, 6, 10 the walk runs (-0.04, -0.003), (0.04, -0.003),
    // (0.04, -0.05), (0.05, -0.05) and so on.
    const std::array<Vector2D, 13> steps{{
        {-wl / 2, -tw / 2},
        {wl, 0},
        {0, tw / 2 - b / 2},
        {tf, 0},
        {0, b},
        {-tf, 0},
        {0, tw / 2 - b / 2},
        {-wl, 0},
        {0, b / 2 - tw / 2},
        {-tf, 0},
        {0, -b},
        {tf, 0},
        {0, b / 2 - tw / 2},
    }};
    std::vector<Vector2D> points;
    points.reserve(steps.size());
    Vector2D at(0, 0);
    for (const auto& step : steps) {
        at = Vector2D(at.X + step.X, at.Y + step.Y);
        points.push_back(at);
    }
    // The walk returns to its start; summed steps may miss it by a rounding, so the outline is closed
    // exactly.
    points.back() = points.front();
    // The swap of x and y below mirrors the outline and so flips its winding; reversing the order
    // as well keeps it counter-clockwise.
    std::reverse(points.begin(), points.end());
    for (auto& point : points) {
        point = Vector2D(point.Y, point.X);
    }
    return points;
}

void SketchSteel::setSteelProfile(SteelProfiles profile) {
    _profile = profile;
    if (auto* behaviour = dynamic_cast<ISteelModificationBehaviour*>(Target.get())) {
        behaviour->ChangeVertices(profile);
        return;
    }
    // With no such behaviour and no extruded solid, only the stored profile changes.
    if (auto* solid = dynamic_cast<ExtrudedSolidRenderInformation*>(renderInformation())) {
        SteelHEB heb;
        solid->ChangeBaseVertices(heb.GetVerticesByProfile(profile));
    }
}

double SketchSteel::Length() const {
    const auto* information = renderInformation();
    return information != nullptr ? information->transform().localScale().x : 0.0;
}

bool SketchSteel::DeleteItem() {
    if (Container() != nullptr && Container()->Type == SketchItemType::Platform) {
        SetState(false);
        if (auto* host = Host()) {
            host->ClearSelection();
        }
        // Reports success although the member still exists and stays in its platform.
        return true;
    }
    return GenericSketchItem::DeleteItem();
}

}  // namespace qzr::sketches::items

namespace qzr::sketches::items {

std::shared_ptr<descriptors::BaseDescriptor> SketchSteel::Serialize() const {
    auto descriptor = CreateDescriptor<descriptors::SteelDescriptor>();
    descriptor->Profile = _profile;
    descriptor->Length = Length();
    return descriptor;
}

}  // namespace qzr::sketches::items
