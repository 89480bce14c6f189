#pragma once

// The search of a PDF document's text: every place a term is written, page by page, and a current one
// that steps forward and backward through them, wrapping at either end. The viewer draws each hit on its
// page and the current one in a colour of its own.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pid/view/PdfDocument.h"

namespace qzr::pid {

struct PdfSearchHit {
    // The lines the hit covers, in points from its page's top-left corner.
    std::vector<PdfDocument::TextBox> Lines;
    // 0-based.
    std::int32_t PdfPage = 0;
    // The hit's place among all hits.
    std::int32_t SearchHitIndex = 0;
};

class PdfSearch {
public:
    // The places on a 0-based page where a term is written, in reading order.
    using PageFinder = std::function<std::vector<PdfDocument::TextMatch>(std::int32_t, const std::string&)>;
    // Shows the page of a 1-based number.
    using JumpToPage = std::function<void(std::int32_t)>;

    // A search of no pages.
    PdfSearch() = default;
    PdfSearch(PageFinder find, std::int32_t pageCount);
    // Searches the document for `document`'s pages.
    explicit PdfSearch(const PdfDocument& document);

    // Forgets the hits before, then finds the term (ignoring case) on every page. The current hit is the
    // first on `currentPage` (0-based), else the last one before it, else the last of the first later page
    // with hits; `jumpToPage` is given its page. With `focusedPageOnly` only `currentPage` is searched, its
    // last hit becomes current and the viewer does not move. A term of white space only finds nothing.
    std::optional<PdfSearchHit> Search(std::int32_t currentPage, const std::string& searchTerm,
                                       const JumpToPage& jumpToPage, bool focusedPageOnly = false);
    // As Search, over places found already (by 0-based page; a page beyond the list has none), as a search
    // beside the frames hands them over.
    std::optional<PdfSearchHit> ApplyFound(std::int32_t currentPage, const std::string& searchTerm,
                                           const std::vector<std::vector<PdfDocument::TextMatch>>& pages,
                                           const JumpToPage& jumpToPage, bool focusedPageOnly = false);
    std::optional<PdfSearchHit> JumpToNextSearchHit(const JumpToPage& jumpToPage = {});
    std::optional<PdfSearchHit> JumpToPreviousSearchHit(const JumpToPage& jumpToPage = {});

    // The current hit's index, -1 when there is none.
    std::int32_t CurrentSearchHit() const { return _currentSearchHit; }
    std::int32_t SearchHits() const { return static_cast<std::int32_t>(_hits.size()); }
    const std::vector<PdfSearchHit>& Hits() const { return _hits; }

private:
    std::optional<PdfSearchHit> Run(std::int32_t currentPage, const std::string& searchTerm,
                                    const PageFinder& find, std::int32_t pageCount,
                                    const JumpToPage& jumpToPage, bool focusedPageOnly);
    std::int32_t SearchPage(const PageFinder& find, std::int32_t pageNumber, const std::string& searchTerm);
    std::optional<PdfSearchHit> Current() const;
    std::optional<PdfSearchHit> MakeCurrent(std::int32_t index, const JumpToPage& jumpToPage);

    PageFinder _find;
    std::int32_t _pageCount = 0;
    std::vector<PdfSearchHit> _hits;
    std::int32_t _currentSearchHit = -1;
};

}  // namespace qzr::pid
