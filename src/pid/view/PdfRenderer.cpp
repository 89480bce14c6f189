/*
 * Draws pages and tiles of a PDF and reads page links on one worker thread per renderer, where the
 * callbacks run too. The asynchronous calls fill a Work and hand it to Queue, which gives it a job
 * that can be cancelled while it waits. Run opens the document, then takes the work piece by piece
 * and passes it to Do. _mutex guards the queues, _stopping and the setting of _document, but is
 * not held while drawing. Tiles are drawn with a margin, which ConvertByteOrder trims while it
 * flips the rows; CreateTexture builds a texture from those bytes.
 */
#include "pid/view/PdfRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <functional>
#include <map>

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "engine/render/Texture2D.h"
#include "math/types/Color32.h"
#include "pid/view/PdfPartialRenderedPage.h"

namespace qzr::pid {

using math::types::Rect;

// ---- Records ----------------------------------------------------------------------------------------

std::string PartialPageRenderInfo::ToString() const {
    return "Page: " + std::to_string(Page) + " LevelOfDetail: " + std::to_string(LevelOfDetail) +
           " Row: " + std::to_string(Row) + " Column: " + std::to_string(Column);
}

// Each step multiplies before it mixes in the next field, so the order of the fields counts. Where
// std::hash leaves an integer as it is, page 0, level 0, row 1, column 2 gives 397 ^ 2 = 399,
// while row 2, column 1 gives 794 ^ 1 = 795.
std::size_t PartialPageRenderInfoHash::operator()(const PartialPageRenderInfo& t) const {
    std::size_t h = std::hash<std::int32_t>()(t.Page);
    for (const std::int32_t v : {t.LevelOfDetail, t.Row, t.Column}) {
        h = h * 397 ^ std::hash<std::int32_t>()(v);
    }
    return h;
}

bool PdfRenderJob::IsFinished() const {
    const State s = _state.load();
    return s == State::Done || s == State::Failed || s == State::Cancelled;
}

// Only a waiting job can be cancelled. The exchange here and the one in Start compete for the same
// Waiting state, so exactly one of them wins and a cancelled job never runs. Cancelling twice is
// true both times; a running, done or failed job gives false.
bool PdfRenderJob::Cancel() {
    State waiting = State::Waiting;
    return _state.compare_exchange_strong(waiting, State::Cancelled) || _state.load() == State::Cancelled;
}

bool PdfRenderJob::Start() {
    State waiting = State::Waiting;
    return _state.compare_exchange_strong(waiting, State::Running);
}

void PdfRenderJob::Finish(std::string error) {
    // The text is written before the state: a thread that sees Done or Failed through the atomic
    // also sees the finished text. An empty text means success.
    _error = std::move(error);
    _state.store(_error.empty() ? State::Done : State::Failed);
}

std::string PdfRenderJob::ToString() const {
    return std::to_string(_id) + " (" + _what + ")";
}

// ---- Renderer ---------------------------------------------------------------------------------------

struct PdfRenderer::Work {
    enum class Kind { Page, Tile, Links };
    Kind kind = Kind::Page;
    std::shared_ptr<PdfRenderJob> job;
    std::int32_t page = 0;
    std::int32_t dpi = 0;
    Rect crop;
    PartialPageRenderInfo info;
    RenderCallback render;
    LinksCallback links;
};

PdfRenderer::PdfRenderer(std::shared_ptr<const std::vector<std::uint8_t>> pdfStream, std::string name,
                         PdfDocument::Limits limits)
    : _bytes(std::move(pdfStream)), _name(std::move(name)), _limits(limits) {
    if (_bytes == nullptr) {
        core::Logger().LogError("Can't initialize PdfRenderer, pdfData does not exist");
        _openError = "Can't initialize PdfRenderer, pdfData does not exist";
    }
    // Started last, when _openError is already set and needs no lock. It runs even without any
    // bytes, so that requests still finish, as failed with that text, and do not wait forever.
    _thread = std::thread([this] { Run(); });
}

PdfRenderer::~PdfRenderer() {
    {
        const std::lock_guard lock(_mutex);
        // Set under the lock, so the worker can't test it, miss the change and then sleep through
        // the notification below.
        _stopping = true;
        for (auto* queue : {&_renders, &_reads}) {
            for (const auto& work : *queue) {
                work->job->Cancel();
            }
            queue->clear();
        }
        // The page being drawn now fails at once instead of running to its limit.
        if (_document) {
            _document->Cancel();
        }
    }
    _wake.notify_all();
    // Joined after the lock is released, because Run needs the mutex to see _stopping and return.
    _thread.join();
}

// Names the work, gives it a numbered job and puts it in the queue for renders or for reads. May
// be called while the document is still being opened; the work then waits until that has succeeded
// or failed.
std::shared_ptr<PdfRenderJob> PdfRenderer::Queue(std::shared_ptr<Work> work, bool render) {
    std::string what = work->kind == Work::Kind::Links ? "links of page " + std::to_string(work->page)
                                                       : "page " + std::to_string(work->page);
    if (work->kind == Work::Kind::Tile) {
        what = work->info.ToString();
    }
    {
        const std::lock_guard lock(_mutex);
        if (work->kind != Work::Kind::Links) {
            what += " at " + std::to_string(work->dpi) + " dpi";
        }
        work->job = std::make_shared<PdfRenderJob>(_nextId++, what);
        // A renderer that is going away still returns a job, already cancelled, so the caller gets
        // no null pointer. Its callback is not called.
        if (_stopping) {
            work->job->Cancel();
            return work->job;
        }
        (render ? _renders : _reads).push_back(work);
    }
    _wake.notify_one();
    return work->job;
}

std::shared_ptr<PdfRenderJob> PdfRenderer::RenderPartialPageToTexture2DAsynchronous(
    std::int32_t pageNumber, std::int32_t desiredRenderQualityDpi, const Rect& cropBoxInPdfUnits,
    const PartialPageRenderInfo& renderInfo, RenderCallback callback) {
    auto work = std::make_shared<Work>();
    work->kind = Work::Kind::Tile;
    work->page = pageNumber;
    work->dpi = desiredRenderQualityDpi;
    work->crop = cropBoxInPdfUnits;
    work->info = renderInfo;
    work->render = std::move(callback);
    return Queue(std::move(work), true);
}

// Leaves `kind` at its default, Page, so Render draws the whole page without a margin.
std::shared_ptr<PdfRenderJob> PdfRenderer::RenderPageToTexture2DAsynchronous(
    std::int32_t pageNumber, std::int32_t desiredRenderQualityDpi, RenderCallback callback) {
    auto work = std::make_shared<Work>();
    work->page = pageNumber;
    work->dpi = desiredRenderQualityDpi;
    work->render = std::move(callback);
    return Queue(std::move(work), true);
}

std::shared_ptr<PdfRenderJob> PdfRenderer::ReadHyperlinksAsynchronous(std::int32_t pageNumber,
                                                                      LinksCallback callback) {
    auto work = std::make_shared<Work>();
    work->kind = Work::Kind::Links;
    work->page = pageNumber;
    work->links = std::move(callback);
    // Links go to the queue for reads, which is served only while no render is waiting.
    return Queue(std::move(work), false);
}

// The body of the worker thread: it opens the document first, then serves the queues until
// _stopping. A failed opening does not end it, as the queued jobs must still be finished with the
// error.
void PdfRenderer::Run() {
    if (_bytes != nullptr) {
        try {
            {
                const std::lock_guard lock(_mutex);
                if (_stopping) {
                    return;
                }
                _opening = std::make_unique<PdfDocument::Opening>(*_bytes, _name, _limits);
            }
            // Polled, so that a renderer that goes away while a slow document is read need not wait for it.
            for (;;) {
                std::unique_lock lock(_mutex);
                if (_stopping) {
                    _opening.reset();
                    return;
                }
                // Null means that the document is not ready yet; a failed opening leaves by the
                // exception caught below.
                if (std::unique_ptr<PdfDocument> document = _opening->Poll()) {
                    // The lock is for the destructor, which looks at _document from another
                    // thread. Only this thread sets the pointer, so Do and Render read it without
                    // locking.
                    _document = std::move(document);
                    _opening.reset();
                    break;
                }
                // Releases the mutex while it waits, which lets Queue add work and the destructor
                // set _stopping. A notification ends the pause early.
                _wake.wait_for(lock, std::chrono::milliseconds(2));
            }
        } catch (const std::exception& e) {
            const std::lock_guard lock(_mutex);
            _opening.reset();
            _openError = e.what();
        }
    }
    for (;;) {
        std::shared_ptr<Work> work;
        {
            std::unique_lock lock(_mutex);
            // The condition is tested before sleeping, so work queued while the document was
            // opening is found although its notification has passed.
            _wake.wait(lock, [this] { return _stopping || !_renders.empty() || !_reads.empty(); });
            if (_stopping) {
                return;
            }
            // Renders go first: a read is taken only when no render waits, and within each queue
            // the order is first in, first out.
            auto& queue = _renders.empty() ? _reads : _renders;
            work = std::move(queue.front());
            queue.pop_front();
        }
        if (!work->job->Start()) {
            continue;  // cancelled while it waited
        }
        // Runs without the lock, so new work can be queued or cancelled while a page is drawn.
        Do(*work);
        // The frames may be idle: the result is for the next one.
        core::ExecutionController::Wake();
    }
}

void PdfRenderer::Do(Work& work) {
    if (_document == nullptr) {
        // The substitute text keeps Finish from getting an empty error, which would mark the job
        // as Done.
        work.job->Finish(_openError.empty() ? "the document is not open" : _openError);
        return;
    }
    if (work.page < 0 || work.page >= _document->PageCount()) {
        const std::string error = "Can't resolve page with number '" + std::to_string(work.page) +
                                  "'. The document only got " + std::to_string(_document->PageCount()) +
                                  " pages";
        core::Logger().LogError(error);
        work.job->Finish(error);
        return;
    }
    try {
        if (work.kind == Work::Kind::Links) {
            std::vector<PdfDocument::Link> links = _document->Links(work.page);
            // A missing callback is allowed; the links are then read and dropped.
            if (work.links) {
                work.links(work.page, std::move(links));
            }
        } else {
            Render(work);
        }
        // Reached only after the callback has returned, so a job that is Done has already
        // delivered its result. A std::exception thrown by the callback fails the job like one
        // from the drawing.
        work.job->Finish();
    } catch (const std::exception& e) {
        work.job->Finish(e.what());
    }
}

// Reached only from Render on the worker thread, so the map needs no lock.
std::int32_t PdfRenderer::PageRotation(std::int32_t page) {
    // Read once a page: the turn is asked of the drawing program, which shows pages turned by it.
    if (const auto known = _pageRotations.find(page); known != _pageRotations.end()) {
        return known->second;
    }
    std::int32_t rotation = 0;
    try {
        rotation = _document->PageRotation(page);
    } catch (const std::exception& e) {
        // The page is still drawn; its tiles are cut as from an unturned page.
        core::Logger().LogWarning(e.what());
    }
    // A failed reading is kept as 0 as well, so it is logged once for the page and not again for
    // each of its tiles.
    _pageRotations.emplace(page, rotation);
    return rotation;
}

void PdfRenderer::Render(Work& work) {
    const math::types::Vector2 pageSize = _document->PageSize(work.page);
    // At least 1, since the margin and the scale below are computed by dividing by it.
    const std::int32_t dpi = std::max(work.dpi, 1);
    std::int32_t offset = 0;
    const std::int32_t rotation = PageRotation(work.page);
    PdfDocument::Area area{0, 0, pageSize.x, pageSize.y};
    if (work.kind == Work::Kind::Tile) {
        offset = DetermineNeededOffset(dpi);
        // The crop box is in the page's own space; the program draws the page as shown.
        const Rect crop = PdfViewerUtils::ShownArea(RoundToFullPixelAndAddOffset(work.crop, dpi, offset),
                                                    pageSize, rotation);
        area = {crop.x, crop.y, crop.width, crop.height};
    }
    // Pixels a point, lowered where the picture would pass the limits; the margin follows the scale.
    double scale = dpi * static_cast<double>(DefaultUserSpaceUnit);
    // The first bound keeps the longer side within MaxSide, the second the product of both sides
    // within MaxPixels. It is a square root because pixels grow with the square of the scale: if
    // MaxPixels were 10,000, an area of 200 × 200 points would be held to 0.5 pixels a point.
    const double largest =
        std::min(static_cast<double>(PdfDocument::MaxSide) / std::max(area.Width, area.Height),
                 std::sqrt(static_cast<double>(PdfDocument::MaxPixels) / (area.Width * area.Height)));
    if (scale > largest) {
        scale = largest;
        // The margin covers the same points at fewer pixels each. At half the scale, 25 pixels
        // become 12; rounding down avoids cutting into the tile itself.
        offset = static_cast<std::int32_t>(
            std::floor(offset * scale / (dpi * static_cast<double>(DefaultUserSpaceUnit))));
    }
    // A very thin area can round to 0 pixels, which the drawing program refuses, so each side is
    // at least 1.
    const auto width =
        std::clamp(static_cast<std::int32_t>(std::lround(area.Width * scale)), 1, PdfDocument::MaxSide);
    const auto height =
        std::clamp(static_cast<std::int32_t>(std::lround(area.Height * scale)), 1, PdfDocument::MaxSide);
    PdfDocument::Picture picture = _document->RenderArea(work.page, area, width, height);
    // Leaves at least one pixel in each direction: with a width of 10 the margin is at most 4,
    // which keeps 2 columns, and with a width of 1 it is 0.
    offset = std::min({offset, (width - 1) / 2, (height - 1) / 2});
    AsyncTextureCreatorInfo info;
    // Width and Height still include the margin, while Bytes below does not. CreateTexture
    // subtracts OffsetToCutOff twice from each side, so it must be the same offset that
    // ConvertByteOrder gets.
    info.Width = picture.Width;
    info.Height = picture.Height;
    info.PageIndex = work.page;
    info.PageRotation = rotation;
    if (work.kind == Work::Kind::Tile) {
        info.PartialPageInfo = FullPartialPageRenderInfo(work.page, work.info.LevelOfDetail, work.info.Row,
                                                         work.info.Column, offset);
    }
    info.Bytes = ConvertByteOrder(picture.Rgba, picture.Width, picture.Height, 4, offset);
    if (work.render) {
        work.render(std::move(info));
    }
}

std::shared_ptr<engine::Texture2D> PdfRenderer::CreateTexture(const AsyncTextureCreatorInfo& textureCreator) {
    // A whole page carries no PartialPageInfo and was drawn without a margin.
    const std::int32_t cut =
        textureCreator.PartialPageInfo ? textureCreator.PartialPageInfo->OffsetToCutOff : 0;
    const std::int32_t width = std::max(textureCreator.Width - 2 * cut, 1);
    const std::int32_t height = std::max(textureCreator.Height - 2 * cut, 1);
    auto texture = std::make_shared<engine::Texture2D>(width, height, false);
    std::vector<math::types::Color32> pixels(static_cast<std::size_t>(width) * height);
    // Copies no more than both buffers hold. ConvertByteOrder may have returned nothing, and then
    // every pixel keeps its initial value.
    const std::size_t n = std::min(pixels.size(), textureCreator.Bytes.size() / 4);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* p = textureCreator.Bytes.data() + i * 4;
        pixels[i] = math::types::Color32(p[0], p[1], p[2], p[3]);
    }
    texture->SetPixels32(pixels);
    texture->setWrapMode(engine::TextureWrapMode::Clamp);
    texture->Apply(false, true);
    return texture;
}

std::int32_t PdfRenderer::Round(double value) {
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return static_cast<std::int32_t>(std::nearbyint(value));
}

// Finds the smallest margin in pixels that is also a whole number of points, so that widening a
// crop box by it keeps the box on whole points. At 100 dpi that is 25 pixels, or 18 points. It is
// 0 when no such margin is found.
std::int32_t PdfRenderer::DetermineNeededOffset(std::int32_t dpi) {
    // The cache is shared by all renderers, each with its own worker thread, hence a lock of its
    // own.
    static std::mutex mutex;
    static std::map<std::int32_t, std::int32_t> offsetCache;
    const std::lock_guard lock(mutex);
    if (const auto found = offsetCache.find(dpi); found != offsetCache.end()) {
        return found->second;
    }
    std::int32_t offset = 0;
    for (std::int32_t a = 1; a <= 32766 && dpi != 0; ++a) {
        if (std::fmod(std::fabs(static_cast<double>(a) / dpi * 72.0), 1.0) < 0.00001) {
            offset = a;
            break;
        }
    }
    offsetCache.emplace(dpi, offset);
    return offset;
}

Rect PdfRenderer::RoundToFullPixelAndAddOffset(const Rect& rectangle, std::int32_t dpi,
                                               std::int32_t offsetToCutOff) {
    // The margin in points, the reverse of the scale used in Render. With a DefaultUserSpaceUnit
    // of 1/72, 25 pixels at 100 dpi are 18 points.
    const double margin =
        static_cast<double>(offsetToCutOff) / dpi / static_cast<double>(DefaultUserSpaceUnit);
    const std::int32_t m = Round(margin);
    const std::int32_t llx = Round(rectangle.x) - m;
    const std::int32_t lly = Round(rectangle.y) - m;
    // The far edges are rounded, not the width and height, so tiles that share an edge still share
    // it afterwards. With a margin of 18, x = 10.4 and width = 20.3 run from 10 - 18 = -8 to 31 +
    // 18 = 49, a width of 57.
    const std::int32_t urx = Round(static_cast<double>(rectangle.x) + rectangle.width) + m;
    const std::int32_t ury = Round(static_cast<double>(rectangle.y) + rectangle.height) + m;
    return {static_cast<float>(llx), static_cast<float>(lly), static_cast<float>(urx - llx),
            static_cast<float>(ury - lly)};
}

// Trims the margin from all four sides and reverses the order of the rows; the bytes within a
// pixel keep their order.
std::vector<std::uint8_t> PdfRenderer::ConvertByteOrder(std::span<const std::uint8_t> bytes,
                                                        std::int32_t width, std::int32_t height,
                                                        std::int32_t bytesPerPixel,
                                                        std::int32_t offsetToCutOff) {
    const std::int32_t o = offsetToCutOff;
    const std::int32_t w = width - 2 * o;
    const std::int32_t h = height - 2 * o;
    // Nothing left after trimming, or fewer bytes than the size calls for, gives an empty result
    // and no read past the end.
    if (w <= 0 || h <= 0 || bytes.size() < static_cast<std::size_t>(width) * height * bytesPerPixel) {
        return {};
    }
    const auto bpp = static_cast<std::size_t>(bytesPerPixel);
    std::vector<std::uint8_t> result(bpp * w * h);
    for (std::int32_t r = o; r < height - o; ++r) {
        const std::uint8_t* from = bytes.data() + (static_cast<std::size_t>(r) * width + o) * bpp;
        // The last row kept becomes the first one written. With a height of 6 and a margin of 1,
        // rows 1 to 4 are kept: row 1 goes to row 3 and row 4 to row 0.
        std::uint8_t* to = result.data() + static_cast<std::size_t>(height - o - 1 - r) * w * bpp;
        std::copy(from, from + static_cast<std::size_t>(w) * bpp, to);
    }
    return result;
}

}  // namespace qzr::pid
