#include "pid/view/PdfSearch.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace qzr::pid {

PdfSearch::PdfSearch(PageFinder find, std::int32_t pageCount)
    : _find(std::move(find)), _pageCount(pageCount) {}

PdfSearch::PdfSearch(const PdfDocument& document)
    : PdfSearch(
          [&document](std::int32_t page, const std::string& term) { return document.FindText(page, term); },
          document.PageCount()) {}

std::optional<PdfSearchHit> PdfSearch::Search(std::int32_t currentPage, const std::string& searchTerm,
                                              const JumpToPage& jumpToPage, bool focusedPageOnly) {
    _hits.clear();
    _currentSearchHit = -1;
    if (std::all_of(searchTerm.begin(), searchTerm.end(),
                    [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; })) {
        return std::nullopt;
    }
    if (focusedPageOnly) {
        _currentSearchHit = SearchPage(currentPage, searchTerm) - 1;
        return Current();
    }
    for (std::int32_t p = 0; p < _pageCount; ++p) {
        SearchPage(p, searchTerm);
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
    return MakeCurrent((_currentSearchHit + 1) % SearchHits(), jumpToPage);
}

std::optional<PdfSearchHit> PdfSearch::JumpToPreviousSearchHit(const JumpToPage& jumpToPage) {
    if (_hits.empty()) {
        return std::nullopt;
    }
    return MakeCurrent(_currentSearchHit <= 0 ? SearchHits() - 1 : _currentSearchHit - 1, jumpToPage);
}

std::int32_t PdfSearch::SearchPage(std::int32_t pageNumber, const std::string& searchTerm) {
    std::vector<PdfDocument::TextMatch> matches = _find(pageNumber, searchTerm);
    for (PdfDocument::TextMatch& match : matches) {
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
