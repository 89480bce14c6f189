/*
 * Runs OpenInSystemBrowser three times against a shell script named xdg-open that is put first on
 * the PATH, then checks what the script recorded and that no ended child is left unreaped. The
 * opener runs as a grandchild that nobody waits for, so the test polls the script's output file
 * for up to ten seconds.
 */
#include "platform/auth/NativeBrowser.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace qzr::platform {
namespace {

// A file that cannot be opened reads as empty text, so the test can poll before the script has
// written anything.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The children of this process (of any of its threads) that have ended but were never waited for.
std::vector<int> ZombieChildren() {
    std::vector<int> zombies;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::istringstream children(ReadFile(task.path() / "children"));
        int pid = 0;
        while (children >> pid) {
            const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
            // The line looks like "123 (sh) Z 1". The name in parentheses may itself hold a ")",
            // so the last one is searched; the state letter stands two characters after it.
            const auto close = stat.rfind(')');
            if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z') {
                zombies.push_back(pid);
            }
        }
    }
    return zombies;
}

// The system browser is opened through whatever "xdg-open" the PATH finds: here one that notes the
// address it was given and ends.
TEST(NativeBrowserTest, EachOpenedPageLeavesNoProcessBehindAndTheAddressArrivesAsOneArgument) {
    std::random_device rd;
    const auto folder = std::filesystem::temp_directory_path() / ("qzr-browser-" + std::to_string(rd()));
    std::filesystem::create_directories(folder);
    const auto opened = folder / "opened.txt";
    {
        // The inner block closes the script before it is run; Linux refuses to execute a file
        // still open for writing.
        std::ofstream script(folder / "xdg-open");
        script << "#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" << opened.string() << "'\n";
    }
    std::filesystem::permissions(folder / "xdg-open", std::filesystem::perms::owner_all);
    const std::string previousPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (folder.string() + ":" + previousPath).c_str(), 1);

    const std::string url = "https://idp.example.com/auth?a=1&b=$(touch x);c 'd'";
    for (int i = 0; i < 3; ++i) {
        NativeBrowser::OpenInSystemBrowser(url);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Each call adds "1|", the address and a line break, which is the address plus 3 characters.
    while (ReadFile(opened).size() < 3 * (url.size() + 3) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::setenv("PATH", previousPath.c_str(), 1);
    EXPECT_EQ(ReadFile(opened), "1|" + url + "\n1|" + url + "\n1|" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "x"));
    EXPECT_TRUE(ZombieChildren().empty());
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace qzr::platform
