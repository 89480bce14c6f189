/*
 * Each test builds a picture in memory, lets DrawingArea or SvgDrawing turn it into text, writes
 * that to a folder of the running process and compares what an outside program reports with the
 * expected values. SceneArea supplies the scene for the outline and page tests, while the two DXF
 * tests paint ResultImage by hand. ReadGroup undoes the page placement so that both sets of
 * outlines can be compared in picture pixels. Commands are shell strings, which is why file paths
 * stand in single quotes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "math/algebra/Vector2D.h"
#include "output/drawings/DrawingArea.h"
#include "output/drawings/DrawingsTestSupport.h"
#include "output/drawings/SvgDrawing.h"
#include "shared/images/ImageCodec.h"
#include "testing/base/PotraceSvg.h"
#include "testing/base/RunCommand.h"

// Drawings checked by programs of their own: potrace traces the same edge pictures, ezdxf reads the DXF
// files, xmllint and rsvg-convert read the SVG pages.

namespace qzr::output::drawings {
namespace {

using math::Vector2D;
using qzr::testing::CommandOutput;
using Outlines = qzr::testing::PotraceOutlines<Vector2D>;

// Opaque colours with red in bits 16 to 23, so the first is red 200, green 50, blue 40. The
// position in the array is the object index that SceneArea passes to Fill.
constexpr std::uint32_t kColors[] = {0xFFC83228u, 0xFF2878C8u, 0xFF30A050u};

class DrawingsPeerTest : public ::testing::Test {
protected:
    // A missing program fails the test instead of skipping it. The fatal failure keeps the test
    // body from running, but TearDown still runs.
    void SetUp() override {
        for (const char* program : {"potrace", "xmllint", "rsvg-convert"}) {
            if (CommandOutput(std::string("command -v ") + program).empty()) {
                FAIL() << program << " is not installed (scripts/setup installs it)";
            }
        }
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        _directory =
            std::filesystem::temp_directory_path() / ("qzr-drawings-peer-" + std::to_string(getpid()));
        std::filesystem::create_directories(_directory);
    }
    void TearDown() override {
        // The error_code overload does not report a failed removal by throwing. It also copes with
        // the empty path that is left when SetUp stopped before setting _directory.
        std::error_code ignored;
        std::filesystem::remove_all(_directory, ignored);
    }

    std::filesystem::path Write(const std::string& name, const std::string& text) const {
        const auto path = _directory / name;
        // The unnamed stream is closed at the end of this statement, so the file is complete
        // before a command opens it.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    std::filesystem::path _directory;
};

// Three boxes, one in front of the two others, one folded: the area of a drawing with its picture
// coloured by object.
DrawingArea SceneArea(int width, int height) {
    testing::DrawingScene scene(width, height);
    scene.Fill(2, 60, 20, 110, 70, 5.0F);
    scene.Fill(0, 15, 10, 80, 55, 10.0F);
    scene.Fill(1, 30, 62, 70, 95, 8.0F, {-0.8F, 0, 0.6F});
    // The second half of the folded box starts one pixel further along the slope of the first: 0.8
    // / 0.6 * 0.001, about 0.00133, nearer than column 69. The halves therefore meet without a
    // depth step, and only the change of normal, about 106 degrees, marks the line between them.
    scene.Fill(1, 70, 62, 100, 95, scene.depths(69, 70) - 0.8F / 0.6F * 0.001F, {0.8F, 0, 0.6F});
    DrawingArea area;
    area.Left = 20;
    area.Top = 30;
    area.Width = 150;
    area.Height = 100;
    area.ViewDirection = ViewDirection::FromSouth;
    // Two opposite corners span the content box. They have to be added before CalculatePrintScale,
    // which derives scale and picture size from that box.
    area.AddPoint({0, 0, 0});
    area.AddPoint({12, 1, 10});
    area.CalculatePrintScale(false, false, 16384);
    area.SetEdgeImage(scene.Edges(), [](std::uint32_t index) -> std::optional<std::uint32_t> {
        return index < 3 ? std::optional<std::uint32_t>(kColors[index]) : std::nullopt;
    });
    return area;
}

// Our path data of one group, taken back from the page into picture pixels: its outlines' segment
// counts and every control, corner and end point.
Outlines ReadGroup(const std::string& d, const std::string& id, const SvgDrawing::Placement& placement) {
    Outlines result;
    const std::size_t group = d.find("<g id=\"" + id + "\">");
    if (group == std::string::npos) {
        ADD_FAILURE() << "no group " << id;
        return result;
    }
    // The leading blank in the search text keeps the id attribute from matching, as its d follows
    // an i. The 4 skips the blank, the d, the equals sign and the quote.
    const std::size_t from = d.find(" d=\"", group) + 4;
    std::istringstream words(d.substr(from, d.find('"', from) - from));
    std::string word;
    // Starting at -1 means that the first M has no outline to close and records no count.
    int segments = -1;
    std::vector<double> numbers;
    const auto flush = [&] {
        // Numbers are taken as x and y pairs, and the placement, pixel * Size + Offset, is undone
        // for each. With Size 2 and Offset.X 90, a page value of 100 is pixel 5 again.
        for (std::size_t k = 0; k + 1 < numbers.size(); k += 2) {
            result.points.push_back({(numbers[k] - placement.Offset.X) / placement.Size,
                                     (numbers[k + 1] - placement.Offset.Y) / placement.Size});
        }
        numbers.clear();
    };
    while (words >> word) {
        // Relies on blanks between letters and numbers in the path data; a word that starts with a
        // letter is a command, and a sign or digit starts a number.
        if (std::isalpha(static_cast<unsigned char>(word[0]))) {
            flush();
            if (word == "M") {
                // A further M ends the outline before it, and the last one is recorded after the
                // loop. Outlines without segments are not counted.
                if (segments > 0) {
                    result.counts.push_back(segments);
                }
                segments = 0;
                words >> word >> word;  // the start point is the last segment's end
                continue;
            }
            ++segments;
        } else {
            numbers.push_back(std::stod(word));
        }
    }
    flush();
    if (segments > 0) {
        result.counts.push_back(segments);
    }
    // The order of the outlines is no part of the comparison, so the counts are compared sorted.
    std::sort(result.counts.begin(), result.counts.end());
    return result;
}

// Gives potrace one black and white bitmap for each object colour and compares its segment counts
// and points with the group that CreateOutlineVhl wrote for that colour. The bitmap is cut from
// the picture after MakeFatter; exact agreement needs both tracers to work on the same pixels.
TEST_F(DrawingsPeerTest, OutlinesOfEveryObjectColourAreThoseThatPotraceFinds) {
    DrawingArea area = SceneArea(120, 110);
    // The three object colours and the background. A missing one would mean that an object has no
    // edge in the scene.
    ASSERT_EQ(area.ExistingColors.size(), 4u);
    ASSERT_TRUE(area.CreateOutlineVhl(true, 0.2F, [](const std::string&, float) { return true; }));
    Grid<std::uint32_t> fat;
    DrawingArea::MakeFatter(area.ResultImage, fat);
    for (const std::uint32_t color : kColors) {
        SCOPED_TRACE(color);
        // P1 is the text form of a portable bitmap: width, height, then one digit for each pixel,
        // where 1 is black, the colour that is traced.
        std::string pbm = "P1\n" + std::to_string(fat.Width()) + " " + std::to_string(fat.Height()) + "\n";
        for (int y = 0; y < fat.Height(); ++y) {
            for (int x = 0; x < fat.Width(); ++x) {
                pbm += fat(x, y) == color ? "1 " : "0 ";
            }
            pbm += "\n";
        }
        const auto file = Write("edges.pbm", pbm);
        const std::string svg = CommandOutput("potrace -b svg -z minority -o - '" + file.string() + "'");
        const Outlines theirs = qzr::testing::ReadPotraceSvg<Vector2D>(svg, fat.Height());
        // The group id is the whole colour value in decimal, so 0xFFFF0000 would be
        // Group4294901760.
        const Outlines ours = ReadGroup(area.D, "Group" + std::to_string(color), area.OutlinePlacement());
        ASSERT_FALSE(theirs.counts.empty()) << svg;
        EXPECT_EQ(ours.counts, theirs.counts);
        // Equal sizes are required first because the next check looks only for points without a
        // partner within the tolerance.
        ASSERT_EQ(ours.points.size(), theirs.points.size());
        // potrace writes tenths of a pixel, we write thousandths of a page unit.
        EXPECT_EQ(qzr::testing::UnmatchedPoints(ours.points, theirs.points, 0.06), 0);
    }
}

// Draws a horizontal run and an L one pixel wide and reads the DXF back. DXF counts y upwards, so
// a row becomes height - y: row 10 of 100 is 90.000 and row 89 is 11.000. The extents are the
// smallest and largest ends of the lines, here 20 to 179 and 11 to 90.
TEST_F(DrawingsPeerTest, EzdxfReadsTheCentreLinesWithTheirLayerAndExtents) {
    DrawingArea area;
    area.ResultImage = Grid<std::uint32_t>(200, 100, BackgroundColor);
    for (int x = 20; x < 180; ++x) {
        area.ResultImage(x, 10) = kColors[0];
    }
    for (int y = 20; y < 90; ++y) {
        area.ResultImage(50, y) = kColors[1];
    }
    // Starts at 51 because (50, 89) was painted as the foot of the column; the expected line still
    // begins at 50, where the two arms share their corner.
    for (int x = 51; x < 150; ++x) {
        area.ResultImage(x, 89) = kColors[1];
    }
    // Reads ResultImage and leaves the DXF text in D.
    area.CreateMidLineVhl();
    const auto file = Write("lines.dxf", area.D);
    const std::string script = Write("read.py", R"(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
for e in doc.modelspace():
    print(e.dxftype(), e.dxf.layer, '%.3f %.3f %.3f %.3f' % (e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y))
print('EXTMIN %.3f %.3f' % tuple(doc.header['$EXTMIN'])[:2])
print('EXTMAX %.3f %.3f' % tuple(doc.header['$EXTMAX'])[:2])
print('VERSION', doc.dxfversion)
)")
                                   .string();
    // Error output is joined to the normal output, so a Python traceback shows up in the failed
    // comparison.
    EXPECT_EQ(CommandOutput("/usr/bin/python3 '" + script + "' '" + file.string() + "' 2>&1"),
              "LINE Ebene 1 20.000 90.000 179.000 90.000\n"
              "LINE Ebene 1 50.000 80.000 50.000 11.000\n"
              "LINE Ebene 1 50.000 11.000 149.000 11.000\n"
              "EXTMIN 20.000 11.000\n"
              "EXTMAX 179.000 90.000\n"
              "VERSION AC1009\n");
}

// Strokes of a drawing's picture are several pixels wide, cross each other and close into rings: ezdxf
// reads every drawn pixel on a line and no line twice, so the file grows with the picture's strokes.
TEST_F(DrawingsPeerTest, EzdxfFindsEveryDrawnPixelOnALineAndNoLineTwice) {
    constexpr int width = 320;
    constexpr int height = 240;
    DrawingArea area;
    area.ResultImage = Grid<std::uint32_t>(width, height, BackgroundColor);
    // Later strokes paint over earlier ones, so a crossing has the colour of the last stroke drawn
    // there.
    const auto stroke = [&](std::uint32_t color, auto inside) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (inside(x, y)) {
                    area.ResultImage(x, y) = color;
                }
            }
        }
    };
    // A bar 4 rows high, a bar 3 columns wide, a diagonal band 5 pixels across in each row and a
    // ring with radii from 50 to just under 55. The ring takes the first bar's colour again
    // without touching it.
    stroke(kColors[0], [](int x, int y) { return y >= 20 && y < 24 && x >= 10 && x < 300; });
    stroke(kColors[1], [](int x, int y) { return x >= 150 && x < 153 && y >= 5 && y < 230; });
    stroke(kColors[2], [](int x, int y) { return std::abs((x - 30) - (y - 40)) < 3 && x >= 30 && x < 210; });
    stroke(kColors[0], [](int x, int y) {
        const int r2 = (x - 230) * (x - 230) + (y - 150) * (y - 150);
        return r2 >= 50 * 50 && r2 < 55 * 55;
    });
    std::string drawn;
    // The last row and column are left out because the centre line detector does not read them.
    // The y values are flipped as in the DXF file so that the script can compare positions
    // directly.
    for (int y = 0; y + 1 < height; ++y) {
        for (int x = 0; x + 1 < width; ++x) {
            if (area.ResultImage(x, y) != BackgroundColor) {
                drawn += std::to_string(x) + " " + std::to_string(height - y) + "\n";
            }
        }
    }
    area.CreateMidLineVhl();
    const auto file = Write("strokes.dxf", area.D);
    const auto pixels = Write("pixels.txt", drawn);
    // The script puts the smaller end of each line first, so a line drawn backwards also counts as
    // a repeat. Lines must be level, upright or at 45 degrees, which lets whole steps visit their
    // pixels: (0, 0) to (3, 3) covers four. Comparing the covered and drawn sets both ways finds
    // missed pixels as well as invented ones, and the last figure allows at most one line for two
    // drawn pixels.
    const std::string script = Write("read.py", R"(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
print('audit errors', len(auditor.errors))
drawn = {tuple(int(v) for v in line.split()) for line in open(sys.argv[2])}
lines = [e for e in doc.modelspace() if e.dxftype() == 'LINE']
segments = set()
covered = set()
for e in lines:
    x1, y1, x2, y2 = (int(round(v)) for v in (e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y))
    segments.add(((x1, y1), (x2, y2)) if (x1, y1) <= (x2, y2) else ((x2, y2), (x1, y1)))
    dx, dy = x2 - x1, y2 - y1
    steps = max(abs(dx), abs(dy))
    assert dx == 0 or dy == 0 or abs(dx) == abs(dy), (x1, y1, x2, y2)
    for k in range(steps + 1):
        covered.add((x1 + (dx // steps if steps else 0) * k, y1 + (dy // steps if steps else 0) * k))
print('lines repeated', len(lines) - len(segments))
print('pixels not on a line', len(drawn - covered))
print('points off the picture', len(covered - drawn))
print('few lines', len(lines) <= len(drawn) // 2, len(lines), len(drawn))
)")
                                   .string();
    const std::string output = CommandOutput("/usr/bin/python3 '" + script + "' '" + file.string() + "' '" +
                                             pixels.string() + "' 2>&1");
    // Cuts the output after "few lines True", 14 characters, because the two counts behind it are
    // not fixed by the test; they are still printed on failure.
    EXPECT_EQ(output.substr(0, output.rfind("few lines") + 14),
              "audit errors 0\n"
              "lines repeated 0\n"
              "pixels not on a line 0\n"
              "points off the picture 0\n"
              "few lines True")
        << output;
}

// Sends one page through three checks: it has to be well-formed XML, its text has to decode to the
// given name and scale, and the rendered picture has to show each object colour at the place
// OutlinePlacement predicts.
TEST_F(DrawingsPeerTest, XmllintAndRsvgReadTheDrawingPage) {
    DrawingArea area = SceneArea(120, 110);
    ASSERT_TRUE(area.CreateOutlineVhl(true, 0.2F, [](const std::string&, float) { return true; }));
    // The page has both placeholders and an empty group with the id layer3, which is where
    // WritePage puts the outlines.
    const std::string templatePage =
        "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:inkscape="
        "\"http://www.inkscape.org/namespaces/inkscape\" width=\"210mm\" height=\"148mm\" viewBox=\"0 0 "
        "744.09 "
        "524.41\"><g id=\"layer1\" inkscape:label=\"Frame\" inkscape:groupmode=\"layer\"><rect x=\"5\" "
        "y=\"5\" "
        "width=\"734\" height=\"514\" style=\"fill:none;stroke:#000000\"/><text x=\"500\" y=\"500\">"
        "###DRAWINGNAME### ###SCALE###</text></g><g id=\"layer3\" label=\"Outlines\" /></svg>";
    // The name holds angle brackets, an ampersand and quotes. Inserted without escaping it would
    // break the XML; escaped, xmllint gives back the same characters below.
    const std::string page =
        SvgDrawing::WritePage(std::vector<std::uint8_t>(templatePage.begin(), templatePage.end()),
                              "Pump <P-101> & \"B\"", "1:200", area.D);
    const auto file = Write("page.svg", page);
    int status = -1;
    const std::string lint = CommandOutput("xmllint --noout --nonet '" + file.string() + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << lint;
    EXPECT_EQ(
        CommandOutput("xmllint --nonet --xpath 'string(//*[local-name()=\"text\"])' '" + file.string() + "'"),
        "Pump <P-101> & \"B\" 1:200\n");
    const auto png = _directory / "page.png";
    // The small scene takes a few page units: rendered enlarged, each outline keeps pixels of its own colour.
    constexpr int zoom = 8;
    // The size is the page's view box, about 744 by 524 units, times the zoom: 5952 by 4192
    // pixels. One page unit is thus close to 8 pixels, which the position formula below depends
    // on.
    const std::string rendered =
        CommandOutput("rsvg-convert -w " + std::to_string(744 * zoom) + " -h " + std::to_string(524 * zoom) +
                          " -o '" + png.string() + "' '" + file.string() + "' 2>&1",
                      &status);
    ASSERT_EQ(status, 0) << rendered;
    std::ifstream in(png, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    const shared::Image image = shared::ImageCodec::Decode(bytes);
    // Each object colour is drawn where its outline lies on the page.
    const SvgDrawing::Placement placement = area.OutlinePlacement();
    // Each sample lies on a border column of its box: 15 and 30 are the first columns of boxes 0
    // and 1, and 109 is the last column of box 2, whose end of 110 is exclusive.
    for (const auto& [color, x, y] : std::vector<std::tuple<std::uint32_t, int, int>>{
             {kColors[0], 15, 30}, {kColors[2], 109, 40}, {kColors[1], 30, 80}}) {
        SCOPED_TRACE(color);
        // From picture pixel to page unit by the placement, then to a pixel of the rendered page
        // by the zoom.
        const int px = static_cast<int>((x * placement.Size + placement.Offset.X) * zoom);
        const int py = static_cast<int>((y * placement.Size + placement.Offset.Y) * zoom);
        bool found = false;
        // Looks at the 25 pixels around the computed position, which allows for rounding and line
        // width. The colour has to match exactly, so a pixel blended with its surroundings does
        // not count.
        for (int dy = -2; dy <= 2 && !found; ++dy) {
            for (int dx = -2; dx <= 2 && !found; ++dx) {
                // Rows follow each other with 4 bytes a pixel in the order red, green, blue,
                // alpha. The alpha byte is not compared.
                const std::size_t at = (static_cast<std::size_t>(py + dy) * image.width + px + dx) * 4;
                found = image.rgba[at] == ((color >> 16) & 0xFF) &&
                        image.rgba[at + 1] == ((color >> 8) & 0xFF) && image.rgba[at + 2] == (color & 0xFF);
            }
        }
        EXPECT_TRUE(found) << px << "," << py;
    }
}

}  // namespace
}  // namespace qzr::output::drawings
