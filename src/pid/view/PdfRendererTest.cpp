// The renderer of PDF pages: a tile is the same picture as that area of the whole page, as this program
// draws it and as pdftoppm draws it; the margin and rounding rules of tiles; the row order of pictures;
// failures and going away while a page is being drawn.

#include "pid/view/PdfRenderer.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pid/view/PdfDocument.h"
#include "pid/view/PdfPartialRenderedPage.h"
#include "pid/view/PdfTestSupport.h"
#include "pid/view/PdfViewerConfiguration.h"
#include "testing/base/RunCommand.h"

namespace qzr::pid {
namespace {

using math::types::Rect;

// Cairo hands the document over in pieces as it writes them, so each call adds its piece to the
// end of the vector behind `closure`. The vector has to live until the surface is finished.
cairo_status_t Append(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// A page of 300 x 200 points with coloured shapes, a thin diagonal and text over the whole page.
std::shared_ptr<const std::vector<std::uint8_t>> Drawing() {
    // The shared pointer keeps the vector in one place while cairo holds a bare pointer to it, and
    // is then handed to the renderer without a copy.
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(Append, bytes.get(), 300, 200);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.9, 0.2, 0.1);
    cairo_rectangle(cr, 20, 30, 120, 90);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.1, 0.3, 0.8);
    cairo_arc(cr, 200, 110, 60, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 1.5);
    // Cairo counts y from the top down, so this line runs from the page's top-left corner to its
    // bottom-right one. The crop boxes in the tests count y from the bottom up.
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, 300, 200);
    cairo_stroke(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 22);
    cairo_move_to(cr, 40, 150);
    cairo_show_text(cr, "PUMP P-101 VALVE");
    cairo_show_page(cr);
    cairo_destroy(cr);
    // Finishing writes out what is still held back, the end of the PDF included, so the bytes are
    // a whole document only after this call.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return bytes;
}

// A document of one page of `box` (the MediaBox) that draws `content`; `extra` adds to the page's entries.
std::shared_ptr<const std::vector<std::uint8_t>> OnePage(const std::string& box, const std::string& extra,
                                                         const std::string& content) {
    // The place in the list is the object's number: the catalog is 1, the page tree 2, the page 3
    // and its content 4. The references such as `3 0 R` rest on that order, so an object put in
    // between would break them.
    return std::make_shared<std::vector<std::uint8_t>>(testsupport::PdfOf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [" + box + "] " + extra + " /Contents 4 0 R >>",
        testsupport::Stream("", content),
    }));
}

// What a render job hands back, waited for.
struct Rendered {
    // Guards `info`, which the callback may set on another thread while the test waits in `Wait`.
    std::mutex mutex;
    std::condition_variable done;
    std::optional<AsyncTextureCreatorInfo> info;

    // The callback holds a bare pointer to this object, so the object has to stay where it is
    // until the job is done with it.
    IPdfRenderer::RenderCallback Callback() {
        return [this](AsyncTextureCreatorInfo i) {
            const std::lock_guard lock(mutex);
            info = std::move(i);
            done.notify_all();
        };
    }
    // Waits until the picture is there, the job has finished or a minute has passed. A failed job
    // calls no callback and so wakes nobody, which is why the wait goes in slices of 20 ms and
    // asks the job between them.
    AsyncTextureCreatorInfo Wait(const PdfRenderJob& job) {
        std::unique_lock lock(mutex);
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!info && !job.IsFinished() && std::chrono::steady_clock::now() < until) {
            done.wait_for(lock, std::chrono::milliseconds(20));
        }
        // A job may count as finished just before its picture is handed over, so the picture gets
        // one more short wait before it is called missing.
        done.wait_for(lock, std::chrono::milliseconds(20), [this] { return info.has_value(); });
        // An EXPECT, as ASSERT cannot be used in a function that returns a value. Without a
        // picture the caller gets an empty one and its own checks fail in turn.
        EXPECT_TRUE(info.has_value()) << job.ToString() << ": " << job.Error();
        return info.value_or(AsyncTextureCreatorInfo{});
    }
};

AsyncTextureCreatorInfo Whole(PdfRenderer& renderer, std::int32_t page, std::int32_t dpi) {
    Rendered rendered;
    auto job = renderer.RenderPageToTexture2DAsynchronous(page, dpi, rendered.Callback());
    return rendered.Wait(*job);
}

AsyncTextureCreatorInfo Tile(PdfRenderer& renderer, std::int32_t page, std::int32_t dpi, const Rect& crop) {
    Rendered rendered;
    // Level of detail 2, row 1 and column 3 are labels that the first test expects back unchanged
    // with the picture; the area to draw is given by `crop`.
    auto job = renderer.RenderPartialPageToTexture2DAsynchronous(page, dpi, crop, {page, 2, 1, 3},
                                                                 rendered.Callback());
    return rendered.Wait(*job);
}

// A picture's pixel (x from the left, y from the top) of RGBA rows, `bottomFirst` as the renderer gives.
struct Picture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> rgb;  // top row first, three bytes a pixel

    // `info.Width` and `info.Height` still count the margin while `info.Bytes` has already lost
    // it, so `cut` is taken off twice in each direction to get the true row length. A tile of 200
    // pixels with a margin of 2 reports 204; reading its rows as 204 wide would shear the picture.
    static Picture FromRenderer(const AsyncTextureCreatorInfo& info, std::int32_t cut) {
        Picture p{info.Width - 2 * cut, info.Height - 2 * cut, {}};
        for (std::int32_t y = 0; y < p.height; ++y) {
            // The renderer's rows start at the bottom: for a height of 400, the top row (y 0) is
            // read from row 399 of the bytes.
            const std::uint8_t* row =
                info.Bytes.data() + static_cast<std::size_t>(p.height - 1 - y) * p.width * 4;
            for (std::int32_t x = 0; x < p.width; ++x) {
                // Copies red, green and blue and leaves out the fourth byte, as pdftoppm's
                // pictures have no alpha to compare with.
                p.rgb.insert(p.rgb.end(), row + x * 4, row + x * 4 + 3);
            }
        }
        return p;
    }
    // Copies a rectangle given in pixels from the top-left corner. It has to lie within the
    // picture, since nothing is clipped. In a picture 10 wide, row 1 from column 2 starts at byte
    // (10 + 2) * 3 = 36.
    Picture Cut(std::int32_t left, std::int32_t top, std::int32_t w, std::int32_t h) const {
        Picture p{w, h, {}};
        for (std::int32_t y = top; y < top + h; ++y) {
            const auto* row = rgb.data() + (static_cast<std::size_t>(y) * width + left) * 3;
            p.rgb.insert(p.rgb.end(), row, row + static_cast<std::size_t>(w) * 3);
        }
        return p;
    }
};

// The mean difference of the channels, 0 to 255, and the share of pixels that differ by more than 32.
std::pair<double, double> Difference(const Picture& a, const Picture& b) {
    // Two pixels that differ by 60 in a single channel give a mean of 60 / 6 = 10 and a share of 1
    // / 2. The mean shows a general shift in colour, the share a few pixels that are badly off, as
    // when a shape has moved.
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    // Pictures of different sizes, or with no pixels, get the worst result there is, so the
    // caller's bounds fail as well. It also keeps the loop within both pictures and the division
    // below away from zero.
    if (a.rgb.size() != b.rgb.size() || a.rgb.empty()) {
        return {255, 1};
    }
    double sum = 0;
    std::size_t far = 0;
    for (std::size_t i = 0; i < a.rgb.size(); i += 3) {
        int most = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            const int d = std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c]));
            sum += d;
            most = std::max(most, d);
        }
        // A pixel counts once, by its worst channel, however many of its channels are off.
        far += most > 32 ? 1 : 0;
    }
    return {sum / static_cast<double>(a.rgb.size()), static_cast<double>(far) / (a.rgb.size() / 3)};
}

// The area of the page as pdftoppm draws it at `dpi`, in pixels from the page's top-left corner.
Picture Pdftoppm(const std::vector<std::uint8_t>& pdf, std::int32_t dpi, std::int32_t x, std::int32_t y,
                 std::int32_t w, std::int32_t h) {
    // The process id in the name keeps test processes that run side by side from overwriting each
    // other's files.
    const auto base = std::filesystem::temp_directory_path() / ("qzr_pdf_tile_" + std::to_string(::getpid()));
    const std::string file = base.string() + ".pdf";
    // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
    // before pdftoppm opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(pdf.data()), static_cast<std::streamsize>(pdf.size()));
    int status = 0;
    // With `-singlefile` only one page is drawn and its number is left out of the name, so the
    // result is found at the base name with `.ppm` added.
    testing::CommandOutput("pdftoppm -r " + std::to_string(dpi) + " -x " + std::to_string(x) + " -y " +
                               std::to_string(y) + " -W " + std::to_string(w) + " -H " + std::to_string(h) +
                               " -singlefile '" + file + "' '" + base.string() + "'",
                           &status);
    EXPECT_EQ(status, 0);
    std::ifstream in(base.string() + ".ppm", std::ios::binary);
    std::string magic;
    int width = 0;
    int height = 0;
    int most = 0;
    in >> magic >> width >> height >> most;
    // Exactly one whitespace byte parts the header from the pixels. Left in place, it would shift
    // every channel by one; skipping all whitespace instead could swallow pixels whose value
    // happens to be that of a space.
    in.get();
    // If pdftoppm wrote nothing, the sizes are still 0 and the picture is empty, which
    // `Difference` reports as the worst result. The rows of a PPM come top first, as `Picture`
    // keeps them.
    Picture p{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
    in.read(reinterpret_cast<char*>(p.rgb.data()), static_cast<std::streamsize>(p.rgb.size()));
    std::filesystem::remove(file);
    std::filesystem::remove(base.string() + ".ppm");
    EXPECT_EQ(magic, "P6");
    return p;
}

TEST(PdfRendererTest, ATileIsTheSameAreaOfTheWholePageAsThisProgramAndPdftoppmDrawIt) {
    const auto pdf = Drawing();
    PdfRenderer renderer(pdf, "drawing.pdf");
    // At 144 dpi a point is two pixels, so tiles lie on whole pixels of the page.
    const Picture page = Picture::FromRenderer(Whole(renderer, 0, 144), 0);
    ASSERT_EQ(page.width, 600);
    ASSERT_EQ(page.height, 400);
    struct Case {
        Rect crop;  // points from the bottom-left corner
    };
    // One tile from the middle, one at the page's bottom-left corner, one at its top-right corner
    // (225 + 75 = 300, 150 + 50 = 200) and one of an odd size. At the corners the margin reaches
    // beyond the page.
    for (const Case c :
         {Case{{50, 40, 100, 60}}, Case{{0, 0, 75, 50}}, Case{{225, 150, 75, 50}}, Case{{130, 90, 40, 35}}}) {
        const AsyncTextureCreatorInfo info = Tile(renderer, 0, 144, c.crop);
        ASSERT_TRUE(info.PartialPageInfo.has_value());
        // At 144 dpi a point is 144 / 72 = 2 pixels, so two pixels are the fewest that span a
        // whole point.
        EXPECT_EQ(info.PartialPageInfo->OffsetToCutOff, 2) << "one point";
        EXPECT_EQ(info.PartialPageInfo->LevelOfDetail, 2);
        EXPECT_EQ(info.PartialPageInfo->Row, 1);
        EXPECT_EQ(info.PartialPageInfo->Column, 3);
        const Picture tile = Picture::FromRenderer(info, info.PartialPageInfo->OffsetToCutOff);
        const auto left = static_cast<std::int32_t>(c.crop.x * 2);
        // The crop box counts from the bottom and the picture from the top. The first box, 50, 40,
        // 100 x 60, starts at (200 - 40 - 60) * 2 = 200 pixels from the top and 100 from the left,
        // and is 200 x 120 pixels large.
        const auto top = static_cast<std::int32_t>((200 - c.crop.y - c.crop.height) * 2);
        const auto w = static_cast<std::int32_t>(c.crop.width * 2);
        const auto h = static_cast<std::int32_t>(c.crop.height * 2);
        ASSERT_EQ(tile.width, w);
        ASSERT_EQ(tile.height, h);
        const auto [mean, far] = Difference(tile, page.Cut(left, top, w, h));
        EXPECT_LT(mean, 1.0) << c.crop.x << "," << c.crop.y;
        EXPECT_LT(far, 0.01) << c.crop.x << "," << c.crop.y;
        // The bounds are wider here than between two pictures of the same renderer, since another
        // program may smooth the edges of shapes and letters in its own way.
        const auto [peerMean, peerFar] = Difference(tile, Pdftoppm(*pdf, 144, left, top, w, h));
        EXPECT_LT(peerMean, 4.0) << c.crop.x << "," << c.crop.y;
        EXPECT_LT(peerFar, 0.03) << c.crop.x << "," << c.crop.y;
    }
}

TEST(PdfRendererTest, ATileOfAPageTurnedByItsOwnRotationIsCutFromThePageAsItIsShown) {
    // A page of 200 x 100 points turned a quarter: it is shown 100 wide and 200 high. The tile's crop box
    // lies in the page's own space: x 20..90 and y 20..80 there are x 20..80 and y 110..180 (from the
    // bottom) as shown.
    const auto pdf =
        OnePage("0 0 200 100", "/Rotate 90", "1 0 0 rg 10 10 80 30 re f 0 0 1 rg 120 50 60 40 re f");
    PdfRenderer renderer(pdf, "turned.pdf");
    const Picture page = Picture::FromRenderer(Whole(renderer, 0, 72), 0);
    ASSERT_EQ(page.width, 100);
    ASSERT_EQ(page.height, 200);
    // The crop box is 70 wide and 60 high in the page's own space; the tile comes back 60 wide and
    // 70 high, since a quarter turn swaps the sides.
    const AsyncTextureCreatorInfo info = Tile(renderer, 0, 72, {20, 20, 70, 60});
    const Picture tile = Picture::FromRenderer(info, info.PartialPageInfo->OffsetToCutOff);
    // As shown, the tile spans y 110 to 180 from the bottom of a page 200 high, which is 20 to 90
    // from the top. At 72 dpi a point is one pixel, so the numbers need no scaling.
    const auto [mean, far] = Difference(tile, page.Cut(20, 20, 60, 70));
    EXPECT_LT(mean, 1.0);
    EXPECT_LT(far, 0.01);
    const auto [peerMean, peerFar] = Difference(tile, Pdftoppm(*pdf, 72, 20, 20, 60, 70));
    EXPECT_LT(peerMean, 4.0);
    EXPECT_LT(peerFar, 0.03);
}

TEST(PdfRendererTest, TheTilesOfAPageTurnedByItsOwnRotationShowThePageUprightAndWholeAtEveryGrid) {
    // A page of 200 x 100 points with a mark in each corner of its own space and a bar across it, turned
    // by its own /Rotate: a quarter turn shows it 100 wide and 200 high. At every level's grid each tile's
    // crop box, in the page's own space, drawn as the renderer draws it, is the piece of the whole page
    // (and of pdftoppm's page) where the tile stands, the remainders in the last column and the top row.
    struct Case {
        std::string box;
        std::int32_t rotation;
    };
    const std::string content =
        "1 0 0 rg 0 0 40 20 re f 0 0.6 0 rg 160 0 40 20 re f 0 0 1 rg 0 80 40 20 re f "
        "0.9 0.7 0 rg 160 80 40 20 re f 0.2 0.2 0.2 rg 30 45 140 10 re f";
    // The last box is also 200 x 100 but does not start at 0 0, so a crop box that forgot the
    // page's origin would show here. Of the content, only the mark at 160 80 and the bar from x 50
    // on lie within it.
    for (const Case& c : {Case{"0 0 200 100", 0}, Case{"0 0 200 100", 90}, Case{"0 0 200 100", 180},
                          Case{"0 0 200 100", 270}, Case{"50 40 250 140", 90}}) {
        SCOPED_TRACE("/Rotate " + std::to_string(c.rotation) + " of [" + c.box + "]");
        const auto pdf = OnePage(c.box, "/Rotate " + std::to_string(c.rotation), content);
        // What the file says, as pdfinfo reads it.
        const auto file = std::filesystem::temp_directory_path() /
                          ("qzr_pdf_turned_" + std::to_string(::getpid()) + ".pdf");
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(pdf->data()), static_cast<std::streamsize>(pdf->size()));
        int status = 0;
        const std::string info = testing::CommandOutput("pdfinfo '" + file.string() + "'", &status);
        std::filesystem::remove(file);
        // A second program confirms that the file carries the turn, so that a slip in the test's
        // own PDF cannot pass as a right answer. The spaces are pdfinfo's column padding and have
        // to match exactly.
        EXPECT_NE(info.find("Page rot:        " + std::to_string(c.rotation)), std::string::npos) << info;
        EXPECT_EQ(PdfDocument(*pdf, "turned.pdf").PageRotation(0), c.rotation);

        PdfRenderer renderer(pdf, "turned.pdf");
        const AsyncTextureCreatorInfo whole = Whole(renderer, 0, 144);
        EXPECT_EQ(whole.PageRotation, c.rotation);
        const Picture page = Picture::FromRenderer(whole, 0);
        const bool quarter = c.rotation % 180 != 0;
        const math::types::Vector2 shown =
            quarter ? math::types::Vector2(100, 200) : math::types::Vector2(200, 100);
        ASSERT_EQ(page.width, static_cast<std::int32_t>(shown.x * 2));
        ASSERT_EQ(page.height, static_cast<std::int32_t>(shown.y * 2));
        for (const std::int32_t dimension : {4, 8, 16}) {
            std::vector<std::pair<std::int32_t, std::int32_t>> tiles;  // column, row
            for (std::int32_t row = 0; row < dimension; ++row) {
                for (std::int32_t column = 0; column < dimension; ++column) {
                    const bool edge =
                        row == 0 || column == 0 || row == dimension - 1 || column == dimension - 1;
                    // The grid of 4 is checked whole. The finer ones are sampled to save time: the
                    // diagonal, and those edge tiles whose row and column add up to a multiple of
                    // 5. For 8 x 8 that makes 12 of 64 tiles.
                    if (dimension == 4 || (edge && (row + column) % 5 == 0) || row == column) {
                        tiles.emplace_back(column, row);
                    }
                }
            }
            for (const auto& [column, row] : tiles) {
                // Takes the page's size as shown together with its turn, and gives the box in the
                // page's own, unturned space, which is what the renderer expects.
                const Rect crop = PdfViewerUtils::PartialPageCropBox(column, row, shown, dimension, dimension,
                                                                     144, c.rotation);
                const AsyncTextureCreatorInfo tileInfo = Tile(renderer, 0, 144, crop);
                ASSERT_TRUE(tileInfo.PartialPageInfo.has_value());
                const Picture tile =
                    Picture::FromRenderer(tileInfo, tileInfo.PartialPageInfo->OffsetToCutOff);
                // Where the tile stands on the page as shown, in pixels from its top-left corner.
                const math::types::Vector2 size =
                    PdfViewerUtils::CalculateFragmentPageSize(column, row, shown, dimension, dimension, 144);
                // The tile in the first column and the bottom row has no remainder in either
                // direction, so its size is the grid's regular step.
                const math::types::Vector2 regular = PdfViewerUtils::CalculateFragmentPageSize(
                    0, dimension - 1, shown, dimension, dimension, 144);
                // Rows count from the top but are laid out from the bottom, and the top row takes
                // what is left over. If the regular height were 12 in a grid of 16, row 1 would
                // start at 200 - 12 * 15 = 20 and row 0 would fill the 20 points above it.
                const float top = row == 0 ? 0 : shown.y - regular.y * static_cast<float>(dimension - row);
                const auto left = static_cast<std::int32_t>(regular.x * static_cast<float>(column) * 2);
                const auto w = static_cast<std::int32_t>(size.x * 2);
                const auto h = static_cast<std::int32_t>(size.y * 2);
                ASSERT_EQ(tile.width, w) << dimension << ": " << row << "/" << column;
                ASSERT_EQ(tile.height, h) << dimension << ": " << row << "/" << column;
                const auto [mean, far] =
                    Difference(tile, page.Cut(left, static_cast<std::int32_t>(top * 2), w, h));
                EXPECT_LT(mean, 1.0) << dimension << ": " << row << "/" << column;
                EXPECT_LT(far, 0.01) << dimension << ": " << row << "/" << column;
                // Each comparison starts pdftoppm anew, so only the four diagonal tiles of the
                // coarsest grid are put to it.
                if (dimension == 4 && row == column) {
                    const auto [peerMean, peerFar] =
                        Difference(tile, Pdftoppm(*pdf, 144, left, static_cast<std::int32_t>(top * 2), w, h));
                    EXPECT_LT(peerMean, 4.0) << row << "/" << column;
                    EXPECT_LT(peerFar, 0.03) << row << "/" << column;
                }
            }
        }
    }
}

TEST(PdfRendererTest, TheLinksOfAPageTurnedByItsOwnRotationLieWhereThePageShowsThem) {
    // A page of 200 x 100 points turned a quarter clockwise, shown 100 wide and 200 high: its bottom-left
    // corner comes to the top left, so a link over x 10..90 and y 10..40 lies 10 from the left and 10 from
    // the top, 30 wide and 80 high.
    struct Case {
        std::string rotate;
        PdfDocument::TextBox shown;
    };
    // The areas count from the top-left corner of the page as shown. Unturned, the link's upper
    // edge at y 40 lies 100 - 40 = 60 from the top. Turned by 180 it starts 200 - 90 = 110 from
    // the left, and by 270 it lies 100 - 40 = 60 from the left and 200 - 90 = 110 from the top.
    for (const Case& c : {Case{"", {10, 60, 80, 30}}, Case{"/Rotate 90", {10, 10, 30, 80}},
                          Case{"/Rotate 180", {110, 10, 80, 30}}, Case{"/Rotate 270", {60, 110, 30, 80}}}) {
        const std::vector<std::uint8_t> bytes = testsupport::PdfOf({
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] " + c.rotate + " /Annots [4 0 R] >>",
            "<< /Type /Annot /Subtype /Link /Rect [10 10 90 40] /Border [0 0 0] "
            "/A << /S /URI /URI (https://example.org/) >> >>",
        });
        const PdfDocument document(bytes, "turned.pdf");
        const std::vector<PdfDocument::Link> links = document.Links(0);
        // Stops the test here when the count is wrong, as the lines below read the first link.
        ASSERT_EQ(links.size(), 1U) << c.rotate;
        EXPECT_EQ(links[0].Uri, "https://example.org/");
        EXPECT_NEAR(links[0].Area.Left, c.shown.Left, 1e-6) << c.rotate;
        EXPECT_NEAR(links[0].Area.Top, c.shown.Top, 1e-6) << c.rotate;
        EXPECT_NEAR(links[0].Area.Width, c.shown.Width, 1e-6) << c.rotate;
        EXPECT_NEAR(links[0].Area.Height, c.shown.Height, 1e-6) << c.rotate;
    }
}

TEST(PdfRendererTest, TilesAreWidenedByWholePointsAndRoundedHalvesToEven) {
    // Ties go to the even neighbour on both sides of zero: 1.5 and 2.5 both give 2, where rounding
    // away from zero would make 3 of the latter.
    for (const auto& [value, rounded] : std::vector<std::pair<double, std::int32_t>>{
             {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-1.5, -2}, {-2.5, -2}}) {
        EXPECT_EQ(PdfRenderer::Round(value), rounded) << value;
    }
    // A point is dpi / 72 pixels. At 96 dpi that is 4/3, so 4 pixels make 3 points; at 180 it is
    // 5/2, so 5 pixels make 2 points; at 64, 128 and 512 it takes 9 points to reach a whole number
    // of pixels.
    for (const auto& [dpi, offset] : std::vector<std::pair<std::int32_t, std::int32_t>>{
             {96, 4}, {64, 8}, {128, 16}, {180, 5}, {512, 64}}) {
        EXPECT_EQ(PdfRenderer::DetermineNeededOffset(dpi), offset) << dpi;
    }
    // The corners 10.3, 20.6 and 110.3, 70.6 round to 10, 21 and 110, 71. The margin of 4 pixels
    // at 96 dpi is 3 points, which gives 7, 18 and 113, 74. Rounding the size instead of the far
    // corner could be a point off.
    const Rect box = PdfRenderer::RoundToFullPixelAndAddOffset({10.3F, 20.6F, 100, 50}, 96, 4);
    EXPECT_EQ(box.x, 7);
    EXPECT_EQ(box.y, 18);
    EXPECT_EQ(box.x + box.width, 113);
    EXPECT_EQ(box.y + box.height, 74);
}

TEST(PdfRendererTest, PicturesTurnBottomRowFirstAndLoseTheirMargin) {
    // 3 x 2 pixels, one byte a pixel for brevity: rows (1 2 3) (4 5 6).
    EXPECT_EQ(PdfRenderer::ConvertByteOrder(std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}, 3, 2, 1),
              (std::vector<std::uint8_t>{4, 5, 6, 1, 2, 3}));
    std::vector<std::uint8_t> square(16);
    for (std::uint8_t i = 0; i < 16; ++i) {
        square[i] = i;
    }
    // Cutting one pixel from each edge of the 4 x 4 square leaves the rows 5 6 and 9 10, and the
    // lower one comes first.
    EXPECT_EQ(PdfRenderer::ConvertByteOrder(square, 4, 4, 1, 1), (std::vector<std::uint8_t>{9, 10, 5, 6}));
}

TEST(PdfRendererTest, APageBeyondTheDocumentFailsItsJobWithoutACallback) {
    PdfRenderer renderer(Drawing(), "drawing.pdf");
    bool called = false;
    // Pages count from 0, so 3 lies beyond a document of one page. The error repeats the number as
    // it was passed.
    auto job =
        renderer.RenderPageToTexture2DAsynchronous(3, 64, [&](AsyncTextureCreatorInfo) { called = true; });
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    // The job's state has to be polled, as no callback will announce the failure.
    while (!job->IsFinished() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(job->CurrentState(), PdfRenderJob::State::Failed);
    EXPECT_EQ(job->Error(), "Can't resolve page with number '3'. The document only got 1 pages");
    EXPECT_FALSE(called);
}

TEST(PdfRendererTest, AHugePageIsDrawnWithinThePictureLimits) {
    // 14400 points a side (the most a PDF page may be) at 512 dpi would be 10^10 pixels.
    const auto pdf = OnePage("0 0 14400 14400", "", "0 0 0 rg 0 0 7200 7200 re f");
    PdfRenderer renderer(pdf, "huge.pdf");
    // Unbounded, 192 dpi would make 14400 / 72 * 192 = 38400 pixels a side, nearly 1.5 * 10^9 in
    // all.
    const AsyncTextureCreatorInfo page = Whole(renderer, 0, 192);
    EXPECT_LE(static_cast<std::int64_t>(page.Width) * page.Height, PdfDocument::MaxPixels);
    // The lowered resolution has to hold for both directions alike, so a square page stays square.
    EXPECT_EQ(page.Width, page.Height);
    const AsyncTextureCreatorInfo tile = Tile(renderer, 0, 512, {0, 0, 14400, 14400});
    EXPECT_LE(static_cast<std::int64_t>(tile.Width) * tile.Height, PdfDocument::MaxPixels);
    // Keeps the limit from being met by a picture too small to be of use.
    EXPECT_GT(tile.Width, 1000);
}

TEST(PdfRendererTest, GoingAwayWhileAPageOfEndlessWorkIsDrawnEndsItAtOnceAndDropsTheRest) {
    const auto start = std::chrono::steady_clock::now();
    // Declared outside the block so that the jobs outlive the renderer and their last states can
    // be read.
    std::vector<std::shared_ptr<PdfRenderJob>> jobs;
    {
        // The limit of 40 s is how long the first page could go on if nobody ended it. It has to
        // stay well above the 35 s checked below, or the test could not tell an early end from the
        // limit running out.
        PdfRenderer renderer(std::make_shared<std::vector<std::uint8_t>>(
                                 testsupport::HostileThenPlain(testsupport::FormFanOut())),
                             "fan-out.pdf", PdfDocument::Limits{.Time = std::chrono::seconds(40)});
        for (int i = 0; i < 3; ++i) {
            jobs.push_back(renderer.RenderPageToTexture2DAsynchronous(0, 64, {}));
        }
        jobs.push_back(renderer.RenderPageToTexture2DAsynchronous(1, 64, {}));
        // Waits for the first job to begin. Were the renderer to go away sooner, that job would be
        // dropped with the rest and end as cancelled, and the ending of a drawing under way would
        // go untested.
        while (jobs.front()->CurrentState() == PdfRenderJob::State::Waiting &&
               std::chrono::steady_clock::now() - start < std::chrono::seconds(30)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(jobs.front()->CurrentState(), PdfRenderJob::State::Running);
    }
    // The renderer has gone by the end of the block, and its destructor waits for its thread, so
    // the time measured includes the ending of the page.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(35)) << "not the page's 40 s";
    // The job already being drawn fails, while those not begun are cancelled, the one for the
    // second page among them.
    EXPECT_EQ(jobs.front()->CurrentState(), PdfRenderJob::State::Failed);
    for (std::size_t i = 1; i < jobs.size(); ++i) {
        EXPECT_EQ(jobs[i]->CurrentState(), PdfRenderJob::State::Cancelled) << i;
    }
}

TEST(PdfViewerConfigurationTest, SettingsReadWithinTheirRangesAndKeepWhatWasWritten) {
    PdfViewerConfiguration c;
    EXPECT_EQ(c.DefaultRenderQualityDotsPerInch(), 64);
    EXPECT_EQ(c.ThumbnailRenderQualityDotsPerInch(), 16);
    EXPECT_FLOAT_EQ(c.ThumbnailRenderQualityTreshold(), 0.25F);
    EXPECT_EQ(c.PartialRenderingLod0RenderQualityDotsPerInch(), 96);
    EXPECT_EQ(c.MaximumRenderQualityDotsPerInch(), 512);
    EXPECT_FLOAT_EQ(c.SpacingBetweenPagesY(), 100);
    EXPECT_FLOAT_EQ(c.MinimumZoom(), 0.15F);
    EXPECT_FLOAT_EQ(c.MaximumZoom(), 10);
    EXPECT_EQ(c.MaximumSimultaneousRenderingPages(), 4);
    EXPECT_FLOAT_EQ(c.ZoomStep(), 0.25F);
    EXPECT_FLOAT_EQ(c.AsyncRenderTaskTimeoutInSeconds(), 15);
    EXPECT_TRUE(c.CreateHyperLinks);
    EXPECT_FALSE(c.SinglePageMode);
    // Values out of range read back as the nearest bound: 100 as 30 for the zoom, and 0 as 1 for
    // the spacing and for the number of pages.
    c.SetMaximumZoom(100);
    c.SetSpacingBetweenPagesY(0);
    c.SetMaximumSimultaneousRenderingPages(0);
    // NaN is neither below nor above any bound, so a plain clamp would let it through. It has to
    // read back as 0.01.
    c.SetZoomStep(std::nanf(""));
    EXPECT_FLOAT_EQ(c.MaximumZoom(), 30);
    EXPECT_FLOAT_EQ(c.SpacingBetweenPagesY(), 1);
    EXPECT_EQ(c.MaximumSimultaneousRenderingPages(), 1);
    EXPECT_FLOAT_EQ(c.ZoomStep(), 0.01F);
    c.SetMaximumZoom(20);
    EXPECT_FLOAT_EQ(c.MaximumZoom(), 20);
}

TEST(PdfViewerConfigurationTest, ATileIsTheSameTileWhateverItsCutOff) {
    const PartialPageRenderInfo a(3, 2, 1, 0);
    // The same page, level, row and column as `a`, with a cut-off of 7 added.
    const FullPartialPageRenderInfo b(3, 2, 1, 0, 7);
    EXPECT_EQ(a, b);
    // Equal keys need equal hashes, or a lookup in a hash table would miss a tile that is there.
    EXPECT_EQ(PartialPageRenderInfoHash()(a), PartialPageRenderInfoHash()(b));
    // Row and column swapped make another tile.
    EXPECT_FALSE(a == PartialPageRenderInfo(3, 2, 0, 1));
    std::vector<PartialPageRenderInfo> tiles{PartialPageRenderInfo(1, 0, 0, 0), a};
    // Compares by the base part only, so the tile with a cut-off removes its equal without one
    // from the list.
    std::erase(tiles, static_cast<const PartialPageRenderInfo&>(b));
    EXPECT_EQ(tiles.size(), 1U);
    EXPECT_EQ(a.ToString(), "Page: 3 LevelOfDetail: 2 Row: 1 Column: 0");
}

}  // namespace
}  // namespace qzr::pid
