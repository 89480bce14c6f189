// Sheets drawn through the 2D content layer (line paths and texts under a canvas, an orthographic camera)
// against rsvg-convert's rendering of the same file: the pixels each picture covers must agree within a
// small share, and the colours inside the shapes must match.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <variant>

#include <unistd.h>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/GpuTestSupport.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/text/FontLibrary.h"
#include "engine/text/TextGraphic.h"
#include "engine/ui2d/Canvas.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/vector/PathOps.h"
#include "pid/vector/SvgReader.h"
#include "pid/view/SheetDrawingTestSupport.h"
#include "pid/view/SorviPidLinePath.h"
#include "shared/images/ImageCodec.h"
#include "testing/base/RunCommand.h"

namespace qzr::pid {
namespace {

namespace fs = std::filesystem;
using math::types::Color32;

// Builds the same SVG sheet twice, once with the engine and once with the rsvg-convert command,
// and compares the two results pixel by pixel. In the first two tests the sheet's text goes
// through SvgReader, SheetBuilder turns the element tree into line paths and texts under a canvas,
// and a camera draws that canvas into a texture. Both results end up as a Picture with the top row
// first, so Compare can index them with the same x and y. The last test lets DrawnSheet draw
// through the real view instead and checks chosen points and text boxes. The fixture supplies a
// temporary folder and skips the tests where no GPU context exists.
math::types::Color ToColor(const Lintava::Color& c) {
    return {c.R / 255.0F, c.G / 255.0F, c.B / 255.0F, c.A / 255.0F};
}

// What the sheet view will build for a sheet's paths and texts, reduced to what the picture needs.
class SheetBuilder {
public:
    // Both references are kept for the builder's whole life, so the canvas and the font library
    // must outlive it. The height is the sheet's own, in sheet units, and is what turns y round in
    // Display.
    SheetBuilder(engine::SceneObject& canvas, engine::FontLibrary& fonts, double height)
        : _canvas(canvas), _fonts(fonts), _height(height) {}

    // Walks the tree depth first and carries the product of all transforms down to the leaves.
    // Elements that are neither group, path nor text add nothing to the canvas.
    void Add(const Lintava::Element& element, const Lintava::NTransform& outer) {
        // The element's own transform stands on the right, so it acts on a point first and the
        // enclosing groups act afterwards. Swapping the factors would change the result as soon as
        // a rotation or scale meets a translation. Children receive this product, so a group's
        // transform is counted once.
        const Lintava::NTransform transform = outer * element.Transform;
        if (const auto* group = dynamic_cast<const Lintava::Group*>(&element)) {
            for (const auto& child : group->Children) {
                Add(*child, transform);
            }
        } else if (const auto* path = dynamic_cast<const Lintava::Path*>(&element)) {
            AddPath(*path, transform);
        } else if (const auto* text = dynamic_cast<const Lintava::Text*>(&element)) {
            AddText(*text, transform);
        }
    }

private:
    // Sheet coordinates run downwards and the canvas upwards, so y is mirrored after the
    // transform. On a sheet 120 high, the point (0, 0) under translate(30,20) becomes (30, 20) and
    // then (30, 100).
    Vector2 Display(const Lintava::NTransform& transform, const Lintava::Point& p) const {
        const Lintava::Point q = transform.TransformPoint(p);
        return {static_cast<float>(q.X), static_cast<float>(_height - q.Y)};
    }

    // Flattens the operations into one list of points with a parallel list of flags that mark
    // where a sub path starts. Fill and stroke are both made from these two lists, so they must
    // stay the same length.
    void AddPath(const Lintava::Path& path, const Lintava::NTransform& transform) {
        std::vector<Vector2> points;
        std::vector<bool> moves;
        Lintava::Point start;
        Lintava::Point prev;
        for (const Lintava::PathOp& op : path.Operations) {
            // A curve contributes its sampled points before its end point; other operations
            // contribute their end point alone. The samples are taken in the path's own
            // coordinates and transformed afterwards.
            if (std::holds_alternative<Lintava::CurveTo>(op)) {
                for (const auto& samples : Lintava::GetEdgeSamples(op, start, prev, 0.25, 2, 256)) {
                    for (const auto& p : samples.Points) {
                        points.push_back(Display(transform, p));
                        moves.push_back(false);
                    }
                }
            }
            const Lintava::Point end = Lintava::GetEndPoint(op, start);
            points.push_back(Display(transform, end));
            moves.push_back(std::holds_alternative<Lintava::MoveTo>(op));
            // `start` moves on with each MoveTo, after the end point has been worked out, and
            // stays put for the rest of the sub path. `prev` follows every operation, because the
            // next curve begins where this one ended.
            if (std::holds_alternative<Lintava::MoveTo>(op)) {
                start = end;
            }
            prev = end;
        }
        // The root of the determinant's absolute value is the transform's mean scale, needed
        // because the points are already transformed while the stroke width is not. A uniform
        // scale of 2 gives sqrt(4) = 2, a rotation by 90 degrees gives 1, and a mirroring also
        // gives a positive value.
        const double scale = std::sqrt(std::abs(transform.A * transform.D - transform.B * transform.C));
        // SVG paints a path's fill first and its outline over it, and the two objects are created
        // in that order.
        if (path.HasFill && path.FillColor.A > 0) {
            auto* fill = MakeLine("fill");
            fill->FillColor = ToColor(path.FillColor);
            fill->setColor(*fill->FillColor);
            bool first = true;
            // Cuts the points into one ring per sub path: `j` runs on to the next flagged point or
            // the end. With the flags 1 0 0 1 0 0 the rings are points 0 to 2 and 3 to 5. Starting
            // `j` at i + 1 steps over the ring's own flag and guarantees progress.
            for (std::size_t i = 0; i < points.size();) {
                std::size_t j = i + 1;
                while (j < points.size() && !moves[j]) {
                    ++j;
                }
                std::vector<Vector2> ring(points.begin() + static_cast<std::ptrdiff_t>(i),
                                          points.begin() + static_cast<std::ptrdiff_t>(j));
                // The first ring sets up the fill and carries the fill rule, with true meaning
                // non-zero. Later rings join the same object as sub meshes, so that a hole is cut
                // from the outer shape and not painted as a shape of its own.
                if (first) {
                    fill->InitFill(ring, path.FillRule != Lintava::FillRule::Evenodd);
                    first = false;
                } else {
                    fill->AddSubMesh(ring, std::nullopt);
                }
                i = j;
            }
        }
        if (path.HasStroke && path.StrokeWidth > 0) {
            auto* stroke = MakeLine("stroke");
            stroke->StrokeColor = ToColor(path.Color);
            stroke->setColor(*stroke->StrokeColor);
            // A copy, so that the trimming step and InitStroke work on one set of flags that
            // belongs with the trimmed layout, whatever happens to it there.
            std::vector<bool> flags = moves;
            const auto layout = SorviPidLinePath::ValidateAndTrim(
                path.Id, points, flags, static_cast<float>(path.StrokeWidth * scale));
            stroke->InitStroke(layout, flags);
        }
    }

    // Places the text by the top left corner of its frame, passed through the same transform and y
    // flip as the path points.
    void AddText(const Lintava::Text& text, const Lintava::NTransform& transform) {
        engine::RectTransform* rect = engine::Canvas::CreateObject("text", _canvas);
        rect->setAnchorMin({0, 0});
        rect->setAnchorMax({0, 0});
        rect->setAnchoredPosition(Display(transform, text.Frame.TopLeft()));
        auto* graphic = rect->sceneObject().AddComponent<engine::TextGraphic>(_fonts);
        graphic->setFont({text.Font.Name});
        graphic->setFontSize(static_cast<float>(text.Font.Size));
        graphic->setAlignment(text.Alignment == Lintava::TextAlignment::Right ? engine::TextAlignment::Right
                              : text.Alignment == Lintava::TextAlignment::Center
                                  ? engine::TextAlignment::Center
                                  : engine::TextAlignment::Left);
        graphic->setColor(ToColor(text.Color));
        graphic->setText(text.String());
    }

    // Both anchors sit at the canvas's lower left corner, the origin that Display measures from,
    // so path points can be handed over without a further offset. The scene object owns the
    // returned component.
    SorviPidLinePath* MakeLine(const char* name) {
        engine::RectTransform* rect = engine::Canvas::CreateObject(name, _canvas);
        rect->setAnchorMin({0, 0});
        rect->setAnchorMax({0, 0});
        return rect->sceneObject().AddComponent<SorviPidLinePath>();
    }

    engine::SceneObject& _canvas;
    engine::FontLibrary& _fonts;
    double _height;
};

// One drawn sheet, stored row by row: in a picture 200 wide, (3, 2) is pixel 403. At does not
// check its arguments, so callers must stay inside width and height.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<Color32> pixels;  // top row first
    Color32 At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
    // Darker than a light grey on the white ground.
    bool Covered(int x, int y) const {
        // The plain mean of the channels decides. The green 40a040 has (64 + 160 + 64) / 3 = 96
        // and counts as covered, white has 255 and does not. An antialiased black edge on white
        // counts once ink fills more than about a third of the pixel.
        const Color32 c = At(x, y);
        return (c.r + c.g + c.b) / 3 < 170;
    }
};

// Reads the bytes unchanged, which matters because the PNG goes through here as well as the SVG. A
// file that can't be opened gives an empty string and no error.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Writes the PNG next to the SVG, under the same name, and decodes it. On failure it records a
// non-fatal failure and returns a picture of size 0 by 0, so callers must check the size before
// they read pixels. The white background matches the colour the camera clears to.
Picture RenderWithRsvg(const fs::path& svg) {
    const fs::path png = fs::path(svg).replace_extension(".png");
    const std::string command = "rsvg-convert -b white '" + svg.string() + "' -o '" + png.string() + "'";
    int status = 0;
    const std::string output = testing::RunCommand(command, status);
    if (status != 0) {
        ADD_FAILURE() << "rsvg-convert failed: " << command << "\n" << output;
        return {};
    }
    const std::string bytes = ReadText(png);
    const auto image = shared::ImageCodec::Decode(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    Picture picture{image.width, image.height, {}};
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        picture.pixels.emplace_back(image.rgba[i], image.rgba[i + 1], image.rgba[i + 2], image.rgba[i + 3]);
    }
    return picture;
}

Picture RenderWithLayer(const std::string& svg) {
    const Lintava::SvgReader reader(svg, 96.0);
    const auto& graphic = *reader.Graphic;
    const int width = static_cast<int>(graphic.Size.Width);
    const int height = static_cast<int>(graphic.Size.Height);

    // Declared before the scene and therefore destroyed after it, because the texts are created
    // with a reference to this library.
    engine::FontLibrary fonts;
    engine::Scene scene;
    auto* canvas = engine::SceneObject::Create("Sheet")->AddComponent<engine::Canvas>();
    canvas->setSize({static_cast<float>(width), static_cast<float>(height)});
    SheetBuilder builder(canvas->sceneObject(), fonts, graphic.Size.Height);
    for (const auto& element : graphic.Children) {
        builder.Add(*element, Lintava::NTransform::Identity());
    }
    auto target = std::make_shared<engine::RenderTexture>(width, height, 24, 4);
    auto* camera = engine::SceneObject::Create("SheetCamera")->AddComponent<engine::Camera>();
    camera->setTargetTexture(target);
    camera->setClearFlags(engine::CameraClearFlags::SolidColor);
    camera->setBackgroundColor(math::types::Color::white);
    // The camera is switched off so that the explicit Render call below is what draws the picture,
    // after the canvas has been filled and tied to it.
    camera->setEnabled(false);
    canvas->setWorldCamera(camera);
    camera->Render();
    const auto bottomUp = engine::gputest::ReadTexture(*target);
    Picture picture{width, height, {}};
    // The texture is read back with its bottom row first, so the rows are copied in reverse. For a
    // height of 120, row 119 of the texture becomes row 0 of the picture.
    for (int y = height - 1; y >= 0; --y) {
        picture.pixels.insert(picture.pixels.end(), bottomUp.begin() + static_cast<std::ptrdiff_t>(y) * width,
                              bottomUp.begin() + static_cast<std::ptrdiff_t>(y + 1) * width);
    }
    return picture;
}

struct Probe {
    int x, y;  // sheet pixels, y down
    Color32 colour;
};

// Checks coverage over the whole sheet first, then exact colours at the probes. The size
// assertions come before any pixel access, since a failed rsvg run yields an empty picture; a
// failed assertion leaves this function only. Probes must lie inside the sheet.
void Compare(const fs::path& svg, const std::vector<Probe>& probes) {
    const Picture ours = RenderWithLayer(ReadText(svg));
    const Picture theirs = RenderWithRsvg(svg);
    ASSERT_EQ(ours.width, theirs.width);
    ASSERT_EQ(ours.height, theirs.height);
    int either = 0;
    int differ = 0;
    for (int y = 0; y < ours.height; ++y) {
        for (int x = 0; x < ours.width; ++x) {
            const bool a = ours.Covered(x, y);
            const bool b = theirs.Covered(x, y);
            either += (a || b) ? 1 : 0;
            differ += (a != b) ? 1 : 0;
        }
    }
    // Two blank pictures would agree perfectly, so a minimum of ink is required. It also keeps the
    // division below from having a zero divisor.
    ASSERT_GT(either, 1000);
    // Edges may fall a pixel either way (antialiasing, joins, glyph hinting); shapes may not.
    EXPECT_LT(static_cast<double>(differ) / either, 0.03) << differ << " of " << either << " pixels differ";
    for (const Probe& p : probes) {
        for (const Picture* picture : {&ours, &theirs}) {
            const Color32 c = picture->At(p.x, p.y);
            EXPECT_NEAR(c.r, p.colour.r, 12) << p.x << "," << p.y << (picture == &ours ? " ours" : " rsvg");
            EXPECT_NEAR(c.g, p.colour.g, 12) << p.x << "," << p.y << (picture == &ours ? " ours" : " rsvg");
            EXPECT_NEAR(c.b, p.colour.b, 12) << p.x << "," << p.y << (picture == &ours ? " ours" : " rsvg");
        }
    }
}

class SheetPicturePeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping returns from SetUp before the folder gets its name. TearDown still runs then,
        // and removing an empty path deletes nothing.
        if (engine::gputest::SharedContext() == nullptr) {
            GTEST_SKIP() << "No EGL device on this machine";
        }
        // The process id keeps test processes that run at the same time out of each other's files.
        _folder = fs::temp_directory_path() / ("qzr_sheet_picture_" + std::to_string(::getpid()));
        fs::create_directories(_folder);
    }
    void TearDown() override { fs::remove_all(_folder); }
    fs::path _folder;
};

const Color32 kWhite(255, 255, 255, 255);

TEST_F(SheetPicturePeerTest, SheetWrittenBySvgwriteMatchesRsvg) {
    const fs::path svg = _folder / "sheet.svg";
    const std::string script = std::string(QZR_SOURCE_DIR) + "/testing/fixtures/write_sheet_svg.py";
    int status = 0;
    const std::string output =
        testing::RunCommand("/usr/bin/python3 '" + script + "' '" + svg.string() + "'", status);
    // Stops here if the script failed, because Compare would otherwise read a sheet that was never
    // written.
    ASSERT_EQ(status, 0) << output;
    Compare(svg, {
                     {30, 30, Color32(0x1f, 0x5f, 0xbf, 255)},  // tank wall
                     {55, 60, kWhite},                          // the even-odd hole
                     {150, 95, Color32(0, 0, 0, 255)},          // the pipe's vertical leg
                     {185, 78, Color32(0, 0x80, 0, 255)},       // the star's centre, filled by non-zero
                     {115, 125, Color32(0xff, 0x80, 0, 255)},   // the scaled group
                     {10, 10, kWhite},
                 });
}

TEST_F(SheetPicturePeerTest, HandWrittenSheetWithRelativeCommandsAndTransformsMatchesRsvg) {
    const fs::path svg = _folder / "hand.svg";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Compare reads the file.
    std::ofstream(svg) << R"svg(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="200" height="120" viewBox="0 0 200 120">
  <g transform="translate(30,20)">
    <path d="m 0 0 h 50 v 40 h -50 z" style="fill:#804000;stroke:none"/>
    <path d="m 70 0 c 20 0 30 10 30 20 s -10 20 -30 20 z" style="fill:#0060a0;stroke:none"/>
  </g>
  <g transform="rotate(90 160 60)">
    <path d="M 130 55 L 190 55 L 190 65 L 130 65 Z" style="fill:#202020;stroke:none"/>
  </g>
  <path d="M 10 80 L 60 80 L 60 110 L 110 110" style="fill:none;stroke:#a00000;stroke-width:5"/>
  <text x="150" y="112" style="fill:#000000;font-family:Georgia;font-size:18px" text-anchor="middle">TAG 7</text>
</svg>
)svg";
    // The bar covers x 130 to 190 and y 55 to 65 before its turn about (160, 60), and x 155 to 165
    // and y 30 to 90 after it. So (160, 40) must be dark and (130, 60) white, which a missing
    // rotation would reverse.
    Compare(svg, {
                     {40, 40, Color32(0x80, 0x40, 0, 255)},      // the moved rectangle
                     {115, 40, Color32(0, 0x60, 0xa0, 255)},     // inside the smooth curve
                     {160, 40, Color32(0x20, 0x20, 0x20, 255)},  // the bar turned upright
                     {130, 60, kWhite},                          // where the bar was before turning
                     {60, 95, Color32(0xa0, 0, 0, 255)},         // the polyline's vertical leg
                 });
}

// The sheet view itself (reader, element factory, line paths, texts) against rsvg-convert on a symbol
// with both a fill and an outline: the same colours at the same points, and ink where each text is.
TEST_F(SheetPicturePeerTest, AFilledAndOutlinedSymbolAndItsTextsAsTheViewDrawsThemMatchRsvg) {
    const fs::path svg = _folder / "vessel.svg";
    std::ofstream(svg) << sheettest::VesselSheet();
    const Picture theirs = RenderWithRsvg(svg);
    // Guards the lookups below against the empty picture of a failed run, and confirms that one
    // sheet unit is one pixel in this picture.
    ASSERT_EQ(theirs.width, 200);
    const sheettest::DrawnSheet ours(sheettest::VesselSheet());
    for (const auto& probe : sheettest::VesselProbes()) {
        // DrawnSheet takes sheet coordinates and maps them through its camera into a picture of
        // another size, while the rsvg picture is indexed by them directly.
        const Color32 a = ours.At(probe.x, probe.y);
        const Color32 b = theirs.At(static_cast<int>(probe.x), static_cast<int>(probe.y));
        for (const Color32& c : {a, b}) {
            const char* who = &c == &a ? " ours" : " rsvg";
            EXPECT_NEAR(c.r, probe.colour.r, 16) << probe.what << who;
            EXPECT_NEAR(c.g, probe.colour.g, 16) << probe.what << who;
            EXPECT_NEAR(c.b, probe.colour.b, 16) << probe.what << who;
        }
    }
    // The boxes lie clear of the outlines: the body's lower outline ends at y 122 and the tag's
    // box starts at 130. Dark pixels in a box therefore come from letters. The two counts use
    // different picture sizes and darkness limits, so each is held against the minimum and not
    // against the other.
    for (const auto& box : sheettest::VesselTexts()) {
        int ink = 0;
        for (int y = static_cast<int>(box.top); y < static_cast<int>(box.bottom); ++y) {
            for (int x = static_cast<int>(box.left); x < static_cast<int>(box.right); ++x) {
                ink += theirs.Covered(x, y) ? 1 : 0;
            }
        }
        EXPECT_GT(ink, 20) << box.what << " rsvg";
        EXPECT_GT(ours.InkIn(box.left, box.top, box.right, box.bottom), 20) << box.what << " ours";
    }
}

}  // namespace
}  // namespace qzr::pid
