#pragma once

// A render target: an RGBA colour texture with 8 bits a channel and an optional 32-bit depth buffer,
// multisampled when asked for (the sample count is clamped to what the device allows). Sampling it, or
// reading its pixels, sees the resolved picture.

#include <cstdint>

#include "engine/device/GraphicsDevice.h"
#include "engine/render/Texture.h"

namespace qzr::engine {

class RenderTexture final : public Texture {
public:
    // depth is the requested depth bits (0 for none; any other value gives a 32-bit buffer); antiAliasing is
    // the sample count (1 for none). Sizes below 1 are an out-of-range error.
    RenderTexture(std::int32_t width, std::int32_t height, std::int32_t depth = 24,
                  std::int32_t antiAliasing = 1);
    ~RenderTexture() override;
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    std::int32_t depth() const { return _depth; }
    // The requested sample count before Create, the one in use after it.
    std::int32_t antiAliasing() const { return _antiAliasing; }
    // Only while not created: changes the size or the sample count of the next Create.
    void SetSize(std::int32_t width, std::int32_t height);
    void setAntiAliasing(std::int32_t samples);

    // Makes the device objects on the current device; returns false when there is none.
    bool Create();
    bool isCreated() const;
    void Release();
    // The contents need not be kept (the next render clears or overwrites them).
    void DiscardContents() { _resolved = true; }
    // While held, sampling and reading a multisampled target see the picture resolved before (what was
    // drawn up to the hold is resolved first), not what is drawn meanwhile: a picture drawn over several
    // frames is seen only once it is complete. Without multisampling there is no second picture to keep.
    void HoldResolvedPicture(bool hold);
    bool resolvedPictureHeld() const { return _resolvedHeld; }

    // The target cameras and draws go to when they have none of their own; null is the screen.
    static RenderTexture* active();
    static void setActive(RenderTexture* target);

    // Binds this target (made on first use) for drawing; the next read or sample resolves it.
    void BindForDrawing(GraphicsDevice& device);
    TextureBinding Bind(GraphicsDevice& device) override;
    // Reads RGBA bytes, bottom row first, from the active target (see Screen for what the screen is).
    static void ReadActive(const IntRect& rect, std::uint8_t* rgba);
    // Reads RGBA bytes of this target.
    void Read(GraphicsDevice& device, const IntRect& rect, std::uint8_t* rgba);

private:
    void Resolve(GraphicsDevice& device);

    std::int32_t _depth = 24;
    std::int32_t _antiAliasing = 1;
    std::int32_t _requestedAntiAliasing = 1;
    bool _resolved = true;
    bool _resolvedHeld = false;
    DeviceObject<TextureHandle> _color;
    DeviceObject<TextureHandle> _depthTexture;
    DeviceObject<FramebufferHandle> _framebuffer;
    // With multisampling: the single-sampled copy that is sampled and read.
    DeviceObject<TextureHandle> _resolvedColor;
    DeviceObject<FramebufferHandle> _resolvedFramebuffer;
};

}  // namespace qzr::engine
