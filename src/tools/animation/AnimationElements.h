#pragma once

// The timed elements of an animation: each changes one named attribute of one target (a sketch item or a
// 3D object) from its begin for its duration. The vocabulary is that of SMIL animation; begin, dur, fill,
// repeatCount, calcMode, values, keyTimes, keySplines, from and to are evaluated (Animates.h), the other
// attributes are kept and stored unchanged.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/time/DateTime.h"
#include "core/time/TimeSpan.h"
#include "math/algebra/Vector3D.h"
#include "math/types/Color.h"

namespace qzr::tools::animation {

enum class AnimationType : std::int32_t {
    Animate = 1,
    Set = 2,
    AnimateMotion = 3,
    AnimateColor = 4,
    AnimateVisibility = 5
};
enum class CalcMode : std::int32_t { Linear = 0, Discrete = 1, Paced = 2, Spline = 3 };
enum class Fill : std::int32_t { Remove = 0, Freeze = 1 };
enum class Restart : std::int32_t { Always = 0, Never = 1, WhenNotActive = 2 };
enum class Accumulate : std::int32_t { None = 0, Sum = 1 };
enum class Additive : std::int32_t { Replace = 0, Sum = 1 };
enum class AnimationBeginType : std::int32_t {
    Simple = 0,
    WallClock = 1,
    Offset = 2,
    SyncBase = 3,
    Event = 4,
    Repeat = 5,
    AccessKey = 6,
    Indefinite = 7
};
enum class AnimationDurationType : std::int32_t { Simple = 0, ClockValue = 1, Indefinite = 2 };

// A number as element text: invariant, at most 15 significant digits (1 -> "1", 0.5 -> "0.5").
std::string NumberText(double value);

// The timing that every element offers: its values with their key times, its begin and its duration.
class ITimedAnimation {
public:
    virtual ~ITimedAnimation() = default;

    virtual const std::string& GetValues() const = 0;
    virtual void SetValues(std::string values) = 0;
    virtual const std::string& GetKeyTimes() const = 0;
    virtual void SetKeyTimes(std::string keyTimes) = 0;
    virtual const std::string& Begin() const = 0;
    virtual const std::string& Dur() const = 0;
    virtual AnimationBeginType GetAnimationBeginType() const = 0;
    virtual AnimationDurationType GetAnimationDurationType() const = 0;
    virtual bool TryGetAnimationDurationValue(core::TimeSpan& value) const = 0;
    virtual bool TryGetAnimationBeginValue(core::TimeSpan& value) const = 0;
    virtual bool TryGetAnimationDurationInSeconds(double& seconds) const = 0;
    virtual bool TryGetAnimationBeginInSeconds(double& seconds) const = 0;
    virtual void SetBegin(core::TimeSpan value) = 0;
    virtual void SetDuration(core::TimeSpan value) = 0;

protected:
    ITimedAnimation() = default;
    ITimedAnimation(const ITimedAnimation&) = default;
    ITimedAnimation& operator=(const ITimedAnimation&) = default;
};

// The interpolation of the elements that interpolate between their values (Animate and AnimateColor; a
// motion keeps the same data as plain fields and is none): the calc mode and the key splines.
class IInterpolatedAnimation {
public:
    virtual ~IInterpolatedAnimation() = default;

    virtual animation::CalcMode GetCalcMode() const = 0;
    virtual void SetCalcMode(animation::CalcMode mode) = 0;
    virtual const std::string& GetKeySplines() const = 0;
    virtual void SetKeySplines(std::string keySplines) = 0;

protected:
    IInterpolatedAnimation() = default;
    IInterpolatedAnimation(const IInterpolatedAnimation&) = default;
    IInterpolatedAnimation& operator=(const IInterpolatedAnimation&) = default;
};

// The root of every element. Begin and Dur are seconds texts ("2.5s"); Begin may also be a wall-clock text
// ("wallclock(2021-03-01T08:00:00.0000000Z)"). A clock text ("00:01:30") given to either is turned into
// seconds text at once. Begin and duration are read into seconds whenever their texts or types change, so
// that evaluating a frame does not parse them again.
class AnimateBase : public ITimedAnimation {
public:
    ~AnimateBase() override = default;

    AnimationType Type;
    std::string AttributeName;
    std::string TargetElement;
    core::TimeSpan End;
    animation::Restart Restart = animation::Restart::Always;
    std::string RepeatCount;
    std::string RepeatDur;
    animation::Fill Fill = animation::Fill::Remove;
    std::string Values;
    std::string KeyTimes;

    const std::string& GetValues() const override { return Values; }
    void SetValues(std::string values) override { Values = std::move(values); }
    const std::string& GetKeyTimes() const override { return KeyTimes; }
    void SetKeyTimes(std::string keyTimes) override { KeyTimes = std::move(keyTimes); }
    const std::string& Begin() const override { return _begin; }
    const std::string& Dur() const override { return _dur; }
    // Store the text and classify it; an unrecognised text is logged and counts as Simple.
    void SetBeginText(std::string text);
    void SetDurText(std::string text);

    AnimationBeginType GetAnimationBeginType() const override { return _beginType; }
    void SetAnimationBeginType(AnimationBeginType type) {
        _beginType = type;
        ReadTimes();
    }
    AnimationDurationType GetAnimationDurationType() const override { return _durationType; }

    // A time span while the begin type is Simple, a date-time while it is WallClock; any other
    // combination is a NotImplementedError.
    void SetBegin(core::TimeSpan value) override;
    void SetBegin(const core::DateTime& value);
    void SetDuration(core::TimeSpan value) override;

    // Never raise: false (and zero) for a text that does not read.
    bool TryGetAnimationBeginValue(core::TimeSpan& value) const override;
    bool TryGetAnimationBeginValue(core::DateTime& value) const;
    bool TryGetAnimationDurationValue(core::TimeSpan& value) const override;
    // A wall-clock begin gives the seconds of its local date-time since 0001-01-01. Begin and duration
    // types outside Simple and WallClock are a NotImplementedError.
    bool TryGetAnimationBeginInSeconds(double& seconds) const override;
    bool TryGetAnimationDurationInSeconds(double& seconds) const override;

    // Whether begin <= t <= begin + duration; false (logged) when a time does not read.
    bool IsInsideAnimation(core::TimeSpan t) const;

    // A copy of the element with every field.
    virtual std::unique_ptr<AnimateBase> Clone() const = 0;

protected:
    explicit AnimateBase(AnimationType type) : Type(type) { ReadTimes(); }
    AnimateBase(const AnimateBase&) = default;
    AnimateBase& operator=(const AnimateBase&) = default;
    // The common part of the convenience constructors.
    void InitTimed(std::string begin, std::string duration, animation::Fill fill, double repeatCount);

private:
    // Reads begin and duration into the seconds below; called by every change of their texts or types.
    void ReadTimes();
    bool ParseBeginInSeconds(double& seconds) const;

    std::string _begin;
    std::string _dur;
    AnimationBeginType _beginType = AnimationBeginType::Simple;
    AnimationDurationType _durationType = AnimationDurationType::Simple;
    bool _beginRead = false;
    bool _durationRead = false;
    double _beginSeconds = 0.0;
    double _durationSeconds = 0.0;
};

// The fields shared by the interpolating elements (Animate, AnimateColor, AnimateMotion).
class InterpolatedAnimate : public AnimateBase {
public:
    animation::Additive Additive = animation::Additive::Replace;
    animation::Accumulate Accumulate = animation::Accumulate::None;
    animation::CalcMode CalcMode = animation::CalcMode::Linear;
    std::string KeySplines;
    std::string From;
    std::string To;
    std::string By;

protected:
    using AnimateBase::AnimateBase;
};

// The calc mode and key splines of an interpolating element, as IInterpolatedAnimation offers them.
template <typename Base>
class WithInterpolation : public Base, public IInterpolatedAnimation {
public:
    animation::CalcMode GetCalcMode() const override { return this->CalcMode; }
    void SetCalcMode(animation::CalcMode mode) override { this->CalcMode = mode; }
    const std::string& GetKeySplines() const override { return this->KeySplines; }
    void SetKeySplines(std::string keySplines) override { this->KeySplines = std::move(keySplines); }

protected:
    using Base::Base;
};

class Animate final : public WithInterpolation<InterpolatedAnimate> {
public:
    Animate() : WithInterpolation(AnimationType::Animate) {}
    Animate(std::string begin, std::string duration, double from, double to, animation::Fill fill,
            double repeatCount, animation::CalcMode calcMode, std::string values);
    std::unique_ptr<AnimateBase> Clone() const override { return std::make_unique<Animate>(*this); }
};

class AnimateColor final : public WithInterpolation<InterpolatedAnimate> {
public:
    AnimateColor() : WithInterpolation(AnimationType::AnimateColor) {}
    AnimateColor(std::string begin, std::string duration, double to, animation::Fill fill,
                 double repeatCount);
    std::unique_ptr<AnimateBase> Clone() const override { return std::make_unique<AnimateColor>(*this); }

    // The colours and key times of Values and KeyTimes, read once for the texts they hold now and again
    // only after either text changed. Null when the texts need the checks of the full evaluation: a
    // colour that does not read, fewer key times than colours, or a single colour.
    struct ReadKeys {
        std::vector<math::types::Color> Colors;
        std::vector<float> Times;
    };
    const ReadKeys* Keys() const;

private:
    // Evaluation happens on the thread that owns the animation; the copy of the texts tells whether the
    // read keys still hold.
    struct KeyCache {
        std::string Values;
        std::string KeyTimes;
        bool Filled = false;
        bool Usable = false;
        ReadKeys Keys;
    };
    mutable KeyCache _keys;
};

// Kept and stored only: nothing evaluates a motion, and the animation files cannot hold one.
class AnimateMotion final : public InterpolatedAnimate {
public:
    AnimateMotion() : InterpolatedAnimate(AnimationType::AnimateMotion) {
        CalcMode = animation::CalcMode::Paced;
    }
    AnimateMotion(std::string begin, std::string duration, double to, animation::Fill fill,
                  double repeatCount);
    std::unique_ptr<AnimateBase> Clone() const override { return std::make_unique<AnimateMotion>(*this); }

    std::string Path;
    std::string Origin = "default";
};

class AnimateVisibility final : public AnimateBase {
public:
    AnimateVisibility() : AnimateBase(AnimationType::AnimateVisibility) {}
    std::unique_ptr<AnimateBase> Clone() const override { return std::make_unique<AnimateVisibility>(*this); }
};

class Set final : public AnimateBase {
public:
    Set() : AnimateBase(AnimationType::Set) {}
    Set(std::string begin, std::string duration, double to, animation::Fill fill, double repeatCount);
    std::unique_ptr<AnimateBase> Clone() const override { return std::make_unique<Set>(*this); }

    std::string AttributeType;
    std::string To;
};

// The order of the elements of one animated property: by end time (begin + duration) when the attribute
// names are equal and all times read, else by attribute name (ordinal).
struct AnimateBaseComparer {
    static int Compare(const AnimateBase& x, const AnimateBase& y);
};

// A cubic Bezier curve through four control points.
class CubicBezierCurve {
public:
    explicit CubicBezierCurve(const std::array<math::Vector3D, 4>& controlVerts)
        : _controlVerts(controlVerts) {}
    math::Vector3D GetPoint(double t) const;
    // The real roots of a·t³ + b·t² + c·t + d (none when a is about 0); with three real roots the
    // largest comes first.
    static std::vector<double> SolveCubic(double a, double b, double c, double d);
    // The signed real n-th root.
    static double ComplexRoot(double a, double n);

private:
    std::array<math::Vector3D, 4> _controlVerts;
};

}  // namespace qzr::tools::animation
