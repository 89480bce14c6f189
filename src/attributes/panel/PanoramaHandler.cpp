/*
 * Turns a clicked point into sorted text rows, one for each sphere found, and appends them to the
 * panel's content without clearing earlier rows.
 */
#include "attributes/panel/PanoramaHandler.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "attributes/keys_and_sets/AttributeTerms.h"

namespace qzr::attributes {

void PanoramaHandler::AddPanoramas(const ElementIdentifier& id,
                                   const std::optional<interaction::HitInfo>& e) {
    if (e.has_value() && _controller._services.ProjectionSpheres() != nullptr) {
        AddProjectionSpheres(id, *e);
    }
}

void PanoramaHandler::AddProjectionSpheres(const ElementIdentifier&, const interaction::HitInfo& hitInfo) {
    interaction::IProjectionSphereController* spheres = _controller._services.ProjectionSpheres();
    // Checked again although AddPanoramas has done so, because this method is public and can be
    // called directly.
    if (spheres == nullptr) {
        return;
    }
    auto visible = spheres->LookForVisibleSpheres(hitInfo);
    // The lowest Quality value comes first.
    std::stable_sort(visible.begin(), visible.end(),
                     [](const auto& a, const auto& b) { return a.Quality < b.Quality; });
    const std::string header =
        LocalizedTerm("RightMenu/ProjectionSphere/TXT_ProjectionSphereHeader", "Projection sphere");
    for (const auto& info : visible) {
        // Entries without a sphere are skipped, since the row below reads its name.
        if (info.Sphere == nullptr) {
            continue;
        }
        char distance[32];
        // The size limit cuts an overlong number instead of overrunning the buffer; 12.3456 gives
        // "12.35".
        std::snprintf(distance, sizeof distance, "%.2f", static_cast<double>(info.Distance));
        _controller._content.Spheres.push_back(
            SphereRow{header + ": " + info.Sphere->Name() + ": " + distance + " m", info.Sphere});
    }
}

}  // namespace qzr::attributes
