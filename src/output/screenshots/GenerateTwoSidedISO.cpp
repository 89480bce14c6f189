/*
 * Builds a PDF from drawing sheets and pictures, one double page per run of AddDoublePage, and
 * writes it in Finish. The sheet is read and rendered over several steps into local lists, and its
 * pages are then added in one go. Pages stay in memory until Finish, so it comes after the last
 * routine has ended.
 */
#include "output/screenshots/GenerateTwoSidedISO.h"

#include "base/Errors.h"
#include "output/screenshots/PdfGenerationUtils.h"
#include "pid/view/PdfDocument.h"
#include "platform/access/CustomIO.h"

namespace qzr::output {

namespace {

std::string LocalPath(const std::string& file) {
    for (const char* prefix : {"file:///", "file://"}) {
        const std::string p(prefix);
        if (file.starts_with(p)) {
            return p.size() == 8 ? "/" + file.substr(p.size()) : file.substr(p.size());
        }
    }
    return file;
}

}  // namespace

core::Routine GenerateTwoSidedISO::AddDoublePage(std::string title, std::vector<std::uint8_t> screenshot,
                                                 std::string drawingFile) {
    const std::string path = LocalPath(drawingFile);
    std::vector<std::uint8_t> bytes;
    try {
        bytes = platform::CustomIO::FileReadAllBytes(path);
    } catch (const std::exception& error) {
        throw base::IOError("The drawing " + path + " cannot be read: " + error.what());
    }
    co_yield nullptr;
    // Read whole before anything is added, so that a damaged sheet leaves the document as it was.
    const pid::PdfDocument sheet(bytes, path);
    std::vector<pid::PdfDocument::Picture> pages;
    std::vector<math::types::Vector2> sizes;
    for (std::int32_t page = 0; page < sheet.PageCount(); ++page) {
        sizes.push_back(sheet.PageSize(page));
        // One page is rendered per step. At SheetScale 3 an A4 page of 595 x 842 points becomes
        // about 1785 x 2526 pixels.
        pages.push_back(sheet.RenderPage(page, SheetScale));
        co_yield nullptr;
    }
    // There is no yield from here on, so another routine cannot slip pages in between.
    for (std::size_t page = 0; page < pages.size(); ++page) {
        _document.BeginPage(sizes[page].x, sizes[page].y);
        _document.DrawPicture(pages[page].Rgba, pages[page].Width, pages[page].Height);
        if (page == 0) {
            PdfGenerationUtils::DrawTitle(_document, sizes[page].x, title);
        }
    }
    PdfGenerationUtils::DrawImageScaled(_document, screenshot, 0.9F, 0.0F, 0.0F);
}

// If saving throws, the callback is not called.
void GenerateTwoSidedISO::Finish(const std::function<void()>& callback) {
    PdfGenerationUtils::Save(_document.Finish(), _path);
    if (callback) {
        callback();
    }
}

}  // namespace qzr::output
