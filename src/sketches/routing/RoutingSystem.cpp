/*
 * Implements what the disciplines share: owning the container and its preview, saving to and
 * restoring from text, and merging real and preview sections at a node. Saving and loading run
 * through the base class, which calls virtual hooks so that cableways can add their tray profiles
 * to the record and take the current one back.
 */
#include "sketches/routing/RoutingSystem.h"

#include <algorithm>

namespace qzr::sketches::routing {

// Without a preview the system gets a plain one, so the accessors can dereference it unchecked.
// The container has no such fallback and must not be null.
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
            // An extruded section stands for no real one, so it hides nothing and is simply added.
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
    return RoutingSystemJSON::FromContainer(_container->Iterator());
}

// The record comes from the virtual call, so a cableways system's text includes its trays.
std::string BaseRoutingSystem::Serialize() const {
    return CreateJsonObject().ToJsonText();
}

std::variant<RoutingContainerChanges, std::string> BaseRoutingSystem::Deserialize(
    std::string_view text, std::string_view source, const std::optional<math::types::Vector3>& anchor) {
    if (text.empty()) {
        return RoutingContainerChanges{};
    }
    auto record = RoutingSystemJSON::Parse(text, source, ReadsCablewaysRecord(), ReadsPipingRecord());
    // Returning here, before any state is taken, is what leaves the system unchanged on unreadable
    // text.
    if (auto* error = std::get_if<std::string>(&record)) {
        return std::move(*error);
    }
    TakeSystemState(std::get<RoutingSystemJSON>(record));
    // Without an anchor the text holds engineering positions.
    return _container->RestoreState(std::get<RoutingSystemJSON>(record), anchor);
}

// The cast holds because the container was just given this strategy type. The pointer does not own
// the strategy and relies on the container keeping it.
HvacSystem::HvacSystem()
    : BaseRoutingSystem(std::make_unique<HvacContainer>(std::make_unique<HvacStrategy>())),
      _strategy(&static_cast<HvacStrategy&>(Container().Strategy())) {}

CablewaysSystem::CablewaysSystem()
    : BaseRoutingSystem(std::make_unique<CablewaysContainer>(std::make_unique<CablewaysStrategy>())),
      _strategy(&static_cast<CablewaysStrategy&>(Container().Strategy())) {}

RoutingSystemJSON CablewaysSystem::CreateJsonObject() const {
    RoutingSystemJSON record = BaseRoutingSystem::CreateJsonObject();
    const CablewayProfile& current = *_strategy->CurrentProfile;
    record.CurrentTray = TrayProfileJSON{current.Width, current.Depth, current.Thickness};
    // Records and sections are paired by index, so both lists must have the same order and length.
    for (std::size_t i = 0; i < record.Sections.size(); ++i) {
        const auto* tray = dynamic_cast<const CablewaysSection*>(Container().Sections()[i].get());
        // A tray without its own profile is saved with the current one.
        const CablewayProfile& profile = tray != nullptr && tray->Profile ? *tray->Profile : current;
        record.Sections[i].Tray = TrayProfileJSON{profile.Width, profile.Depth, profile.Thickness};
    }
    return record;
}

void CablewaysSystem::TakeSystemState(const RoutingSystemJSON& record) {
    if (record.CurrentTray) {
        // Makes a new profile instead of changing the old one, which existing trays may share. A
        // record without a current tray leaves the profile as it is.
        _strategy->CurrentProfile = std::make_shared<CablewayProfile>(
            record.CurrentTray->Width, record.CurrentTray->Depth, record.CurrentTray->Thickness);
    }
}

}  // namespace qzr::sketches::routing
