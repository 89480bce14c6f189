#pragma once

// A routing system: one hand-drawn network of one discipline, owning its container. The HVAC and
// cableways systems read and write the current profile of their discipline's strategy.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

#include "sketches/routing/CablewaysDiscipline.h"
#include "sketches/routing/HvacDiscipline.h"
#include "sketches/routing/RoutingContainer.h"
#include "sketches/routing/RoutingPreviewContainer.h"
#include "sketches/routing/RoutingSystemJson.h"
#include "sketches/routing/RoutingValidator.h"

namespace qzr::sketches::routing {

class BaseRoutingSystem {
public:
    virtual ~BaseRoutingSystem();
    BaseRoutingSystem(const BaseRoutingSystem&) = delete;
    BaseRoutingSystem& operator=(const BaseRoutingSystem&) = delete;

    RoutingContainer& Container() { return *_container; }
    const RoutingContainer& Container() const { return *_container; }
    RoutingValidator& Validator() const { return _container->Validator(); }
    // The preview of the edit in progress.
    RoutingPreviewContainer& Preview() { return *_preview; }
    const RoutingPreviewContainer& Preview() const { return *_preview; }
    virtual std::string ToString() const = 0;

    // The sections at a node as the user sees them during a preview: for a preview node its preview
    // sections; for a real node its sections except those a preview section stands for, then the preview
    // sections at it.
    std::vector<RoutingSection*> GetLinkedSectionsWithPreview(const RoutingNode* node) const;

    // The saved record of the container (disciplines add their own state).
    virtual RoutingSystemJSON CreateJsonObject() const;
    // The container's record as compact JSON text.
    std::string Serialize() const;
    // Takes on the state of a saved text: an empty text gives an empty record and changes nothing; a text
    // that cannot be read changes nothing either and gives the error, which names the source. With an
    // anchor (an engineering point) the saved positions are offsets in scene axes from it.
    std::variant<RoutingContainerChanges, std::string> Deserialize(
        std::string_view text, std::string_view source,
        const std::optional<math::types::Vector3>& anchor = std::nullopt);

protected:
    explicit BaseRoutingSystem(std::unique_ptr<RoutingContainer> container,
                               std::unique_ptr<RoutingPreviewContainer> preview = nullptr);
    // Whether the saved text carries the cableways fields.
    virtual bool ReadsCablewaysRecord() const { return false; }
    // Whether the saved text carries the piping fields.
    virtual bool ReadsPipingRecord() const { return false; }
    // Takes the discipline's own state from a record before the container is restored.
    virtual void TakeSystemState(const RoutingSystemJSON& /*record*/) {}

private:
    std::unique_ptr<RoutingContainer> _container;
    std::unique_ptr<RoutingPreviewContainer> _preview;
};

class HvacSystem final : public BaseRoutingSystem {
public:
    HvacSystem();
    // The strategy's current profile, which new duct sections copy.
    const HVACProfile& CurrentProfile() const { return _strategy->CurrentProfile; }
    void SetCurrentProfile(const HVACProfile& profile) { _strategy->CurrentProfile = profile; }
    std::string ToString() const override { return "HvacSystem"; }

private:
    HvacStrategy* _strategy;
};

class CablewaysSystem final : public BaseRoutingSystem {
public:
    CablewaysSystem();
    // The strategy's current profile, which new tray sections share.
    const std::shared_ptr<CablewayProfile>& CurrentProfile() const { return _strategy->CurrentProfile; }
    void SetCurrentProfile(std::shared_ptr<CablewayProfile> profile) {
        _strategy->CurrentProfile = std::move(profile);
    }
    std::string ToString() const override { return "CablewaysSystem"; }
    RoutingSystemJSON CreateJsonObject() const override;

protected:
    bool ReadsCablewaysRecord() const override { return true; }
    void TakeSystemState(const RoutingSystemJSON& record) override;

private:
    CablewaysStrategy* _strategy;
};

}  // namespace qzr::sketches::routing
