/*
 * Runs a chain of materials over a picture, bouncing it through one scratch texture so that each
 * effect works on the result of the one before it.
 */
#include "model/render/PostProcessLayer.h"

#include "engine/render/Graphics.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"

namespace qzr::model::render {

void PostProcessLayer::Apply(const std::shared_ptr<engine::RenderTexture>& target) const {
    if (!target || Effects.empty()) {
        return;
    }
    auto scratch = std::make_shared<engine::RenderTexture>(target->width(), target->height(), 0, 1);
    for (const std::shared_ptr<engine::Material>& effect : Effects) {
        if (!effect) {
            continue;
        }
        // The pass reads the picture while writing, so it needs a separate destination; the copy
        // back gives the next effect its input.
        engine::Graphics::Blit(target, scratch.get(), effect.get());
        engine::Graphics::Blit(scratch, target.get());
    }
    scratch->Release();
}

}  // namespace qzr::model::render
