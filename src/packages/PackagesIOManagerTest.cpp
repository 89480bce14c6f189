// Package files read and written by their extension: the format, the messages the user is shown, a tree
// written in either format read back, and a copy of a package.
#include "packages/PackagesIOManager.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qzr::packages {
namespace {

using Format = PackagesIOManager::Format;

// The span only views `text`, so the string has to outlive its use. A temporary such as
// `written.str()` works solely as an argument of the reading call, where it lives until that full
// expression ends.
std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Each pair covers one way the choice could go wrong: upper and mixed case, a URL in place of a
// path, an ending that merely resembles a known one ("a.xls"), a bare "json" without its dot, and
// "a.json.txt", where the last extension decides.
TEST(PackagesIOManagerTest, TheExtensionChoosesTheFormatWhateverItsCase) {
    const std::pair<const char*, Format> cases[] = {
        {"a.json", Format::Json},     {"C:/P/PACKAGES.JSON", Format::Json},
        {"a.Xlsx", Format::Workbook}, {"https://h/p.xlsx", Format::Workbook},
        {"a.xls", Format::None},      {"json", Format::None},
        {"a.json.txt", Format::None}, {"", Format::None},
    };
    for (const auto& [path, format] : cases) {
        EXPECT_EQ(PackagesIOManager::FormatOf(path), format) << path;
    }
}

TEST(PackagesIOManagerTest, AnEmptyOrFaultyFileGivesItsMessageAndNothingOfIt) {
    std::string message;
    // Zero bytes count as a failure with its own message, which names the source so that the user
    // can tell which file was empty.
    EXPECT_FALSE(PackagesIOManager::LoadContent("https://h/p.json", {}, message).HasContent());
    EXPECT_NE(message.find("https://h/p.json"), std::string::npos) << message;

    // The JSON is well formed; it is refused because package "P" has an empty condition list. The
    // path ends in "JSON" so that the reading call, too, has to ignore case.
    const std::string faulty = R"({"Packages":{"P":{"Conditions":[]}}})";
    const LoadingResult result = PackagesIOManager::LoadContent("p.JSON", Bytes(faulty), message);
    EXPECT_FALSE(result.HasContent());
    ASSERT_EQ(result.Errors.size(), 1u);
    // The message has three parts on separate lines: the title with the count, the path exactly as
    // the caller gave it, and the first error.
    EXPECT_EQ(message,
              PackagesIOManager::ErrorTitle(result) + "\np.JSON\n" + PackagesIOManager::FirstError(result));
    EXPECT_NE(PackagesIOManager::FirstError(result).find("[-1]: Package 'P' needs at least one condition."),
              std::string::npos);

    // Neither format: nothing is read and nothing is said.
    EXPECT_FALSE(PackagesIOManager::LoadContent("p.txt", Bytes(faulty), message).HasContent());
    // `message` still holds the text of the faulty read above, so finding it empty shows that the
    // call resets it and doesn't merely leave it alone.
    EXPECT_TRUE(message.empty());
}

TEST(PackagesIOManagerTest, ATreeWrittenInEitherFormatReadsBackAndACopyKeepsItsConditions) {
    const std::string text =
        R"({"Packages":{"Beams":{"Conditions":[{"Type":"Attribute","Parameters":["Type","==","beam"]}]}}})";
    // One string serves all calls of this test, and each check prints it on failure to tell why a
    // read or write was refused.
    std::string message;
    LoadingResult read = PackagesIOManager::LoadContent("in.json", Bytes(text), message);
    ASSERT_TRUE(read.HasContent()) << message;
    // The process id in the name keeps test runs that go on at the same time out of each other's
    // files.
    const auto folder =
        std::filesystem::temp_directory_path() / ("qzr-packages-io-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The same tree goes through both formats. The upper-case "XLSX" makes the write and the read
    // agree on a format whatever the case: were one of them to fall back to JSON, the read below
    // would fail.
    for (const char* name : {"out.json", "out.XLSX"}) {
        const std::string path = (folder / name).string();
        ASSERT_TRUE(PackagesIOManager::SaveFile(path, *read.RootFolder, message)) << message;
        // The content is first written to a file with ".part" appended; after a successful save,
        // that file must be gone.
        EXPECT_FALSE(std::filesystem::exists(path + ".part"));
        std::stringstream written;
        // The file is copied whole and in binary mode, because a workbook isn't text. If the file
        // could not be opened the stream stays empty, and the read below then fails with its
        // message.
        written << std::ifstream(path, std::ios::binary).rdbuf();
        const LoadingResult back = PackagesIOManager::LoadContent(path, Bytes(written.str()), message);
        // This has to stop the test, not merely record a failure, since the next lines dereference
        // `RootFolder`.
        ASSERT_TRUE(back.HasContent()) << name << ": " << message;
        ASSERT_EQ(back.RootFolder->AllPackages().size(), 1u) << name;
        EXPECT_EQ(back.RootFolder->AllPackages().front()->Name(), "Beams") << name;
    }
    // A file that cannot be written says so and leaves nothing beside it.
    EXPECT_FALSE(
        PackagesIOManager::SaveFile((folder / "missing" / "out.json").string(), *read.RootFolder, message));
    // The folder "missing" is never created, so the write has nowhere to go; the message must name
    // the file concerned.
    EXPECT_NE(message.find("out.json"), std::string::npos) << message;
    std::filesystem::remove_all(folder);

    // The copy goes into a folder of its own, so that the single package found there can only come
    // from `Duplicate`.
    PackageFolder scratch("Temp");
    const LoadingResult copy = PackagesIOManager::Duplicate(*read.RootFolder->AllPackages().front(), scratch);
    ASSERT_TRUE(copy.HasContent());
    ASSERT_EQ(scratch.PackageDefinitions().size(), 1u);
    EXPECT_EQ(scratch.PackageDefinitions().front()->Name(), "Beams");
    // Comparing the JSON text of both packages covers type, mode and parameters of the conditions
    // at once, as far as the file form holds them.
    EXPECT_EQ(JsonSaver().CreateJsonString(scratch.PackageDefinitions().front()),
              JsonSaver().CreateJsonString(read.RootFolder->AllPackages().front()));
}

// No package file can hold a package without conditions (its readers refuse it, and with it the file):
// a save leaves such packages out and names them, so that what is saved loads again; a copy of one is an
// empty package too.
TEST(PackagesIOManagerTest, PackagesWithoutConditionsAreLeftOutOfAFileAndNamed) {
    // The tree has one package that can be saved and two that cannot: "Draft" inside a sub folder
    // and "New Package" directly in the root. Together they show that the search goes below the
    // top level.
    PackageFolder root("Packages");
    PackageDefinition::Create("Beams", root)
        .AddCondition(std::make_unique<AttributeCondition>(
            ConsolidationMode::Base, AttributeConditionComparison::Equals, "Type", "Beam"));
    // The reference stays valid to the end of the test, because "Draft" remains in `root`
    // throughout; it is copied by `Duplicate` at the end.
    PackageDefinition& draft = PackageDefinition::Create("Draft", PackageFolder::Create("Area 1", root));
    PackageDefinition::Create("New Package", root);
    const auto folder =
        std::filesystem::temp_directory_path() / ("qzr-packages-left-out-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    for (const char* name : {"out.json", "out.xlsx"}) {
        SCOPED_TRACE(name);
        const std::string path = (folder / name).string();
        std::string message;
        std::string notice;
        ASSERT_TRUE(PackagesIOManager::SaveFile(path, root, message, &notice)) << message;
        // A nested package is named with its folder, "Area 1/Draft", since the bare name would not
        // tell the user where to look.
        EXPECT_NE(notice.find("Area 1/Draft"), std::string::npos) << notice;
        EXPECT_NE(notice.find("New Package"), std::string::npos) << notice;
        EXPECT_EQ(notice.find("Beams"), std::string::npos) << notice;
        std::stringstream written;
        written << std::ifstream(path, std::ios::binary).rdbuf();
        const LoadingResult back = PackagesIOManager::LoadContent(path, Bytes(written.str()), message);
        // Reading back without errors is the point of leaving packages out: a single one without
        // conditions would make the reader refuse the whole file, "Beams" included.
        EXPECT_FALSE(back.HasErrors()) << message;
        ASSERT_TRUE(back.HasContent()) << message;
        ASSERT_EQ(back.RootFolder->AllPackages().size(), 1u);
        EXPECT_EQ(back.RootFolder->AllPackages().front()->Name(), "Beams");
    }
    // With every package holding conditions there is nothing to tell.
    PackageFolder full("Packages");
    // "Beams" is the first package directly in `root`, as "Draft" sits in "Area 1" and "New
    // Package" was created later. Removing it hands over its ownership, so `full` holds just a
    // package with conditions.
    full.AddPackageDefinition(root.RemovePackageDefinition(*root.PackageDefinitions().front()));
    std::string message;
    // The preset text shows that a save which leaves nothing out still overwrites the notice.
    std::string notice = "stale";
    ASSERT_TRUE(PackagesIOManager::SaveFile((folder / "full.json").string(), full, message, &notice));
    EXPECT_TRUE(notice.empty()) << notice;
    std::filesystem::remove_all(folder);

    PackageFolder scratch("Temp");
    // `Duplicate` must accept what a file read refuses: the draft has no conditions, yet its copy
    // arrives without errors and just as empty.
    const LoadingResult copy = PackagesIOManager::Duplicate(draft, scratch);
    EXPECT_FALSE(copy.HasErrors()) << copy.ErrorsToString(-1);
    ASSERT_EQ(scratch.PackageDefinitions().size(), 1u);
    EXPECT_EQ(scratch.PackageDefinitions().front()->Name(), "Draft");
    EXPECT_TRUE(scratch.PackageDefinitions().front()->Conditions.empty());
}

// Saving asks for the file with both formats offered, writes what the tree holds when the user confirms,
// tells a failed write, and writes nothing when the tree's owner went before the answer.
TEST(PackagesIOManagerTest, SavingAsksForTheFileAndWritesTheTreeThere) {
    PackageFolder root("Packages");
    PackageDefinition::Create("Beams", root)
        .Conditions.push_back(std::make_unique<AttributeCondition>(
            ConsolidationMode::Base, AttributeConditionComparison::Equals, "Type", "Beam"));
    const auto folder =
        std::filesystem::temp_directory_path() / ("qzr_save_package_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The expectations for one answer of the user: `written` is whether the file exists
    // afterwards, `error` whether a message came as an error.
    struct Case {
        std::string path;
        bool ownerGone;
        bool written;
        bool error;
    };
    // The third case loses the owner before the answer, which is no error: no file and no error
    // message. The fourth has an owner but a folder that doesn't exist, so it gives an error and
    // no file.
    const Case cases[] = {{(folder / "a.json").string(), false, true, false},
                          {(folder / "b.Xlsx").string(), false, true, false},
                          {(folder / "c.json").string(), true, false, false},
                          {(folder / "missing" / "d.json").string(), false, false, true}};
    for (const Case& c : cases) {
        std::string filter;
        std::string error;
        // This chooser answers at once, before `SavePackage` returns. That is why the callbacks
        // may capture locals by reference and the results can be checked right after the call.
        PackagesIOManager::SavePackage(
            [&](const std::string& offered, std::function<void(const std::string&)> onChosen) {
                filter = offered;
                onChosen(c.path);
            },
            [&]() -> const PackageFolder* { return c.ownerGone ? nullptr : &root; },
            [&](const std::string& message, bool isError) { error = isError ? message : error; });
        EXPECT_EQ(filter, "xlsx|json") << c.path;
        EXPECT_EQ(std::filesystem::exists(c.path), c.written) << c.path;
        EXPECT_EQ(!error.empty(), c.error) << c.path << ": " << error;
    }
    std::string message;
    std::stringstream written;
    written << std::ifstream(cases[1].path, std::ios::binary).rdbuf();
    // The second case, "b.Xlsx", is read back to show that the mixed-case extension produced a
    // readable workbook and not just some file.
    const LoadingResult back = PackagesIOManager::LoadContent(cases[1].path, Bytes(written.str()), message);
    ASSERT_TRUE(back.HasContent()) << message;
    EXPECT_EQ(back.RootFolder->AllPackages().front()->Name(), "Beams");
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace qzr::packages
