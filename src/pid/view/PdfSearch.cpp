/*
 * Collects the hits of a term page by page through a finder function and keeps one of them
 * current. The search that asks the document and the one over places found already both go through
 * Run, differing only in the finder and the page count they pass. Run empties the hits and the
 * current index first; the two step methods then move that index. A hit's index is its position in
 * the hit list, so it can be used on the list directly.
 */
#include "pid/view/PdfSearch.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace qzr::pid {

PdfSearch::PdfSearch(PageFinder find, std::int32_t pageCount)
    : _find(std::move(find)), _pageCount(pageCount) {}

// The finder keeps a reference to the document, so the document must outlive this search and its
// copies.
PdfSearch::PdfSearch(const PdfDocument& document)
    : PdfSearch(
          [&document](std::int32_t page, const std::string& term) { return document.FindText(page, term); },
          document.PageCount()) {}

std::optional<PdfSearchHit> PdfSearch::Search(std::int32_t currentPage, const std::string& searchTerm,
                                              const JumpToPage& jumpToPage, bool focusedPageOnly) {
    return Run(currentPage, searchTerm, _find, _pageCount, jumpToPage, focusedPageOnly);
}

std::optional<PdfSearchHit> PdfSearch::ApplyFound(
    std::int32_t currentPage, const std::string& searchTerm,
    const std::vector<std::vector<PdfDocument::TextMatch>>& pages, const JumpToPage& jumpToPage,
    bool focusedPageOnly) {
    // This finder serves one call only; _find stays, so a later Search still asks the document.
    // The term is ignored here and matters only to Run's white space check.
    const PageFinder found = [&pages](std::int32_t page, const std::string&) {
        return page >= 0 && static_cast<std::size_t>(page) < pages.size()
                   ? pages[static_cast<std::size_t>(page)]
                   : std::vector<PdfDocument::TextMatch>();
    };
    return Run(currentPage, searchTerm, found, static_cast<std::int32_t>(pages.size()), jumpToPage,
               focusedPageOnly);
}

std::optional<PdfSearchHit> PdfSearch::Run(std::int32_t currentPage, const std::string& searchTerm,
                                           const PageFinder& find, std::int32_t pageCount,
                                           const JumpToPage& jumpToPage, bool focusedPageOnly) {
    _hits.clear();
    _currentSearchHit = -1;
    // all_of holds for an empty range, so an empty term ends here too.
    if (std::all_of(searchTerm.begin(), searchTerm.end(),
                    [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; })) {
        return std::nullopt;
    }
    if (focusedPageOnly) {
        // The hits were just cleared, so n matches put the last one at n - 1, and no match gives
        // -1, which means none.
        _currentSearchHit = SearchPage(find, currentPage, searchTerm) - 1;
        return Current();
    }
    for (std::int32_t p = 0; p < pageCount; ++p) {
        SearchPage(find, p, searchTerm);
        // Chosen once, from the page before currentPage on; the loop still runs to the end to
        // count every hit. With 0, 3, 0, 2, 0 hits and a start on 4, p = 3 is the first to pass:
        // page 4 has none, so hit 4 is taken.
        if (p + 1 >= currentPage && _currentSearchHit < 0 && !_hits.empty()) {
            const auto onPage =
                std::find_if(_hits.begin(), _hits.end(),
                             [currentPage](const PdfSearchHit& h) { return h.PdfPage == currentPage; });
            MakeCurrent(onPage != _hits.end() ? onPage->SearchHitIndex : SearchHits() - 1, jumpToPage);
        }
    }
    return Current();
}

std::optional<PdfSearchHit> PdfSearch::JumpToNextSearchHit(const JumpToPage& jumpToPage) {
    if (_hits.empty()) {
        return std::nullopt;
    }
    // With no current hit the index is -1, and the step lands on hit 0.
    return MakeCurrent((_currentSearchHit + 1) % SearchHits(), jumpToPage);
}

std::optional<PdfSearchHit> PdfSearch::JumpToPreviousSearchHit(const JumpToPage& jumpToPage) {
    if (_hits.empty()) {
        return std::nullopt;
    }
    return MakeCurrent(_currentSearchHit <= 0 ? SearchHits() - 1 : _currentSearchHit - 1, jumpToPage);
}

std::int32_t PdfSearch::SearchPage(const PageFinder& find, std::int32_t pageNumber,
                                   const std::string& searchTerm) {
    if (!find) {
        return 0;
    }
    std::vector<PdfDocument::TextMatch> matches = find(pageNumber, searchTerm);
    for (PdfDocument::TextMatch& match : matches) {
        // SearchHits() is read before the push, so it is the new hit's own index.
        _hits.push_back({std::move(match.Lines), pageNumber, SearchHits()});
    }
    return static_cast<std::int32_t>(matches.size());
}

std::optional<PdfSearchHit> PdfSearch::Current() const {
    if (_currentSearchHit < 0) {
        return std::nullopt;
    }
    return _hits[static_cast<std::size_t>(_currentSearchHit)];
}

std::optional<PdfSearchHit> PdfSearch::MakeCurrent(std::int32_t index, const JumpToPage& jumpToPage) {
    _currentSearchHit = index;
    if (jumpToPage) {
        jumpToPage(_hits[static_cast<std::size_t>(index)].PdfPage + 1);
    }
    return Current();
}

}  // namespace qzr::pid
