// The search over a document's pages, with a finder that gives each page a known number of hits, and the
// places the drawing program finds against those pdftotext gives for the words of a real PDF.

#include "pid/view/PdfSearch.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "base/Errors.h"
#include "pid/view/PdfBackgroundSearch.h"
#include "pid/view/PdfTestSupport.h"
#include "testing/base/RunCommand.h"

namespace qzr::pid {
namespace {

// A finder that answers `perPage[p]` hits on page p, each of one line, and counts the pages asked.
struct FakePages {
    // Indexed by the 0-based page without a range check, so a test may only search pages that have
    // an entry here.
    std::vector<int> perPage;
    // Kept in the order of asking, so that a test sees which pages were searched and that none was
    // asked twice.
    std::vector<std::int32_t> asked;

    // The finder points back to this object, which therefore has to stay in place and outlive the
    // search. The term is ignored: anything but white space finds the same hits.
    PdfSearch Search() {
        return PdfSearch(
            [this](std::int32_t page, const std::string&) {
                asked.push_back(page);
                std::vector<PdfDocument::TextMatch> matches(static_cast<std::size_t>(perPage[page]));
                for (std::size_t i = 0; i < matches.size(); ++i) {
                    // The first value tells the hits of one page apart: 0, 10 and 20 for three
                    // hits.
                    matches[i].Lines.push_back({10.0 * static_cast<double>(i), 20, 5, 5});
                }
                return matches;
            },
            static_cast<std::int32_t>(perPage.size()));
    }
};

TEST(PdfSearchTest, TheCurrentHitDependsOnThePageTheSearchStartsOn) {
    // Three hits on page index 1 and two on page index 3, of five pages: a page after the last one with
    // hits before it makes that page's last hit current.
    struct Case {
        // 0-based, unlike the page jumped to.
        std::int32_t start;
        std::int32_t current;
        std::int32_t jumpedTo;  // 1-based
    };
    // Hits 0 to 2 lie on page index 1, hits 3 and 4 on page index 3. Start 1 takes the first hit
    // of its own page, as page 0 gave none. Starts 2 and 3 take hit 2, chosen before page 3 is
    // asked; start 0 takes it too, page 1 being the first later page with hits. Start 4 takes hit
    // 4.
    for (const Case c : {Case{2, 2, 2}, Case{0, 2, 2}, Case{1, 0, 2}, Case{3, 2, 2}, Case{4, 4, 4}}) {
        // Made anew for each case, so that the pages asked belong to one search.
        FakePages pages{{0, 3, 0, 2, 0}, {}};
        PdfSearch search = pages.Search();
        std::vector<std::int32_t> jumps;
        const auto hit = search.Search(c.start, "valve", [&](std::int32_t page) { jumps.push_back(page); });
        ASSERT_TRUE(hit.has_value()) << "start " << c.start;
        EXPECT_EQ(hit->SearchHitIndex, c.current) << "start " << c.start;
        EXPECT_EQ(search.CurrentSearchHit(), c.current) << "start " << c.start;
        // Comparing the whole list also shows that the viewer is moved exactly once for a search.
        EXPECT_EQ(jumps, std::vector<std::int32_t>{c.jumpedTo}) << "start " << c.start;
        EXPECT_EQ(search.SearchHits(), 5);
        EXPECT_EQ(pages.asked, (std::vector<std::int32_t>{0, 1, 2, 3, 4})) << "every page is searched";
    }
}

TEST(PdfSearchTest, StepsWrapAroundAtBothEnds) {
    FakePages pages{{0, 3, 0, 2, 0}, {}};
    PdfSearch search = pages.Search();
    // Starts at hit 2, the last on page index 1. The empty function stands for no jump.
    search.Search(2, "valve", {});
    std::vector<std::int32_t> jumps;
    const auto jump = [&](std::int32_t page) { jumps.push_back(page); };
    EXPECT_EQ(search.JumpToNextSearchHit(jump)->SearchHitIndex, 3);
    // Hit 3 is the first on page index 3, which the jump is given as number 4.
    EXPECT_EQ(jumps.back(), 4);
    EXPECT_EQ(search.JumpToNextSearchHit(jump)->SearchHitIndex, 4);
    // From hit 4 of five, (4 + 1) % 5 leads back to hit 0 on page index 1, so the jump gets number
    // 2.
    EXPECT_EQ(search.JumpToNextSearchHit(jump)->SearchHitIndex, 0);
    EXPECT_EQ(jumps.back(), 2);
    // Backward from hit 0 wraps to the last hit. No jump is passed, so the three jumps recorded
    // above stay the only ones.
    EXPECT_EQ(search.JumpToPreviousSearchHit()->SearchHitIndex, 4);
    EXPECT_EQ(search.CurrentSearchHit(), 4);
    EXPECT_EQ(jumps.size(), 3U) << "a step without a jump leaves the viewer where it is";
}

TEST(PdfSearchTest, ATermOfWhiteSpaceOnlyClearsTheHitsBefore) {
    FakePages pages{{2, 1}, {}};
    PdfSearch search = pages.Search();
    // Leaves three hits and a current one, so that the zeros below are the work of the blank term.
    ASSERT_TRUE(search.Search(0, "valve", {}).has_value());
    for (const char* term : {"", "   ", "\t\n"}) {
        // The finder would give three hits for whatever term it is asked, so finding nothing shows
        // that it was not asked.
        EXPECT_FALSE(search.Search(0, term, {}).has_value());
        EXPECT_EQ(search.SearchHits(), 0);
        EXPECT_EQ(search.CurrentSearchHit(), -1);
        EXPECT_FALSE(search.JumpToNextSearchHit().has_value());
        EXPECT_FALSE(search.JumpToPreviousSearchHit().has_value());
    }
}

TEST(PdfSearchTest, TheFocusedPageOnlyMakesItsLastHitCurrentWithoutMoving) {
    FakePages pages{{1, 2, 4}, {}};
    PdfSearch search = pages.Search();
    bool moved = false;
    const auto hit = search.Search(
        1, "valve", [&](std::int32_t) { moved = true; }, true);
    ASSERT_TRUE(hit.has_value());
    // The index counts the hits of this search only: the two on page 1 are 0 and 1, and the hit
    // page 0 would have had is not counted before them.
    EXPECT_EQ(hit->SearchHitIndex, 1);
    EXPECT_EQ(hit->PdfPage, 1);
    EXPECT_EQ(search.SearchHits(), 2);
    EXPECT_FALSE(moved);
    // Pages 0 and 2 have hits as well, but they must not even be asked.
    EXPECT_EQ(pages.asked, std::vector<std::int32_t>{1});
}

TEST(PdfSearchTest, NoHitAnywhereLeavesNoCurrentHit) {
    FakePages pages{{0, 0, 0}, {}};
    PdfSearch search = pages.Search();
    bool moved = false;
    // All three pages are searched without a hit, so no current hit is ever chosen, and it is that
    // choice which moves the viewer.
    EXPECT_FALSE(search.Search(1, "valve", [&](std::int32_t) { moved = true; }).has_value());
    EXPECT_FALSE(moved);
    EXPECT_EQ(search.CurrentSearchHit(), -1);
}

// Two pages of 400 × 300 points with lines of text, "valve" written in three cases, and on the second
// page "control" ending a line that "valve" begins.
std::vector<std::uint8_t> TextPages() {
    // The process number in the name keeps test programs that run at the same time from writing to
    // one file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("qzr_pdf_text_" + std::to_string(::getpid()) + ".pdf");
    cairo_surface_t* surface = cairo_pdf_surface_create(file.c_str(), 400, 300);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 14);
    const auto line = [cr](double x, double y, const char* text) {
        // The point is where the text's baseline starts, with y running downward from the page's
        // top.
        cairo_move_to(cr, x, y);
        cairo_show_text(cr, text);
    };
    // This page holds three of the four places "valve" is written: two on this line, one on the
    // next.
    line(30, 50, "Valve V-101 feeds the VALVE below");
    line(60, 200, "a small valve");
    cairo_show_page(cr);
    line(30, 80, "Open the control");
    line(30, 100, "valve slowly");
    cairo_show_page(cr);
    cairo_destroy(cr);
    // Finishing the surface completes the file, so it has to come before the bytes are read.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    std::filesystem::remove(file);
    return bytes;
}

// The page is 0-based and the edges are in points from its top-left corner. Right and bottom are
// edges, where a hit's box has a width and a height.
struct WordBox {
    int page;
    double left, top, right, bottom;
};

// The boxes pdftotext -bbox gives the words equal to `word` whatever their case.
std::vector<WordBox> PdftotextBoxes(const std::vector<std::uint8_t>& pdf, const std::string& word) {
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("qzr_pdf_search_" + std::to_string(::getpid()) + ".pdf");
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // when pdftotext opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(pdf.data()), static_cast<std::streamsize>(pdf.size()));
    int status = 0;
    // Kept in a named string because the matches below point into it.
    const std::string html = testing::CommandOutput("pdftotext -bbox '" + file.string() + "' -", &status);
    std::filesystem::remove(file);
    EXPECT_EQ(status, 0);
    std::vector<WordBox> boxes;
    // Each page tag adds one before the words of that page follow, so the first page becomes 0.
    int page = -1;
    // Matches page tags and words in one pass, in the order of the text, which is how a word is
    // given its page. The raw string needs a delimiter of its own because the pattern contains a
    // bracket followed by a quote, which would end a plain one.
    const std::regex token(
        R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), token); it != std::sregex_iterator();
         ++it) {
        const std::smatch& m = *it;
        if (m.str(0) == "<page ") {
            ++page;
            continue;
        }
        std::string text = m.str(5);
        // The parameter is an unsigned char because tolower is not defined for negative values,
        // which bytes beyond ASCII can have as plain char.
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        // Only the found text is put in lower case, so `word` must be passed in lower case.
        if (text == word) {
            boxes.push_back(
                {page, std::stod(m.str(1)), std::stod(m.str(2)), std::stod(m.str(3)), std::stod(m.str(4))});
        }
    }
    return boxes;
}

TEST(PdfSearchTest, TheHitsOfARealDocumentLieOnTheWordsPdftotextFinds) {
    const std::vector<std::uint8_t> pdf = TextPages();
    const PdfDocument document(pdf, "text.pdf");
    PdfSearch search(document);
    // Written in a case that none of the words on the pages has, so a match must ignore case.
    search.Search(0, "VaLvE", {});
    const std::vector<WordBox> words = PdftotextBoxes(pdf, "valve");
    // Both counts are asserted before the loop, which uses one index for both lists.
    ASSERT_EQ(words.size(), 4U);
    ASSERT_EQ(search.SearchHits(), 4);
    // Hit i is held against word i, so this checks the order of the hits as well as their places.
    for (std::size_t i = 0; i < words.size(); ++i) {
        const PdfSearchHit& hit = search.Hits()[i];
        EXPECT_EQ(hit.PdfPage, words[i].page) << "hit " << i;
        ASSERT_EQ(hit.Lines.size(), 1U) << "hit " << i;
        const PdfDocument::TextBox& box = hit.Lines[0];
        // Two programs measure the same text, so each edge may differ by up to 1 point.
        EXPECT_NEAR(box.Left, words[i].left, 1.0) << "hit " << i;
        EXPECT_NEAR(box.Top, words[i].top, 1.0) << "hit " << i;
        EXPECT_NEAR(box.Left + box.Width, words[i].right, 1.0) << "hit " << i;
        EXPECT_NEAR(box.Top + box.Height, words[i].bottom, 1.0) << "hit " << i;
    }
}

TEST(PdfSearchTest, AHitOverTwoLinesHasABoxOnEach) {
    const std::vector<std::uint8_t> pdf = TextPages();
    const PdfDocument document(pdf, "text.pdf");
    // On page index 1 "control" ends the line at 80 and "valve" begins the one at 100, so the
    // space in the term has to match the line's end.
    const std::vector<PdfDocument::TextMatch> matches = document.FindText(1, "control valve");
    ASSERT_EQ(matches.size(), 1U);
    ASSERT_EQ(matches[0].Lines.size(), 2U);
    const std::vector<WordBox> control = PdftotextBoxes(pdf, "control");
    const std::vector<WordBox> valve = PdftotextBoxes(pdf, "valve");
    ASSERT_EQ(control.size(), 1U);
    EXPECT_NEAR(matches[0].Lines[0].Left, control[0].left, 1.0);
    EXPECT_NEAR(matches[0].Lines[0].Top, control[0].top, 1.0);
    // The last "valve" of the document is the one on the second page, after the three on the
    // first.
    EXPECT_NEAR(matches[0].Lines[1].Left, valve.back().left, 1.0);
    EXPECT_NEAR(matches[0].Lines[1].Top, valve.back().top, 1.0);
    // An empty term finds nothing without an error, while a page past the last index, 1, and a
    // term of 5000 characters are refused.
    EXPECT_TRUE(document.FindText(1, "").empty());
    EXPECT_THROW(document.FindText(2, "valve"), base::ArgumentOutOfRangeError);
    EXPECT_THROW(document.FindText(0, std::string(5000, 'v')), base::ArgumentOutOfRangeError);
}

// Waits (at most 30 s) for `done`.
template <typename Done>
bool WaitFor(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        // Checked after `done`, so a condition that already holds returns true without a sleep.
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Waits (at most 30 s) for the search's newest result, as the view collects it each frame.
std::optional<PdfBackgroundSearch::Finished> Await(PdfBackgroundSearch& search) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        // A result is handed over once, so it is returned from here and not asked for again.
        if (auto finished = search.TakeFinished()) {
            return finished;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return std::nullopt;
}

TEST(PdfBackgroundSearchTest, AWorkerFindsWhatTheSearchFindsAndTheNewestSearchWins) {
    const auto pdf = std::make_shared<const std::vector<std::uint8_t>>(TextPages());
    const PdfDocument document(*pdf, "text.pdf");
    // The worker shares the bytes, while `document` reads the same bytes on the test's side for
    // comparison.
    PdfBackgroundSearch worker(pdf, "text.pdf", document.PageCount());
    EXPECT_FALSE(worker.Busy());
    // The first search is replaced before it is handed over: only the second comes back.
    const std::uint64_t first = worker.Begin({"control", 0, false});
    const std::uint64_t second = worker.Begin({"VaLvE", 1, false});
    EXPECT_TRUE(worker.Busy());
    const auto finished = Await(worker);
    ASSERT_TRUE(finished.has_value());
    EXPECT_NE(finished->Id, first);
    EXPECT_EQ(finished->Id, second);
    EXPECT_TRUE(finished->Error.empty()) << finished->Error;
    EXPECT_FALSE(worker.TakeFinished().has_value()) << "handed over once";

    // Applied on the owner's side it gives the hits and the current hit a search of the owner's gives.
    PdfSearch direct(document);
    const auto expected = direct.Search(1, "VaLvE", {});
    // Has neither a finder nor pages of its own, so the hits can only come from the list applied.
    PdfSearch applied;
    const auto hit =
        applied.ApplyFound(finished->Asked.CurrentPage, finished->Asked.Term, finished->Pages, {});
    ASSERT_EQ(applied.SearchHits(), direct.SearchHits());
    ASSERT_TRUE(hit && expected);
    EXPECT_EQ(hit->SearchHitIndex, expected->SearchHitIndex);
    for (std::size_t i = 0; i < direct.Hits().size(); ++i) {
        EXPECT_EQ(applied.Hits()[i].PdfPage, direct.Hits()[i].PdfPage);
        // Compared without a tolerance, as both sides search the same bytes with the same term.
        EXPECT_EQ(applied.Hits()[i].Lines.front().Left, direct.Hits()[i].Lines.front().Left);
    }

    // A cancelled search is never handed over.
    worker.Begin({"valve", 0, false});
    worker.Cancel();
    // Waits until the worker has come to rest; otherwise the missing result could merely be one
    // that is still on its way.
    ASSERT_TRUE(WaitFor([&] { return worker.Idle(); }));
    EXPECT_FALSE(worker.TakeFinished().has_value());
}

TEST(PdfBackgroundSearchTest, GoingAwayWhileAPageOfEndlessWorkIsSearchedEndsItAtOnce) {
    const auto pdf = std::make_shared<const std::vector<std::uint8_t>>(
        testsupport::HostileThenPlain(testsupport::FormFanOut()));
    const auto start = std::chrono::steady_clock::now();
    {
        // The page may take 40 s, twice the time allowed below, so a worker that waited for this
        // limit when destroyed would fail the test.
        PdfBackgroundSearch worker(pdf, "fan-out.pdf", 2,
                                   PdfDocument::Limits{.Time = std::chrono::seconds(40)});
        worker.Begin({"text", 0, false});
        // The program reads the document and begins on its first page, which holds it.
        ASSERT_TRUE(WaitFor([&] { return worker.DocumentRead(); }));
        // These two checks make sure the block ends in the middle of the first page; a finished
        // search would prove nothing about ending one.
        ASSERT_TRUE(worker.Busy());
        ASSERT_EQ(worker.PagesSearched(), 0);
    }
    // The clock started before the worker was made, so the time to read the document counts as
    // well.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << "not the page's 40 s";
}

}  // namespace
}  // namespace qzr::pid
