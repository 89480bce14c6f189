#pragma once

// What a PDF viewer asks of the renderer of its pages: a whole page or a tile of it drawn in the background
// at a resolution, handed back on the renderer's thread, and made into a texture on the main thread; and a
// page's links to addresses, read in the background too.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "math/types/Rect.h"
#include "pid/view/PdfDocument.h"

namespace qzr::engine {
class Texture2D;
}

namespace qzr::pid {

// One tile: its page (0-based), level of detail, row (0 at the top of the page) and column (0 at the left).
struct PartialPageRenderInfo {
    std::int32_t LevelOfDetail = 0;
    std::int32_t Row = 0;
    std::int32_t Column = 0;
    std::int32_t Page = 0;

    PartialPageRenderInfo() = default;
    PartialPageRenderInfo(std::int32_t page, std::int32_t levelOfDetail, std::int32_t row,
                          std::int32_t column)
        : LevelOfDetail(levelOfDetail), Row(row), Column(column), Page(page) {}

    // Tiles are the same tile whatever else a derived record carries.
    friend bool operator==(const PartialPageRenderInfo& a, const PartialPageRenderInfo& b) {
        return a.LevelOfDetail == b.LevelOfDetail && a.Row == b.Row && a.Column == b.Column &&
               a.Page == b.Page;
    }
    std::string ToString() const;
};

struct PartialPageRenderInfoHash {
    std::size_t operator()(const PartialPageRenderInfo& t) const;
};

// A tile as it was drawn: with the pixels drawn beyond each of its edges, which are cut away again.
struct FullPartialPageRenderInfo : PartialPageRenderInfo {
    std::int32_t OffsetToCutOff = 0;

    FullPartialPageRenderInfo() = default;
    FullPartialPageRenderInfo(std::int32_t page, std::int32_t levelOfDetail, std::int32_t row,
                              std::int32_t column, std::int32_t offsetToCutOff)
        : PartialPageRenderInfo(page, levelOfDetail, row, column), OffsetToCutOff(offsetToCutOff) {}
};

// One finished render, from the renderer's thread to the main thread.
struct AsyncTextureCreatorInfo {
    // RGBA, four bytes a pixel, the bottom row first, the cut-off margin removed.
    std::vector<std::uint8_t> Bytes;
    // The size drawn, before the margin is removed.
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int32_t PageIndex = 0;
    // The page's own turn in degrees clockwise, as its document states it (the picture is of the page as
    // shown, turned by it).
    std::int32_t PageRotation = 0;
    // The tile, or none for a whole page.
    std::optional<FullPartialPageRenderInfo> PartialPageInfo;
};

// A render (or a read of links) started in the background. Its state may be read from any thread.
class PdfRenderJob {
public:
    enum class State { Waiting, Running, Done, Failed, Cancelled };

    PdfRenderJob(std::uint64_t id, std::string what) : _id(id), _what(std::move(what)) {}

    std::uint64_t Id() const { return _id; }
    State CurrentState() const { return _state.load(); }
    // Done, failed or cancelled: no callback comes any more after this is seen.
    bool IsFinished() const;
    // Why it failed; empty otherwise. Read it once IsFinished.
    const std::string& Error() const { return _error; }
    // Drops a job that has not started; false once it runs (its callback may then still come).
    bool Cancel();
    std::string ToString() const;

    // For the renderer.
    bool Start();
    void Finish(std::string error = {});

private:
    std::uint64_t _id;
    std::string _what;
    std::atomic<State> _state{State::Waiting};
    std::string _error;
};

class IPdfRenderer {
public:
    using RenderCallback = std::function<void(AsyncTextureCreatorInfo)>;
    using LinksCallback = std::function<void(std::int32_t, std::vector<PdfDocument::Link>)>;

    virtual ~IPdfRenderer() = default;

    // Starts drawing the part of the page at `dpi`, the crop box in the PDF page's own space (points from
    // its bottom-left corner before its own turn); the picture is of that part as shown, turned by the
    // page's own turn. `callback` gets it on the renderer's thread.
    virtual std::shared_ptr<PdfRenderJob> RenderPartialPageToTexture2DAsynchronous(
        std::int32_t pageNumber, std::int32_t desiredRenderQualityDpi,
        const math::types::Rect& cropBoxInPdfUnits, const PartialPageRenderInfo& renderInfo,
        RenderCallback callback) = 0;
    virtual std::shared_ptr<PdfRenderJob> RenderPageToTexture2DAsynchronous(
        std::int32_t pageNumber, std::int32_t desiredRenderQualityDpi, RenderCallback callback) = 0;
    // Main thread only.
    virtual std::shared_ptr<engine::Texture2D> CreateTexture(
        const AsyncTextureCreatorInfo& textureCreator) = 0;
    // Reads the page's links to addresses; `callback` gets them on the renderer's thread. Renders go first.
    virtual std::shared_ptr<PdfRenderJob> ReadHyperlinksAsynchronous(std::int32_t pageNumber,
                                                                     LinksCallback callback) = 0;
};

}  // namespace qzr::pid
