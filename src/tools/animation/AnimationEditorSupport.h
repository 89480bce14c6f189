#pragma once

// Small steps the animation editor's parts share: value lists split and joined at their separator, the
// first word of a text (a number without its unit), an attribute's raw value and an element's begin and
// duration.

#include <string>
#include <string_view>
#include <vector>

#include "attributes/changeable/ElementAttributeStore.h"
#include "core/time/TimeSpan.h"
#include "tools/animation/Animates.h"
#include "tools/animation/AnimationElements.h"

namespace qzr::tools::animation::editing {

inline std::vector<std::string> Split(std::string_view text, char separator = ';') {
    std::vector<std::string> parts;
    for (const auto part : SplitList(text, separator)) {
        parts.emplace_back(part);
    }
    return parts;
}

inline std::string Join(const std::vector<std::string>& parts, const char* separator = ";") {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        text += (i > 0 ? separator : "") + parts[i];
    }
    return text;
}

inline std::string FirstWord(const std::string& text) {
    const auto blank = text.find(' ');
    return blank == std::string::npos ? text : text.substr(0, blank);
}

inline std::string RawValue(const attributes::IAttributeValueProvider& provider) {
    return provider.Value().value_or(std::string());
}

// Whether the element has both a begin and a duration, which are then in `begin` and `duration`.
inline bool Times(const ITimedAnimation& element, core::TimeSpan& begin, core::TimeSpan& duration) {
    const bool hasBegin = element.TryGetAnimationBeginValue(begin);
    const bool hasDuration = element.TryGetAnimationDurationValue(duration);
    return hasBegin && hasDuration;
}

}  // namespace qzr::tools::animation::editing
