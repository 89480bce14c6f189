// The isolation-plan client against a stand-in of the plan server written in Python (http.server): the
// server checks the headers of every request, parses the upload's multipart body with Python's own e-mail
// parser and keeps the file entry, which Python's zipfile then reads as the plan's container.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <csignal>

#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "shared/containers/SerializationContainer.h"
#include "shell/Statusbar.h"
#include "testing/base/RunCommand.h"
#include "testing/core/LoopbackPorts.h"
#include "testing/platform/RequestTestEnvironment.h"
#include "tools/plans/IsolationPlanManager.h"
#include "tools/plans/IsolationPlanServerTestSupport.h"
#include "trees/FolderObject.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/SaveLoadManager.h"
#include "trees/TreeManager.h"

namespace qzr::tools {
namespace {

namespace fs = std::filesystem;

// Runs the manager against a live local server. The members depend on each other in order of
// declaration: the tree uses `kinds` and the save manager uses the tree, so destruction in reverse
// order takes each user down before what it uses.
class IsolationPlanManagerPeerTest : public ::testing::Test {
protected:
    // The kinds the test's trees are made of; first, so that it outlives them.
    trees::ObjectTypeRegistry kinds;
    void SetUp() override {
        trees::RegisterBaseObjectTypes(kinds);
        ASSERT_TRUE(_server.Started()) << "the plan server did not start";
        _dir = _server.Folder();
        core::InstanceLocator::RegisterInstance<trees::TreeManager>(&_tree, false);
        core::InstanceLocator::RegisterInstance<trees::SaveLoadManager>(&_projects, false);
        // The status bar is shared by the whole process; messages left by an earlier test would
        // otherwise be found by the checks on its text.
        shell::Statusbar::Clear();
    }
    void TearDown() override {
        // The locator holds plain pointers to members of this fixture, so they are removed before
        // those members are destroyed.
        core::InstanceLocator::ClearAll();
        shell::Statusbar::Clear();
    }
    std::string Base() const { return _server.Base(); }
    std::string Requests() const { return _server.Requests(); }
    std::string Python(const std::string& script, const fs::path& argument) {
        // The stream is a temporary, so the script is flushed and closed at the end of this
        // statement, before Python reads it.
        std::ofstream(_dir / "check.py") << script;
        int status = 0;
        std::string output = testing::RunCommand(
            "/usr/bin/python3 '" + (_dir / "check.py").string() + "' '" + argument.string() + "'", status);
        // The prefix makes a crashed script fail the comparison and puts its output into the
        // test's message.
        return status == 0 ? output : "failed: " + output;
    }

    // The functions capture the fixture, so a manager built from them must not outlive it; each
    // test keeps its manager as a local.
    IsolationPlanManager::Services Services() {
        return {[this]() -> platform::IMessageBoxService* { return &_env.MessageBoxes; },
                [this] { return &_projects; }, [this] { return &_tree; }, _env.Handlers()};
    }

    testing::RequestTestEnvironment _env;
    trees::TreeManager _tree{"Plant", kinds};
    trees::SaveLoadManager _projects{_tree};
    // The process id keeps test processes running at the same time out of each other's folder.
    test::IsolationPlanServer _server{fs::temp_directory_path() /
                                      ("qzr_plans_peer_" + std::to_string(::getpid()))};
    fs::path _dir;
};

// Follows a plan from local creation through upload to the saved state, then checks that a second
// save sends nothing.
TEST_F(IsolationPlanManagerPeerTest, ACreatedPlanIsUploadedAsTheMultipartFileQzrfAndMarkedSaved) {
    IsolationPlanManager plans(Services());
    ASSERT_TRUE(plans.SetApiCredentials(Base(), "secret-token", "key-7"));
    auto plan = plans.CreatePlan("plan-42", "Pump P-101 shutdown");
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->Parent(), _tree.DocumentRoot());
    EXPECT_TRUE(plan->IsLocked());
    EXPECT_EQ(plan->ZidIraduId, "plan-42");
    EXPECT_EQ(plans.Plan("PLAN-42"), plan) << "identifiers ignore case";
    EXPECT_EQ(Requests(), "") << "creating a plan sends nothing";
    // A child object, to show below that the upload carries the whole subtree and not just the
    // plan.
    auto notes = trees::MakeChild<trees::FolderObject>("Valve notes", plan);
    plan->SetPendingChanges(true);
    EXPECT_TRUE(IsolationPlanManager::IsChanged(*plan));

    std::optional<trees::UploadReport> report;
    core::ExecutionController::StartStepRoutine(
        plans.SaveAllOutstanding([&](const trees::UploadReport& r) { report = r; }));
    // `report` is filled by the `finished` callback, so a value means that every started upload
    // has ended.
    ASSERT_TRUE(_env.RunUntil([&] { return report.has_value(); }));
    EXPECT_EQ(report->Started, 1);
    EXPECT_EQ(report->Done, 1);
    EXPECT_FALSE(report->HasError);
    // One PUT for plan and child together: the child travels inside the plan's container.
    EXPECT_EQ(Requests(), "PUT /api/QZR/Container/plan-42\n");
    EXPECT_FALSE(IsolationPlanManager::IsChanged(*plan));
    const auto shown = shell::Statusbar::GetMessages(false);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Saved isolationplan: Pump P-101 shutdown"), shown.end());

    // Python's zipfile opens the stored upload, so the container is checked by a reader that
    // shares no code with the one that wrote it. The child is a zip within the zip, hence the
    // BytesIO.
    const std::string read = Python(
        "import sys, zipfile, io, json\n"
        "z = zipfile.ZipFile(sys.argv[1])\n"
        "info = json.loads(z.read('info.json'))\n"
        "content = json.loads(z.read('content.json'))\n"
        "print(info['FeatureType'], info['MajorVersion'], info['MinorVersion'], info['Name'])\n"
        "print(list(content.keys()), content['Identifier'] == info['Identifier'])\n"
        "n = zipfile.ZipFile(io.BytesIO(z.read('containers/Valve notes')))\n"
        "print(json.loads(n.read('info.json'))['Name'])\n",
        _dir / "plan-42.upload");
    EXPECT_EQ(read, "24 1 0 Pump P-101 shutdown\n['Name', 'Version', 'Identifier'] True\nValve notes\n");

    // Nothing changed since: nothing is sent.
    report.reset();
    core::ExecutionController::StartStepRoutine(
        plans.SaveAllOutstanding([&](const trees::UploadReport& r) { report = r; }));
    // The callback comes even with nothing to send, so this wait ends.
    ASSERT_TRUE(_env.RunUntil([&] { return report.has_value(); }));
    EXPECT_EQ(report->Started, 0);
    EXPECT_EQ(Requests(), "PUT /api/QZR/Container/plan-42\n");
}

// Covers the server's view of one session: lock, fetch, unlock, in that order and once each.
TEST_F(IsolationPlanManagerPeerTest, APlanOpenedFromTheServerIsLockedFetchedAndUnlockedAtQuit) {
    // The server's copy of a plan, as our client would have uploaded it.
    const trees::IsolationPlan stored("Line 20 isolation");
    std::vector<std::uint8_t> bytes;
    stored.ToPersistence().ToContainer()->Serialize(bytes);
    // Binary mode keeps the container's bytes unaltered, and the temporary stream closes the file
    // before the server is asked for it.
    std::ofstream(_dir / "p7.container", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    IsolationPlanManager plans(Services());
    ASSERT_TRUE(plans.SetApiCredentials(Base(), "secret-token", "key-7"));
    std::optional<bool> opened;
    core::ExecutionController::StartStepRoutine(plans.OpenPlan("p7", [&](bool ok) { opened = ok; }));
    ASSERT_TRUE(_env.RunUntil([&] { return opened.has_value(); }));
    ASSERT_TRUE(*opened);
    auto plan = plans.Plan("p7");
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->Name(), "Line 20 isolation");
    // The identifier matches the stored plan's, so the plan really came from the fetched container
    // and wasn't made anew.
    EXPECT_EQ(plan->IsolationPlan->Identifier(), stored.Identifier());
    EXPECT_EQ(plan->ZidIraduId, "p7");
    EXPECT_EQ(Requests(), "GET /api/QZR/Lock/p7\nGET /api/QZR/Container/p7\n");

    bool quit = false;
    // Wrapped in a routine of its own because OnBeforeApplicationQuit takes no callback: `q` is
    // set once the inner routine has ended. The references stay valid because the test body waits
    // below for `quit`.
    core::ExecutionController::StartStepRoutine([](IsolationPlanManager& p, bool& q) -> core::Routine {
        core::Routine unlock = p.OnBeforeApplicationQuit();
        co_yield std::move(unlock);
        q = true;
    }(plans, quit));
    ASSERT_TRUE(_env.RunUntil([&] { return quit; }));
    EXPECT_EQ(Requests(), "GET /api/QZR/Lock/p7\nGET /api/QZR/Container/p7\nGET /api/QZR/Unlock/p7\n");
}

// A token the server doesn't accept is tried on both paths: opening, which reports in a message
// box, and saving, which reports on the status bar.
TEST_F(IsolationPlanManagerPeerTest, AWrongTokenIsUnauthorizedAndAFailedUploadKeepsThePlanChanged) {
    IsolationPlanManager plans(Services());
    ASSERT_TRUE(plans.SetApiCredentials(Base(), "other-token", "key-7"));
    std::optional<bool> opened;
    core::ExecutionController::StartStepRoutine(plans.OpenPlan("p9", [&](bool ok) { opened = ok; }));
    ASSERT_TRUE(_env.RunUntil([&] { return opened.has_value(); }));
    EXPECT_FALSE(*opened);
    EXPECT_EQ(Requests(), "GET /api/QZR/Lock/p9\n") << "no container is asked for after a refused lock";
    ASSERT_FALSE(_env.MessageBoxes.Errors.empty());
    // This is the 401 branch of GetRequest, with the server's address put in front by ShowError.
    EXPECT_EQ(_env.MessageBoxes.Errors.back(), "[" + Base() + "]: Unauthorized");

    // Creating needs no server, so there is a plan to upload even though the lock was refused.
    auto plan = plans.CreatePlan("p9", "Tank T-3");
    plan->SetPendingChanges(true);
    bool done = false;
    bool failed = false;
    plans.StartSaveOnServer(
        plan, [&] { done = true; }, [&] { failed = true; });
    // Waiting for `done` is enough to judge `failed` too, since the error callback runs first.
    ASSERT_TRUE(_env.RunUntil([&] { return done; }));
    EXPECT_TRUE(failed);
    EXPECT_TRUE(IsolationPlanManager::IsChanged(*plan));
    const auto shown = shell::Statusbar::GetMessages(false);
    ASSERT_FALSE(shown.empty());
    // rfind with position 0 matches only at the start of the text. The reason that follows the
    // prefix is left open.
    EXPECT_EQ(shown.back().rfind("Error while saving isolationplan: Tank T-3 - ", 0), 0U) << shown.back();
}

// No services are needed, as both checks decide on the text alone and nothing is sent.
TEST(IsolationPlanManagerTest, RefusesServersAndIdentifiersThatWouldLeakTheTokenOrBendTheAddress) {
    IsolationPlanManager plans(IsolationPlanManager::Services{});
    EXPECT_FALSE(plans.SetApiCredentials("http://plans.example.com", "t", "k"));
    // The refused address was not stored, so no later request could go to it.
    EXPECT_FALSE(plans.BaseUrl().has_value());
    EXPECT_TRUE(plans.SetApiCredentials("https://plans.example.com/", "t", "k"));
    // ".." consists of allowed characters and is refused by name, while "%2e%2e", the same dots
    // percent-encoded, fails on the "%".
    for (const char* id : {"", "..", "a/b", "a?b", "a b", "%2e%2e"}) {
        EXPECT_FALSE(IsolationPlanManager::IsValidPlanId(id)) << id;
    }
    // "A.b_c" shows that a dot inside a longer identifier is accepted.
    for (const char* id : {"42", "plan-7", "A.b_c"}) {
        EXPECT_TRUE(IsolationPlanManager::IsValidPlanId(id)) << id;
    }
}

}  // namespace
}  // namespace qzr::tools
