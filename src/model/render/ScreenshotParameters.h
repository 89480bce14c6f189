#pragma once

// What a request for a picture of a view asks for. Every setting may be left out; one left out takes the
// screenshot service's default, which is a state of its own, apart from every value.

#include <cstdint>
#include <functional>
#include <optional>

#include "core/jobs/Routine.h"
#include "model/render/RenderController.h"

namespace qzr::model::render {

struct ScreenshotParameters {
    // The size of a picture whose width or height is not given, in pixels.
    static constexpr std::int32_t ScreenshotWidth = 1500;
    static constexpr std::int32_t ScreenshotHeight = 1061;

    enum class ImageFormat : std::int32_t { Jpg = 0, Png = 1 };

    // The view rendered (the 3D view when not given).
    std::optional<RenderController::RenderMode> Target;
    std::optional<std::int32_t> Width;
    std::optional<std::int32_t> Height;
    // JPEG quality (90 when not given).
    std::optional<std::int32_t> CompressionQuality;
    // The main camera's vertical field of view during the capture (its current one when not given).
    std::optional<float> VerticalFov;
    // Eight samples a pixel (when not given), else one.
    std::optional<bool> EnableAntiAliasing;
    std::optional<bool> EnableTransparentBackground;
    // Every part loaded at its full detail for the picture.
    std::optional<bool> ModelInBestQuality;
    // Only the main camera renders, no overlay of the user interface.
    std::optional<bool> HideUi;
    // JPEG when not given.
    std::optional<ImageFormat> Format;
    // Run to its end before the picture is taken.
    std::function<core::Routine()> PrepareRoutine;

    std::int32_t ActualWidth() const { return Width.value_or(ScreenshotWidth); }
    std::int32_t ActualHeight() const { return Height.value_or(ScreenshotHeight); }
};

}  // namespace qzr::model::render
