// Local paths as addresses, checked against Python's own path-to-URI conversion and unquoting.

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "shared/uri/Uri.h"
#include "testing/base/RunCommand.h"

namespace qzr::shared {
namespace {

namespace fs = std::filesystem;

using qzr::testing::CommandOutput;

// Names of letters, digits, blanks, "-._~", "#", "?", a "%" that starts no escape and a few non-ASCII
// letters: both sides escape exactly these the same way.
std::vector<std::string> RandomPaths() {
    // The percent sign comes only together with "z", so no sequence of draws can build an escape
    // such as "%20".
    const std::vector<std::string> alphabet{"a", "Z", "0", "9",  " ", "-", ".", "_",
                                            "~", "#", "?", "%z", "ü", "ß", "€", "文"};
    // A fixed seed with plain remainders gives the same paths on each run; the standard
    // distributions may differ between libraries.
    std::mt19937 random(1230);
    std::vector<std::string> paths;
    for (int i = 0; i < 200; ++i) {
        std::string path;
        const int segments = 1 + static_cast<int>(random() % 4);
        for (int s = 0; s < segments; ++s) {
            std::string segment;
            // At least one piece per segment keeps "//" out of the path, which at its start would
            // mean a network share.
            const int length = 1 + static_cast<int>(random() % 8);
            for (int c = 0; c < length; ++c) {
                segment += alphabet[random() % alphabet.size()];
            }
            // Parsing removes dot segments, "/a/../b" becoming "/b", so such a path could not read
            // back unchanged; "..x" is an ordinary name.
            if (segment == "." || segment == "..") {
                segment += "x";
            }
            path += "/" + segment;
        }
        if (path.back() == ' ') {
            path += "e";  // addresses are read without surrounding blanks
        }
        paths.push_back(path);
    }
    return paths;
}

TEST(UriPeerTest, LocalPathsBecomeTheFileAddressesPythonMakesAndReadBack) {
    const fs::path dir = fs::temp_directory_path() / ("qzr_uri_peer_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const auto paths = RandomPaths();
    {
        // The inner block closes the list before Python opens it, so that no line is still waiting
        // in the buffer.
        std::ofstream list(dir / "paths.txt", std::ios::binary);
        for (const auto& path : paths) {
            list << path << "\n";
        }
        std::ofstream(dir / "check.py")
            << "import sys, pathlib\n"
               "for line in open(sys.argv[1], encoding='utf-8').read().split('\\n')[:-1]:\n"
               "    print(pathlib.PurePosixPath(line).as_uri())\n";
    }
    int status = 0;
    const std::string output = CommandOutput(
        "/usr/bin/python3 '" + (dir / "check.py").string() + "' '" + (dir / "paths.txt").string() + "'",
        &status);
    EXPECT_EQ(status, 0) << output;
    std::istringstream expected(output);
    // The folder is removed before the loop, whose fatal assertion would leave the test without
    // cleaning up.
    fs::remove_all(dir);
    for (const auto& path : paths) {
        std::string python;
        // Output lines are matched to paths by position, so the test stops when they run out.
        ASSERT_TRUE(std::getline(expected, python));
        const Uri uri = Uri::Parse(path);
        EXPECT_EQ(uri.AbsoluteUri(), python) << path;
        EXPECT_EQ(uri.LocalPath(), path);
        EXPECT_EQ(Uri::Parse(python).LocalPath(), path);
    }
}

}  // namespace
}  // namespace qzr::shared
