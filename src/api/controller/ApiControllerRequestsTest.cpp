// The API controller's requests: the workflow login, ticket numbers, refusals and failures with one
// result each, batches that wait for the model, several clients served in turn, the start screen's and
// the command line's model, a hosting page's commands and queries, and scanned codes with the rights of a
// link.

#include "api/controller/ApiControllerTestSupport.h"

namespace qzr::api {
namespace {

using namespace api_controller_test;

TEST_F(ApiControllerTest, AWorkflowLoginRunsOnceAndAnotherServerStopsTheRequest) {
    core::GuiStateHandler state;
    const std::string login = R"("CommandParameters":["https://id.example","https://tickets.example"]})";
    // Not connected: the panel logs in, and the object tree panel shows.
    auto handler = Send(R"({"Command":"TavLogin","RequestId":1,)" + login);
    ASSERT_TRUE(RunUntilResults(*handler, 1));
    EXPECT_EQ(handler->Results().front().Type, ErrorType::Success);
    EXPECT_EQ(viewer.Done, std::vector<std::string>{"login https://id.example https://tickets.example"});
    EXPECT_TRUE(state.GetValue<bool>(core::ConfigKey::TreePanelShown));
    // Connected to that server: no answer of its own, and the link's next command runs. To another
    // server: the box, and nothing after it runs.
    viewer.Workflow = IViewerCommands::WorkflowConnection{"https://id.example", "https://tickets.example"};
    for (const auto& [server, results, done] : {
             std::tuple{"https://tickets.example", 1U, std::vector<std::string>{}},
             std::tuple{"https://other.example", 0U,
                        std::vector<std::string>{"box Targeting different WorkFlowSystem"}},
         }) {
        viewer.Done.clear();
        auto recorder = std::make_shared<RecordingHandler>();
        auto batch = ApiController::ParseCommandBatch("CMD!GetCameraView", CommandSource::Tcp);
        batch->RequestId = 9;
        auto tavLogin = std::make_shared<ApiCommand>(CommandType::TavLogin, batch.get());
        tavLogin->Parameters = {std::string("https://id.example"), std::string(server)};
        batch->CommandQueue.push_front(tavLogin);
        controller.Server_OnApiMessage(ApiEventAgs(batch, recorder));
        const auto marker = Send(R"({"Command":"GetCameraView","RequestId":10})");
        ASSERT_TRUE(RunUntilResults(*marker, 1));
        EXPECT_EQ(recorder->Results().size(), results) << server;
        EXPECT_EQ(viewer.Done, done) << server;
    }
}

TEST_F(ApiControllerTest, ATicketIdThatIsNoNumberOpensTicketZero) {
    for (const auto& [parameters, done, logged] : {
             std::tuple{R"(["12","7"])", "ticket 12 7", "TavOpenFolder: 12/7"},
             std::tuple{R"(["twelve"])", "ticket 0", "TavOpenFolder: 0/"},
             std::tuple{R"(["3","x"])", "ticket 3", "TavOpenFolder: 3/"},
         }) {
        viewer.Done.clear();
        const auto handler =
            Send(std::string(R"({"Command":"TavOpenTicket","RequestId":3,"CommandParameters":)") +
                 parameters + "}");
        ASSERT_TRUE(RunUntilResults(*handler, 1)) << parameters;
        EXPECT_EQ(handler->Results().front().Type, ErrorType::Success) << parameters;
        EXPECT_EQ(viewer.Done, std::vector<std::string>{done});
        EXPECT_TRUE(log->Contains(logged)) << parameters;
    }
}

TEST_F(ApiControllerTest, RefusalsAndFailuresEachGetOneResult) {
    viewer.Pose.reset();  // GetCameraView fails: no camera
    struct Case {
        std::string Json;
        ErrorType Type;
        std::string Message;
    };
    const std::vector<Case> cases{
        {R"({"Command":"Unknown","RequestId":1,"CommandParameters":[]})", ErrorType::InvalidCommand,
         "Invalid command"},
        {R"({"Command":"Highlight","Target":10,"RequestId":2,"CommandParameters":[]})",
         ErrorType::InvalidCommand, "Command not supported for SorviPid"},
        {R"({"Command":"GetCameraView","RequestId":3,"CommandParameters":[]})", ErrorType::GeneralError,
         "There is no main camera"},
        {R"({"Command":"GetCameraView","Model":"/models/B","RequestId":4,"CommandParameters":[]})",
         ErrorType::InvalidModelPath, "Invalid model path"},
        {R"({"Command":"QuitApplication","Source":3,"RequestId":5,"CommandParameters":[]})",
         ErrorType::InvalidCommand,
         "Command QuitApplication is not allowed from links, QR codes or the command file"},
        {R"({"Command":"Fit","RequestId":6,"CommandParameters":["x"]})", ErrorType::ParserError,
         "Expected a boolean (true, false), got: x"},
    };
    for (const Case& c : cases) {
        const auto handler = Send(c.Json);
        ASSERT_TRUE(RunUntilResults(*handler, 1)) << c.Json;
        // A model other than the loaded one also fails its LoadModel on the priority executor.
        ASSERT_TRUE(frames.RunUntil(
            [&] {
                const auto results = handler->Results();
                return std::any_of(results.begin(), results.end(),
                                   [&](const Result& r) { return r.Type == c.Type; });
            },
            100))
            << c.Json << ": " << handler->Results().back().Message.value_or("");
        for (const Result& result : handler->Results()) {
            if (result.Type == c.Type) {
                EXPECT_EQ(result.Message, c.Message) << c.Json;
            }
        }
    }
}

TEST_F(ApiControllerTest, DefaultBatchesWaitForTheModelWhilePriorityBatchesRun) {
    viewer.ConfigLoaded = false;
    const auto waiting = Send(R"({"Command":"GetCameraView","RequestId":1,"CommandParameters":[]})");
    const auto priority = Send(R"({"Command":"LoadModel","RequestId":2,"CommandParameters":[]})");
    ASSERT_TRUE(RunUntilResults(*priority, 1));
    ASSERT_TRUE(RunUntilTheConfigurationWasAsked());
    EXPECT_TRUE(waiting->Results().empty());
    ASSERT_EQ(priority->Results().size(), 1U) << "LoadModel is refused from outside at once";
    EXPECT_EQ(priority->Results()[0].Type, ErrorType::ParserError);
    viewer.ConfigLoaded = true;
    EXPECT_TRUE(RunUntilResults(*waiting, 1));
}

TEST_F(ApiControllerTest, TwoDefaultRequestsRunOneAfterTheOther) {
    viewer.Hits["Name=A&CMD!Select&CMD!Fit"] = {ElementIdentifier{}};
    const auto first = std::make_shared<RecordingHandler>();
    const auto second = std::make_shared<RecordingHandler>();
    controller.Server_OnApiMessage(ApiEventAgs(
        ApiController::ParseCommandBatch("Name=A&CMD!Select&CMD!Fit", CommandSource::Tcp), first));
    controller.Server_OnApiMessage(ApiEventAgs(
        ApiController::ParseCommandBatch("Name=A&CMD!ClearSelection", CommandSource::Tcp), second));
    ASSERT_TRUE(RunUntilResults(*second, 1));
    EXPECT_EQ(viewer.Done,
              (std::vector<std::string>{"search Name=A&CMD!Select&CMD!Fit", "select 1", "fit 1", "clear"}));
}

TEST_F(ApiControllerTest, OnTheStartScreenALinksModelOpensThenItsCommandsRun) {
    viewer.Model.clear();
    viewer.ConfigLoaded = false;
    viewer.Hits["Name=P-1"] = {ElementIdentifier{}};
    controller.SetInitialQuery(std::string("/models/B?Name=P-1"));
    ASSERT_TRUE(frames.RunUntil([&] { return !viewer.Done.empty(); }, 50));
    EXPECT_EQ(viewer.Done.front(), "open /models/B (link)");
    ASSERT_TRUE(RunUntilTheConfigurationWasAsked());
    EXPECT_EQ(viewer.Done.size(), 1U) << "the rest waits for the model's configuration";
    viewer.ConfigLoaded = true;
    ASSERT_TRUE(frames.RunUntil([&] { return viewer.Done.size() >= 4; }, 50));
    EXPECT_EQ(viewer.Done,
              (std::vector<std::string>{"open /models/B (link)", "search Name=P-1", "select 1", "fit 1"}));
}

// A client that queues many requests holds up another by one request, not by all of its own: the batches
// of the receivers are served in turn, each receiver's in the order they came.
TEST_F(ApiControllerTest, TheRequestsOfSeveralClientsAreServedInTurn) {
    const auto flood = std::make_shared<RecordingHandler>();
    for (int id = 1; id <= 200; ++id) {
        controller.ExecuteCommandFromWebClient(
            R"({"Command":"GetCameraView","CommandParameters":[],"RequestId":)" + std::to_string(id) + "}",
            flood);
    }
    const auto other = Send(R"({"Command":"GetCameraView","CommandParameters":[],"RequestId":7})");
    std::size_t floodAnswered = 0;
    ASSERT_TRUE(frames.RunUntil(
        [&] {
            const std::size_t before = flood->Results().size();
            if (other->Results().empty()) {
                return false;
            }
            floodAnswered = before;
            return true;
        },
        400));
    EXPECT_LE(floodAnswered, 2U);
    ASSERT_TRUE(frames.RunUntil([&] { return flood->Results().size() >= 200; }, 400));
    const auto results = flood->Results();
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].RequestId, static_cast<std::int64_t>(i + 1));
    }
}

// The model the program's command line names is the user's own choice: it opens without a link's question.
TEST_F(ApiControllerTest, TheCommandLinesModelOpensFromTheStartScreenWithoutAsking) {
    viewer.Model.clear();
    viewer.ConfigLoaded = false;
    controller.SetInitialQuery(std::string("/models/B"), true);
    ASSERT_TRUE(frames.RunUntil([&] { return !viewer.Done.empty(); }, 50));
    EXPECT_EQ(viewer.Done, std::vector<std::string>{"open /models/B"});
}

// A hosting page as the controller calls it: the function names and arguments it got.
class RecordingPage final : public IHostingPage {
public:
    void Call(std::string_view functionName, const core::OrderedJson& arguments) override {
        Calls.emplace_back(std::string(functionName), arguments);
    }
    void Eval(std::string_view script) override { Scripts.emplace_back(script); }
    std::vector<std::pair<std::string, core::OrderedJson>> Calls;
    std::vector<std::string> Scripts;
};

TEST_F(ApiControllerTest, AHostingPagesCommandsAnswerThroughItsResultFunction) {
    auto page = std::make_shared<RecordingPage>();
    controller.SetHostingPage(page);
    controller.ExecuteCommandWebGL(R"({"Command": "GetCameraView", "RequestId": 7})");
    controller.ExecuteCommandWebGL("{not json");
    // The model of the viewer has finished loading: that is announced by a call without arguments.
    ASSERT_TRUE(frames.RunUntil([&] { return page->Calls.size() >= 3; }, 50));
    const auto ready = std::erase_if(page->Calls, [](const auto& call) {
        return call.first == ApiController::ReadyFunction && call.second == core::OrderedJson::array();
    });
    EXPECT_EQ(ready, 1U);
    ASSERT_EQ(page->Calls.size(), 2U);
    // The parse failure is answered at once; the command once it has run.
    const auto& [failedName, failed] = page->Calls[0];
    EXPECT_EQ(failedName, WebGlCallbackHandler::ResultFunction);
    EXPECT_EQ(failed.at(0), -1);
    EXPECT_EQ(core::OrderedJson::parse(failed.at(1).get<std::string>()).at("ErrorCode"), 3);
    const auto& [name, arguments] = page->Calls[1];
    EXPECT_EQ(name, "OnApiResult");
    ASSERT_EQ(arguments.size(), 2U);
    EXPECT_EQ(arguments.at(0), 7);
    const auto result = core::OrderedJson::parse(arguments.at(1).get<std::string>());
    EXPECT_EQ(result.at("ErrorCode"), 0);
    EXPECT_EQ(result.at("RequestId"), 7);
    EXPECT_TRUE(result.at("ResultData").contains("CameraView"));
    controller.ExternalEval("ready()");
    EXPECT_EQ(page->Scripts, std::vector<std::string>{"ready()"});
}

TEST_F(ApiControllerTest, AHostingPagesQueryRunsWithTheRightsOfALink) {
    viewer.Hits["Name=P-1"] = {ElementIdentifier{}};
    controller.ExecuteQueryWebGL("P-1");
    ASSERT_TRUE(frames.RunUntil([&] { return viewer.Done.size() >= 4; }, 50));
    EXPECT_EQ(viewer.Done,
              (std::vector<std::string>{"search Name=P-1", "select 1", "fit 1", "fall back to P-1"}));
    viewer.Done.clear();
    controller.ExecuteQueryWebGL("CMD!ExportPackageFile=/tmp/x.qzrf&CMD!ClearSelection");
    ASSERT_TRUE(frames.RunUntil([&] { return !viewer.Done.empty(); }, 50));
    EXPECT_EQ(viewer.Done, std::vector<std::string>{"clear"});
    EXPECT_TRUE(log->Contains("Command ExportPackageFile is not allowed from links"));
    controller.ExecuteQueryWebGL("CMD!NoSuchCommand");
    EXPECT_TRUE(log->Contains("The web page's query cannot be read: CMD!NoSuchCommand"));
}

TEST_F(ApiControllerTest, AScannedTextRunsAsALinkOrAsTheQueryOfOne) {
    const std::string loaded = core::Globals::LoadedProjectPath;
    core::Globals::LoadedProjectPath = viewer.Model;
    MobileDeeplinkHandler deeplinks(controller, {});
    viewer.Hits["Name=P-101"] = {ElementIdentifier{}};
    viewer.Hits["Tag=T-1&CMD!Select"] = {ElementIdentifier{}, ElementIdentifier{}};
    // A bare tag is the query of a link; a link, in any case of its scheme, stays one.
    for (const char* scanned :
         {"P-101", "qzrapi://?Tag=T-1&CMD!Select", "QZRAPI:?Tag=T-1&CMD!Select", "?Tag=T-1&CMD!Select"}) {
        viewer.Done.clear();
        deeplinks.CallScanned(scanned);
        const std::vector<std::string> expected =
            std::string(scanned) == "P-101"
                ? std::vector<std::string>{"search Name=P-101", "select 1", "fit 1", "fall back to P-101"}
                : std::vector<std::string>{"search Tag=T-1&CMD!Select", "select 2"};
        // Nothing more comes after the link's last step: the next scanned code's command follows it.
        deeplinks.CallScanned("CMD!ClearSelection");
        EXPECT_TRUE(
            frames.RunUntil([&] { return !viewer.Done.empty() && viewer.Done.back() == "clear"; }, 100))
            << scanned;
        std::vector<std::string> withMarker = expected;
        withMarker.emplace_back("clear");
        EXPECT_EQ(viewer.Done, withMarker) << scanned;
    }
    core::Globals::LoadedProjectPath = loaded;
}

TEST_F(ApiControllerTest, AScannedCodeHasTheRightsOfALinkAndReachesOnlyTheLoadedModel) {
    const std::string loaded = core::Globals::LoadedProjectPath;
    core::Globals::LoadedProjectPath = viewer.Model;
    std::vector<std::string> refused;
    MobileDeeplinkHandler deeplinks(controller, [&](const std::string& text) { refused.push_back(text); });
    // A code may not write files or end the program: those commands are refused, the rest runs.
    deeplinks.CallScanned("CMD!ExportPackageFile=/tmp/qr.qzrf&CMD!ClearSelection");
    ASSERT_TRUE(frames.RunUntil([&] { return !viewer.Done.empty(); }, 50));
    EXPECT_EQ(viewer.Done, std::vector<std::string>{"clear"});
    EXPECT_TRUE(log->Contains("Command ExportPackageFile is not allowed from links"));
    // A code for another model runs nothing there.
    viewer.Done.clear();
    deeplinks.CallScanned("qzrapi:///models/Other?CMD!ClearSelection");
    // The next code, for the loaded model, runs after it.
    viewer.Hits["Name=P-7&CMD!Select"] = {ElementIdentifier{}};
    deeplinks.CallScanned("?Name=P-7&CMD!Select");
    ASSERT_TRUE(frames.RunUntil([&] { return viewer.Done.size() >= 2; }, 100));
    EXPECT_EQ(viewer.Done, (std::vector<std::string>{"search Name=P-7&CMD!Select", "select 1"}));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].find("Invalid Target for API-Call."), std::string::npos) << refused[0];
    core::Globals::LoadedProjectPath = loaded;
}

}  // namespace
}  // namespace qzr::api
