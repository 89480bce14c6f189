#include "sketches/routing/RoutingSystem.h"

#include <algorithm>

namespace qzr::sketches::routing {

namespace {

RoutingLimits DisciplineLimits(int maxSectionsPerNode) {
    return RoutingLimits{.MaxSectionsPerNode = maxSectionsPerNode, .SupportsDiagonalSections = false};
}

// What a discipline does when the new section's frame would turn its x axis backwards.
enum class TurnBack {
    // Ducts: half a turn about y, and the section runs the other way.
    HalfTurn,
    // Trays: the section runs the other way and the rotation is taken again.
    Recompute,
};

// A container of a discipline whose new sections take their orientation from the section they continue.
class OrientingContainer final : public RoutingContainer {
public:
    OrientingContainer(std::unique_ptr<IRoutingContainerStrategy> strategy, TurnBack turnBack)
        : RoutingContainer(std::move(strategy)), _turnBack(turnBack) {}

    RoutingContainerChanges ExtrudeNode(RoutingNode* sourceNode, const math::types::Vector3& delta) override {
        const auto linked = GetLinked(sourceNode);
        const std::shared_ptr<RoutingSection> existing = linked.empty() ? nullptr : Shared(linked.front());
        RoutingContainerChanges changes = RoutingContainer::ExtrudeNode(sourceNode, delta);
        if (!existing || !changes.IsValid()) {
            return changes;
        }
        const auto created = changes.NewSections();
        const auto extruded = std::find_if(created.begin(), created.end(), [sourceNode](const auto& each) {
            return each->Contains(sourceNode);
        });
        if (extruded == created.end()) {
            return changes;
        }
        RoutingSection& section = **extruded;
        math::types::Quaternion rotation = CalculateProfileRotation(sourceNode, section, *existing);
        if ((rotation * math::types::Vector3(1, 0, 0)).x < 0.0F) {
            SwapSectionDirection(&section);
            rotation =
                _turnBack == TurnBack::HalfTurn
                    ? rotation * math::types::Quaternion::AngleAxis(180.0F, math::types::Vector3(0, 1, 0))
                    : CalculateProfileRotation(sourceNode, section, *existing);
        }
        section.SetOrientation(rotation);
        return changes;
    }

protected:
    // A restored tray section takes its saved profile.
    void UpdateSectionData(RoutingSection& section, const RoutingSectionJSON& data) override {
        if (auto* tray = dynamic_cast<CablewaysSection*>(&section); tray != nullptr && data.Tray) {
            tray->Profile =
                std::make_shared<CablewayProfile>(data.Tray->Width, data.Tray->Depth, data.Tray->Thickness);
        }
    }

private:
    TurnBack _turnBack;
};

// A duct takes a copy of the current profile, a tray shares it.
void TakeProfile(HvacSection& section, const HvacSystem::State& state) {
    section.Properties = state.CurrentProfile;
}
void TakeProfile(CablewaysSection& section, const CablewaysSystem::State& state) {
    section.Profile = state.CurrentProfile;
}

// A discipline's sections with the system's current profile; no colliders are kept.
template <typename TSection, typename TState>
class ProfileFactory final : public RoutingElementFactory {
public:
    ProfileFactory(const std::string& groupName, std::shared_ptr<TState> state)
        : RoutingElementFactory(groupName + " (", ")", 0, false), _state(std::move(state)) {}
    std::shared_ptr<RoutingSection> CreateSection(std::shared_ptr<RoutingNode> fromNode,
                                                  std::shared_ptr<RoutingNode> toNode,
                                                  const std::optional<math::types::Bounds>& /*collider*/,
                                                  std::shared_ptr<RoutingGroup> group,
                                                  const RoutingSection* refSection) override {
        auto section = std::make_shared<TSection>(std::move(fromNode), std::move(toNode));
        TakeProfile(*section, *_state);
        if (refSection != nullptr) {
            section->SetOrientation(refSection->Orientation());
        }
        section->SetGroup(std::move(group));
        return section;
    }

private:
    std::shared_ptr<TState> _state;
};

template <typename TSection, typename TState>
class DisciplineStrategy final : public IRoutingContainerStrategy {
public:
    DisciplineStrategy(const std::string& groupName, std::shared_ptr<TState> state, int maxSectionsPerNode)
        : _factory(groupName, std::move(state)), _limits(DisciplineLimits(maxSectionsPerNode)) {}
    IRoutingElementFactory& Factory() override { return _factory; }
    std::unique_ptr<RoutingValidator> CreateValidator(const RoutingContainer& container) const override {
        return std::make_unique<RoutingValidator>(container, _limits);
    }

private:
    ProfileFactory<TSection, TState> _factory;
    RoutingLimits _limits;
};

}  // namespace

BaseRoutingSystem::BaseRoutingSystem(std::unique_ptr<RoutingContainer> container,
                                     std::unique_ptr<RoutingPreviewContainer> preview)
    : _container(std::move(container)),
      _preview(preview ? std::move(preview) : std::make_unique<RoutingPreviewContainer>()) {}

std::vector<RoutingSection*> BaseRoutingSystem::GetLinkedSectionsWithPreview(const RoutingNode* node) const {
    std::vector<RoutingSection*> previewSections;
    std::unordered_set<const RoutingSection*> replaced;
    for (const auto& section : _preview->Sections()) {
        if (section->FromNode() == node || section->ToNode() == node) {
            previewSections.push_back(section.get());
            if (section->RefSection() != nullptr) {
                replaced.insert(section->RefSection());
            }
        }
    }
    if (dynamic_cast<const RoutingPreviewNode*>(node) != nullptr) {
        return previewSections;
    }
    std::vector<RoutingSection*> result = _container->GetLinked(
        node, [&replaced](const RoutingSection& section) { return !replaced.contains(&section); });
    result.insert(result.end(), previewSections.begin(), previewSections.end());
    return result;
}

BaseRoutingSystem::~BaseRoutingSystem() = default;

RoutingSystemJSON BaseRoutingSystem::CreateJsonObject() const {
    return RoutingSystemJSON::FromContainer(*_container);
}

std::string BaseRoutingSystem::Serialize() const {
    return CreateJsonObject().ToJsonText();
}

std::variant<RoutingContainerChanges, std::string> BaseRoutingSystem::Deserialize(
    std::string_view text, std::string_view source, const std::optional<math::types::Vector3>& anchor) {
    if (text.empty()) {
        return RoutingContainerChanges{};
    }
    auto record = RoutingSystemJSON::Parse(text, source, ReadsCablewaysRecord(), ReadsPipingRecord());
    if (auto* error = std::get_if<std::string>(&record)) {
        return std::move(*error);
    }
    TakeSystemState(std::get<RoutingSystemJSON>(record));
    // Without an anchor the text holds engineering positions.
    return _container->RestoreState(std::get<RoutingSystemJSON>(record), anchor);
}

math::types::Quaternion CalculateProfileRotation(const RoutingNode* sourceNode,
                                                 const RoutingSection& newSection,
                                                 const RoutingSection& existingSection) {
    using math::types::Quaternion;
    const math::types::Vector3 xAxis(1, 0, 0);
    const RoutingNode* startNode = existingSection.GetComplementaryNode(sourceNode);
    Quaternion rotation =
        Quaternion::FromToRotation(xAxis, existingSection.Direction()) * existingSection.Orientation();
    rotation = Quaternion::FromToRotation(existingSection.GetDirectionRelativeToNode(startNode),
                                          newSection.GetDirectionRelativeToNode(sourceNode)) *
               rotation;
    return Quaternion::Inverse(Quaternion::FromToRotation(xAxis, newSection.Direction())) * rotation;
}

CablewayProfile::CablewayProfile(float width, float depth, float thickness)
    : Width(width), Depth(depth), Thickness(thickness) {
    const double w = width / 2.0;
    const double d = depth / 2.0;
    const double t = thickness;
    Profile = {{-w, d}, {-w, -d}, {w, -d}, {w, d}, {w - t, d}, {w - t, t - d}, {t - w, t - d}, {t - w, d}};
}

HvacSystem::HvacSystem() : HvacSystem(std::make_shared<State>()) {}

HvacSystem::HvacSystem(std::shared_ptr<State> state)
    : BaseRoutingSystem(std::make_unique<OrientingContainer>(
          std::make_unique<DisciplineStrategy<HvacSection, State>>("HVAC", state, 6), TurnBack::HalfTurn)),
      _state(std::move(state)) {}

CablewaysSystem::CablewaysSystem() : CablewaysSystem(std::make_shared<State>()) {}

CablewaysSystem::CablewaysSystem(std::shared_ptr<State> state)
    : BaseRoutingSystem(std::make_unique<OrientingContainer>(
          std::make_unique<DisciplineStrategy<CablewaysSection, State>>("Cableways", state, 2),
          TurnBack::Recompute)),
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
