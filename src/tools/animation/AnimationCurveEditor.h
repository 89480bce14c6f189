#pragma once

// The transition curves of the selected attribute without widgets: each animation of the attribute as a
// chain of segments over time (straight per value step, or a cubic Bezier curve where the animation
// eases by key splines, whose two inner control points edit its KeySplines), the value axis with its
// margin, and zooming and panning of the time window (the timeline's) and the value range.

#include <memory>
#include <string>
#include <vector>

#include "tools/animation/AnimationTimeline.h"

namespace qzr::tools::animation {

// One segment: from (StartTime, From) to (EndTime, To) in seconds and values. A falling segment is
// inverted. The handles of a curve are in the segment's unit square, stored as for a rising segment.
struct CurveSegment {
    bool IsCurve = false;
    bool Inverted = false;
    double StartTime = 0.0;
    double EndTime = 0.0;
    float From = 0.0F;
    float To = 0.0F;
    // None for a from/to segment and the flat joins.
    Animate* TargetAnimation = nullptr;
    int KeyframeIndex = -1;
    float LeftHandle[2] = {0.0F, 0.0F};
    float RightHandle[2] = {1.0F, 1.0F};
    Keyframe* Start = nullptr;
    Keyframe* End = nullptr;
};

class AnimationCurveEditor {
public:
    explicit AnimationCurveEditor(AnimationEditorController& controller) : _controller(controller) {}

    static constexpr float Margin = 0.05F;
    static constexpr float ScrollSensitivity = 0.1F;

    // Draws the parameter's animations (none: nothing).
    void Configure(AnimationParameter* parameter);
    void Clear();
    const std::vector<CurveSegment>& Lines() const { return _lines; }
    std::vector<Keyframe*> Keyframes() const;

    float MinValue() const { return _minValue; }
    float MaxValue() const { return _maxValue; }
    // "0" beyond ±1000, else "0.###".
    static std::string ValueLabel(float value);
    double MinTime() const { return _minTime; }
    double MaxTime() const { return _maxTime; }

    // A handle (1 left, 2 right) of segment `index` set to (x, y) of the segment's square: the value is
    // written into the animation's key spline.
    void UpdateAnimation(std::size_t index, int handle, float x, float y);
    // Scrolling by `delta` units with the pointer at fractions (rx from the left, ry from the bottom) of
    // the viewport: one unit up shows 1 / 1.1 of the range around the pointer.
    void Scroll(float delta, float rx, float ry);
    // Panning by fractions of the viewport (the picture follows the pointer).
    void Pan(float dx, float dy);
    void ResetXAxis();
    void ResetYAxis();
    // Marker positions on the timeline follow the window.
    void UpdateKeyframePositions();

private:
    void SetFrame(const AnimationParameter& parameter);
    Keyframe& AddMarker(AnimateBase& element, int valueIndex, double time);

    AnimationEditorController& _controller;
    std::vector<CurveSegment> _lines;
    std::vector<std::unique_ptr<Keyframe>> _keyframes;
    std::vector<double> _keyframeTimes;
    float _minValue = -1.0F;
    float _maxValue = 1.0F;
    float _frameMinValue = 0.0F;
    float _frameMaxValue = 0.0F;
    double _minTime = 0.0;
    double _maxTime = 60.0;
};

}  // namespace qzr::tools::animation
