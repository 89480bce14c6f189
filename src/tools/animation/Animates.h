#pragma once

// One animated property: the elements that drive one attribute of one target, and what that attribute
// shows at a given time (numbers with an optional unit word, angles the short way round, RRGGBBAA
// colours, visibility steps, constants).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ids/Guid.h"
#include "core/time/TimeSpan.h"
#include "math/types/Color.h"
#include "tools/animation/AnimationElements.h"

namespace qzr::tools::animation {

// How angle values of a numeric element are given.
enum class DefaultUnits : std::int32_t { SI = 0, Deg = 1 };

class Animates {
public:
    Animates() = default;
    Animates(const Animates& other);
    Animates& operator=(const Animates& other);
    Animates(Animates&&) noexcept = default;
    Animates& operator=(Animates&&) noexcept = default;

    // Appends and sorts the whole list (AnimateBaseComparer).
    void Add(std::unique_ptr<AnimateBase> element);
    // Appends in the given order, as the file reader does.
    void Append(std::unique_ptr<AnimateBase> element) { _elements.push_back(std::move(element)); }

    // Takes the element out of the list; false when it is not in it.
    bool Remove(const AnimateBase* element);
    const std::vector<std::unique_ptr<AnimateBase>>& Elements() const { return _elements; }
    std::size_t Count() const { return _elements.size(); }

    // The object id the key of this list names (nothing when it is no id); read once for each key.
    std::optional<core::Guid> TargetId(std::string_view key) const;

    // The smallest readable begin; the largest double when no begin reads.
    double GetBeginTimeInSeconds() const;
    // The largest readable begin + duration; 0 when none reads.
    double GetEndTimeInSeconds() const;
    // The To text of the last element, which must be a colour element; empty for an empty list.
    std::string GetStringValue(core::TimeSpan t) const;
    // Every key time fraction of every element, in list order; texts that do not read are left out.
    std::vector<double> GetAllKeyTimes() const;

    // What the element gives its attribute at t; nothing before its begin, for a motion, a paced
    // numeric element, or an element whose times do not read (logged).
    static std::optional<std::string> GetValue(core::TimeSpan t, const AnimateBase& element, bool isAngle,
                                               DefaultUnits units);
    static std::optional<std::string> Interpolation(const Animate& element, core::TimeSpan t,
                                                    core::TimeSpan begin, core::TimeSpan duration,
                                                    bool isAngle, DefaultUnits units);
    static std::optional<std::string> InterpolateColor(const AnimateColor& element, core::TimeSpan t,
                                                       core::TimeSpan begin, core::TimeSpan duration);
    static math::types::Color StringToColor(std::string_view rgba);
    static std::string ColorToString(const math::types::Color& color);
    static std::string LerpUnit(std::string_view start, std::string_view end, double position, bool isAngle,
                                DefaultUnits units);
    static double LerpAngle(double start, double end, double position);
    static double NormalizeAngle(double angle);
    static double Lerp(double start, double end, double position) { return (end - start) * position + start; }
    // The eased fraction of one key spline segment: p1 and p2 are its inner control points.
    static double Bezier(const math::Vector3D& p1, const math::Vector3D& p2, double x);

private:
    std::vector<std::unique_ptr<AnimateBase>> _elements;
    // The last key given to TargetId and what it read as.
    mutable std::optional<std::pair<std::string, std::optional<core::Guid>>> _target;
};

// The split of a value list: ";"-separated, empty entries kept.
std::vector<std::string_view> SplitList(std::string_view text, char separator = ';');

// A sketch item with its animated attributes, kept with the model.
struct AnimatedSketchItem {
    std::string ExcelPath;
    std::string UsedVariant;
    std::map<std::string, animation::Animates> Animates;
};

}  // namespace qzr::tools::animation
