#pragma once

// The projection-sphere rows of the attributes panel: after a click in the 3D view, the panorama spheres
// that see the clicked point, best quality first. Made by its panel and living as long; until the panel has
// a projection sphere service it adds no rows.

#include <optional>

#include "attributes/panel/AttributesViewController.h"

namespace qzr::attributes {

class PanoramaHandler {
public:
    explicit PanoramaHandler(AttributesViewController& controller) : _controller(controller) {}

    // The sphere rows for the element `id` of a selection change; none when the change carries no clicked
    // point (a refresh, or a selection in a P&ID sheet).
    void AddPanoramas(const ElementIdentifier& id, const std::optional<interaction::HitInfo>& e);
    // The spheres that see `hitInfo`, ascending by quality (equal ones keep their order), one row each.
    void AddProjectionSpheres(const ElementIdentifier& id, const interaction::HitInfo& hitInfo);

private:
    AttributesViewController& _controller;
};

}  // namespace qzr::attributes
