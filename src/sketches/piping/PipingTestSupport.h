#pragma once

// A log that keeps what it is told, and the text of the specification error a call fails with.

#include <string>
#include <string_view>
#include <vector>

#include "core/logging/IDebugLogger.h"
#include "sketches/piping/PipingSpecificationLoader.h"
#include "sketches/piping/PipingSystem.h"

namespace qzr::sketches::piping::testing {

class Log final : public core::IDebugLogger {
public:
    void Write(core::LogLevel level, std::string_view text) override {
        (level == core::LogLevel::Warning ? Warnings : Errors).emplace_back(text);
    }
    std::vector<std::string> Warnings;
    std::vector<std::string> Errors;
};

// "no error" when the call succeeds.
template <typename Call>
std::string SpecificationErrorOf(Call&& call) {
    try {
        call();
    } catch (const PipingSpecificationError& error) {
        return error.what();
    }
    return "no error";
}

// Two sizes with round fitting dimensions: 60.3 mm and 114.3 mm.
inline std::shared_ptr<const PipingSpecification> TwoSizes() {
    auto specification = std::make_shared<PipingSpecification>();
    PipingDiameter small;
    small.Name = "DN50";
    small.NPD = 50;
    small.Diameter = 0.0603F;
    small.FlangeLength = 0.015F;
    small.TNodePartLength = 0.07F;
    small.ElbowRadius = 0.09F;
    small.GateValveInfo.Length = 0.2F;
    small.BallValveInfo.Length = 0.15F;
    PipingDiameter large;
    large.Name = "DN100";
    large.NPD = 100;
    large.Diameter = 0.1143F;
    large.FlangeLength = 0.02F;
    large.TNodePartLength = 0.1F;
    large.ElbowRadius = 0.15F;
    large.GateValveInfo.Length = 0.3F;
    large.BallValveInfo.Length = 0.2F;
    large.BoltedParams = std::make_shared<BoltedEnd>(BoltedEnd{0.22F, 0.01F});
    large.FemaleParams = std::make_shared<FemaleEnd>(FemaleEnd{0.12F, 0.015F});
    specification->NPDs = {small, large};
    return specification;
}

inline constexpr float kLarge = 0.1143F;
inline constexpr float kSmall = 0.0603F;

// A system on TwoSizes whose current diameter is the large one.
inline std::unique_ptr<PipingSystem> LargePipes() {
    return std::make_unique<PipingSystem>(TwoSizes(), kLarge);
}

}  // namespace qzr::sketches::piping::testing
