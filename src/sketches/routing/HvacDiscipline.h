#pragma once

// The HVAC discipline: ducts of a rectangular or round profile, at most six at a node, none diagonal. Its
// strategy holds the current profile, which each new duct section copies; its factory makes the duct
// elements and names default runs "HVAC (0)", "HVAC (1)", ...

#include <memory>
#include <optional>
#include <string>

#include "sketches/routing/DisciplineElementFactory.h"
#include "sketches/routing/OrientingRoutingContainer.h"
#include "sketches/routing/RoutingValidator.h"

namespace qzr::sketches::routing {

enum class HVACType { Rectangle = 0, Round = 1 };

struct HVACProfile {
    HVACType Type = HVACType::Rectangle;
    float Size1 = 0.0F;
    float Size2 = 0.0F;
};

class HvacNode final : public RoutingNode {
public:
    using RoutingNode::RoutingNode;
};

// A duct section: a copy of the current profile when it is made.
class HvacSection final : public RoutingSection {
public:
    using RoutingSection::RoutingSection;
    HVACProfile Properties;
};

class HvacGroup final : public RoutingGroup {
public:
    using RoutingGroup::RoutingGroup;
};

class HvacStrategy;

// Makes duct nodes, sections and runs ("HVAC (0)", "HVAC (1)", ...); no colliders are kept.
class HvacElementFactory final : public DisciplineElementFactory<HvacNode, HvacSection, HvacGroup> {
public:
    explicit HvacElementFactory(const HvacStrategy& strategy)
        : DisciplineElementFactory("HVAC"), _strategy(strategy) {}

protected:
    void TakeProfile(HvacSection& section) const override;

private:
    const HvacStrategy& _strategy;
};

// At most six ducts at a node, none diagonal.
class HvacValidator final : public RoutingValidator {
public:
    explicit HvacValidator(const RoutingContainer& container);
};

class HvacStrategy final : public IRoutingContainerStrategy {
public:
    HvacStrategy() : _factory(*this) {}
    IRoutingElementFactory& Factory() override { return _factory; }
    std::unique_ptr<RoutingValidator> CreateValidator(const RoutingContainer& container) const override {
        return std::make_unique<HvacValidator>(container);
    }

    // Until the sketch sets it: rectangular, both sizes 0.
    HVACProfile CurrentProfile;

private:
    HvacElementFactory _factory;
};

// A duct extruded beside another keeps its sides aligned around the bend.
class HvacContainer final : public OrientingRoutingContainer {
public:
    explicit HvacContainer(std::unique_ptr<HvacStrategy> strategy)
        : OrientingRoutingContainer(std::move(strategy), TurnBack::HalfTurn) {}
};

}  // namespace qzr::sketches::routing
