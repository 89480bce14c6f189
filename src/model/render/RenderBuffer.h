#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "math/types/Color.h"

namespace qzr::engine {
class RenderTexture;
class Shader;
class Texture2D;
}  // namespace qzr::engine

namespace qzr::model::render {

// An off-screen target of a given size that the 3D view is rendered into for screenshots, printed sheets
// and drawings. With a transparent background the view is rendered twice, over black and over white, and
// one full-screen pass derives colour and opacity from the two pictures.
class RenderBuffer {
public:
    RenderBuffer(std::int32_t width, std::int32_t height, bool enableAntiAliasing,
                 bool enableTransparentBackground);
    ~RenderBuffer();
    RenderBuffer(const RenderBuffer&) = delete;
    RenderBuffer& operator=(const RenderBuffer&) = delete;

    // The targets to render the view into: the opaque one, or the black and then the white one.
    std::vector<std::shared_ptr<engine::RenderTexture>> GetTargetTextures() const;
    // A new readable texture with the result; the caller owns it.
    std::shared_ptr<engine::Texture2D> CreateTexture();
    void Dispose();

    // Clears depth and colour of `target` to `clearColor`, leaving the current target as it was.
    static void ClearRenderTexture(engine::RenderTexture& target, const math::types::Color& clearColor);

    // The program's alpha-calculation shader (the shader library's "Hidden/AlphaCalculate").
    static std::shared_ptr<engine::Shader> AlphaCalculateShader();

private:
    static std::shared_ptr<engine::RenderTexture> CreateRenderTexture(std::int32_t width, std::int32_t height,
                                                                      const math::types::Color& clearColor,
                                                                      bool enableAntiAliasing);
    void CopyToTexture(engine::Texture2D& texture);

    std::int32_t _width;
    std::int32_t _height;
    std::shared_ptr<engine::RenderTexture> _normal;
    std::shared_ptr<engine::RenderTexture> _blackBackground;
    std::shared_ptr<engine::RenderTexture> _whiteBackground;
};

}  // namespace qzr::model::render
