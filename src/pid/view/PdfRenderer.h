#pragma once

// The renderer of one PDF document's pages: a thread of its own that holds the document in a drawing
// program (PdfDocument) and draws the pages and tiles asked of it one after the other, renders before
// reads of links. A tile is widened by a margin of whole points, drawn, and the margin cut away again, so
// that its edges carry no seams of the page's edge. Each picture is bounded by PdfDocument's limits: a
// resolution that would pass them is lowered, so a huge page costs no more than the limit.
//
// Going away, the renderer drops the work not begun, ends the drawing program and waits for its thread.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "pid/view/IPdfRenderer.h"

namespace qzr::pid {

class PdfRenderer final : public IPdfRenderer {
public:
    // One PDF point in inches.
    static constexpr float DefaultUserSpaceUnit = 0.013888889F;

    // Starts reading the document on the renderer's thread. Without bytes every render fails.
    PdfRenderer(std::shared_ptr<const std::vector<std::uint8_t>> pdfStream, std::string name,
                PdfDocument::Limits limits = {});
    ~PdfRenderer() override;
    PdfRenderer(const PdfRenderer&) = delete;
    PdfRenderer& operator=(const PdfRenderer&) = delete;

    std::shared_ptr<PdfRenderJob> RenderPartialPageToTexture2DAsynchronous(
        std::int32_t pageNumber, std::int32_t desiredRenderQualityDpi,
        const math::types::Rect& cropBoxInPdfUnits, const PartialPageRenderInfo& renderInfo,
        RenderCallback callback) override;
    std::shared_ptr<PdfRenderJob> RenderPageToTexture2DAsynchronous(std::int32_t pageNumber,
                                                                    std::int32_t desiredRenderQualityDpi,
                                                                    RenderCallback callback) override;
    std::shared_ptr<engine::Texture2D> CreateTexture(const AsyncTextureCreatorInfo& textureCreator) override;
    std::shared_ptr<PdfRenderJob> ReadHyperlinksAsynchronous(std::int32_t pageNumber,
                                                             LinksCallback callback) override;

    // Halves to the even neighbour.
    static std::int32_t Round(double value);
    // The fewest pixels at `dpi` that span a whole number of points (0 when none up to 32766 does).
    static std::int32_t DetermineNeededOffset(std::int32_t dpi);
    // The rectangle's corners rounded to whole points and widened by `offsetToCutOff` pixels at `dpi`.
    static math::types::Rect RoundToFullPixelAndAddOffset(const math::types::Rect& rectangle,
                                                          std::int32_t dpi, std::int32_t offsetToCutOff);
    // Rows reversed (the bottom one first) and `offsetToCutOff` pixels cut from every edge.
    static std::vector<std::uint8_t> ConvertByteOrder(std::span<const std::uint8_t> bytes, std::int32_t width,
                                                      std::int32_t height, std::int32_t bytesPerPixel,
                                                      std::int32_t offsetToCutOff = 0);

private:
    struct Work;

    std::shared_ptr<PdfRenderJob> Queue(std::shared_ptr<Work> work, bool render);
    void Run();
    void Do(Work& work);
    void Render(Work& work);
    // The page's own turn, read once; 0 (logged) when it cannot be read.
    std::int32_t PageRotation(std::int32_t page);

    std::shared_ptr<const std::vector<std::uint8_t>> _bytes;
    std::string _name;
    PdfDocument::Limits _limits;

    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::shared_ptr<Work>> _renders;
    std::deque<std::shared_ptr<Work>> _reads;
    bool _stopping = false;
    std::uint64_t _nextId = 1;
    // Made and used on the renderer's thread; Cancel reaches it from the owner's under `_mutex`.
    std::unique_ptr<PdfDocument::Opening> _opening;
    std::unique_ptr<PdfDocument> _document;
    // The pages' own turns as read; only the renderer's thread uses it.
    std::unordered_map<std::int32_t, std::int32_t> _pageRotations;
    std::string _openError;
    std::thread _thread;
};

}  // namespace qzr::pid
