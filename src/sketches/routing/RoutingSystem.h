#pragma once

// A routing system: one hand-drawn network of one discipline, owning its container. The HVAC and
// cableways disciplines set the validator's limits, the default group names and the current profile of
// new sections.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <variant>
#include <vector>

#include "math/algebra/Vector2D.h"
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

enum class HVACType { Rectangle = 0, Round = 1 };

struct HVACProfile {
    HVACType Type = HVACType::Rectangle;
    float Size1 = 0.0F;
    float Size2 = 0.0F;
};

// The orientation of a section extruded from the source node beside an existing section, so that its
// profile turns with the bend: the existing section's frame, turned by the shortest rotation from the
// existing direction to the new one, seen from the new section's direction.
math::types::Quaternion CalculateProfileRotation(const RoutingNode* sourceNode,
                                                 const RoutingSection& newSection,
                                                 const RoutingSection& existingSection);

// A tray's U-shaped cross-section, open at the top (+y), walls and floor of the thickness.
struct CablewayProfile {
    CablewayProfile(float width, float depth, float thickness);
    float Width;
    float Depth;
    float Thickness;
    std::vector<math::Vector2D> Profile;
};

// A duct section: a copy of the system's current profile when it is made.
class HvacSection final : public RoutingSection {
public:
    using RoutingSection::RoutingSection;
    HVACProfile Properties;
};

class HvacSystem final : public BaseRoutingSystem {
public:
    // What the system and its element factory share.
    struct State {
        HVACProfile CurrentProfile;
    };

    HvacSystem();
    const HVACProfile& CurrentProfile() const { return _state->CurrentProfile; }
    void SetCurrentProfile(const HVACProfile& profile) { _state->CurrentProfile = profile; }
    std::string ToString() const override { return "HvacSystem"; }

private:
    explicit HvacSystem(std::shared_ptr<State> state);
    std::shared_ptr<State> _state;
};

// A tray section: its profile is the system's current one when it is made (shared, not copied).
class CablewaysSection final : public RoutingSection {
public:
    using RoutingSection::RoutingSection;
    std::shared_ptr<CablewayProfile> Profile;
};

class CablewaysSystem final : public BaseRoutingSystem {
public:
    // What the system and its element factory share.
    struct State {
        std::shared_ptr<CablewayProfile> CurrentProfile =
            std::make_shared<CablewayProfile>(0.3F, 0.07F, 0.005F);
    };

    CablewaysSystem();
    const std::shared_ptr<CablewayProfile>& CurrentProfile() const { return _state->CurrentProfile; }
    void SetCurrentProfile(std::shared_ptr<CablewayProfile> profile) {
        _state->CurrentProfile = std::move(profile);
    }
    std::string ToString() const override { return "CablewaysSystem"; }
    RoutingSystemJSON CreateJsonObject() const override;

protected:
    bool ReadsCablewaysRecord() const override { return true; }
    void TakeSystemState(const RoutingSystemJSON& record) override;

private:
    explicit CablewaysSystem(std::shared_ptr<State> state);
    std::shared_ptr<State> _state;
};

}  // namespace qzr::sketches::routing
