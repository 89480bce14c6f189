/*
 * Owns the off-screen targets and reads them back into a texture. The constructor creates and
 * clears either one opaque target or a black and white pair; the caller renders the same view into
 * each entry of GetTargetTextures and then calls CreateTexture. For a pair, a material pass merges
 * both pictures into the black target before the final read. The current render target is global
 * state, so the helpers switch it through ActiveTargetScope, which restores it.
 */
#include "model/render/RenderBuffer.h"

#include <utility>

#include "engine/device/GraphicsDevice.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ShaderLibrary.h"
#include "engine/render/Texture2D.h"
#include "engine/resources/ResourceLocator.h"
#include "math/types/Rect.h"

namespace qzr::model::render {

namespace {

// Makes `target` current until the scope ends, whatever happens in between.
class ActiveTargetScope {
public:
    // The old target is remembered before the body replaces it. It is held as a plain pointer, so
    // it has to outlive the scope.
    explicit ActiveTargetScope(engine::RenderTexture* target) : _previous(engine::RenderTexture::active()) {
        engine::Graphics::SetRenderTarget(target);
    }
    ~ActiveTargetScope() { engine::Graphics::SetRenderTarget(_previous); }
    // A copy would restore the old target a second time, possibly after something else had become
    // current.
    ActiveTargetScope(const ActiveTargetScope&) = delete;
    ActiveTargetScope& operator=(const ActiveTargetScope&) = delete;

private:
    engine::RenderTexture* _previous;
};

void CopyRenderTextureToTexture(engine::RenderTexture& source, engine::Texture2D& texture) {
    // ReadPixels is given no source: it reads the current target, so the source has to be current
    // first.
    ActiveTargetScope scope(&source);
    texture.ReadPixels(math::types::Rect(0.0F, 0.0F, static_cast<float>(source.width()),
                                         static_cast<float>(source.height())),
                       0, 0);
    texture.Apply();
}

}  // namespace

std::shared_ptr<engine::Shader> RenderBuffer::AlphaCalculateShader() {
    return engine::ShaderLibrary::Get("Hidden/AlphaCalculate");
}

RenderBuffer::RenderBuffer(std::int32_t width, std::int32_t height, bool enableAntiAliasing,
                           bool enableTransparentBackground)
    : _width(width), _height(height) {
    auto black = CreateRenderTexture(width, height, math::types::Color::black, enableAntiAliasing);
    if (enableTransparentBackground) {
        _blackBackground = std::move(black);
        _whiteBackground = CreateRenderTexture(width, height, math::types::Color::white, enableAntiAliasing);
    } else {
        _normal = std::move(black);
    }
}

RenderBuffer::~RenderBuffer() {
    Dispose();
}

std::shared_ptr<engine::RenderTexture> RenderBuffer::CreateRenderTexture(std::int32_t width,
                                                                         std::int32_t height,
                                                                         const math::types::Color& clearColor,
                                                                         bool enableAntiAliasing) {
    auto target = std::make_shared<engine::RenderTexture>(width, height, 24, enableAntiAliasing ? 8 : 1);
    target->setFilterMode(engine::FilterMode::Trilinear);
    // No member holds the target yet, so a failed Create or clear has to release it here before
    // the exception goes on.
    try {
        target->Create();
        ClearRenderTexture(*target, clearColor);
    } catch (...) {
        target->Release();
        throw;
    }
    return target;
}

void RenderBuffer::ClearRenderTexture(engine::RenderTexture& target, const math::types::Color& clearColor) {
    // The target that was current before is current again afterwards, also when the clear fails.
    ActiveTargetScope scope(&target);
    // Without a graphics device the clear is skipped silently.
    if (auto device = engine::GraphicsDevice::current()) {
        device->Clear(true, true, clearColor);
        device->Finish();
    }
}

std::vector<std::shared_ptr<engine::RenderTexture>> RenderBuffer::GetTargetTextures() const {
    std::vector<std::shared_ptr<engine::RenderTexture>> targets;
    // The order is part of the contract: black comes before white. Empty members are skipped, so
    // the result has one entry, two, or none after Dispose.
    for (const auto& target : {_normal, _blackBackground, _whiteBackground}) {
        if (target) {
            targets.push_back(target);
        }
    }
    return targets;
}

std::shared_ptr<engine::Texture2D> RenderBuffer::CreateTexture() {
    auto texture = std::make_shared<engine::Texture2D>(_width, _height, false);
    CopyToTexture(*texture);  // a failure drops the texture with the exception
    return texture;
}

void RenderBuffer::CopyToTexture(engine::Texture2D& texture) {
    if (_normal) {
        CopyRenderTextureToTexture(*_normal, texture);
    }
    // Two pictures are needed because one cannot tell a dark colour from a transparent one. With
    // ordinary blending, half-opaque red gives about (128, 0, 0) over black and (255, 127, 127)
    // over white; the gap of 127 in green and blue shows how much background comes through.
    if (_blackBackground && _whiteBackground) {
        CopyRenderTextureToTexture(*_blackBackground, texture);
        auto shader = engine::ResourceLocator::Instance().Printing.AlphaCalculateShader;
        if (shader) {
            // The pass writes into the black target and so cannot read from it as well; it reads
            // this copy of the pixels instead.
            auto blackCopy = std::make_shared<engine::Texture2D>(_width, _height, false);
            blackCopy->SetPixels32(texture.GetPixels32());
            blackCopy->Apply();
            auto material = std::make_shared<engine::Material>(shader);
            material->SetTexture("_BlackTex", blackCopy);
            material->SetTexture("_WhiteTex", _whiteBackground);
            {
                ActiveTargetScope scope(_blackBackground.get());
                engine::Graphics::Blit(blackCopy, _blackBackground.get(), material.get());
            }
        }
        // Reads the merged picture, which has now replaced the plain black one in the target.
        // Without the shader this is still the picture over black.
        CopyRenderTextureToTexture(*_blackBackground, texture);
    }
}

void RenderBuffer::Dispose() {
    // Walks over the addresses of the members, so that reset empties the members themselves and
    // not copies. A second call finds them null, which lets the destructor follow an explicit
    // Dispose. Release acts on the shared object, so targets handed out earlier are released too.
    for (auto* target : {&_normal, &_blackBackground, &_whiteBackground}) {
        if (*target) {
            (*target)->Release();
            target->reset();
        }
    }
}

}  // namespace qzr::model::render
