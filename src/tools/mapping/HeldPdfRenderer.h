#pragma once

// For tests of PDF planes: a page renderer that keeps every request until the test hands its result over.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Texture2D.h"
#include "math/types/Rect.h"
#include "pid/view/IPdfRenderer.h"

namespace qzr::tools::test {

// Keeps every request; the test hands the results over when it likes.
struct HeldPdfRenderer : pid::IPdfRenderer {
    struct Request {
        std::int32_t Dpi;
        math::types::Rect Crop;
        RenderCallback Callback;
    };
    std::vector<Request> Requests;

    std::shared_ptr<pid::PdfRenderJob> RenderPartialPageToTexture2DAsynchronous(
        std::int32_t, std::int32_t dpi, const math::types::Rect& crop, const pid::PartialPageRenderInfo&,
        RenderCallback callback) override {
        Requests.push_back({dpi, crop, std::move(callback)});
        return nullptr;
    }
    std::shared_ptr<pid::PdfRenderJob> RenderPageToTexture2DAsynchronous(std::int32_t, std::int32_t,
                                                                         RenderCallback) override {
        return nullptr;
    }
    std::shared_ptr<engine::Texture2D> CreateTexture(const pid::AsyncTextureCreatorInfo& info) override {
        return std::make_shared<engine::Texture2D>(std::max(info.Width, 1), std::max(info.Height, 1), false);
    }
    std::shared_ptr<pid::PdfRenderJob> ReadHyperlinksAsynchronous(std::int32_t, LinksCallback) override {
        return nullptr;
    }
    void Deliver(std::size_t index) {
        pid::AsyncTextureCreatorInfo info;
        info.Width = 4;
        info.Height = 4;
        Requests.at(index).Callback(info);
    }
};

}  // namespace qzr::tools::test
