// The animation editor's edits of animations and keys: adding and removing them, converting between
// value lists and splines, the calc mode and the magic keyframe.

#include "tools/animation/AnimationEditorController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "attributes/changeable/ElementAttributeStore.h"
#include "base/Ascii.h"
#include "core/logging/IDebugLogger.h"
#include "core/time/TimeExtensions.h"
#include "math/algebra/Helper.h"
#include "math/text/NumberText.h"
#include "tools/animation/AnimationEditorSupport.h"
#include "tools/animation/AnimationPersistenceManager.h"
#include "tools/animation/ParametricSymbolAnimation.h"

namespace qzr::tools::animation {

using editing::FirstWord;
using editing::Join;
using editing::RawValue;
using editing::Split;
using editing::Times;

namespace {

// Key times are kept as text, and AddKeyframe looks for an existing key by comparing that text, so
// positions written through this one function match when the same float comes up again.
std::string FloatText(float value) {
    return math::ToInvariantString(value);
}

}  // namespace

// Puts a zero-length animation at the given or current time on an attribute row, holding the
// attribute's present value at both its ends. AddMagicKeyframe later stretches such an animation
// to give it a length. Returns null when there is no row, the row has no attribute provider (as a
// row that only groups others), or its type cannot be animated; otherwise the pointer belongs to
// the configuration's list, not to the caller.
AnimateBase* AnimationEditorController::AddAnimation(AnimationParameter* parameter,
                                                     std::optional<core::TimeSpan> time) {
    if (parameter == nullptr) {
        parameter = _selected;
    }
    if (parameter == nullptr || !parameter->AttributeProvider) {
        return nullptr;
    }
    const ValueTypes type = parameter->Type();
    std::unique_ptr<AnimateBase> element;
    if (type == ValueTypes::Numeric || type == ValueTypes::Angle) {
        auto animate = std::make_unique<Animate>();
        animate->CalcMode = CalcMode::Linear;
        element = std::move(animate);
    } else if (type == ValueTypes::Boolean) {
        element = std::make_unique<AnimateVisibility>();
    } else if (type == ValueTypes::Color) {
        element = std::make_unique<AnimateColor>();
    } else {
        return nullptr;
    }
    // A colour is taken as its raw text, the other types as GetValue shows them.
    const std::string value = type == ValueTypes::Color ? RawValue(*parameter->AttributeProvider)
                                                        : GetValue(*parameter->AttributeProvider, type);
    element->Restart = Restart::Never;
    element->RepeatCount = "0";
    element->Fill = Fill::Freeze;
    element->TargetElement = parameter->ElementUid;
    element->AttributeName = parameter->AttributeName();
    element->SetBegin(time.value_or(CurrentTime()));
    element->SetDuration(core::TimeSpan());
    // Two equal values with the key times 0 and 1 make a complete timed list from the start: an
    // attribute at 5 gives "5;5". Later edits can then insert or replace values without handling a
    // list of one.
    element->Values = value + ";" + value;
    element->KeyTimes = "0;1";
    // The element is moved into the list inside the edit, so its address is taken first for the
    // Function entry and the result.
    AnimateBase* made = element.get();
    Edit([&] {
        auto& animations = _configuration->ResolvedAnimations.Animations;
        if (!animations.contains(parameter->ElementName)) {
            animations[parameter->ElementName] = Animates();
        }
        animations[parameter->ElementName].Append(std::move(element));
        // Function tells in which form an animation keeps its values. AddKeyframe, CalcModeChanged
        // and AddMagicKeyframe read it to decide whether From and To have to be turned into a list
        // first.
        parameter->Function[made] = AnimationFunctions::ValuesTimed;
    });
    _timeline.Changed = true;
    UpdateTimeline(*parameter);
    return made;
}

// Removes the whole animation that spans the current time on the given or selected row, whatever
// number of keys it has. Without one at that time nothing is recorded. The time is set again at
// the end so that the scene and the keys at the time follow the changed list.
void AnimationEditorController::RemoveAnimation(AnimationParameter* parameter) {
    if (parameter == nullptr) {
        parameter = _selected;
    }
    if (parameter == nullptr) {
        return;
    }
    AnimateBase* element = FindCurrentAnimation(*parameter, CurrentTime());
    Animates* list = parameter->Animations();
    if (element == nullptr || list == nullptr) {
        return;
    }
    Edit([&] { list->Remove(element); });
    _timeline.Changed = true;
    UpdateTimeline(*parameter);
    ReSetTime();
}

// Returns the first animation in list order that drives the row's attribute and spans t. Both ends
// count: with one from 0 to 2 s and another from 2 to 4 s, t = 2 s finds whichever stands first in
// the list. An element whose begin or duration cannot be read is passed over. The list keeps
// ownership.
AnimateBase* AnimationEditorController::FindCurrentAnimation(const AnimationParameter& parameter,
                                                             core::TimeSpan t) const {
    const Animates* list = parameter.Animations();
    if (list == nullptr) {
        return nullptr;
    }
    const std::string name = parameter.AttributeName();
    for (const auto& element : list->Elements()) {
        core::TimeSpan begin;
        core::TimeSpan duration;
        if (element->AttributeName == name && Times(*element, begin, duration) && begin <= t &&
            t <= begin + duration) {
            return element.get();
        }
    }
    return nullptr;
}

// The place of t as a fraction of the element's duration: with begin 1 s and duration 4 s, t = 2 s
// gives 0.25. The result is not clamped, so a time outside the element gives a value below 0 or
// above 1.
float AnimationEditorController::FindPositionInAnimation(core::TimeSpan t, const AnimateBase& element) {
    core::TimeSpan begin;
    core::TimeSpan duration;
    if (!Times(element, begin, duration)) {
        return 0.0F;
    }
    const float position = static_cast<float>((t - begin).TotalSeconds() / duration.TotalSeconds());
    // A zero-length animation asked at its own begin divides 0 by 0; that counts as its start.
    return std::isnan(position) ? 0.0F : position;
}

// Inserts the attribute's present value as a key at the given or current time, into the animation
// spanning that time. It never makes an animation: outside of one it does nothing, and
// AddKeyframeOrAnimation makes that choice. A key already at the same position is left as it is,
// with its old value.
void AnimationEditorController::AddKeyframe(AnimationParameter* parameter,
                                            std::optional<core::TimeSpan> time) {
    if (parameter == nullptr) {
        parameter = _selected;
    }
    if (parameter == nullptr || !parameter->AttributeProvider) {
        return;
    }
    const core::TimeSpan t = time.value_or(CurrentTime());
    AnimateBase* element = FindCurrentAnimation(*parameter, t);
    if (element == nullptr) {
        return;
    }
    const float p = FindPositionInAnimation(t, *element);
    const std::string keyTime = FloatText(p);
    auto keyTimes = Split(element->KeyTimes);
    // An element without key times must start from an empty list, whatever Split makes of an empty
    // text, or a blank entry would be counted as a key.
    if (element->KeyTimes.empty()) {
        keyTimes.clear();
    }
    if (std::find(keyTimes.begin(), keyTimes.end(), keyTime) != keyTimes.end()) {
        return;
    }
    Edit([&] {
        // The index is the number of keys at or before the new one. For keys "0;1" and p = 0.5
        // only the 0 counts, so index 1 gives "0;0.5;1", and the value goes between the two old
        // ones. Key times and values must get the same index to stay paired.
        std::size_t index = 0;
        for (const auto& k : keyTimes) {
            if (p >= math::Helper::FloatParseInvariant(k)) {
                ++index;
            }
        }
        const std::string value = GetValue(*parameter->AttributeProvider, parameter->Type());
        auto values = Split(element->Values);
        keyTimes.insert(keyTimes.begin() + static_cast<std::ptrdiff_t>(std::min(index, keyTimes.size())),
                        keyTime);
        // The index was counted on the key times; the clamp keeps the insertion within a value
        // list that is shorter.
        values.insert(values.begin() + static_cast<std::ptrdiff_t>(std::min(index, values.size())), value);
        element->KeyTimes = Join(keyTimes);
        element->Values = Join(values);
        // Only an element with an interpolation mode has key splines to keep in step (a motion has none).
        if (auto* interpolated = dynamic_cast<IInterpolatedAnimation*>(element);
            interpolated != nullptr && interpolated->GetCalcMode() == CalcMode::Spline) {
            auto splines = interpolated->GetKeySplines().empty() ? std::vector<std::string>{}
                                                                 : Split(interpolated->GetKeySplines());
            // There is one spline for each segment, so one fewer than there are keys. The new key
            // splits a segment in two, and the added segment starts with the default curve.
            splines.insert(splines.begin() + static_cast<std::ptrdiff_t>(std::min(index, splines.size())),
                           DefaultKeyspline);
            interpolated->SetKeySplines(Join(splines));
        }
        if (element->Type == AnimationType::Animate) {
            auto& interpolated = static_cast<Animate&>(*element);
            const auto function = parameter->Function.find(element);
            // An animation still in From and To form has no list to insert into, so this replaces
            // what was written above: From 1, To 9 and a present value of 4 become "1;4;9". From
            // and To are then cleared, as the list now holds them, and the form is noted as timed
            // values.
            if (function != parameter->Function.end() && function->second == AnimationFunctions::FromTo) {
                element->Values =
                    interpolated.From + ";" + RawValue(*parameter->AttributeProvider) + ";" + interpolated.To;
                element->KeyTimes = "0;" + keyTime + ";1";
                interpolated.From.clear();
                interpolated.To.clear();
                parameter->Function[element] = AnimationFunctions::ValuesTimed;
            }
        }
    });
    _timeline.Changed = true;
    UpdateTimeline(*parameter);
}

// Removes at most one key from the row and, through the recursion, from each row below it. The
// children get no target, so only highlighted keys go there. A start or end key that goes shortens
// the animation so that the remaining keys keep their absolute times; an inner key leaves begin
// and duration alone.
void AnimationEditorController::RemoveKeyframe(AnimationParameter* parameter, const Keyframe* target) {
    if (parameter == nullptr) {
        parameter = _selected;
    }
    if (parameter == nullptr) {
        return;
    }
    Edit([&] {
        // The loop runs over a copy, so it does not depend on the row's own list of children
        // staying unchanged during the removals.
        const std::vector<AnimationParameter*> children = parameter->ChildParameters;
        for (AnimationParameter* child : children) {
            RemoveKeyframe(child, nullptr);
        }
        if (parameter->Entry == nullptr) {
            return;
        }
        const Keyframe* marker = nullptr;
        for (const auto& keyframe : parameter->Entry->Keyframes) {
            if (IsKeyframeHighlighted(keyframe.get()) || keyframe.get() == target) {
                marker = keyframe.get();
                break;
            }
        }
        if (marker == nullptr || marker->Animate == nullptr) {
            return;
        }
        AnimateBase& element = *marker->Animate;
        auto values = Split(element.Values);
        // With two values or fewer, taking one away would leave no segment to animate, so the
        // whole animation goes. The element must not be used after its removal from the list,
        // hence the return right after the redraw.
        if (values.size() <= 2) {
            // The marker's own element goes (not whichever spans the current time).
            if (Animates* list = parameter->Animations()) {
                list->Remove(&element);
            }
            _timeline.Changed = true;
            UpdateTimeline(*parameter);
            return;
        }
        auto keyTimes = element.KeyTimes.empty() ? std::vector<std::string>{} : Split(element.KeyTimes);
        const auto index = static_cast<std::size_t>(marker->ValueIndex);
        const KeyframePlacements placement = marker->Placement;
        if (index >= values.size()) {
            return;
        }
        values.erase(values.begin() + static_cast<std::ptrdiff_t>(index));
        // The value is already erased here, so one key time more than there are values means that
        // they were paired before: three of each give 3 == 2 + 1. Only then are the key times
        // edited; a list without matching key times keeps them as they were.
        const bool timed = keyTimes.size() == values.size() + 1;
        if (timed) {
            keyTimes.erase(keyTimes.begin() + static_cast<std::ptrdiff_t>(index));
        }
        // The spline of the segment that went.
        if (auto* interpolated = dynamic_cast<IInterpolatedAnimation*>(&element);
            interpolated != nullptr && !interpolated->GetKeySplines().empty()) {
            auto splines = Split(interpolated->GetKeySplines());
            if (!splines.empty()) {
                // The last key has no segment after it, so the last spline goes with it. For any
                // other key it is the spline of the segment that begins at that key: with three
                // keys and two splines, removing the middle key drops the second spline.
                const std::size_t segment = placement == KeyframePlacements::End
                                                ? splines.size() - 1
                                                : std::min(index, splines.size() - 1);
                splines.erase(splines.begin() + static_cast<std::ptrdiff_t>(segment));
                interpolated->SetKeySplines(Join(splines));
            }
        }
        const std::size_t n = keyTimes.size();
        // The second key has become the first, so the animation must begin there. With begin 0,
        // duration 4 s and keys "0;0.25;0.5;1", s is 0.25: the 0.5 becomes 0.25 / 0.75, about
        // 0.333, and begin and duration become 1 s and 3 s. That key stays at 2 s.
        if (timed && n >= 2 && placement == KeyframePlacements::Start) {
            const double s = math::Helper::DoubleParseInvariant(keyTimes[0]);
            keyTimes[0] = "0";
            // The loop leaves out the first key, just set to 0, and the last one, which stays at
            // 1.
            for (std::size_t j = 1; j + 1 < n; ++j) {
                keyTimes[j] = FloatText(
                    static_cast<float>((math::Helper::DoubleParseInvariant(keyTimes[j]) - s) / (1 - s)));
            }
            core::TimeSpan begin;
            core::TimeSpan duration;
            if (Times(element, begin, duration)) {
                const auto d = core::Extensions::ToTimeSpan(duration.TotalSeconds() * s);
                element.SetBegin(begin + d);
                element.SetDuration(duration - d);
            } else {
                core::Logger().LogError("Can't move keyframe.");
            }
        } else if (timed && n >= 2 && placement == KeyframePlacements::End) {
            const double e = math::Helper::DoubleParseInvariant(keyTimes[n - 1]);
            keyTimes[n - 1] = "1";
            for (std::size_t j = 1; j + 1 < n; ++j) {
                keyTimes[j] =
                    FloatText(static_cast<float>(math::Helper::DoubleParseInvariant(keyTimes[j]) / e));
            }
            core::TimeSpan duration;
            if (element.TryGetAnimationDurationValue(duration)) {
                element.SetDuration(core::Extensions::ToTimeSpan(duration.TotalSeconds() * e));
            } else {
                core::Logger().LogError("Can't move keyframe.");
            }
        }
        element.Values = Join(values);
        if (timed) {
            element.KeyTimes = Join(keyTimes);
        }
        _timeline.Changed = true;
        UpdateTimeline(*parameter);
    });
}

// Records the present value at the current time: as a key where an animation of the attribute
// spans that time, otherwise as a new zero-length animation. With one from 1 to 3 s, the time 2 s
// gives a key and 5 s a new animation. A row with children passes the call on to them and gets
// nothing itself.
void AnimationEditorController::AddKeyframeOrAnimation(AnimationParameter* parameter) {
    if (parameter == nullptr) {
        parameter = _selected;
    }
    if (parameter == nullptr) {
        return;
    }
    Edit([&] {
        if (!parameter->ChildParameters.empty()) {
            const std::vector<AnimationParameter*> children = parameter->ChildParameters;
            for (AnimationParameter* child : children) {
                AddKeyframeOrAnimation(child);
            }
            // This leaves only the edit; the time is still set again below.
            return;
        }
        // The time is read once, so that the check and the key or animation made after it use the
        // same moment.
        const core::TimeSpan now = CurrentTime();
        bool inside = false;
        if (const Animates* list = parameter->Animations()) {
            for (const auto& element : list->Elements()) {
                core::TimeSpan begin;
                core::TimeSpan duration;
                if (element->AttributeName == parameter->AttributeName() &&
                    Times(*element, begin, duration) && begin <= now && now <= begin + duration) {
                    inside = true;
                    break;
                }
            }
        }
        if (inside) {
            AddKeyframe(parameter, now);
        } else {
            AddAnimation(parameter, now);
        }
    });
    ReSetTime();
}

// Acts only when a key of the selected row is highlighted. An animation goes by way of
// RemoveKeyframe, which drops it when no more than two values are left.
void AnimationEditorController::RemoveKeyframeOrAnimation() {
    if (_selected == nullptr || _selected->Entry == nullptr) {
        return;
    }
    const bool any =
        std::any_of(_selected->Entry->Keyframes.begin(), _selected->Entry->Keyframes.end(),
                    [this](const auto& keyframe) { return IsKeyframeHighlighted(keyframe.get()); });
    if (any) {
        RemoveKeyframe();
    }
}

// Gives each attribute row of the item an animation at time zero, holding the attribute's present
// value. Rows are matched by the cleaned item name, the form kept in ElementName, and gathered
// before the first edit so that the loop over _parameters is over by then.
void AnimationEditorController::AddInitialKeyframes(IAnimatableItem& item) {
    const std::string name = CleanSketchName(item.Name());
    std::vector<AnimationParameter*> rows;
    for (const auto& parameter : _parameters) {
        if (parameter->ElementName == name && parameter->AttributeProvider) {
            rows.push_back(parameter.get());
        }
    }
    for (AnimationParameter* row : rows) {
        AddAnimation(row, core::TimeSpan());
    }
}

// Turns From 1 and To 5 into the list "1;5" and clears both. No key times are set, so
// CalcModeChanged calls ConvertToValuesTimed right after it. It opens no edit of its own; the
// caller has to be inside one for the change to be recorded.
void AnimationEditorController::ConvertToValues(InterpolatedAnimate& element, AnimationParameter& parameter) {
    element.Values = element.From + ";" + element.To;
    element.From.clear();
    element.To.clear();
    parameter.Function[&element] = AnimationFunctions::Values;
}

// Spreads the key times evenly over the values there are: five values get 0, 0.25, 0.5, 0.75 and
// 1. Earlier key times are overwritten.
void AnimationEditorController::ConvertToValuesTimed(AnimateBase& element, AnimationParameter& parameter) {
    Edit([&] {
        const std::size_t n = Split(element.Values).size();
        std::vector<std::string> keyTimes;
        for (std::size_t i = 0; i < n; ++i) {
            // A single value has its one key at the begin.
            keyTimes.push_back(n > 1 ? FloatText(static_cast<float>(i) * (1.0F / static_cast<float>(n - 1)))
                                     : "0");
        }
        element.KeyTimes = Join(keyTimes);
        parameter.Function[&element] = AnimationFunctions::ValuesTimed;
    });
    UpdateTimeline(parameter);
}

// Gives every segment the default curve, replacing any curves set before: three values get two
// splines. It sets only the splines; the caller switches the calc mode. The count is taken from
// Values, so an animation in From and To form has to be converted first.
void AnimationEditorController::ConvertToSpline(InterpolatedAnimate& element,
                                                AnimationParameter& /*parameter*/) {
    const std::size_t n = Split(element.Values).size();
    // The test for zero keeps the unsigned n - 1 from wrapping round to a huge count.
    std::vector<std::string> splines(n > 0 ? n - 1 : 0, DefaultKeyspline);
    element.KeySplines = Join(splines);
}

// Applies to the animation spanning the current time on the selected row, and only to one of type
// Animate; colours and truth values are left alone. Choosing Linear keeps the stored splines, but
// choosing Spline again resets them all to the default curve.
void AnimationEditorController::CalcModeChanged(int index) {
    if (_selected == nullptr) {
        return;
    }
    AnimateBase* element = FindCurrentAnimation(*_selected, CurrentTime());
    if (element == nullptr || element->Type != AnimationType::Animate) {
        return;
    }
    auto& animate = static_cast<Animate&>(*element);
    Edit([&] {
        const auto function = _selected->Function.find(element);
        // Splines are counted from the value list, so From and To must become one before
        // ConvertToSpline runs.
        if (function != _selected->Function.end() && function->second == AnimationFunctions::FromTo) {
            ConvertToValues(animate, *_selected);
            ConvertToValuesTimed(animate, *_selected);
        }
        if (index == 0) {
            animate.CalcMode = CalcMode::Linear;
        } else {
            animate.CalcMode = CalcMode::Spline;
            ConvertToSpline(animate, *_selected);
        }
    });
    _timeline.Changed = true;
    UpdateTimeline(*_selected);
    Notify();
}

// True when an animation of any type spans the current time, both ends included. CalcModeShown can
// still have nothing to show then, for example on a colour animation.
bool AnimationEditorController::CalcModeAvailable() const {
    if (_selected == nullptr) {
        return false;
    }
    const core::TimeSpan now = CurrentTime();
    for (const AnimateBase* element : _selected->TargetAnimations()) {
        core::TimeSpan begin;
        core::TimeSpan duration;
        if (Times(*element, begin, duration) && begin <= now && now <= begin + duration) {
            return true;
        }
    }
    return false;
}

// The first animation spanning the current time decides, even if a later one spans it too. There
// is no value when that one is not of type Animate, or when its mode is neither Linear nor Spline.
std::optional<int> AnimationEditorController::CalcModeShown() const {
    if (_selected == nullptr) {
        return std::nullopt;
    }
    const core::TimeSpan now = CurrentTime();
    for (const AnimateBase* element : _selected->TargetAnimations()) {
        core::TimeSpan begin;
        core::TimeSpan duration;
        if (Times(*element, begin, duration) && begin <= now && now <= begin + duration) {
            if (element->Type != AnimationType::Animate) {
                return std::nullopt;
            }
            const auto mode = static_cast<const Animate*>(element)->CalcMode;
            if (mode == CalcMode::Spline) {
                return 1;
            }
            return mode == CalcMode::Linear ? std::optional<int>(0) : std::nullopt;
        }
    }
    return std::nullopt;
}

// Selected items that have rows get their changed values recorded; the others get rows through
// AddSketchItem.
void AnimationEditorController::AddMagic() {
    const auto selection = _scene.Selection();
    bool recorded = false;
    for (IAnimatableItem* item : selection) {
        const bool known = std::any_of(_parameters.begin(), _parameters.end(), [item](const auto& parameter) {
            return std::find(parameter->SketchItems.begin(), parameter->SketchItems.end(), item) !=
                   parameter->SketchItems.end();
        });
        if (known) {
            // AddMagicKeyframe goes through the whole selection itself and moves the current time
            // on by the delay. A second call for the next item would record again at the later
            // time, so it runs once.
            if (!recorded) {
                recorded = true;
                AddMagicKeyframe();
            }
        } else {
            AddSketchItem(item);
        }
    }
}

// For each selected item, finds the attributes whose present value differs from what their
// animation gives at the current time t, and makes the animation reach the present value at t plus
// the delay. Depending on where that end falls, it adds a key, lengthens an animation that ends at
// t, or makes a new one. Rows without animations are left out, so an attribute has to be animated
// once before it is followed here.
void AnimationEditorController::AddMagicKeyframe() {
    const core::TimeSpan t = CurrentTime();
    const core::TimeSpan delay = core::Extensions::ToTimeSpan(MagicKeyframeDelay.Seconds());
    const core::TimeSpan end = t + delay;
    Edit([&] {
        for (IAnimatableItem* item : _scene.Selection()) {
            const std::string name = CleanSketchName(item->Name());
            std::vector<AnimationParameter*> rows;
            for (const auto& parameter : _parameters) {
                if (parameter->AttributeProvider && !parameter->TargetAnimations().empty()) {
                    rows.push_back(parameter.get());
                }
            }
            for (AnimationParameter* parameter : rows) {
                const auto targets = parameter->TargetAnimations();
                AnimateBase* reference = nullptr;
                // The reference gives the value to compare with: the animation spanning t or,
                // failing that, the one that began last before it. With animations from 0 to 2 s
                // and 3 to 4 s, t = 6 s takes the second. If none has begun by t, the row is
                // skipped.
                for (AnimateBase* element : targets) {
                    core::TimeSpan begin;
                    core::TimeSpan duration;
                    if (Times(*element, begin, duration) && begin <= t && t <= begin + duration) {
                        reference = element;
                        break;
                    }
                }
                if (reference == nullptr) {
                    double latest = 0.0;
                    for (AnimateBase* element : targets) {
                        double begin = 0.0;
                        if (element->TryGetAnimationBeginInSeconds(begin) && begin <= t.TotalSeconds() &&
                            (reference == nullptr || begin > latest)) {
                            reference = element;
                            latest = begin;
                        }
                    }
                }
                if (reference == nullptr) {
                    continue;
                }
                auto rebuild = [&] { UpdateTimeline(*parameter); };
                if (parameter->ElementName != name) {
                    rebuild();
                    continue;
                }
                const auto& provider = *parameter->AttributeProvider;
                const ValueTypes type = parameter->Type();
                std::optional<std::string> animated;
                bool equal = false;
                if (type == ValueTypes::Color) {
                    animated = Animates::GetValue(t, *reference, false, DefaultUnits::SI);
                    if (!animated || animated->empty()) {
                        rebuild();
                        continue;
                    }
                    // Colours are compared as text. The other types are compared as numbers, by
                    // the first word of each text, so that anything after the number does not
                    // count as a change.
                    equal = *animated == RawValue(provider);
                } else {
                    animated = Animates::GetValue(t, *reference, IsAngleAttribute(provider),
                                                  AttributeUnits(provider));
                    const std::string a = FirstWord(animated.value_or(std::string()));
                    const std::string b = FirstWord(GetValue(provider, type));
                    equal = math::Helper::DoubleParseInvariant(a) == math::Helper::DoubleParseInvariant(b);
                }
                // An attribute the user has not changed gets no key.
                if (equal) {
                    rebuild();
                    continue;
                }
                // The animation to change is looked for separately from the reference: starting
                // with the first in the list, a later-beginning one takes over if it has ended by
                // t. With animations from 0 to 2 s and 3 to 5 s, t = 5 s picks the second, which
                // can then be lengthened.
                AnimateBase* changed = targets.front();
                bool readable = true;
                for (std::size_t i = 1; i < targets.size(); ++i) {
                    core::TimeSpan begin;
                    core::TimeSpan duration;
                    core::TimeSpan currentBegin;
                    if (!Times(*targets[i], begin, duration) ||
                        !changed->TryGetAnimationBeginValue(currentBegin)) {
                        core::Logger().LogError("Can't determine timespans.");
                        continue;
                    }
                    if (begin > currentBegin && begin + duration <= t) {
                        changed = targets[i];
                    }
                }
                core::TimeSpan begin;
                core::TimeSpan duration;
                readable = Times(*changed, begin, duration);
                if (!readable) {
                    rebuild();
                    continue;
                }
                // Strictly inside: an end that falls exactly on the animation's own end does not
                // count.
                const bool inside = begin < end && end < begin + duration;
                const bool endsNow = begin + duration == t;
                if (inside) {
                    AddKeyframe(parameter, end);
                } else if (endsNow) {
                    const auto function = parameter->Function.find(changed);
                    const bool timedValues =
                        (changed->Type == AnimationType::Animate && function != parameter->Function.end() &&
                         function->second == AnimationFunctions::ValuesTimed) ||
                        changed->Type == AnimationType::AnimateColor;
                    if (timedValues && !changed->KeyTimes.empty()) {
                        auto keyTimes = Split(changed->KeyTimes);
                        // Lengthening would shift the inner keys, so they are scaled by old over
                        // new duration. With 2 s and a delay of 2 s, "0;0.5;1" becomes "0;0.25;1"
                        // and the inner key stays 1 s after the begin. The last key is left at 1,
                        // the new end.
                        for (std::size_t i = 0; i + 1 < keyTimes.size(); ++i) {
                            keyTimes[i] = math::FormatDouble(
                                math::Helper::DoubleParseInvariant(keyTimes[i]) * duration.TotalSeconds() /
                                (duration.TotalSeconds() + delay.TotalSeconds()));
                        }
                        changed->KeyTimes = Join(keyTimes);
                    }
                    // The new duration must be set before the key is added, as AddKeyframe finds
                    // the animation and the key's position from it.
                    changed->SetDuration(duration + delay);
                    UpdateTimeline(*parameter);
                    AddKeyframe(parameter, t);
                } else {
                    // A new animation from t to the end leads from the animated value to the
                    // present one. AddAnimation gives it zero length and two equal values, so both
                    // are replaced here and the row is drawn again. Truth values get none.
                    if (type != ValueTypes::Boolean) {
                        AnimateBase* made = AddAnimation(parameter, t);
                        if (made != nullptr) {
                            made->Values = animated.value_or(std::string()) + ";" + GetValue(provider, type);
                            made->SetDuration(delay);
                        }
                    }
                    rebuild();
                    continue;
                }
                auto values = Split(changed->Values);
                // Fewer than three values can mean that AddKeyframe found its position taken, as
                // with a zero-length animation at t that was just lengthened. Its last value then
                // simply becomes the present one: "1;1" turns into "1;5".
                if (values.size() < 3) {
                    values.back() = GetValue(provider, type);
                } else if (!inside) {
                    // After lengthening, AddKeyframe put the present value at t, before the old
                    // end value. Swapping the two leaves the old value at t and moves the present
                    // one to the new end: "1;3;8;5" becomes "1;3;5;8". A key added inside already
                    // stands at the right time.
                    std::swap(values[values.size() - 1], values[values.size() - 2]);
                }
                changed->Values = Join(values);
                if (values.size() >= 3 && (type == ValueTypes::Numeric || type == ValueTypes::Color)) {
                    // Numbers may differ by less than 0.0001 and still count as the same, so that
                    // rounding in their text does not matter; colours have to match exactly.
                    const bool same =
                        type == ValueTypes::Color
                            ? values[0] == values[1]
                            : std::fabs(math::Helper::DoubleParseInvariant(FirstWord(values[0])) -
                                        math::Helper::DoubleParseInvariant(FirstWord(values[1]))) < 0.0001;
                    if (same) {
                        // The key passed to RemoveKeyframe is read from the row's Entry, so the
                        // row has to be rebuilt with the values just written first.
                        UpdateTimeline(*parameter);
                        if (parameter->Entry != nullptr && !parameter->Entry->Keyframes.empty()) {
                            RemoveKeyframe(parameter, parameter->Entry->Keyframes.front().get());
                        }
                    }
                }
                rebuild();
            }
        }
    });
    _timeline.Changed = true;
    // The time moves to the recorded end, so repeated calls chain: with a delay of 1 s, a call at
    // 5 s ends at 6 s and the next one records from there to 7 s.
    SetCurrentTime(end);
}

}  // namespace qzr::tools::animation
