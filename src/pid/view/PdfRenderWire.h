#pragma once

// What PdfDocument and its drawing program (PdfRenderProgram.cc) say to each other over the program's
// standard input and output, one socket of a pair. All numbers are in the machine's own byte order.
//
// Started as `qzr_pdf_render MEMORY_BYTES SECONDS PARENT_PID`, the program reads the document (an 8-byte
// length, then the bytes) and answers a status word; after Ok come the page count (4 bytes) and each
// page's width and height in points (two 8-byte doubles). Then it draws one page a request (a Request)
// and answers a status word; after Ok come the page's width × height × 4 bytes of RGBA, top row first (or,
// for the other kinds of request below, what their comments say).
// After any other status come a 4-byte length and a text of at most MaxText bytes. End of input ends it.

#include <cstdint>

namespace qzr::pid::pdfwire {

constexpr const char* ProgramName = "qzr_pdf_render";

enum Status : std::uint32_t {
    Ok = 0,
    // The cause follows.
    Failed = 1,
    // The work needed more memory than the program may take.
    OutOfMemory = 2,
};

enum Kind : std::int32_t {
    // Draw the page into Width × Height pixels.
    Draw = 0,
    // Find a text on the page: Width bytes of it (1 to MaxText) follow the request. After Ok come a
    // 4-byte count (at most MaxFound) and as many PdfFoundLine records (PdfPages.h).
    Find = 1,
    // Draw a part of the page into Width × Height pixels: an Area follows the request.
    DrawArea = 2,
    // The web links of the page: after Ok come a 4-byte count (at most MaxLinks) and as many LinkRecords,
    // each followed by its UriLength bytes of address.
    Links = 3,
    // The page's own turn as the document states it: after Ok a 4-byte count of degrees (0, 90, 180 or
    // 270, clockwise).
    Rotation = 4,
};

struct Request {
    std::int32_t Kind = Draw;
    std::int32_t Index = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};

// A part of a page in points from its bottom-left corner, as the page is shown (turned by its own turn).
struct Area {
    double X = 0;
    double Y = 0;
    double Width = 0;
    double Height = 0;
};

// One link of a page: its rectangle in points from the page's top-left corner, y growing downward.
struct LinkRecord {
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
    std::uint32_t UriLength = 0;
    std::uint32_t Unused = 0;
};

constexpr std::uint32_t MaxText = 4096;
// The most links one page answers, and the most bytes of their addresses together.
constexpr std::uint32_t MaxLinks = 4096;
constexpr std::uint32_t MaxLinkBytes = 1U << 20;
// The most lines of found text one page answers; further ones are left out.
constexpr std::uint32_t MaxFound = 1U << 16;
// The largest page picture and document either side accepts.
constexpr std::int64_t MaxPixels = 1LL << 24;
constexpr std::uint64_t MaxBytes = 512ULL * 1024 * 1024;

// Sanitizers reserve terabytes of address space up front: under them the memory limit is not set.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool MemoryLimited = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool MemoryLimited = false;
#else
constexpr bool MemoryLimited = true;
#endif
#else
constexpr bool MemoryLimited = true;
#endif

}  // namespace qzr::pid::pdfwire
