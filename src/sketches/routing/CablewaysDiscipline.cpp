/*
 * Builds the outline of a tray's cross-section and gives sections their profile, from the strategy
 * or from saved data.
 */
#include "sketches/routing/CablewaysDiscipline.h"

namespace qzr::sketches::routing {

CablewayProfile::CablewayProfile(float width, float depth, float thickness)
    : Width(width), Depth(depth), Thickness(thickness) {
    const double w = width / 2.0;
    const double d = depth / 2.0;
    const double t = thickness;
    // Runs round the outside from the top left, then back along the inside. For the default tray w
    // is 0.15 and d 0.035, so the inner floor lies at t - d = -0.03.
    Profile = {{-w, d}, {-w, -d}, {w, -d}, {w, d}, {w - t, d}, {w - t, t - d}, {t - w, t - d}, {t - w, d}};
}

void CablewaysElementFactory::TakeProfile(CablewaysSection& section) const {
    section.Profile = _strategy.CurrentProfile;
}

CablewaysValidator::CablewaysValidator(const RoutingContainer& container)
    : RoutingValidator(container, RoutingLimits{.MaxSectionsPerNode = 2, .SupportsDiagonalSections = false}) {
}

void CablewaysContainer::UpdateSectionData(RoutingSection& section, const RoutingSectionJSON& data) {
    // Data without a tray leaves the section's profile as it was.
    if (auto* tray = dynamic_cast<CablewaysSection*>(&section); tray != nullptr && data.Tray) {
        tray->Profile =
            std::make_shared<CablewayProfile>(data.Tray->Width, data.Tray->Depth, data.Tray->Thickness);
    }
}

}  // namespace qzr::sketches::routing
