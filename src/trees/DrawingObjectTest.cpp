// Writing a drawing object's files: which form each ending writes, where the files of the areas go and
// what a missing writer or a damaged picture leaves behind.

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "base/Errors.h"
#include "core/services/InstanceLocator.h"
#include "trees/DrawingObject.h"
#include "trees/TreesInstaller.h"

namespace qzr::trees {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes what it is given back with a mark, so that the file shows what went in.
class RecordingWriter final : public IDrawingFileWriter {
public:
    std::vector<std::uint8_t> PdfFromSvg(std::span<const std::uint8_t> svg, double pageWidth,
                                         double pageHeight) const override {
        std::string text = "PDF " + std::to_string(static_cast<int>(pageWidth)) + "x" +
                           std::to_string(static_cast<int>(pageHeight)) + " ";
        text.append(svg.begin(), svg.end());
        return Bytes(text);
    }
    std::string DxfFromPng(std::span<const std::uint8_t> png) const override {
        const std::string text(png.begin(), png.end());
        if (text == "damaged") {
            throw base::FormatError("The picture is no PNG");
        }
        return "DXF " + text;
    }
};

class DrawingObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        _folder = std::filesystem::temp_directory_path() / ("qzr-drawing-" + std::to_string(::getpid()));
        std::filesystem::remove_all(_folder);
        std::filesystem::create_directories(_folder / "plans.png.dxf");
        core::InstanceLocator::RegisterInstance<IDrawingFileWriter>(&_writer, false);
        _object.Drawing.Name = "Plan";
        _object.Drawing.PageWidth = 1190;
        _object.Drawing.PageHeight = 842;
        _object.Drawing.Content[DrawingSaveType::Svg].insert_or_assign(
            Drawing::WholePart,
            Bytes("<path style=\"fill:#ff0000;stroke:#000\"/><path style=\"stroke:#00f;fill:#00ff00\"/>"));
        _object.Drawing.Content[DrawingSaveType::Png].insert_or_assign("_top", Bytes("top"));
        _object.Drawing.Content[DrawingSaveType::Png].insert_or_assign("_side", Bytes("side"));
    }
    void TearDown() override {
        core::InstanceLocator::UnregisterInstance<IDrawingFileWriter>(&_writer);
        std::filesystem::remove_all(_folder);
    }

    std::filesystem::path _folder;
    RecordingWriter _writer;
    DrawingObject _object{RegisteredTreeObjectServices()};
};

TEST_F(DrawingObjectTest, EachEndingWritesItsFormInTheChosenFolder) {
    // The folder's own name holds the endings: only the file's ending takes the area's key.
    const std::filesystem::path in = _folder / "plans.png.dxf";
    const std::string svg =
        "<path style=\"fill:#ff0000;stroke:#000\"/><path style=\"stroke:#00f;fill:#00ff00\"/>";
    struct Case {
        const char* name;
        std::map<std::string, std::string> files;
    };
    const Case cases[] = {
        {"plan.svg", {{"plan.svg", svg}}},
        {"plan.PDF", {{"plan.PDF", "PDF 1190x842 " + svg}}},
        // Filled areas become outlines; an unclosed last item stays as it is.
        {"plan.acad.pdf",
         {{"plan.acad.pdf",
           "PDF 1190x842 <path style=\"fill:none;stroke:#000\"/><path style=\"stroke:#00f;fill:#00ff00\"/>"}}},
        {"plan.png", {{"plan_top.png", "top"}, {"plan_side.png", "side"}}},
        {"plan.Dxf", {{"plan_top.dxf", "DXF top"}, {"plan_side.dxf", "DXF side"}}},
        {"plan.txt", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> expected;
        for (const auto& [file, content] : c.files) {
            expected.push_back((in / file).string());
        }
        std::vector<std::string> written = _object.SaveTo((in / c.name).string());
        std::sort(written.begin(), written.end());
        EXPECT_EQ(written, expected);
        for (const auto& [file, content] : c.files) {
            EXPECT_EQ(Read(in / file), content) << file;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(in / "plan.txt"));
}

TEST_F(DrawingObjectTest, AFormThatCannotBeMadeWritesNothingAndSaysWhy) {
    // One damaged picture: no area's file is written.
    _object.Drawing.Content[DrawingSaveType::Png].insert_or_assign("_side", Bytes("damaged"));
    EXPECT_THROW(_object.SaveTo((_folder / "plan.dxf").string()), base::FormatError);
    EXPECT_FALSE(std::filesystem::exists(_folder / "plan_top.dxf"));

    // Without a writer, PDF and DXF name the path; SVG and PNG need none.
    core::InstanceLocator::UnregisterInstance<IDrawingFileWriter>(&_writer);
    for (const char* name : {"plan.pdf", "plan.dxf"}) {
        const std::string path = (_folder / name).string();
        try {
            _object.SaveTo(path);
            ADD_FAILURE() << name << " written without a writer";
        } catch (const base::NotSupportedError& error) {
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        }
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    EXPECT_EQ(_object.SaveTo((_folder / "plan.svg").string()).size(), 1U);

    // Without the whole page, the page forms fail and write nothing.
    core::InstanceLocator::RegisterInstance<IDrawingFileWriter>(&_writer, false);
    _object.Drawing.Content.erase(DrawingSaveType::Svg);
    EXPECT_THROW(_object.SaveTo((_folder / "bare.pdf").string()), base::InvalidOperationError);
    EXPECT_FALSE(std::filesystem::exists(_folder / "bare.pdf"));
}

}  // namespace
}  // namespace qzr::trees
