#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <bit>

#include "base/Errors.h"
#include "engine/render/Screen.h"

namespace qzr::engine {

namespace {

RenderTexture*& ActiveSlot() {
    static RenderTexture* active = nullptr;
    return active;
}

// The largest power of two not above the request and the device limit.
std::int32_t ClampSamples(std::int32_t requested, std::int32_t limit) {
    const auto allowed = static_cast<std::uint32_t>(std::max(1, std::min(requested, limit)));
    return static_cast<std::int32_t>(std::bit_floor(allowed));
}

}  // namespace

RenderTexture::RenderTexture(std::int32_t width, std::int32_t height, std::int32_t depth,
                             std::int32_t antiAliasing)
    : Texture(width, height), _depth(depth) {
    if (width < 1 || height < 1) {
        throw base::ArgumentOutOfRangeError("Render texture size " + std::to_string(width) + "x" +
                                            std::to_string(height) + " is out of range.");
    }
    setAntiAliasing(antiAliasing);
    _wrapMode = TextureWrapMode::Clamp;
}

RenderTexture::~RenderTexture() {
    if (ActiveSlot() == this) {
        ActiveSlot() = nullptr;
    }
    Release();
}

void RenderTexture::SetSize(std::int32_t width, std::int32_t height) {
    if (isCreated()) {
        throw base::InvalidOperationError(
            "Setting the size of an already created render texture is not supported.");
    }
    if (width < 1 || height < 1) {
        throw base::ArgumentOutOfRangeError("Render texture size is out of range.");
    }
    _width = width;
    _height = height;
}

void RenderTexture::setAntiAliasing(std::int32_t samples) {
    if (isCreated()) {
        throw base::InvalidOperationError(
            "Setting the anti-aliasing of an already created render texture is not supported.");
    }
    _requestedAntiAliasing = std::max(1, samples);
    _antiAliasing = _requestedAntiAliasing;
}

bool RenderTexture::Create() {
    auto device = GraphicsDevice::current();
    if (!device) {
        return false;
    }
    if (_framebuffer.MadeOn(*device)) {
        return true;
    }
    Release();
    _antiAliasing = ClampSamples(_requestedAntiAliasing, device->capabilities().maxSamples);
    try {
        TextureDescription color;
        color.width = _width;
        color.height = _height;
        color.samples = _antiAliasing;
        color.filter = _filterMode;
        color.wrap = _wrapMode;
        _color.Set(*device, device->CreateTexture(color));
        if (_depth > 0) {
            TextureDescription depth = color;
            depth.format = TextureFormat::Depth32;
            depth.filter = FilterMode::Point;
            _depthTexture.Set(*device, device->CreateTexture(depth));
        }
        _framebuffer.Set(*device, device->CreateFramebuffer(_color.handle(), _depthTexture.handle()));
        if (_antiAliasing > 1) {
            color.samples = 1;
            _resolvedColor.Set(*device, device->CreateTexture(color));
            _resolvedFramebuffer.Set(*device,
                                     device->CreateFramebuffer(_resolvedColor.handle(), TextureHandle{}));
        }
    } catch (...) {
        Release();
        throw;
    }
    _samplerDirty = false;
    _resolved = true;
    return true;
}

bool RenderTexture::isCreated() const {
    auto device = GraphicsDevice::current();
    return device && _framebuffer.MadeOn(*device);
}

void RenderTexture::Release() {
    _resolvedHeld = false;
    _resolvedFramebuffer.Release();
    _resolvedColor.Release();
    _framebuffer.Release();
    _depthTexture.Release();
    _color.Release();
    _antiAliasing = _requestedAntiAliasing;
}

RenderTexture* RenderTexture::active() {
    return ActiveSlot();
}

void RenderTexture::setActive(RenderTexture* target) {
    ActiveSlot() = target;
}

void RenderTexture::BindForDrawing(GraphicsDevice& device) {
    if (!_framebuffer.MadeOn(device) && !Create()) {
        throw base::InvalidOperationError("No graphics device is current.");
    }
    device.BindFramebuffer(_framebuffer.handle());
    _resolved = false;
}

void RenderTexture::HoldResolvedPicture(bool hold) {
    if (hold && !_resolvedHeld) {
        if (auto device = GraphicsDevice::current(); device && _framebuffer.MadeOn(*device)) {
            Resolve(*device);
        }
    }
    _resolvedHeld = hold;
}

void RenderTexture::Resolve(GraphicsDevice& device) {
    if (_resolvedHeld && _antiAliasing > 1) {
        return;
    }
    if (_resolved || _antiAliasing <= 1) {
        _resolved = true;
        return;
    }
    const FramebufferHandle previous = device.boundFramebuffer();
    device.ResolveFramebuffer(_framebuffer.handle(), _resolvedFramebuffer.handle(), _width, _height, false);
    device.BindFramebuffer(previous);
    _resolved = true;
}

TextureBinding RenderTexture::Bind(GraphicsDevice& device) {
    if (!_framebuffer.MadeOn(device) && !Create()) {
        return {};
    }
    Resolve(device);
    const DeviceObject<TextureHandle>& sampled = _antiAliasing > 1 ? _resolvedColor : _color;
    if (_samplerDirty) {
        device.SetSampler(sampled.handle(), _filterMode, _wrapMode, _anisoLevel);
        _samplerDirty = false;
    }
    return TextureBinding{sampled.handle(), false};
}

void RenderTexture::Read(GraphicsDevice& device, const IntRect& rect, std::uint8_t* rgba) {
    if (!_framebuffer.MadeOn(device) && !Create()) {
        throw base::InvalidOperationError("No graphics device is current.");
    }
    Resolve(device);
    const FramebufferHandle previous = device.boundFramebuffer();
    device.BindFramebuffer(_antiAliasing > 1 ? _resolvedFramebuffer.handle() : _framebuffer.handle());
    device.ReadPixels(rect, rgba);
    device.BindFramebuffer(previous);
}

void RenderTexture::ReadActive(const IntRect& rect, std::uint8_t* rgba) {
    GraphicsDevice& device = GraphicsDevice::RequireCurrent();
    RenderTexture* target = active() != nullptr ? active() : Screen::offscreenTarget();
    if (target != nullptr) {
        target->Read(device, rect, rgba);
        return;
    }
    const FramebufferHandle previous = device.boundFramebuffer();
    device.BindFramebuffer({});
    device.ReadPixels(rect, rgba);
    device.BindFramebuffer(previous);
}

}  // namespace qzr::engine
