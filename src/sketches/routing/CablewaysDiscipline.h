#pragma once

// The cableways discipline: cable trays of a U-shaped profile, at most two at a node (no branches), none
// diagonal. Its strategy holds the current profile, which each new tray section shares; its factory makes
// the tray elements and names default runs "Cableways (0)", "Cableways (1)", ...

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "math/algebra/Vector2D.h"
#include "sketches/routing/DisciplineElementFactory.h"
#include "sketches/routing/OrientingRoutingContainer.h"
#include "sketches/routing/RoutingValidator.h"

namespace qzr::sketches::routing {

// A tray's U-shaped cross-section, open at the top (+y), walls and floor of the thickness.
struct CablewayProfile {
    CablewayProfile(float width, float depth, float thickness);
    float Width;
    float Depth;
    float Thickness;
    std::vector<math::Vector2D> Profile;
};

class CablewaysNode final : public RoutingNode {
public:
    using RoutingNode::RoutingNode;
};

// A tray section: its profile is the current one when it is made (shared, not copied).
class CablewaysSection final : public RoutingSection {
public:
    using RoutingSection::RoutingSection;
    std::shared_ptr<CablewayProfile> Profile;
};

class CablewaysGroup final : public RoutingGroup {
public:
    using RoutingGroup::RoutingGroup;
};

class CablewaysStrategy;

// Makes tray nodes, sections and runs ("Cableways (0)", "Cableways (1)", ...); no colliders are kept.
class CablewaysElementFactory final
    : public DisciplineElementFactory<CablewaysNode, CablewaysSection, CablewaysGroup> {
public:
    explicit CablewaysElementFactory(const CablewaysStrategy& strategy)
        : DisciplineElementFactory("Cableways"), _strategy(strategy) {}

protected:
    void TakeProfile(CablewaysSection& section) const override;

private:
    const CablewaysStrategy& _strategy;
};

// At most two trays at a node, none diagonal.
class CablewaysValidator final : public RoutingValidator {
public:
    explicit CablewaysValidator(const RoutingContainer& container);
};

class CablewaysStrategy final : public IRoutingContainerStrategy {
public:
    CablewaysStrategy() : _factory(*this) {}
    IRoutingElementFactory& Factory() override { return _factory; }
    std::unique_ptr<RoutingValidator> CreateValidator(const RoutingContainer& container) const override {
        return std::make_unique<CablewaysValidator>(container);
    }

    // 0.3 m wide, 0.07 m deep, walls 0.005 m until the sketch sets another.
    std::shared_ptr<CablewayProfile> CurrentProfile = std::make_shared<CablewayProfile>(0.3F, 0.07F, 0.005F);

private:
    CablewaysElementFactory _factory;
};

// A tray extruded beside another keeps its U facing the same way around the bend; a restored tray
// section takes its saved profile.
class CablewaysContainer final : public OrientingRoutingContainer {
public:
    explicit CablewaysContainer(std::unique_ptr<CablewaysStrategy> strategy)
        : OrientingRoutingContainer(std::move(strategy), TurnBack::Recompute) {}

protected:
    void UpdateSectionData(RoutingSection& section, const RoutingSectionJSON& data) override;
};

}  // namespace qzr::sketches::routing
