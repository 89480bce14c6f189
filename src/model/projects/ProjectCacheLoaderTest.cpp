/*
 * Tests the copying of a project package into a cache folder, from the parsing of single lines up
 * to whole runs of the Load routine. The copying tests write a sample package into a temporary
 * folder, step Load in a RequestTestEnvironment until it ends or throws, then look at the numbered
 * files and at projectCacheMapping, the map of the copy. FlakyFiles sits between the loader and
 * the package, counts the requests by file name and fails chosen ones. Copies are put beside the
 * package under one root, so a single remove_all clears both at the end of a test.
 */
#include "model/projects/ProjectCacheLoader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/Errors.h"
#include "core/jobs/Routine.h"
#include "model/files/ModelFilePathProvider.h"
#include "platform/access/DirectFileDownloader.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/RequestPath.h"
#include "shared/io/ChunkedStream.h"
#include "testing/platform/RequestTestEnvironment.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::model::projects {
namespace {

// The table fixes these rules: a line counts only if it starts with lower-case "mtllib" and a
// space, the name is the first word after it, and the last such line wins. So "mtllib first.mtl"
// followed by "mtllib second.mtl" gives second.mtl, while " mtllib pump.mtl" with its leading
// space gives nothing.
TEST(ProjectCacheLoaderTest, TheMaterialFileOfAnObjectIsReadAsTheObjReaderReadsIt) {
    struct Case {
        std::vector<std::string> lines;
        std::optional<std::string> material;
    };
    const Case cases[] = {
        {{"# made by hand", "o pump", "v 0 0 0", "mtllib pump.mtl", "f 1 1 1"}, "pump.mtl"},
        {{"mtllib  pump.mtl  "}, "pump.mtl"},
        {{"mtllib first.mtl", "mtllib second.mtl"}, "second.mtl"},
        {{"mtllib pump.mtl extra words"}, "pump.mtl"},
        {{"v 0 0 0", "f 1 1 1"}, std::nullopt},
        {{" mtllib pump.mtl", "MTLLIB pump.mtl", "mtllibpump.mtl"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProjectCacheLoader::ObjMaterialFile(c.lines), c.material)
            << ::testing::PrintToString(c.lines);
    }
}

// Downloads from a package folder, where chosen files answer with a server error a number of times first.
class FlakyFiles final : public platform::IFileDownloaderFactory {
public:
    class Downloader final : public platform::IFileDownloader {
    public:
        // The downloader keeps only a reference, so the factory must outlive the downloaders it
        // made.
        explicit Downloader(FlakyFiles& owner) : _owner(owner) {}
        void Init(const std::string& path) override { Init(std::make_shared<platform::RequestPath>(path)); }
        // Each call is one request, counted under the bare file name without its folder. It then
        // either uses up one planned failure or opens the real file: with failures["border0.svg"]
        // = 1 the first downloader gets the error and the second one reads the file.
        void Init(std::shared_ptr<platform::RequestPath> path) override {
            // Copied before `path` is moved into _file below, and set on the failing way too, so
            // that Url() and Path() answer in both cases.
            _path = path;
            const std::string name = std::filesystem::path(path->Url).filename().string();
            ++_owner.requests[name];
            if (auto failures = _owner.failures.find(name);
                failures != _owner.failures.end() && failures->second > 0) {
                --failures->second;
                // _file is never initialised on this way, which is why the methods that read from
                // it ask _failed first.
                _failed = true;
                return;
            }
            _file.Init(std::move(path));
        }
        shared::ChunkedData Buffer() const override { return _failed ? nullptr : _file.Buffer(); }
        // A planned failure is done at once; without this a caller waiting for the end would ask
        // the uninitialised _file.
        bool IsDone() const override { return _failed || _file.IsDone(); }
        std::string Text() const override { return _failed ? "" : _file.Text(); }
        std::optional<std::string> ErrorMessage() const override {
            return _failed ? std::optional<std::string>("Internal Server Error") : _file.ErrorMessage();
        }
        std::string Url() const override { return _path->Url; }
        std::shared_ptr<platform::RequestPath> Path() const override { return _path; }
        std::int64_t ResponseCode() const override { return _failed ? 500 : _file.ResponseCode(); }

    private:
        FlakyFiles& _owner;
        platform::DirectFileDownloader _file{platform::RequestHandlerFactory(nullptr)};
        std::shared_ptr<platform::RequestPath> _path;
        bool _failed = false;
    };

    // A retry through a new downloader starts with _failed false, but still sees the lowered
    // failure count, because the counts live in the factory.
    std::shared_ptr<platform::IFileDownloader> Create() override {
        return std::make_shared<Downloader>(*this);
    }

    // Failures still to come, counted down by Init; a file without an entry is read at the first
    // request.
    std::map<std::string, int> failures;  // by file name
    // Counts the failed requests as well as those that reach the file.
    std::map<std::string, int> requests;
};

// The sample plant written as a package into a new temporary folder named by `prefix`.
struct Sample {
    std::filesystem::path Root;
    std::filesystem::path Package;
    std::shared_ptr<ModelFilePathProvider> Paths;
};
Sample WrittenSample(const std::string& prefix) {
    const auto root = std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()));
    // The process id keeps runs at the same time apart; a folder left by an earlier run with the
    // same id is cleared here, so no old copy can satisfy a test.
    std::filesystem::remove_all(root);
    const auto package = root / "package";
    testing::SamplePackage::Write(testing::SamplePlant::Build(), package);
    return {root, package, std::make_shared<ModelFilePathProvider>(package.string() + "/")};
}

// CollectDrawingTemplates gets its bytes directly, so the test needs neither a package on disk nor
// a downloader factory.
TEST(ProjectCacheLoaderTest, ADamagedDrawingTemplatesIndexIsAnErrorNamingTheFile) {
    auto paths = std::make_shared<ModelFilePathProvider>("/package/");
    ProjectCacheLoader loader("/package/", "/nowhere", paths, nullptr);
    const auto bytes = [](const std::string& text) {
        auto data = std::make_shared<shared::ChunkedStream::Data>();
        data->Chunks.emplace_back(text.begin(), text.end());
        data->Length = static_cast<std::int64_t>(text.size());
        return shared::ChunkedData(data);
    };
    try {
        loader.CollectDrawingTemplates(bytes("Hello [1,"));
        // FAIL leaves the test at once, so the check of the good index below runs only after the
        // expected error was caught.
        FAIL() << "a damaged index was read";
    } catch (const base::FormatError& e) {
        EXPECT_NE(std::string(e.what()).find(paths->GetDrawingTemplatesIndexFile().Url), std::string::npos)
            << e.what();
    }
    // An entry that is no object is passed over without an error: of the two entries here only the
    // one with a BorderFile is counted.
    EXPECT_EQ(loader.CollectDrawingTemplates(bytes("[{\"BorderFile\": \"a.svg\"}, 3]")).size(), 1u);
}

// Additional objects that fail twice are given up and their paths freed; the drawing templates listed after
// them (whose paths may take the freed addresses) still get their one retry and are stored.
TEST(ProjectCacheLoaderTest, AFileListedAfterAGivenUpOneIsStillRetriedAndStored) {
    namespace fs = std::filesystem;
    const auto [root, package, paths] = WrittenSample("qzr-cache-retry-");
    auto write = [](const platform::RequestPath& path, const std::string& text) {
        constexpr std::string_view scheme = "file://";
        const fs::path file = path.Url.starts_with(scheme) ? path.Url.substr(scheme.size()) : path.Url;
        ASSERT_TRUE(file.is_absolute()) << path.Url;
        fs::create_directories(file.parent_path());
        // The unnamed stream is closed at the end of the statement, so the text is on disk before
        // the loader asks for it.
        std::ofstream(file, std::ios::binary) << text;
    };
    // Many of each, so that with the allocator's reuse some template would take a freed object's place.
    constexpr int Count = 16;
    auto files = std::make_shared<FlakyFiles>();
    std::string index;
    nlohmann::json templates = nlohmann::json::array();
    for (int i = 0; i < Count; ++i) {
        const std::string object = "lamp" + std::to_string(i) + ".obj";
        const std::string border = "border" + std::to_string(i) + ".svg";
        index += object + "\n";
        templates.push_back({{"BorderFile", border}});
        write(paths->GetDrawingTemplatesSvgFilePath(border), "<svg/>");
        // Two failures use up the first request and the retry, one failure leaves the retry to
        // succeed. The objects are listed in the index but never written, since both of their
        // requests fail before the disk is asked.
        files->failures[object] = 2;
        files->failures[border] = 1;
    }
    write(paths->GetObjectsIndexFile(), index);
    write(paths->GetDrawingTemplatesIndexFile(), templates.dump());

    ProjectCacheLoader loader(package.string(), (root / "copy").string(), paths, files);
    CacheOptions options;
    options.Drawings = true;
    options.AdditionalObjects = true;
    core::Routine load = loader.Load(options);
    testing::RequestTestEnvironment env;
    // Step() returns false once the routine has ended; the limit turns a copy that hangs into a
    // failed test.
    ASSERT_TRUE(env.RunUntil([&] { return !load.Step(); }, std::chrono::seconds(60)));

    std::ifstream mapping(root / "copy" / "projectCacheMapping");
    const std::string text((std::istreambuf_iterator<char>(mapping)), std::istreambuf_iterator<char>());
    for (int i = 0; i < Count; ++i) {
        const std::string object = "lamp" + std::to_string(i) + ".obj";
        const std::string border = "border" + std::to_string(i) + ".svg";
        // Two requests are expected for both kinds, so the counts alone cannot tell a stored file
        // from a given-up one; the map below does that.
        EXPECT_EQ(files->requests[object], 2) << object;
        EXPECT_EQ(files->requests[border], 2) << border;
        EXPECT_NE(text.find("/" + border), std::string::npos) << border;
        EXPECT_EQ(text.find("/" + object), std::string::npos) << object;
    }
    fs::remove_all(root);
}

// A file that cannot be stored stops the copy with an error that names the file and why; the files stored
// before it stay as they arrived.
TEST(ProjectCacheLoaderTest, AFileThatCannotBeStoredIsAnErrorNamingItAndTheCause) {
    namespace fs = std::filesystem;
    const auto [root, package, paths] = WrittenSample("qzr-cache-store-");
    // The fourth file's place is taken by a folder.
    const fs::path copy = root / "copy";
    // Stored files are named by their number counted from 0. Writing to a path that is a folder
    // fails with EISDIR, which gives the test a cause it can predict.
    fs::create_directories(copy / "3");

    // No failures are planned here, so the blocked place is the only trouble the test itself sets
    // up.
    ProjectCacheLoader loader(package.string(), copy.string(), paths, std::make_shared<FlakyFiles>());
    core::Routine load = loader.Load(CacheOptions::All());
    testing::RequestTestEnvironment env;
    std::string error;
    try {
        // The error of the routine comes out of RunUntil. If none came, `error` would stay empty
        // and the search for the message below would fail.
        env.RunUntil([&] { return !load.Step(); }, std::chrono::seconds(60));
    } catch (const base::IOError& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("Cannot write " + (copy / "3").string() + ": " + std::strerror(EISDIR)),
              std::string::npos)
        << error;
    // The three stored first are whole copies of package files.
    for (const char* number : {"0", "1", "2"}) {
        const fs::path stored = copy / number;
        ASSERT_TRUE(fs::is_regular_file(stored)) << stored;
        std::ifstream in(stored, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bool found = false;
        // The number of a stored file does not tell which package file it came from, so the whole
        // package is searched for equal bytes. Comparing the sizes first spares reading files that
        // cannot match.
        for (const auto& entry : fs::recursive_directory_iterator(package)) {
            if (entry.is_regular_file() && entry.file_size() == bytes.size()) {
                std::ifstream original(entry.path(), std::ios::binary);
                found = found || std::string((std::istreambuf_iterator<char>(original)),
                                             std::istreambuf_iterator<char>()) == bytes;
            }
        }
        EXPECT_TRUE(found) << stored << " is no file of the package";
    }
    EXPECT_FALSE(fs::exists(copy / "projectCacheMapping"));
    fs::remove_all(root);
}

// The files are stored off the main thread: the last one to be stored fails after every download has
// ended, and still the copy ends with its error and without the map.
TEST(ProjectCacheLoaderTest, TheLastFileThatCannotBeStoredStillStopsTheCopy) {
    namespace fs = std::filesystem;
    const auto [root, package, paths] = WrittenSample("qzr-cache-last-");
    // Runs one whole copy with its own loader and environment, so that the two runs share nothing
    // but the package; an error of the routine passes through to the caller.
    const auto copyInto = [&](const fs::path& copy) {
        ProjectCacheLoader loader(package.string(), copy.string(), paths, std::make_shared<FlakyFiles>());
        core::Routine load = loader.Load(CacheOptions::All());
        testing::RequestTestEnvironment env;
        env.RunUntil([&] { return !load.Step(); }, std::chrono::seconds(60));
    };
    // The first copy is only there to learn the number of the last file. This relies on the second
    // run, with the same package and options, storing as many files.
    copyInto(root / "whole");
    std::ifstream mapping(root / "whole" / "projectCacheMapping");
    const auto links = nlohmann::json::parse(mapping).at("Links");
    // With more than four links the last number is at least 4, so this is never the place "3" that
    // the test above blocks.
    ASSERT_GT(links.size(), 4u);
    // Numbers start at 0: with 12 links the last file is "11".
    const std::string last = std::to_string(links.size() - 1);

    const fs::path copy = root / "copy";
    fs::create_directories(copy / last);
    std::string error;
    try {
        copyInto(copy);
    } catch (const base::IOError& e) {
        error = e.what();
    }
    EXPECT_NE(error.find("Cannot write " + (copy / last).string() + ": " + std::strerror(EISDIR)),
              std::string::npos)
        << error;
    // The whole copy above has a map and this one has none, so the map tells a finished copy from
    // a broken one.
    EXPECT_FALSE(fs::exists(copy / "projectCacheMapping"));
    fs::remove_all(root);
}

}  // namespace
}  // namespace qzr::model::projects
