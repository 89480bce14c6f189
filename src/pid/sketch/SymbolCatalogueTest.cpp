/*
 * Checks the catalogue at two levels: the reading of index text and the judging of file names as
 * plain functions, then a full Load over real files in a temporary folder, driven by the frames of
 * a test sheet.
 */
#include "pid/sketch/SymbolCatalogue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "model/files/ModelFilePathProvider.h"
#include "pid/sketch/SketchTestSupport.h"

namespace qzr::pid::sketch {
namespace {

TEST(SymbolCatalogueTest, AnIndexNamesItemFilesAndOtherIndexesOneALine) {
    // The text mixes line endings, indents, letter case and a last line without a line break. The
    // blank line and the bare "INCLUDE" give no entry, which leaves four.
    const auto lines = SymbolCatalogue::ReadIndex(
        "  SorviPidCatalogue/Valves/Gate.svg \r\n\r\n"
        "include SorviPidCatalogue/more.txt\n"
        "INCLUDE   \n"
        "\tSorviPidCatalogue/Valves/Gate.png\n"
        "Include  SorviPidCatalogue/other.txt");
    ASSERT_EQ(lines.size(), 4U);
    EXPECT_FALSE(lines[0].Include);
    EXPECT_EQ(lines[0].Name, "SorviPidCatalogue/Valves/Gate.svg");
    EXPECT_TRUE(lines[1].Include);
    EXPECT_EQ(lines[1].Name, "SorviPidCatalogue/more.txt");
    EXPECT_FALSE(lines[2].Include) << "an include without a file is dropped";
    EXPECT_EQ(lines[2].Name, "SorviPidCatalogue/Valves/Gate.png");
    EXPECT_TRUE(lines[3].Include);
    EXPECT_EQ(lines[3].Name, "SorviPidCatalogue/other.txt");

    // An upper-case ending still counts, while another ending, a step up out of the folder,
    // another folder or an ending without a name is refused.
    const struct {
        const char* Name;
        bool Symbol;
    } files[] = {
        {"SorviPidCatalogue/Valves/Gate.svg", true},
        {"SorviPidCatalogue/Valves/GATE.SVG", true},
        {"SorviPidCatalogue/Valves/Gate.png", false},
        {"SorviPidCatalogue/../Gate.svg", false},
        {"Elsewhere/Gate.svg", false},
        {".svg", false},
    };
    for (const auto& f : files) {
        EXPECT_EQ(SymbolCatalogue::IsSymbolFile(f.Name), f.Symbol) << f.Name;
    }
}

TEST(SymbolCatalogueTest, TheCatalogueAndTheIndexesItIncludesListEachSymbolOnceInOrder) {
    // A new Guid in the folder name keeps runs at the same time from sharing files.
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("qzr-symbol-catalogue-" + core::Guid::NewGuid().ToString("N"));
    const auto write = [&](const std::string& relative, const std::string& text) {
        std::filesystem::create_directories((root / relative).parent_path());
        std::ofstream(root / relative) << text;
    };
    // Gate.svg is listed twice to show that a repeat is dropped, and the missing index must not
    // stop Check.svg, which follows it, from being listed.
    write("Data/qzrsorvipidsketchitemindex.txt",
          "SorviPidCatalogue/Gate.svg\n"
          "Include SorviPidCatalogue/valves.txt\n"
          "Include SorviPidCatalogue/missing.txt\n"
          "SorviPidCatalogue/Check.svg\n"
          "SorviPidCatalogue/Gate.svg\n");
    // The included index includes the first one's neighbour again and itself: each index is read once.
    write("SorviPidCatalogue/valves.txt",
          "SorviPidCatalogue/Ball.svg\nInclude SorviPidCatalogue/valves.txt\n../Outside.svg\n");
    testsupport::OpenSheet sheet;
    std::optional<std::vector<std::string>> listed;
    SymbolCatalogue::Load(std::make_shared<const model::ModelFilePathProvider>(root.string() + "/"),
                          &sheet.executor,
                          [&](std::vector<std::string> files) { listed = std::move(files); });
    // Files are read on worker threads; the walk goes on frame by frame.
    for (int i = 0; i < 2000 && !listed; ++i) {
        sheet.Frames(1);
        // The pause gives the workers time to read. At 2000 rounds of 2 ms the test waits at least
        // 4 seconds before it gives up, and it stops as soon as the list arrives.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The folder goes before the checks, because a failed ASSERT leaves the test at once and would
    // skip the removal.
    std::filesystem::remove_all(root);
    ASSERT_TRUE(listed.has_value());
    // Ball.svg stands between the other two because the included index is gone through at the
    // place of its include line. ../Outside.svg is read as a line but isn't a symbol file, so it
    // is left out.
    EXPECT_EQ(*listed, (std::vector<std::string>{"SorviPidCatalogue/Gate.svg", "SorviPidCatalogue/Ball.svg",
                                                 "SorviPidCatalogue/Check.svg"}));
}

}  // namespace
}  // namespace qzr::pid::sketch
