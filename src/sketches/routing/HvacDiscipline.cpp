/*
 * Copies the strategy's profile into a new duct by value, so a later change of CurrentProfile
 * leaves existing ducts alone.
 */
#include "sketches/routing/HvacDiscipline.h"

namespace qzr::sketches::routing {

void HvacElementFactory::TakeProfile(HvacSection& section) const {
    section.Properties = _strategy.CurrentProfile;
}

HvacValidator::HvacValidator(const RoutingContainer& container)
    : RoutingValidator(container, RoutingLimits{.MaxSectionsPerNode = 6, .SupportsDiagonalSections = false}) {
}

}  // namespace qzr::sketches::routing
