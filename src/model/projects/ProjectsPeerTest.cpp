// Opening and saving packages served by a real nginx: the roads of the model check, the offline copy
// with its file plan, the copy opened with the server gone, and a copy cut short by the server stopping.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "model/files/ModelFilePathProvider.h"
#include "model/files/ProjectInfoRepository.h"
#include "model/files/ZipUtils.h"
#include "model/projects/CachedProjectManager.h"
#include "model/projects/ModelChecker.h"
#include "model/projects/ProjectCacheLoader.h"
#include "model/projects/ProjectListCheck.h"
#include "platform/PlatformInstaller.h"
#include "platform/access/CustomIO.h"
#include "platform/auth/AuthenticationManager.h"
#include "platform/download/FileDownloader.h"
#include "testing/core/CapturingLogger.h"
#include "testing/core/NginxServer.h"
#include "testing/model/PackageWriter.h"
#include "testing/platform/RequestTestEnvironment.h"
#include "testing/sample/SamplePackage.h"

namespace qzr::model::projects {
namespace {

namespace fs = std::filesystem;

// Only folders below /protected/ ask for Basic credentials. A package written elsewhere under the
// server root is served without a login, so one server gives both the open roads and the login
// roads.
constexpr const char* Locations = R"(
    location /protected/ { auth_basic "plant"; auth_basic_user_file {prefix}/htpasswd; }
)";

// Stands in for the login window with its answers ready, never waiting for input. The user name is
// fixed to the account that SetUp adds, so a test chooses between an accepted and a refused login
// by the password alone. Once set by a refusal, cancel stays true until a test puts it back.
class Dialog final : public platform::IBasicAuthenticationDialog {
public:
    bool IsWaitingForInput() const override { return false; }
    void SetWaitingForInput() override {}
    bool IsCanceled() const override { return cancel; }
    std::string UserName() const override { return "ann"; }
    std::string Password() const override { return password; }
    bool Remember() const override { return false; }
    void PlayFailedAnimation() override { cancel = true; }  // a refused password: the user gives up
    void Close() override {}
    std::string password;
    mutable bool cancel = false;
};

// Gives each test its own nginx, cache folder, saved copies and login registry. A test makes the
// source of a package disappear by resetting `server` in its body; the other members go on working
// without it.
class ProjectsPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here keeps the test body from running, but gtest still calls TearDown, which then
        // finds cacheRoot empty.
        if (!testing::NginxServer::Available()) {
            GTEST_SKIP() << "nginx is not installed";
        }
        server = std::make_unique<testing::NginxServer>(Locations);
        ASSERT_TRUE(server->Running()) << server->Error();
        ASSERT_TRUE(server->AddBasicUser("ann", "s3cret"));
        // The process id keeps test processes running at the same time out of each other's
        // folders. An id can come round again, so a folder left behind under the same name is
        // removed first.
        cacheRoot = fs::temp_directory_path() / ("qzr-projects-peer-" + std::to_string(::getpid()));
        fs::remove_all(cacheRoot);
        cached = std::make_unique<CachedProjectManager>(cacheRoot / "ProjectCache");
        auth = std::make_unique<platform::AuthenticationManager>(nullptr);
        // The factory hands out the fixture's own dialog, so a password set on it before a check
        // is the one that gets entered.
        auth->SetDialogFactory(
            [this](const auto&, bool, const std::string&, const std::string&) { return dialog; });
    }
    void TearDown() override { fs::remove_all(cacheRoot); }

    // The result is in normal form and ends in a slash. The tests append paths such as
    // "Data/projectInfo.bytes" to it directly.
    std::string Url(const std::string& folder) const {
        return ProjectCacheLoader::ConvertToDownloadUrl(server->BaseUrl() + "/" + folder);
    }
    void WriteSample(const std::string& folder) const {
        testing::SamplePackage::Write(testing::SamplePlant::Build(), server->Root() / folder);
    }

    // Runs the routine to its end, frame by frame; its error reaches the caller.
    void Drive(core::Routine& routine) {
        // Step returns false once the routine has ended, hence the negation. A routine still
        // running after 120 seconds fails the assertion, which returns from Drive only, not from
        // the test that called it.
        ASSERT_TRUE(env.RunUntil([&] { return !routine.Step(); }, std::chrono::seconds(120)));
    }

    // What a check leaves behind once its checker is gone: the result, and each reported message
    // with its error mark, in the order they came.
    struct Check {
        ModelCheckerResult result;
        std::vector<std::pair<std::string, bool>> messages;
    };
    Check RunCheck(const std::string& url, bool forceOnline, bool autoLogin) {
        // The fixture's registry and saved copies are passed in, so what one check or save leaves
        // there is what the next check of the same test finds.
        ModelChecker checker(platform::RegisteredRequestHandlers(), url, auth.get(), cached.get());
        Check check;
        checker.Callback = [&](const std::string& text, bool error) {
            check.messages.emplace_back(text, error);
        };
        core::Routine routine = checker.Execute(forceOnline, autoLogin);
        Drive(routine);
        check.result = checker.Result();
        return check;
    }

    std::unique_ptr<testing::NginxServer> server;
    testing::RequestTestEnvironment env;
    fs::path cacheRoot;
    std::unique_ptr<CachedProjectManager> cached;
    std::unique_ptr<platform::AuthenticationManager> auth;
    std::shared_ptr<Dialog> dialog = std::make_shared<Dialog>();
};

TEST_F(ProjectsPeerTest, TheModelCheckTakesEachRoadOfAPackage) {
    WriteSample("plant");
    WriteSample("protected/plant");
    // The two versions lie just outside the supported range of 4 to 6, one on each side. Only a
    // project info is written to these folders, which is all the check needs to refuse them.
    for (const auto& [folder, major, minor] : {std::tuple{"old", 3, 2}, std::tuple{"new", 7, 0}}) {
        testing::PackageWriter writer(server->Root() / folder);
        SerializationModel::ProjectInfo info;
        info.DataModelMajorVersion = major;
        info.DataModelMinorVersion = minor;
        writer.WriteProjectInfo(info);
    }
    // A project info of no bytes: once read as data model 0.0 and reported as too old.
    server->WriteFile("empty/Data/projectInfo.bytes", "");
    using F = ProjectFlags;
    // One row of the table: the folder and login input of a check, then the flags, the success and
    // the last message it must end with.
    struct Road {
        const char* name;
        std::string folder;
        bool autoLogin;
        std::string password;
        F flags;
        bool passes;
        std::string message;  // the last message reported, empty for none
    };
    // The three protected rows read the same folder and differ only in their login input. Without
    // autoLogin the check stops at AuthenticationNeeded, a wrong password adds Invalid to it, and
    // the right one leaves no flag. The refused login has no fixed text here, so the loop only
    // asks that its last message is marked as an error.
    const std::vector<Road> roads = {
        {"open package", "plant", false, "", F::None, true, "Connecting to model..."},
        {"missing package", "nothing-here", false, "", F::Invalid, false,
         "Could not find any model at the given path: not a model package: no Data/projectInfo.bytes"},
        {"too old", "old", false, "", F::NotCompatible, false,
         "The model format is too old. (Supported: 4 to 6, found: 3.2)"},
        {"too new", "new", false, "", F::NotCompatible, false,
         "The model format is too new. (Supported: 4 to 6, found: 7.0)"},
        {"empty project info", "empty", false, "", F::Invalid, false,
         "Error loading info file: The project info file " + Url("empty") +
             "Data/projectInfo.bytes is empty"},
        {"login needed", "protected/plant", false, "", F::AuthenticationNeeded, false,
         "Authentication required"},
        {"login refused", "protected/plant", true, "wrong", F::Invalid | F::AuthenticationNeeded, false, ""},
        {"login accepted", "protected/plant", true, "s3cret", F::None, true, "Waiting for authentication..."},
    };
    for (const Road& road : roads) {
        // Each road starts with a new registry, so nothing from an earlier login counts. This
        // matters most for the protected folder, which three roads visit one after the other.
        auth = std::make_unique<platform::AuthenticationManager>(nullptr);
        auth->SetDialogFactory(
            [this](const auto&, bool, const std::string&, const std::string&) { return dialog; });
        dialog->password = road.password;
        // The refused login sets cancel, and the accepted login comes right after it with the same
        // dialog. Without this line that road would start out canceled.
        dialog->cancel = false;
        const Check check = RunCheck(Url(road.folder), false, road.autoLogin);
        // The flags are compared as whole numbers, so one mark too many fails as surely as one
        // missing.
        EXPECT_EQ(static_cast<unsigned>(check.result.Flags), static_cast<unsigned>(road.flags)) << road.name;
        EXPECT_EQ(check.result.ProjectInfo != nullptr, road.passes) << road.name;
        // A downloader factory is expected on the failing roads too, not only when a project info
        // was read.
        EXPECT_TRUE(check.result.FileDownloaderFactory) << road.name;
        if (!road.message.empty()) {
            ASSERT_FALSE(check.messages.empty()) << road.name;
            EXPECT_EQ(check.messages.back().first, road.message) << road.name;
        } else if (HasFlag(road.flags, F::Invalid)) {
            ASSERT_FALSE(check.messages.empty()) << road.name;
            EXPECT_TRUE(check.messages.back().second) << road.name;
        }
    }
}

// The check says why no model came: a server that does not answer, or a folder without a package. A
// package without the optional login probe file opens without an error line about it.
TEST_F(ProjectsPeerTest, AFailedCheckSaysWhetherTheServerDidNotAnswerOrThePackageIsMissing) {
    WriteSample("plant");
    // The port is found at run time, since a fixed number could be in use on the machine that runs
    // the test.
    int closedPort = 0;
    {
        // A port that was free a moment ago: nothing listens there.
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves sin_port at 0, which makes bind choose a free port.
        // getsockname then tells which one it was.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // getsockname reads this as the size of the buffer before it writes the real length back,
        // so it has to be set beforehand.
        socklen_t length = sizeof address;
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
        // The port is stored in network byte order and must be turned round before it is printed
        // into a URL. The socket never listens and is closed right after, so a connection to it is
        // refused at once instead of running into a timeout.
        closedPort = ntohs(address.sin_port);
        ::close(probe);
    }
    const std::string silent = "http://127.0.0.1:" + std::to_string(closedPort) + "/plant/";
    // An empty message stands for a package that must open; the other two rows must end with
    // exactly their text.
    const struct {
        std::string url;
        std::string message;
    } roads[] = {
        {silent, "Could not find any model at the given path: could not connect to 127.0.0.1:" +
                     std::to_string(closedPort)},
        {Url("nothing-here"),
         "Could not find any model at the given path: not a model package: no Data/projectInfo.bytes"},
        {Url("plant"), ""},
    };
    for (const auto& road : roads) {
        // The capture is renewed on each pass, so error lines of one road are not counted against
        // the next.
        testing::ScopedLogCapture log;
        const Check check = RunCheck(road.url, false, true);
        if (road.message.empty()) {
            EXPECT_TRUE(check.result.ProjectInfo) << road.url;
        } else {
            ASSERT_FALSE(check.messages.empty()) << road.url;
            // The pair compares the text together with its error mark, so the right words reported
            // as plain progress would fail.
            EXPECT_EQ(check.messages.back(), std::make_pair(road.message, true)) << road.url;
        }
        // This runs on the failing roads too. Other error lines are allowed there; only one that
        // names the probe file fails the test.
        for (const std::string& error : log->Texts(core::LogLevel::Error)) {
            EXPECT_EQ(error.find("authenticationCheck.bytes"), std::string::npos) << error;
        }
    }
}

TEST_F(ProjectsPeerTest, APackageConfigurationMayNotClaimAnotherHostsDomain) {
    WriteSample("plant");
    server->WriteFile(
        "plant/Data/authenticationConfig.json",
        R"({"AuthenticationDomain": "http://other.example.com/", "Basic": {"Remember": true}})");
    testing::ScopedLogCapture log;
    // No login is asked for here, yet the configuration must have been read and registered by the
    // time the check ends.
    const Check check = RunCheck(Url("plant"), false, false);
    EXPECT_TRUE(check.result.ProjectInfo);
    // The configuration lands on the package's own address, never on the other host.
    EXPECT_FALSE(auth->GetDomainEntry("http://other.example.com/Data/x.bytes"));
    // The registry is asked with the address of a file inside the package, so the entry has to be
    // found from the folder the file lies under.
    const auto entry = auth->GetDomainEntry(Url("plant") + "Data/projectInfo.bytes");
    ASSERT_TRUE(entry);
    ASSERT_TRUE(entry->AuthConfig());
    EXPECT_TRUE(entry->AuthConfig()->Basic);
}

TEST_F(ProjectsPeerTest, ASavedCopyHoldsEveryFileAndOpensWithTheServerGone) {
    WriteSample("plant");
    const std::string url = Url("plant");
    // This result is used twice: its path provider and downloader factory feed the save, and its
    // project info is what the offline check is compared with at the end.
    const Check online = RunCheck(url, true, true);
    ASSERT_TRUE(online.result.ProjectInfo);

    // The save writes its progress through a pointer to this variable, so it must live as long as
    // the routine does.
    float progress = 0.0f;
    std::vector<float> seen;
    core::Routine save =
        cached->CacheProject(url, online.result.FilePathProvider, online.result.FileDownloaderFactory,
                             CacheOptions::All(), &progress);
    ASSERT_TRUE(env.RunUntil(
        [&] {
            // The progress is recorded after the step and before the end is reported, so the value
            // left by the last step is in the list too. The check of seen.back() depends on that.
            const bool more = save.Step();
            seen.push_back(progress);
            return !more;
        },
        std::chrono::seconds(120)));
    // Equal neighbors count as sorted, so steps that bring no progress are fine and only a fall
    // fails.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_NEAR(seen.back(), 1.0f, 0.05f);

    const auto projects = cached->GetCachedProjects();
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0].ProjectUrl, url);
    const fs::path folder = projects[0].Directory;
    EXPECT_FALSE(fs::exists(folder / "lockfile"));

    // Every file of the package is in the copy, byte for byte, under the URL it was read from.
    const auto mapping =
        nlohmann::json::parse(platform::CustomIO::FileReadAllText((folder / "projectCacheMapping").string()));
    // The files of the copy are named by number. A link with Index 7 for a file's URL means that
    // the file called "7" in the copy's folder holds its bytes.
    std::map<std::string, int> links;
    for (const auto& link : mapping["Links"]) {
        links[link["Link"].get<std::string>()] = link["Index"].get<int>();
    }
    const fs::path package = server->Root() / "plant";
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(package)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        ++files;
        // generic_string joins the folders with forward slashes, as the URLs in the links do.
        const std::string relative = fs::relative(entry.path(), package).generic_string();
        const auto found = links.find(url + relative);
        ASSERT_NE(found, links.end()) << relative;
        EXPECT_EQ(platform::CustomIO::FileReadAllBytes((folder / std::to_string(found->second)).string()),
                  platform::CustomIO::FileReadAllBytes(entry.path().string()))
            << relative;
    }
    // Without this count the loop above would also pass on an empty package, having compared
    // nothing.
    EXPECT_GT(files, 10);
    // The map was the last file written.
    fs::file_time_type newest = fs::file_time_type::min();
    // projectCache is left out along with the map, so the test says nothing about when that file
    // is written.
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename() != "projectCacheMapping" && entry.path().filename() != "projectCache") {
            newest = std::max(newest, entry.last_write_time());
        }
    }
    // Equal times are accepted, because files written shortly after each other can carry the same
    // time stamp. With the map coming last, a save that breaks off earlier has none.
    EXPECT_LE(newest, fs::last_write_time(folder / "projectCacheMapping"));

    // With the server gone the check finds the copy and reads the same project info from it.
    server.reset();
    // With forceOnline false the check may use the copy. Cached must be the only flag: with no
    // source to compare with, the copy is not called outdated.
    const Check offline = RunCheck(url, false, true);
    EXPECT_EQ(static_cast<unsigned>(offline.result.Flags), static_cast<unsigned>(ProjectFlags::Cached));
    ASSERT_TRUE(offline.result.ProjectInfo);
    EXPECT_EQ(offline.result.ProjectInfo->ProjectInfo()->DataModelMajorVersion,
              online.result.ProjectInfo->ProjectInfo()->DataModelMajorVersion);
    // The conversion date is what tells a current copy from an outdated one, so it must come
    // through the copy unchanged to the tick.
    EXPECT_EQ(offline.result.ProjectInfo->ConversionDate().Ticks(),
              online.result.ProjectInfo->ConversionDate().Ticks());
    EXPECT_EQ(offline.messages.front().first, "Connecting to model...");
    // Forced online, the copy is ignored and the server's absence shows.
    const Check forced = RunCheck(url, true, false);
    EXPECT_EQ(static_cast<unsigned>(forced.result.Flags), static_cast<unsigned>(ProjectFlags::Invalid));

    cached->DeleteProject(url);
    EXPECT_TRUE(cached->GetCachedProjects().empty());
}

TEST_F(ProjectsPeerTest, ACopyCutShortByTheServerStoppingLeavesNothingThatReadsAsComplete) {
    WriteSample("plant");
    const std::string url = Url("plant");
    const Check online = RunCheck(url, true, false);
    ASSERT_TRUE(online.result.ProjectInfo);
    float progress = 0.0f;
    core::Routine save =
        cached->CacheProject(url, online.result.FilePathProvider, online.result.FileDownloaderFactory,
                             CacheOptions::All(), &progress);
    bool failed = false;
    // The routine's error is thrown out of Step and passes through RunUntil, so it is caught
    // around the whole loop.
    try {
        env.RunUntil(
            [&] {
                const bool more = save.Step();
                // Waiting until a tenth is done makes the server stop in the middle of the save,
                // with part of the work behind it. Progress stays above that mark in later steps,
                // so the second condition limits the reset to one.
                if (progress > 0.1f && server) {
                    server.reset();
                }
                return !more;
            },
            std::chrono::seconds(120));
    } catch (const std::exception& error) {
        // Only the start of the message is compared, since which file was on its way when the
        // server stopped can differ from run to run.
        failed = true;
        EXPECT_NE(std::string(error.what()).find("Error downloading file "), std::string::npos)
            << error.what();
    }
    // The result of RunUntil is not looked at, so this line is also what catches a save that ran
    // into the time limit.
    EXPECT_TRUE(failed);
    EXPECT_TRUE(cached->GetCachedProjects().empty());
    // Nothing of the folder is left, and no map was written.
    int folders = 0;
    // directory_iterator throws on a folder that does not exist, and a cache directory that is
    // gone altogether is a good outcome here.
    if (fs::exists(cached->CacheDirectoryPath())) {
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(cached->CacheDirectoryPath())) {
            ++folders;
        }
    }
    EXPECT_EQ(folders, 0);
}

TEST_F(ProjectsPeerTest, TheListCheckMarksASavedCopyOutdatedOnceItsSourceIsConvertedAgain) {
    WriteSample("plant");
    WriteSample("protected/plant");
    const std::string url = Url("plant");
    const Check online = RunCheck(url, true, false);
    ASSERT_TRUE(online.result.ProjectInfo);
    // This save uses the default options and passes no progress variable, since only the copy
    // itself matters to this test.
    core::Routine save = cached->CacheProject(url, online.result.FilePathProvider,
                                              online.result.FileDownloaderFactory, CacheOptions{}, nullptr);
    Drive(save);

    // The flags start as Loading, which none of the expected values contains, so a check that
    // ended without setting them would be noticed. The routine holds a reference to this local
    // variable and is therefore driven to its end before the lambda returns.
    const auto listCheck = [&](const std::string& project, bool saved) {
        ProjectFlags flags = ProjectFlags::Loading;
        core::Routine check = CheckListedProject(platform::RegisteredRequestHandlers(), project, saved, flags,
                                                 auth.get(), cached.get());
        Drive(check);
        return static_cast<unsigned>(flags);
    };
    using F = ProjectFlags;
    EXPECT_EQ(listCheck(url, true), static_cast<unsigned>(F::Cached));
    EXPECT_EQ(listCheck(Url("protected/plant"), false), static_cast<unsigned>(F::AuthenticationNeeded))
        << "a background check never logs in";
    EXPECT_EQ(listCheck(Url("nothing-here"), false), static_cast<unsigned>(F::Invalid));

    // Converted again: the package at the source has a new conversion date.
    const fs::path infoFile = server->Root() / "plant/Data/projectInfo.bytes";
    // The project info is read back from the server's folder and written again with only its date
    // moved, so no other field can be the cause of the Outdated mark.
    auto info = ZipUtils::Extract<SerializationModel::ProjectInfo>(
        platform::CustomIO::FileReadAllBytes(infoFile.string()));
    info.ConversionDate += 10'000'000;
    testing::PackageWriter(server->Root() / "plant").WriteProjectInfo(info);
    EXPECT_EQ(listCheck(url, true), static_cast<unsigned>(F::Cached | F::Outdated));
    // With the source gone, the saved copy still opens and nothing says it is outdated.
    server.reset();
    // The same copy was marked outdated one check earlier. The mark is therefore worked out anew
    // each time against the source, not kept with the copy.
    EXPECT_EQ(listCheck(url, true), static_cast<unsigned>(F::Cached));
}

}  // namespace
}  // namespace qzr::model::projects
