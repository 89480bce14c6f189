#pragma once

// The constants the sketch workspace shares: the screen distances of the handles, and the JSON settings
// sketch files are written and read with.

#include "core/json/JsonSerializerSettings.h"

namespace qzr::sketches::descriptors {

// A dragged handle snaps only while the pointer is more than one centimetre from its target, and the
// pointer counts as inside a gesture's ignore area within one and a half; in pixels on a screen of the
// given dots per inch.
struct SketchConstants {
    static constexpr float IgnoreSnappingDistanceCentimeters = 1.0F;
    static constexpr float IgnoreGestureDistanceCentimeters = 1.5F;
    static constexpr float kCentimetresPerInch = 2.54F;

    static float IgnoreSnappingDistancePixels(float dotsPerInch) {
        return dotsPerInch * IgnoreSnappingDistanceCentimeters / kCentimetresPerInch;
    }
    static float IgnoreGestureDistancePixels(float dotsPerInch) {
        return dotsPerInch * IgnoreGestureDistanceCentimeters / kCentimetresPerInch;
    }
    // The settings of sketch files: the value converters and the record reader over the binding of item
    // types to record classes.
    static const core::JsonSerializerSettings& JsonSerializerSettings();
};

}  // namespace qzr::sketches::descriptors
