#include "sketches/routing/RoutingSystem.h"

namespace qzr::sketches::routing {

namespace {

// A discipline's strategy: its own default group names, no colliders kept, its validator's limits.
class DisciplineStrategy final : public IRoutingContainerStrategy {
public:
    DisciplineStrategy(const std::string& groupName, RoutingLimits limits)
        : _factory(groupName + " (", ")", 0, false), _limits(limits) {}
    IRoutingElementFactory& Factory() override { return _factory; }
    std::unique_ptr<RoutingValidator> CreateValidator(const RoutingContainer& container) const override {
        return std::make_unique<RoutingValidator>(container, _limits);
    }

private:
    RoutingElementFactory _factory;
    RoutingLimits _limits;
};

std::unique_ptr<RoutingContainer> DisciplineContainer(const std::string& groupName, int maxSectionsPerNode) {
    return std::make_unique<RoutingContainer>(std::make_unique<DisciplineStrategy>(
        groupName,
        RoutingLimits{.MaxSectionsPerNode = maxSectionsPerNode, .SupportsDiagonalSections = false}));
}

}  // namespace

BaseRoutingSystem::BaseRoutingSystem(std::unique_ptr<RoutingContainer> container)
    : _container(std::move(container)) {}

BaseRoutingSystem::~BaseRoutingSystem() = default;

std::string BaseRoutingSystem::Serialize() const {
    return RoutingSystemJSON::FromContainer(*_container).ToJsonText();
}

std::variant<RoutingContainerChanges, std::string> BaseRoutingSystem::Deserialize(std::string_view text,
                                                                                  std::string_view source) {
    if (text.empty()) {
        return RoutingContainerChanges{};
    }
    auto record = RoutingSystemJSON::Parse(text, source);
    if (auto* error = std::get_if<std::string>(&record)) {
        return std::move(*error);
    }
    // The text holds engineering positions, so it is read without an anchor (an anchor would take them as
    // offsets in scene axes and exchange y and z).
    return _container->RestoreState(std::get<RoutingSystemJSON>(record), std::nullopt);
}

CablewayProfile::CablewayProfile(float width, float depth, float thickness)
    : Width(width), Depth(depth), Thickness(thickness) {
    const double w = width / 2.0;
    const double d = depth / 2.0;
    const double t = thickness;
    Profile = {{-w, d}, {-w, -d}, {w, -d}, {w, d}, {w - t, d}, {w - t, t - d}, {t - w, t - d}, {t - w, d}};
}

HvacSystem::HvacSystem() : BaseRoutingSystem(DisciplineContainer("HVAC", 6)) {}

CablewaysSystem::CablewaysSystem()
    : BaseRoutingSystem(DisciplineContainer("Cableways", 2)),
      _profile(std::make_shared<CablewayProfile>(0.3F, 0.07F, 0.005F)) {}

}  // namespace qzr::sketches::routing
