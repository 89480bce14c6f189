#pragma once

// A routing system: one hand-drawn network of one discipline, owning its container. The HVAC and
// cableways disciplines set the validator's limits, the default group names and the current profile of
// new sections.

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "math/algebra/Vector2D.h"
#include "sketches/routing/RoutingContainer.h"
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
    virtual std::string ToString() const = 0;

    // The container's record as compact JSON text.
    std::string Serialize() const;
    // Takes on the state of a saved text: an empty text gives an empty record and changes nothing; a text
    // that cannot be read changes nothing either and gives the error, which names the source.
    std::variant<RoutingContainerChanges, std::string> Deserialize(std::string_view text,
                                                                   std::string_view source);

protected:
    explicit BaseRoutingSystem(std::unique_ptr<RoutingContainer> container);

private:
    std::unique_ptr<RoutingContainer> _container;
};

enum class HVACType { Rectangle = 0, Round = 1 };

struct HVACProfile {
    HVACType Type = HVACType::Rectangle;
    float Size1 = 0.0F;
    float Size2 = 0.0F;
};

// A tray's U-shaped cross-section, open at the top (+y), walls and floor of the thickness.
struct CablewayProfile {
    CablewayProfile(float width, float depth, float thickness);
    float Width;
    float Depth;
    float Thickness;
    std::vector<math::Vector2D> Profile;
};

class HvacSystem final : public BaseRoutingSystem {
public:
    HvacSystem();
    const HVACProfile& CurrentProfile() const { return _profile; }
    void SetCurrentProfile(const HVACProfile& profile) { _profile = profile; }
    std::string ToString() const override { return "HvacSystem"; }

private:
    HVACProfile _profile;
};

class CablewaysSystem final : public BaseRoutingSystem {
public:
    CablewaysSystem();
    const std::shared_ptr<CablewayProfile>& CurrentProfile() const { return _profile; }
    void SetCurrentProfile(std::shared_ptr<CablewayProfile> profile) { _profile = std::move(profile); }
    std::string ToString() const override { return "CablewaysSystem"; }

private:
    std::shared_ptr<CablewayProfile> _profile;
};

}  // namespace qzr::sketches::routing
