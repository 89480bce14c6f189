#pragma once

// Hands the clipping boxes of the 3D view to the shaders that draw the model. Two independent slots: the
// clipping volume, outside of which nothing is drawn, and the inverted clipping volume, inside of which
// nothing is drawn. Each slot is a set of shader-wide values (six coordinates and a switch) that every
// model program reads, so a box applies at once to everything drawn, loaded before or after it was set.
// Which elements count as clipped for picking and loading is worked out by the owners of the clipping
// modes; this class only drives the picture. The clipping controller holds the one of the run and hands
// it to the owners of the modes; the model's streaming gets it from the start-up. Main thread only.

#include <optional>

#include "math/types/Bounds.h"

namespace qzr::model::render {

class GraphicsClipping {
public:
    static constexpr const char* _volumeClippingMinX = "_VolumeClippingMinX";
    static constexpr const char* _volumeClippingMinY = "_VolumeClippingMinY";
    static constexpr const char* _volumeClippingMinZ = "_VolumeClippingMinZ";
    static constexpr const char* _volumeClippingMaxX = "_VolumeClippingMaxX";
    static constexpr const char* _volumeClippingMaxY = "_VolumeClippingMaxY";
    static constexpr const char* _volumeClippingMaxZ = "_VolumeClippingMaxZ";
    static constexpr const char* _invertedVolumeClippingMinX = "_InvertedVolumeClippingMinX";
    static constexpr const char* _invertedVolumeClippingMinY = "_InvertedVolumeClippingMinY";
    static constexpr const char* _invertedVolumeClippingMinZ = "_InvertedVolumeClippingMinZ";
    static constexpr const char* _invertedVolumeClippingMaxX = "_InvertedVolumeClippingMaxX";
    static constexpr const char* _invertedVolumeClippingMaxY = "_InvertedVolumeClippingMaxY";
    static constexpr const char* _invertedVolumeClippingMaxZ = "_InvertedVolumeClippingMaxZ";
    static constexpr const char* VolumeClippingSwitch = "VolumeClipping";
    static constexpr const char* InvertedVolumeClippingSwitch = "InvertedVolumeClipping";

    // The last box given to ClipVolume / ClipInvertedVolume; empty while that slot is off. Writing them
    // changes nothing on the shader side.
    std::optional<math::types::Bounds> VolumeBounds;
    std::optional<math::types::Bounds> InvertedBounds;

    bool IsVolumeClippingEnabled() const;
    bool IsInvertedVolumeClippingEnabled() const;

    // Sets the slot's six coordinates from the box's corners, switches it on and asks for a responsive
    // screen update.
    void ClipVolume(const math::types::Bounds& bounds);
    void ClipInvertedVolume(const math::types::Bounds& bounds);
    // Switches the slot off (its coordinates keep their last values) and asks for a screen update.
    void DisableVolumeClipping();
    void DisableInvertedVolumeClipping();
};

}  // namespace qzr::model::render
