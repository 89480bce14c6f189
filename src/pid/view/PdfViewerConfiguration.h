/*
 * Keeps the tunable numbers behind getter and setter pairs, with plain public fields for colours,
 * switches and the file's bytes. Setters store the raw number and notify nobody; the viewer's
 * rendering code calls the getters at each decision, so a change shows at the next update. Render
 * distances are multiples of a page size, and zoom thresholds are compared with the absolute zoom.
 */
#pragma once

// The settings of a PDF viewer (PdfViewer): how sharp pages and tiles are drawn, when they are drawn and
// given back, the zoom's range and step, and the colours of search hits and greyed-out pages. A setting
// is stored as written and clamped into its range whenever it is read, so no value is an error.

#include <cstdint>
#include <memory>
#include <vector>

#include "math/types/Color.h"

namespace qzr::pid {

// A value within [low, high]; a float that is not a number reads as `low`.
template <typename T>
constexpr T Clamped(T value, T low, T high) {
    // Written as a negated >= because a comparison with NaN is false: !(NaN >= low) is true and
    // gives `low`, where value < low would let the NaN through. With the range 0.05 to 2, 0.01
    // reads as 0.05 and 7 as 2.
    return !(value >= low) ? low : (value > high ? high : value);
}

struct PdfViewerConfiguration {
    // The PDF file's bytes, shared by the viewer's document and its renderer.
    std::shared_ptr<const std::vector<std::uint8_t>> PdfStream;

    // Factor by which the visible rectangle grows about its centre before tiles are picked: at
    // 1.25 a view 800 wide picks tiles over 1000, 100 more on each side.
    float VisibleRectExtensionToConsiderPartialPageRendering() const {
        return Clamped(_visibleRectExtensionToConsiderPartialPageRendering, float{0.5F}, float{3.0F});
    }
    void SetVisibleRectExtensionToConsiderPartialPageRendering(float value) {
        _visibleRectExtensionToConsiderPartialPageRendering = value;
    }

    std::int32_t DefaultRenderQualityDotsPerInch() const {
        return Clamped(_defaultRenderQualityDotsPerInch, std::int32_t{16}, std::int32_t{192});
    }
    void SetDefaultRenderQualityDotsPerInch(std::int32_t value) { _defaultRenderQualityDotsPerInch = value; }

    // At or below this absolute zoom whole pages are drawn at the thumbnail dpi, above it at the
    // default dpi.
    float ThumbnailRenderQualityTreshold() const {
        return Clamped(_lowZoomRenderQualityTreshold, float{0.05F}, float{1.0F});
    }
    void SetThumbnailRenderQualityTreshold(float value) { _lowZoomRenderQualityTreshold = value; }

    std::int32_t ThumbnailRenderQualityDotsPerInch() const {
        return Clamped(_lowZoomRenderQualityDotsPerInch, std::int32_t{8}, std::int32_t{64});
    }
    void SetThumbnailRenderQualityDotsPerInch(std::int32_t value) {
        _lowZoomRenderQualityDotsPerInch = value;
    }

    std::int32_t PartialRenderingLod0RenderQualityDotsPerInch() const {
        return Clamped(_partialRenderingLod0RenderQualityDotsPerInch, std::int32_t{64}, std::int32_t{320});
    }
    void SetPartialRenderingLod0RenderQualityDotsPerInch(std::int32_t value) {
        _partialRenderingLod0RenderQualityDotsPerInch = value;
    }

    std::int32_t MaximumRenderQualityDotsPerInch() const {
        return Clamped(_maximumRenderQualityDotsPerInch, std::int32_t{128}, std::int32_t{1024});
    }
    void SetMaximumRenderQualityDotsPerInch(std::int32_t value) { _maximumRenderQualityDotsPerInch = value; }

    float StartPartialRenderingZoomTreshold() const {
        return Clamped(_startPartialRenderingZoomTreshold, float{0.5F}, float{20.0F});
    }
    void SetStartPartialRenderingZoomTreshold(float value) { _startPartialRenderingZoomTreshold = value; }

    // A page picture up to this many times finer than wanted is kept: at 1.75, one of 96 dpi
    // serves a wish for 64 (96 / 1.75 is about 54.9), one of 128 does not (about 73.1).
    float RenderingDownscaleQualityTreshold() const {
        return Clamped(_renderingDownscaleQualityTreshold, float{1.25F}, float{10.0F});
    }
    void SetRenderingDownscaleQualityTreshold(float value) { _renderingDownscaleQualityTreshold = value; }

    float SpacingBetweenPagesY() const { return Clamped(_spacingBetweenPagesY, float{1.0F}, float{300.0F}); }
    void SetSpacingBetweenPagesY(float value) { _spacingBetweenPagesY = value; }

    float RenderTreshold() const { return Clamped(_renderTreshold, float{0.1F}, float{20.0F}); }
    void SetRenderTreshold(float value) { _renderTreshold = value; }

    // Held above RenderTreshold, as the defaults 3.5 and 2.0 are, it leaves a band in which a page
    // is neither asked for nor given back. The two ranges overlap, so whoever sets them keeps that
    // order.
    float UnrenderTreshold() const { return Clamped(_unrenderTreshold, float{1.0F}, float{25.0F}); }
    void SetUnrenderTreshold(float value) { _unrenderTreshold = value; }

    // A count of pages compared as a float: at 10.0, far pages are given back only while more than
    // ten are held.
    float UnloadRenderedPageTreshold() const {
        return Clamped(_unloadRenderedPageTreshold, float{2.0F}, float{50.0F});
    }
    void SetUnloadRenderedPageTreshold(float value) { _unloadRenderedPageTreshold = value; }

    float MinimumZoom() const { return Clamped(_minimumZoom, float{0.05F}, float{2.0F}); }
    void SetMinimumZoom(float value) { _minimumZoom = value; }

    float MaximumZoom() const { return Clamped(_maximumZoom, float{0.5F}, float{30.0F}); }
    void SetMaximumZoom(float value) { _maximumZoom = value; }

    std::int32_t MaximumSimultaneousRenderingPages() const {
        return Clamped(_maximumSimultaneousRenderingPages, std::int32_t{1}, std::int32_t{20});
    }
    void SetMaximumSimultaneousRenderingPages(std::int32_t value) {
        _maximumSimultaneousRenderingPages = value;
    }

    float ZoomStep() const { return Clamped(_zoomStep, float{0.01F}, float{2.0F}); }
    void SetZoomStep(float value) { _zoomStep = value; }

    float AsyncRenderTaskTimeoutInSeconds() const {
        return Clamped(_asyncRenderTaskTimeoutInSeconds, float{1.0F}, float{50.0F});
    }
    void SetAsyncRenderTaskTimeoutInSeconds(float value) { _asyncRenderTaskTimeoutInSeconds = value; }

    math::types::Color SearchTextHitColor{0, 1, 1, 0.5F};
    math::types::Color CurrentSearchTextHitColor{1, 0, 1, 0.5F};
    // Read when a page's picture is asked for; links already made stay if it is turned off later.
    bool CreateHyperLinks = true;
    bool UpdateCanvasSize = true;
    math::types::Color GreyOutColor{0.3F, 0.3F, 0.3F, 0.4F};
    bool SinglePageMode = false;

private:
    // Each default lies inside its getter's range, so an untouched configuration reads back
    // exactly these numbers.
    float _visibleRectExtensionToConsiderPartialPageRendering = 1.25F;
    std::int32_t _defaultRenderQualityDotsPerInch = 64;
    float _lowZoomRenderQualityTreshold = 0.25F;
    std::int32_t _lowZoomRenderQualityDotsPerInch = 16;
    std::int32_t _partialRenderingLod0RenderQualityDotsPerInch = 96;
    std::int32_t _maximumRenderQualityDotsPerInch = 512;
    float _startPartialRenderingZoomTreshold = 1.0F;
    float _renderingDownscaleQualityTreshold = 1.75F;
    float _spacingBetweenPagesY = 100.0F;
    float _renderTreshold = 2.0F;
    float _unrenderTreshold = 3.5F;
    float _unloadRenderedPageTreshold = 10.0F;
    float _minimumZoom = 0.15F;
    float _maximumZoom = 10.0F;
    std::int32_t _maximumSimultaneousRenderingPages = 4;
    float _zoomStep = 0.25F;
    float _asyncRenderTaskTimeoutInSeconds = 15.0F;
};

}  // namespace qzr::pid
