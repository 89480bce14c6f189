#include "platform/access/FileLoader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "testing/platform/RequestTestEnvironment.h"

namespace qzr::platform {
namespace {

namespace fs = std::filesystem;

class FileLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("qzr-file-loader-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        std::ofstream(folder / "config.txt") << "key=value\n";
    }
    void TearDown() override { fs::remove_all(folder); }
    RequestPath Path(const std::string& name, bool optional = true) const {
        RequestPath path((folder / name).string());
        path.IsOptionalFile = optional;
        return path;
    }

    testing::RequestTestEnvironment env;
    fs::path folder;
};

TEST_F(FileLoaderTest, TheJobCallsBackWithTheTextAndOnlyWhenForcedWithoutOne) {
    struct Case {
        const char* file;
        bool force;
        std::vector<std::optional<std::string>> calls;
    };
    const std::vector<Case> cases = {
        {"config.txt", false, {std::string("key=value\n")}},
        {"config.txt", true, {std::string("key=value\n")}},
        {"missing.txt", false, {}},
        {"missing.txt", true, {std::nullopt}},
    };
    for (const Case& c : cases) {
        std::vector<std::optional<std::string>> calls;
        auto loader = std::make_shared<FileLoader>(
            Path(c.file), [&](const std::optional<std::string>& text) { calls.push_back(text); }, c.force);
        env.Executor.EnqueueJob(loader);
        ASSERT_TRUE(env.RunUntil([&] { return loader->IsFinished(); })) << c.file;
        EXPECT_FALSE(loader->IsRunning());
        EXPECT_EQ(calls, c.calls) << c.file << " forced " << c.force;
    }
}

TEST_F(FileLoaderTest, ACallbackThatThrowsStillEndsTheJobAndAForcedOneComesOnce) {
    int calls = 0;
    auto loader = std::make_shared<FileLoader>(
        Path("config.txt"),
        [&](const std::optional<std::string>&) {
            ++calls;
            throw std::runtime_error("bad configuration");
        },
        true);
    core::Routine routine = loader->Execute();
    bool threw = false;
    ASSERT_TRUE(env.RunUntil([&] {
        try {
            return !routine.Step();
        } catch (const std::runtime_error&) {
            threw = true;
            return true;
        }
    }));
    EXPECT_TRUE(threw);
    EXPECT_TRUE(loader->IsFinished());
    EXPECT_EQ(calls, 1);
}

TEST_F(FileLoaderTest, TheTextLoaderKeepsNoTextAfterAnError) {
    for (const auto& [name, expected] :
         {std::pair<std::string, std::optional<std::string>>{"config.txt", "key=value\n"},
          {"missing.txt", std::nullopt}}) {
        TextFileLoader loader(nullptr, Path(name));
        core::Routine routine = loader.Execute();
        ASSERT_TRUE(env.RunUntil([&] { return !routine.Step(); }));
        EXPECT_EQ(loader.Result(), expected) << name;
    }
}

TEST(LinkLoaderResultTest, TellsTheCountsOnFourLines) {
    EXPECT_EQ(LinkLoaderResult(10, 7, 3).ToString(),
              "Links file imported: \n- 7 lines successfully \n- 3 lines skipped. \nTotal lines 10.");
}

}  // namespace
}  // namespace qzr::platform
