#pragma once

// A test that hands files to independent programs (protoc, python3, unzip, ...) in a folder of its own:
// the folder is named after the prefix, the process and the test, made empty before each test and removed
// after it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace qzr::testing {

class PeerFolderTest : public ::testing::Test {
protected:
    explicit PeerFolderTest(std::string prefix) : _prefix(std::move(prefix)) {}

    void SetUp() override {
        _dir = std::filesystem::temp_directory_path() /
               (_prefix + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(_dir);
        std::filesystem::create_directories(_dir);
    }
    void TearDown() override { std::filesystem::remove_all(_dir); }

    static void Run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }
    static std::string Quote(const std::filesystem::path& path) { return "'" + path.string() + "'"; }
    static std::string ReadText(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path _dir;

private:
    std::string _prefix;
};

}  // namespace qzr::testing
