/*
 * Drives an item through an animation in two layers. ExecuteAnimation is the routine that keeps
 * the clock, looks the item and its list up again each frame and reports the time; ApplyFrame
 * writes what the list gives at one instant. ApplyFrame keeps no state between frames and compares
 * each new value with the one the provider holds, so an unchanged attribute costs no write. A
 * failure in one element is logged and does not stop the others.
 */
#include "tools/animation/ParametricSymbolAnimation.h"

#include "attributes/changeable/ElementAttributeStore.h"
#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/time/Time.h"
#include "core/time/TimeExtensions.h"
#include "math/algebra/Helper.h"
#include "math/text/NumberText.h"

namespace qzr::tools::animation {

bool IsAngleAttribute(const attributes::IAttributeValueProvider& provider) {
    return provider.QuantityName() && *provider.QuantityName() == "plane angle";
}

// Every default unit other than Deg counts as SI, which for an angle means radians.
DefaultUnits AttributeUnits(const attributes::IAttributeValueProvider& provider) {
    return provider.DefaultUnit() == attributes::DefaultUnits::Deg ? DefaultUnits::Deg : DefaultUnits::SI;
}

namespace {

constexpr std::string_view kSymbolAttributesPrefix = "Symbol Attributes/";

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && base::Ascii::EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// An angle kept in SI is read as radians and given back as degrees with its unit, rounded to two
// decimals: 1.5708 is 90.0002 degrees and becomes 90. Everything else passes through as GetValue
// returns it, possibly empty, which the caller must check.
std::optional<std::string> AttributeValue(core::TimeSpan t, const AnimateBase& element,
                                          const attributes::IAttributeValueProvider& provider) {
    const bool isAngle = IsAngleAttribute(provider);
    const DefaultUnits units = AttributeUnits(provider);
    if (isAngle && units != DefaultUnits::Deg) {
        const auto radians = Animates::GetValue(t, element, true, units);
        if (!radians || radians->empty()) {
            return std::nullopt;
        }
        const double degrees =
            math::RoundHalfAwayFromZero(math::Helper::ToDeg(math::Helper::DoubleParseInvariant(*radians)), 2);
        return math::FormatDouble(degrees) + " deg";
    }
    return Animates::GetValue(t, element, isAngle, units);
}

// Turns the error of a time that does not fit a TimeSpan into an empty result, so the play loop
// can end normally instead of throwing out of the routine.
std::optional<core::TimeSpan> SecondsToSpan(double seconds) {
    try {
        return core::Extensions::ToTimeSpan(seconds);
    } catch (const base::Error&) {
        return std::nullopt;
    }
}

}  // namespace

void ParametricSymbolAnimation::ApplyFrame(core::TimeSpan t, IAnimatableItem& item, const Animates& animates) {
    item.SetAnimating(true);
    // A symbol's parameters are written quietly and the symbol is drawn again once, after all of them.
    bool shouldRecalculateSketch = false;
    for (const auto& element : animates.Elements()) {
        const std::string& name = element->AttributeName;
        try {
            const auto& providers = item.Attributes().Attributes();
            const auto found = providers.find(name);
            if (found != providers.end()) {
                attributes::IAttributeValueProvider& provider = *found->second;
                const auto value = AttributeValue(t, *element, provider);
                // Skipping equal values matters for symbol parameters: one needless write would
                // set the flag below and rebuild the whole symbol on that frame.
                if (value && !value->empty() && provider.Value() != value) {
                    if (StartsWithIgnoreCase(name, kSymbolAttributesPrefix)) {
                        provider.SetValueSilently(value);
                        shouldRecalculateSketch = true;
                    } else {
                        provider.SetValue(value);
                    }
                }
            } else if (StartsWithIgnoreCase(name, "Visible")) {
                // Reached only when the item has no attribute of exactly this name. Any text other
                // than "True", in whatever case, hides the item; no value at all leaves it as it
                // is.
                const auto value = Animates::GetValue(t, *element, false, DefaultUnits::SI);
                if (value) {
                    item.SetActive(base::Ascii::EqualsIgnoreCase(*value, "True"));
                }
            }
        } catch (const std::exception& error) {
            // An element whose texts do not read shows nothing; the item's other attributes go on.
            core::Logger().LogError("Can't play animation of " + item.Name() + "/" + name + ": " + error.what());
        }
    }
    // The rebuild comes before SetAnimating(false), so it still runs with the item marked as
    // animating.
    if (shouldRecalculateSketch) {
        item.RecalculateShapesFromProperties();
    }
    item.SetAnimating(false);
}

core::Routine ParametricSymbolAnimation::ExecuteAnimation(
    core::TimeSpan animationStartTime, std::shared_ptr<const AnimationConfiguration> animation, std::string key,
    std::function<IAnimatableItem*()> symbolItem, float speed, bool isPlaying,
    std::function<void(core::TimeSpan)> report, std::function<void(bool)> complete) {
    // This reference stays valid across the pauses because the routine holds its own shared
    // pointer to the configuration.
    const auto& animations = animation->ResolvedAnimations.Animations;
    double animationTime = animationStartTime.TotalSeconds();
    const auto first = animations.find(key);
    const double endTime = first != animations.end() ? first->second.GetEndTimeInSeconds() : 0.0;
    while (true) {
        IAnimatableItem* item = symbolItem ? symbolItem() : nullptr;
        const auto list = animations.find(key);
        const auto t = SecondsToSpan(animationTime);
        // When playing, leaving here also reaches the complete(true) below, so the callback does
        // not tell a finished list from an item that has gone.
        if (item == nullptr || list == animations.end() || !t) {
            break;
        }
        ApplyFrame(*t, *item, list->second);
        if (!isPlaying) {
            if (report) {
                report(*t);
            }
            co_return;
        }
        // Tested after ApplyFrame, so the last state is on screen before the routine ends. The
        // clock usually overshoots, for example 5.02 with an end of 5; the report then gives 5.
        if (animationTime >= endTime) {
            if (report) {
                report(SecondsToSpan(endTime).value_or(*t));
            }
            break;
        }
        if (report) {
            report(*t);
        }
        // Animation time runs at `speed` times frame time: at speed 2 a frame of 0.02 s adds 0.04
        // s.
        animationTime += static_cast<double>(static_cast<float>(core::Time::DeltaTime()) * speed);
        co_yield nullptr;
    }
    if (isPlaying && complete) {
        complete(true);
    }
}

}  // namespace qzr::tools::animation
