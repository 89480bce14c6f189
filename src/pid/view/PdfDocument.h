#pragma once

// A PDF file held in memory for showing its pages: the number of pages, each page's size in points and the
// page drawn into an RGBA picture at a scale. Poppler reads and draws them in a drawing program of ours
// (PdfRenderProgram.cc) under limits of memory and time, because one hostile page could otherwise cost
// the viewer unbounded time and memory; the program ends with the document. A page can be drawn while
// the caller goes on (BeginPage, then PollPage each frame) or waited for (RenderPage).

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "math/types/Vector2.h"

namespace qzr::pid {

// What reading a PDF document and drawing one of its pages may cost the drawing program.
struct PdfDrawingLimits {
    // Its address space, above which poppler's allocations fail.
    std::size_t MemoryBytes = 1536u * 1024u * 1024u;
    // Wall-clock time of reading the document or drawing one page; its processor time is bounded alike.
    std::chrono::milliseconds Time{20000};
};

class PdfDocument {
public:
    // The largest page picture drawn: a bigger scale is reduced to fit.
    static constexpr std::int32_t MaxSide = 8192;
    static constexpr std::int64_t MaxPixels = 1LL << 24;
    static constexpr std::size_t MaxBytes = 512u * 1024u * 1024u;

    using Limits = PdfDrawingLimits;

    struct Picture {
        std::int32_t Width = 0;
        std::int32_t Height = 0;
        // Top row first, four bytes a pixel (red, green, blue, alpha), the page's white under its content.
        std::vector<std::uint8_t> Rgba;
    };

    // A rectangle on a page in points from its top-left corner, y growing downward.
    struct TextBox {
        double Left = 0;
        double Top = 0;
        double Width = 0;
        double Height = 0;
    };
    // A link of a page to an address, over its rectangle.
    struct Link {
        TextBox Area;
        std::string Uri;
    };
    // A part of a page in points from its bottom-left corner, as the page is shown.
    struct Area {
        double X = 0;
        double Y = 0;
        double Width = 0;
        double Height = 0;
    };

    // One place where a text is written: a rectangle for each line it covers.
    struct TextMatch {
        std::vector<TextBox> Lines;
    };

    // A page drawn by BeginPage: its picture, or the cause it could not be drawn.
    struct PageOutcome {
        std::int32_t Index = 0;
        Picture Drawn;
        std::string Error;
    };

private:
    struct Impl;

public:
    // A document being read beside the caller, who polls it (each frame, say) until it is open.
    class Opening {
    public:
        // Starts the drawing program on the bytes. A file beyond MaxBytes, or a program that cannot
        // start, is a base::FormatError naming `name` and the cause.
        Opening(std::span<const std::uint8_t> bytes, const std::string& name, Limits limits = {});
        ~Opening();
        Opening(const Opening&) = delete;
        Opening& operator=(const Opening&) = delete;

        // The document once it is read, null while it is still being read; does not wait. A document
        // that cannot be read within the limits is a base::FormatError naming the file and the cause;
        // after the document or the error is given, Poll is a base::InvalidOperationError.
        std::unique_ptr<PdfDocument> Poll();

    private:
        std::unique_ptr<Impl> _impl;
    };

    // Reads the document, waited for. A file that is no PDF, a locked one, one without pages, one beyond
    // MaxBytes or one whose reading passes the limits is a base::FormatError naming `name` and the cause.
    PdfDocument(std::span<const std::uint8_t> bytes, const std::string& name, Limits limits = {});
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    std::int32_t PageCount() const { return _pageCount; }
    const std::string& Name() const;
    const Limits& DrawingLimits() const;
    // In points; an index outside the pages is a base::ArgumentOutOfRangeError.
    math::types::Vector2 PageSize(std::int32_t index) const;
    // The page drawn at `scale` pixels a point (reduced to the limits above), waited for. A page that
    // cannot be drawn within the limits is a base::FormatError naming the page, the file and the cause.
    Picture RenderPage(std::int32_t index, float scale) const;
    // Starts drawing the page; false while another is being drawn.
    bool BeginPage(std::int32_t index, float scale);
    bool PageInProgress() const;
    // The page begun, once it is drawn or has failed (the error then names the page, file and cause);
    // nothing while it is still being drawn. Does not wait.
    std::optional<PageOutcome> PollPage();
    // Every place on the page where `term` is written, ignoring case, in reading order; waited for (a
    // page being drawn is finished first). An empty term finds nothing; one beyond 4096 bytes, or an index
    // outside the pages, is a base::ArgumentOutOfRangeError. A page that cannot be searched within the
    // limits is a base::FormatError naming the page, the file and the cause.
    std::vector<TextMatch> FindText(std::int32_t index, const std::string& term) const;
    // The part of the page drawn into `width` × `height` pixels, waited for. Sizes beyond MaxSide or
    // MaxPixels, or an index outside the pages, are a base::ArgumentOutOfRangeError; a part the program
    // cannot draw is a base::FormatError naming the page, the file and the cause.
    Picture RenderArea(std::int32_t index, const Area& area, std::int32_t width, std::int32_t height) const;
    // The page's links to addresses (at most 4096, with 1 MiB of addresses), waited for; a page whose
    // links cannot be read within the limits is a base::FormatError naming the page, the file and the cause.
    std::vector<Link> Links(std::int32_t index) const;
    // The page's own turn in degrees clockwise as the document states it (0, 90, 180 or 270), waited for.
    // PageSize and the drawings are of the page as shown, turned by it. An index outside the pages is a
    // base::ArgumentOutOfRangeError; a turn that cannot be read is a base::FormatError naming the page, the
    // file and the cause.
    std::int32_t PageRotation(std::int32_t index) const;
    // Ends the drawing program from any thread: what it is doing fails at once and it is not started
    // again. The owner of a document that another thread is using calls it before it waits for that thread.
    void Cancel();

    // The scale at which the page's longer side is `side` pixels, within the limits.
    float ScaleForSide(std::int32_t index, std::int32_t side) const;

private:
    explicit PdfDocument(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> _impl;
    std::int32_t _pageCount = 0;
};

}  // namespace qzr::pid
