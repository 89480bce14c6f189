/*
 * Makes the areas of a page's links and marks, colours and centres search hits. Link lists and
 * background search results wait until the viewer takes them: links in the shared `_asyncTextures`
 * hand-over list, search results until a call of TakeBackgroundSearch finds them finished. Both
 * kinds of search end the same way: the hits are held by `_pdfSearch`, MarkSearchHits rebuilds the
 * markers, and only then ShowSearchHit colours and centres the current one. A set `_searchDone`
 * means that a background result is still awaited.
 */
#include "pid/view/PdfViewer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/time/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui2d/Canvas.h"
#include "engine/ui2d/RawImage.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/view/FilledRectangle.h"
#include "pid/view/PdfDocument.h"
#include "pid/view/PdfViewerGeometry.h"

namespace qzr::pid {

using math::types::Color;
using math::types::Rect;
using math::types::Vector2;
using math::types::Vector3;
using namespace pdfviewer;

namespace {

// Eight characters are enough, the length of the longest prefix; a shorter uri is compared as it
// is. Case is ignored. The cast to unsigned char is needed because std::tolower is undefined for
// negative values other than EOF.
bool IsWebOrMailAddress(const std::string& uri) {
    std::string lower;
    for (const char c : uri.substr(0, 8)) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return lower.starts_with("http://") || lower.starts_with("https://") || lower.starts_with("mailto:");
}

}  // namespace

// ---- Links ------------------------------------------------------------------------------------------

void PdfViewer::InitHyperlinks(std::int32_t page) {
    // The insert comes last, so a page is marked as asked only when a request really follows; with
    // links switched off or no renderer it can still be asked later. RenderPdfPageAsync comes here
    // with each drawing of a page, and the set keeps the links from being made twice.
    if (!_configuration->CreateHyperLinks || _renderer == nullptr ||
        !_hyperlinksRequested.insert(page).second) {
        return;
    }
    // The callback holds the shared inbox and not the viewer, so it may run after the viewer is
    // gone. TryToLoadAsyncTextures makes the buttons later, from the list it takes under the same
    // mutex.
    _renderer->ReadHyperlinksAsynchronous(
        page, [inbox = _asyncTextures](std::int32_t p, std::vector<PdfDocument::Link> links) {
            if (links.empty()) {
                return;
            }
            const std::lock_guard lock(inbox->mutex);
            inbox->links.emplace_back(p, std::move(links));
        });
}

void PdfViewer::CreateHyperLink(std::int32_t pageNumber, const std::string& uri,
                                const PdfDocument::TextBox& area) {
    // An empty uri is refused too, since all_of over no characters is true.
    if (pageNumber < 0 || pageNumber >= PageCount() ||
        std::all_of(uri.begin(), uri.end(), [](unsigned char c) { return std::isspace(c) != 0; })) {
        return;
    }
    engine::RectTransform* button = PdfViewerUtils::CreateTopLeftChild(
        "HyperLinkButton", _pages[static_cast<std::size_t>(pageNumber)]->sceneObject());
    // Boxes count downwards from the page's top-left corner while the anchored position grows
    // upwards, hence the minus: a link with Left 72 and Top 100 sits at (72, -100).
    button->setAnchoredPosition({static_cast<float>(area.Left), -static_cast<float>(area.Top)});
    button->setSizeDelta({static_cast<float>(area.Width), static_cast<float>(area.Height)});
    button->sceneObject().AddComponent<engine::RawImage>()->setColor(Color(1, 1, 1, 0));
    _hyperLinks.push_back({button, pageNumber, uri});
}

// Goes from the newest button back, so that of overlapping links the last made wins. The point is
// taken into the button's own space, so the test also holds for a turned page; edges count as
// inside. The pointer leads into `_hyperLinks` and is good only until that list changes.
const PdfViewer::HyperLink* PdfViewer::HyperLinkAt(const Vector3& world) const {
    for (auto it = _hyperLinks.rbegin(); it != _hyperLinks.rend(); ++it) {
        const Vector3 local = it->Button->transform().InverseTransformPoint(world);
        const Rect r = it->Button->rect();
        if (local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height) {
            return &*it;
        }
    }
    return nullptr;
}

void PdfViewer::HyperLinkTriggered(const std::string& uri) {
    // A document may link anywhere (files, programs' own schemes): only web and mail addresses open.
    if (!IsWebOrMailAddress(uri)) {
        core::Logger().LogWarning("The link \"" + uri.substr(0, 512) + "\" of the PDF file " + FilePath +
                                  " is not opened: only web and mail addresses are");
        return;
    }
    if (!_urlOpener || !_urlOpener(uri)) {
        core::Logger().LogWarning("The link \"" + uri.substr(0, 512) + "\" of the PDF file " + FilePath +
                                  " cannot be opened: the desktop has no program for it");
    }
}

// ---- Search -----------------------------------------------------------------------------------------

std::optional<PdfSearchHit> PdfViewer::Search(const std::string& searchTerm, bool focusedPageOnly) {
    // A background search still running would otherwise put its older hits over these later.
    CancelBackgroundSearch();
    _currentSearchText = searchTerm;
    std::optional<std::int32_t> jumped;
    // The search counts pages from 0, CurrentPage from 1. The callback only notes that a page
    // change is wanted; ShowSearchHit makes the move, after the markers exist.
    std::optional<PdfSearchHit> hit = _pdfSearch.Search(
        CurrentPage() - 1, searchTerm, [&jumped](std::int32_t page) { jumped = page; }, focusedPageOnly);
    MarkSearchHits();
    return ShowSearchHit(std::move(hit), -1, jumped.has_value());
}

// Without the file's bytes or a document it searches at once and calls `done` before returning;
// otherwise `done` is called from a later TakeBackgroundSearch.
void PdfViewer::SearchInBackground(const std::string& searchTerm, SearchDone done, bool focusedPageOnly) {
    const std::shared_ptr<const std::vector<std::uint8_t>>& bytes = _configuration->PdfStream;
    if (bytes == nullptr || _pdfDocument == nullptr) {
        std::optional<PdfSearchHit> hit = Search(searchTerm, focusedPageOnly);
        if (done) {
            done(hit);
        }
        return;
    }
    // The hits before go now; the new ones come with the search.
    _currentSearchText = searchTerm;
    _pdfSearch.ApplyFound(0, std::string(), {}, {});
    MarkSearchHits();
    if (_backgroundSearch == nullptr) {
        _backgroundSearch = std::make_unique<PdfBackgroundSearch>(bytes, _pdfDocument->Name(), PageCount(),
                                                                  _pdfDocument->DrawingLimits());
    }
    // An empty `done` is replaced by one that does nothing, because TakeBackgroundSearch reads a
    // null `_searchDone` as no search and would never show the hits.
    _searchDone = done ? std::move(done) : SearchDone([](const std::optional<PdfSearchHit>&) {});
    _backgroundSearch->Begin({searchTerm, CurrentPage() - 1, focusedPageOnly});
}

void PdfViewer::CancelBackgroundSearch() {
    if (_backgroundSearch != nullptr) {
        _backgroundSearch->Cancel();
    }
    _searchDone = nullptr;
}

void PdfViewer::TakeBackgroundSearch() {
    if (_backgroundSearch == nullptr || _searchDone == nullptr) {
        return;
    }
    std::optional<PdfBackgroundSearch::Finished> finished = _backgroundSearch->TakeFinished();
    if (!finished) {
        return;
    }
    // An error does not discard the result: the pages found are still applied below.
    if (!finished->Error.empty()) {
        core::Logger().LogWarning(finished->Error);
    }
    std::optional<std::int32_t> jumped;
    // Page and term are those of the question, since the current page may have changed meanwhile.
    std::optional<PdfSearchHit> hit = _pdfSearch.ApplyFound(
        finished->Asked.CurrentPage, finished->Asked.Term, finished->Pages,
        [&jumped](std::int32_t page) { jumped = page; }, finished->Asked.FocusedPageOnly);
    MarkSearchHits();
    hit = ShowSearchHit(std::move(hit), -1, jumped.has_value());
    // Taken out and cleared before the call, so that `done` may start another search: clearing
    // afterwards would wipe the new callback. The explicit null is needed because a moved-from
    // std::function is in an unspecified state.
    const SearchDone done = std::move(_searchDone);
    _searchDone = nullptr;
    done(hit);
}

std::optional<PdfSearchHit> PdfViewer::JumpToNextSearchHit(bool jumpToPage) {
    // Read in its own statement, before the jump changes the current hit; as arguments of one call
    // the two would have no fixed order.
    const std::int32_t before = _pdfSearch.CurrentSearchHit();
    return ShowSearchHit(_pdfSearch.JumpToNextSearchHit(), before, jumpToPage);
}

std::optional<PdfSearchHit> PdfViewer::JumpToPreviousSearchHit(bool jumpToPage) {
    const std::int32_t before = _pdfSearch.CurrentSearchHit();
    return ShowSearchHit(_pdfSearch.JumpToPreviousSearchHit(), before, jumpToPage);
}

std::optional<PdfSearchHit> PdfViewer::ShowSearchHit(std::optional<PdfSearchHit> hit, std::int32_t before,
                                                     bool jump) {
    if (!hit) {
        return hit;
    }
    if (before >= 0 && before != hit->SearchHitIndex) {
        SetSearchHitColor(before, _configuration->SearchTextHitColor);
    }
    SetSearchHitColor(hit->SearchHitIndex, _configuration->CurrentSearchTextHitColor);
    // Centred on the hit itself, so that a hit on a page zoomed into is on screen.
    if (jump && !hit->Lines.empty() && hit->PdfPage < PageCount()) {
        // Aims at the middle of the hit's first line: Left 100, Width 40, Top 200 and Height 10
        // give (120, 205).
        const PdfDocument::TextBox& box = hit->Lines.front();
        CenterToPdfCoordinate(hit->PdfPage, {static_cast<float>(box.Left + box.Width / 2),
                                             static_cast<float>(box.Top + box.Height / 2)});
    }
    return hit;
}

void PdfViewer::MarkSearchHits() {
    for (engine::RectTransform* marker : _searchHitVisualizers) {
        engine::Destroy(&marker->sceneObject());
    }
    _searchHitVisualizers.clear();
    const Color color = _configuration->SearchTextHitColor;
    for (const PdfSearchHit& hit : _pdfSearch.Hits()) {
        if (hit.PdfPage >= PageCount() || hit.Lines.empty()) {
            continue;
        }
        const auto place = [&color](engine::RectTransform& marker, const PdfDocument::TextBox& box,
                                    double left, double top) {
            marker.setAnchoredPosition(
                {static_cast<float>(box.Left - left), -static_cast<float>(box.Top - top)});
            marker.setSizeDelta({static_cast<float>(box.Width), static_cast<float>(box.Height)});
            marker.sceneObject().AddComponent<FilledRectangleGraphic>()->setColor(color);
        };
        engine::RectTransform* first = PdfViewerUtils::CreateTopLeftChild(
            "SearchHitVisualizer", _pages[static_cast<std::size_t>(hit.PdfPage)]->sceneObject());
        place(*first, hit.Lines.front(), 0, 0);
        // Further lines of the hit sit under its first, placed from its top-left corner.
        for (std::size_t k = 1; k < hit.Lines.size(); ++k) {
            // A first line at Left 100, Top 200 and a second at Left 50, Top 215 place the child
            // at (-50, -15).
            place(*PdfViewerUtils::CreateTopLeftChild("SearchHitVisualizer", first->sceneObject()),
                  hit.Lines[k], hit.Lines.front().Left, hit.Lines.front().Top);
        }
        // Only the first line's marker is listed; SetSearchHitColor reaches the further lines as
        // its children.
        _searchHitVisualizers.push_back(first);
    }
}

void PdfViewer::SetSearchHitColor(std::int32_t index, const Color& color) {
    engine::RectTransform* marker = SearchHitVisualizer(index);
    if (marker == nullptr) {
        return;
    }
    for (FilledRectangleGraphic* graphic :
         marker->sceneObject().GetComponentsInChildren<FilledRectangleGraphic>()) {
        graphic->setColor(color);
    }
}

// Null for the -1 that stands for no hit and for an index past the end; SetSearchHitColor then
// does nothing.
engine::RectTransform* PdfViewer::SearchHitVisualizer(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= _searchHitVisualizers.size()) {
        return nullptr;
    }
    return _searchHitVisualizers[static_cast<std::size_t>(index)];
}

}  // namespace qzr::pid
