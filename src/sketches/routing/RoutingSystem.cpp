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

RoutingLimits DisciplineLimits(int maxSectionsPerNode) {
    return RoutingLimits{.MaxSectionsPerNode = maxSectionsPerNode, .SupportsDiagonalSections = false};
}

std::unique_ptr<RoutingContainer> DisciplineContainer(const std::string& groupName, int maxSectionsPerNode) {
    return std::make_unique<RoutingContainer>(
        std::make_unique<DisciplineStrategy>(groupName, DisciplineLimits(maxSectionsPerNode)));
}

// Tray sections with the system's current profile.
class CablewaysFactory final : public RoutingElementFactory {
public:
    explicit CablewaysFactory(std::shared_ptr<CablewaysSystem::State> state)
        : RoutingElementFactory("Cableways (", ")", 0, false), _state(std::move(state)) {}
    std::shared_ptr<RoutingSection> CreateSection(std::shared_ptr<RoutingNode> fromNode,
                                                  std::shared_ptr<RoutingNode> toNode,
                                                  const std::optional<math::types::Bounds>& /*collider*/,
                                                  std::shared_ptr<RoutingGroup> group,
                                                  const RoutingSection* refSection) override {
        auto section = std::make_shared<CablewaysSection>(std::move(fromNode), std::move(toNode));
        section->Profile = _state->CurrentProfile;
        if (refSection != nullptr) {
            section->SetOrientation(refSection->Orientation());
        }
        section->SetGroup(std::move(group));
        return section;
    }

private:
    std::shared_ptr<CablewaysSystem::State> _state;
};

class CablewaysStrategy final : public IRoutingContainerStrategy {
public:
    explicit CablewaysStrategy(std::shared_ptr<CablewaysSystem::State> state) : _factory(std::move(state)) {}
    IRoutingElementFactory& Factory() override { return _factory; }
    std::unique_ptr<RoutingValidator> CreateValidator(const RoutingContainer& container) const override {
        return std::make_unique<RoutingValidator>(container, DisciplineLimits(2));
    }

private:
    CablewaysFactory _factory;
};

// A restored tray section takes its saved profile.
class CablewaysContainer final : public RoutingContainer {
public:
    using RoutingContainer::RoutingContainer;

protected:
    void UpdateSectionData(RoutingSection& section, const RoutingSectionJSON& data) override {
        if (auto* tray = dynamic_cast<CablewaysSection*>(&section); tray != nullptr && data.Tray) {
            tray->Profile =
                std::make_shared<CablewayProfile>(data.Tray->Width, data.Tray->Depth, data.Tray->Thickness);
        }
    }
};

}  // namespace

BaseRoutingSystem::BaseRoutingSystem(std::unique_ptr<RoutingContainer> container)
    : _container(std::move(container)) {}

BaseRoutingSystem::~BaseRoutingSystem() = default;

RoutingSystemJSON BaseRoutingSystem::CreateJsonObject() const {
    return RoutingSystemJSON::FromContainer(*_container);
}

std::string BaseRoutingSystem::Serialize() const {
    return CreateJsonObject().ToJsonText();
}

std::variant<RoutingContainerChanges, std::string> BaseRoutingSystem::Deserialize(std::string_view text,
                                                                                  std::string_view source) {
    if (text.empty()) {
        return RoutingContainerChanges{};
    }
    auto record = RoutingSystemJSON::Parse(text, source, ReadsCablewaysRecord());
    if (auto* error = std::get_if<std::string>(&record)) {
        return std::move(*error);
    }
    TakeSystemState(std::get<RoutingSystemJSON>(record));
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

CablewaysSystem::CablewaysSystem() : CablewaysSystem(std::make_shared<State>()) {}

CablewaysSystem::CablewaysSystem(std::shared_ptr<State> state)
    : BaseRoutingSystem(std::make_unique<CablewaysContainer>(std::make_unique<CablewaysStrategy>(state))),
      _state(std::move(state)) {}

RoutingSystemJSON CablewaysSystem::CreateJsonObject() const {
    RoutingSystemJSON record = BaseRoutingSystem::CreateJsonObject();
    const CablewayProfile& current = *_state->CurrentProfile;
    record.CurrentTray = TrayProfileJSON{current.Width, current.Depth, current.Thickness};
    for (std::size_t i = 0; i < record.Sections.size(); ++i) {
        const auto* tray = dynamic_cast<const CablewaysSection*>(Container().Sections()[i].get());
        const CablewayProfile& profile = tray != nullptr && tray->Profile ? *tray->Profile : current;
        record.Sections[i].Tray = TrayProfileJSON{profile.Width, profile.Depth, profile.Thickness};
    }
    return record;
}

void CablewaysSystem::TakeSystemState(const RoutingSystemJSON& record) {
    if (record.CurrentTray) {
        _state->CurrentProfile = std::make_shared<CablewayProfile>(
            record.CurrentTray->Width, record.CurrentTray->Depth, record.CurrentTray->Thickness);
    }
}

}  // namespace qzr::sketches::routing
