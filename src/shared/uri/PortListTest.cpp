/*
 * Runs PortList against a real file in a folder made fresh for each test. The fixture records the
 * requested waits and the reported messages in lists, so a test can check the retries exactly and
 * without sleeping. Most tests prepare the registry by hand, call AddPort or RemovePort, and
 * compare the raw file text, layout included.
 */
#include "shared/uri/PortList.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace qzr::shared {
namespace {

namespace fs = std::filesystem;

class PortListTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep test processes running side by side out of each other's
        // folders.
        _root = fs::path(::testing::TempDir()) /
                ("portlist_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers of an aborted run with the same process id would otherwise become part of the
        // test.
        fs::remove_all(_root);
        fs::create_directories(_root);
        fs::permissions(_root, fs::perms::owner_all, fs::perm_options::replace);
        _options.Folder = _root / "Skelvane";
        // Step creates the registry folder itself where a test has not; only the wait is replaced
        // here, so retries return at once and leave their delay in _waits.
        _options.Wait = [this](std::chrono::milliseconds delay) { _waits.push_back(delay); };
    }
    void TearDown() override { fs::remove_all(_root); }

    std::string Registry() const {
        std::ifstream in(_options.Folder / "PortRegistry");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    PortList::ErrorCallback Collect() {
        return [this](const std::exception& e) { _errors.emplace_back(e.what()); };
    }

    fs::path _root;
    PortList::Options _options;
    std::vector<std::chrono::milliseconds> _waits;
    std::vector<std::string> _errors;
};

TEST_F(PortListTest, AddsAndRemovesPortsAndWritesOnlyAChangedList) {
    PortList::AddPort(40123, Collect(), _options);
    EXPECT_EQ(Registry(), "[\n  40123\n]");
    EXPECT_EQ(fs::status(_options.Folder).permissions() & fs::perms::all, fs::perms::owner_all);
    PortList::AddPort(40124, Collect(), _options);
    EXPECT_EQ(Registry(), "[\n  40123,\n  40124\n]");
    PortList::RemovePort(40123, Collect(), _options);
    EXPECT_EQ(Registry(), "[\n  40124\n]");  // cut to the new length

    // The compact form differs from the indented one that WritePorts produces, so any rewrite,
    // even of an equal list, would show in the text.
    std::ofstream(_options.Folder / "PortRegistry") << "[40124]";
    PortList::AddPort(40124, Collect(), _options);
    PortList::RemovePort(1, Collect(), _options);
    EXPECT_EQ(Registry(), "[40124]");
    EXPECT_TRUE(_errors.empty());
    EXPECT_TRUE(_waits.empty());
}

TEST_F(PortListTest, UnreadableContentIsReportedAndCountsAsEmpty) {
    fs::create_directory(_options.Folder);
    // create_directory is subject to the umask, so the rights are set explicitly; a folder open to
    // others would be refused.
    fs::permissions(_options.Folder, fs::perms::owner_all, fs::perm_options::replace);
    // The old text is longer than the new one, so the exact comparison below also proves that the
    // file was cut.
    std::ofstream(_options.Folder / "PortRegistry") << "not json at all, and longer than the new list";
    PortList::AddPort(7, Collect(), _options);
    ASSERT_EQ(_errors.size(), 1U);
    EXPECT_EQ(Registry(), "[\n  7\n]");
}

TEST_F(PortListTest, EntriesOutsideThePortRangeAreLeftOutBeforeAnyConversion) {
    struct Case {
        const char* text;
        std::vector<std::int32_t> ports;
        bool reported;
    };
    // The cases cover both ends of the range, then a number too large for any integer, one beyond
    // a signed 32-bit integer, and a mix of wrong types. The mix has six bad entries but expects
    // one report, because ParsePorts reports once per text. Empty text expects none.
    const std::vector<Case> cases = {
        {"[80, 65535, 0]", {80, 65535, 0}, false},
        {"[1e300, 80]", {80}, true},
        {"[3000000000, 81]", {81}, true},
        {"[-1, 65536, 2.5, \"80\", null, [80], 82]", {82}, true},
        {"{\"port\": 80}", {}, true},
        {"", {}, false},
    };
    for (const auto& c : cases) {
        _errors.clear();
        EXPECT_EQ(PortList::ParsePorts(c.text, Collect()), c.ports) << c.text;
        EXPECT_EQ(_errors.size(), c.reported ? 1U : 0U) << c.text;
    }
}

TEST_F(PortListTest, AnExistingRegistryReadableByOthersIsKeptToItsOwner) {
    fs::create_directory(_options.Folder);
    fs::permissions(_options.Folder, fs::perms::owner_all, fs::perm_options::replace);
    std::ofstream(_options.Folder / "PortRegistry") << "[40]";
    fs::permissions(_options.Folder / "PortRegistry", fs::perms::all, fs::perm_options::replace);
    PortList::AddPort(41, Collect(), _options);
    EXPECT_TRUE(_errors.empty());
    EXPECT_EQ(fs::status(_options.Folder / "PortRegistry").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(Registry(), "[\n  40,\n  41\n]");
}

TEST_F(PortListTest, ARegistryHeldByAnotherInstanceIsRetriedThenGivenUp) {
    PortList::AddPort(1, Collect(), _options);
    // An flock belongs to the open file description, so a second open conflicts with Step's even
    // within one process and can play the other instance.
    const int other = ::open((_options.Folder / "PortRegistry").c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    PortList::AddPort(2, Collect(), _options);
    ::close(other);
    ASSERT_EQ(_errors.size(), 12U);  // each of the 11 attempts, then the final word
    EXPECT_EQ(_errors.back(), "Writing PortList failed: Exceeded retry count");
    // The waits lie between the 11 attempts, hence 10 of them, each with the default delay.
    EXPECT_EQ(_waits, std::vector<std::chrono::milliseconds>(10, std::chrono::milliseconds(100)));
    EXPECT_EQ(Registry(), "[\n  1\n]");

    _errors.clear();
    PortList::AddPort(2, Collect(), _options);  // free again
    EXPECT_TRUE(_errors.empty());
    EXPECT_EQ(Registry(), "[\n  1,\n  2\n]");
}

TEST_F(PortListTest, ALinkedRegistryOrAForeignFolderIsRefused) {
    fs::create_directory(_options.Folder);
    fs::permissions(_options.Folder, fs::perms::owner_all, fs::perm_options::replace);
    const fs::path victim = _root / "victim.txt";
    std::ofstream(victim) << "keep";
    fs::create_symlink(victim, _options.Folder / "PortRegistry");
    _options.Attempts = 2;
    PortList::AddPort(5, Collect(), _options);
    // Two failed attempts and the closing message make three.
    EXPECT_EQ(_errors.size(), 3U);
    std::ifstream in(victim);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "keep");

    // A folder that others may write to is not ours to trust.
    fs::remove(_options.Folder / "PortRegistry");
    fs::permissions(_options.Folder, fs::perms::all, fs::perm_options::replace);
    _errors.clear();
    PortList::AddPort(5, Collect(), _options);
    EXPECT_EQ(_errors.size(), 3U);
    // The folder is checked before the file is opened, so a refusal must not leave a new registry
    // behind.
    EXPECT_FALSE(fs::exists(_options.Folder / "PortRegistry"));
}

}  // namespace
}  // namespace qzr::shared
