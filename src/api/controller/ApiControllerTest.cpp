#include "api/controller/ApiController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <tuple>

#include "api/links/MobileDeeplinkHandler.h"
#include "core/jobs/ExecutionController.h"
#include "core/json/OrderedJson.h"
#include "core/services/Globals.h"
#include "core/state/GuiStateHandler.h"
#include "core/text/Format.h"
#include "testing/core/CapturingLogger.h"
#include "testing/core/FrameDriver.h"

namespace qzr::api {
namespace {

// The viewer as the executors see it: a model path, a condition search that finds what the test says, and
// a record of what the commands did.
class FakeViewer final : public IViewerCommands {
public:
    bool ConfigLoaded = true;
    std::string Model = "/models/A";
    std::map<std::string, std::vector<ElementIdentifier>> Hits;
    std::vector<std::string> Done;
    std::optional<CameraPose> Pose = CameraPose{};

    bool DefaultConfigLoaded() const override { return ConfigLoaded; }
    std::string LoadedModelPath() const override { return Model; }
    bool OpenModel(const std::string& path, bool fromLink) override {
        Done.push_back("open " + path + (fromLink ? " (link)" : ""));
        Model = path;
        return true;
    }
    core::Routine FindElements(std::string condition, model::AttributeSource, bool unite,
                               std::function<void(std::vector<ElementIdentifier>)> onFound) override {
        Done.push_back("search " + condition + (unite ? " (or)" : ""));
        co_yield nullptr;  // a search takes frames
        onFound(Hits[condition]);
    }
    void Select(const std::vector<ElementIdentifier>& elements, bool add) override {
        Done.push_back("select " + std::to_string(elements.size()) + (add ? " add" : ""));
    }
    void ClearSelection() override { Done.push_back("clear"); }
    void SearchFallback(const std::string& text, bool search) override {
        Done.push_back("fall back to " + text + (search ? " (search)" : ""));
    }
    void Fit(const std::vector<ElementIdentifier>& elements, bool) override {
        Done.push_back("fit " + std::to_string(elements.size()));
    }
    void Highlight(const std::vector<ElementIdentifier>& elements) override {
        Done.push_back("highlight " + std::to_string(elements.size()));
    }
    void ClearHighlight() override { Done.push_back("no highlight"); }
    void SetFilledColor(const std::vector<ElementIdentifier>& elements,
                        const std::optional<math::types::Color32>& color) override {
        Done.push_back("colour " + std::to_string(elements.size()) +
                       (color ? " " + std::to_string(color->r) + "," + std::to_string(color->g) + "," +
                                    std::to_string(color->b) + "," + std::to_string(color->a)
                              : " none"));
    }
    void SetVisibility(const std::vector<ElementIdentifier>& elements, bool visible) override {
        Done.push_back((visible ? "show " : "hide ") + std::to_string(elements.size()));
    }
    void ShowOnly(const std::vector<ElementIdentifier>& elements) override {
        Done.push_back("only " + std::to_string(elements.size()));
    }
    std::vector<Aspect> Aspects() const override { return AspectTable; }
    void SetAspectState(std::int32_t aspect, bool enabled) override {
        for (Aspect& entry : AspectTable) {
            if (entry.Number == aspect) {
                entry.Enabled = enabled;
            }
        }
    }
    void ClipToElements(const std::vector<ElementIdentifier>& elements, bool selection) override {
        Done.push_back((selection ? "sorvi clip " : "volume clip ") + std::to_string(elements.size()));
        ClipMode = selection ? "Sorvi" : "Volume";
    }
    void SetClippingOffset(bool, float offset) override {
        if (offset < 0) {
            throw std::runtime_error("no negative offset");
        }
        Done.push_back("offset " + std::to_string(offset));
    }
    void ClearClipping() override {
        Done.push_back("no clipping");
        ClipMode = "None";
    }
    Clipping ActiveClipping() const override { return Clipping{ClipMode, {}}; }
    void SetClipPlanes(double nearDistance, double farDistance) override {
        Done.push_back("planes " + std::to_string(nearDistance) + " " + std::to_string(farDistance));
    }
    std::string ClipMode = "None";
    std::vector<Aspect> AspectTable{{3, "Piping", true}, {1, "Equipment", true}, {2, "Structure", true}};

    // The model's attribute names (none: not loaded yet) and values, and each element's uid from its index.
    std::optional<std::vector<std::string>> Names = std::vector<std::string>{"Name", "Tag", "Service"};
    AttributeValues Values{{"Name", "V-101"}, {"Tag", "V-101"}, {"Service", std::nullopt}, {"Extra", "x"}};
    std::optional<std::vector<std::string>> AttributeNames(model::AttributeSource) const override {
        return Names;
    }
    std::vector<core::Guid> Uids(const std::vector<ElementIdentifier>& elements) const override {
        std::vector<core::Guid> uids;
        for (const ElementIdentifier& id : elements) {
            uids.push_back(
                core::Guid::Parse("00000000-0000-0000-0000-00000000000" + std::to_string(id.Id())));
        }
        return uids;
    }
    core::Routine LoadAttributes(
        std::vector<ElementIdentifier> elements, model::AttributeSource,
        std::function<void(std::vector<std::pair<core::Guid, AttributeValues>>)> onLoaded) override {
        Done.push_back("load " + std::to_string(elements.size()));
        co_yield nullptr;  // loading takes frames
        std::vector<std::pair<core::Guid, AttributeValues>> loaded;
        for (const core::Guid& uid : Uids(elements)) {
            loaded.emplace_back(uid, Values);
        }
        onLoaded(std::move(loaded));
    }
    std::vector<ObjectColors> Colors(const std::vector<ElementIdentifier>& elements) const override {
        std::vector<ObjectColors> colors;
        for (const core::Guid& uid : Uids(elements)) {
            // Two parts of one aspect, its name spelt two ways: the later part's colour counts.
            colors.push_back(
                ObjectColors{uid,
                             {{"Piping", math::types::Color32(1, 2, 3, 255)},
                              {"piping", math::types::Color32(170, 187, 204, 255)},
                              {"Structure", math::types::Color32(0, 0, 0, 0)}},
                             uid == Uids({ElementIdentifier{2, model::elements::ElementSource::ThreeD}})[0]
                                 ? std::optional(math::types::Color32(255, 0, 255, 128))
                                 : std::nullopt});
        }
        return colors;
    }

    std::optional<CameraPose> Camera() const override { return Pose; }
    void SetCamera(const CameraPose& pose) override {
        Pose = pose;
        Done.push_back("camera");
    }
    void CreateIsolationPlan(const std::string& id, const std::string& name) override {
        Done.push_back("create plan " + id + " " + name);
    }
    void OpenIsolationPlan(const std::string& id) override { Done.push_back("open plan " + id); }
    std::optional<WorkflowConnection> ConnectedWorkflow() const override { return Workflow; }
    core::Routine LoginToWorkflow(std::string authority, std::string connection) override {
        Done.push_back("login " + authority + " " + connection);
        co_return;
    }
    core::Routine OpenWorkflowTicket(std::int32_t ticketId, std::optional<std::int32_t> folderId) override {
        Done.push_back("ticket " + std::to_string(ticketId) +
                       (folderId ? " " + std::to_string(*folderId) : ""));
        co_return;
    }
    void ShowErrorBox(const std::string& text, const std::string&) override { Done.push_back("box " + text); }
    void SetSiteCameraView(const SiteCameraView& v) override {
        Done.push_back(core::Format("camera {0} view {1} at {2} {3} {4} turned {5} {6} {7}", v.CameraId,
                                    v.FieldOfView, v.X, v.Y, v.Z, v.RotationX, v.RotationY, v.RotationZ));
    }
    core::Routine OverlaySiteCameraImage(SiteCameraOverlay o) override {
        co_yield nullptr;  // the picture takes frames to come
        if (OverlayFailure) {
            throw std::runtime_error(*OverlayFailure);
        }
        Done.push_back(core::Format("overlay {0} view {1} at {2} {3} {4} turned {5} {6} {7}{8}", o.Address,
                                    o.FieldOfView, o.X, o.Y, o.Z, o.RotationX, o.RotationY, o.RotationZ,
                                    o.KeepCameraOrientation ? " keeping the camera's rotation" : ""));
    }
    void ReleaseSiteCameraImage() override { Done.push_back("release"); }
    void SetSiteCameraImageOpacity(double opacity) override {
        Done.push_back(core::Format("opacity {0}", opacity));
    }

    std::optional<WorkflowConnection> Workflow;
    std::optional<std::string> OverlayFailure;
};

struct Result {
    ErrorType Type;
    std::optional<std::string> Message;
    std::int64_t RequestId;
    std::optional<core::OrderedJson> Data;
};

class RecordingHandler final : public ICallbackHandler {
public:
    bool ResultCallback(ErrorType type, const std::optional<std::string>& message, std::int64_t requestId,
                        const core::OrderedJson* data, bool) override {
        const std::lock_guard lock(_lock);
        _results.push_back(Result{type, message, requestId, data ? std::optional(*data) : std::nullopt});
        return true;
    }
    std::vector<Result> Results() const {
        const std::lock_guard lock(_lock);
        return _results;
    }

private:
    mutable std::mutex _lock;
    std::vector<Result> _results;
};

class ApiControllerTest : public ::testing::Test {
protected:
    ApiControllerTest() : frames(jobs) { controller.Start(); }

    std::shared_ptr<RecordingHandler> Send(const std::string& json) {
        auto handler = std::make_shared<RecordingHandler>();
        controller.ExecuteCommandFromWebClient(json, handler);
        return handler;
    }
    bool RunUntilResults(const RecordingHandler& handler, std::size_t count) {
        return frames.RunUntil([&] { return handler.Results().size() >= count; }, 100);
    }
    // Runs one command on the objects of "Tag=V-101"; its first result (none in time), and in
    // viewer.Done what it did, the search left out.
    std::optional<Result> RunOnVessel(const std::string& command, const std::string& parameters) {
        viewer.Done.clear();
        const auto handler =
            Send(R"({"Command":")" + command + R"(","Condition":"Tag=V-101","RequestId":4,)" +
                 R"("CommandParameters":[)" + parameters + "]}");
        if (!RunUntilResults(*handler, 1)) {
            return std::nullopt;
        }
        std::erase_if(viewer.Done, [](const std::string& d) { return d.starts_with("search"); });
        return handler->Results().front();
    }

    testing::ScopedLogCapture log;
    core::ExecutionController jobs;
    testing::FrameDriver frames;
    FakeViewer viewer;
    ApiController controller{viewer};
};

TEST_F(ApiControllerTest, PriorityCommandsRunInTheirOrderAndTheRestOnTheDefaultExecutor) {
    auto batch = std::make_shared<ApiCommandBatch>(CommandSource::Tcp);
    batch->RequestId = 3;
    for (const CommandType command :
         {CommandType::Select, CommandType::SetAuthConfig, CommandType::Auth, CommandType::CacheModel}) {
        batch->Add(command);
    }
    batch->Model = "/models/A";
    controller.Server_OnApiMessage(ApiEventAgs(batch, std::make_shared<RecordingHandler>()));
    ASSERT_EQ(controller.PriorityExecutor().QueuedCount(), 1U);
    ASSERT_EQ(controller.DefaultExecutor().QueuedCount(), 1U);
    ASSERT_EQ(batch->CommandQueue.size(), 1U);
    EXPECT_EQ(batch->CommandQueue.front()->Command, CommandType::Select);
}

TEST_F(ApiControllerTest, AModelNamedByALinkIsLoadedFirstThenItsCommandsRun) {
    viewer.Hits["Name=P-101"] = {ElementIdentifier{}};
    controller.SetInitialQuery(std::string("/models/A?Name=P-101"));
    ASSERT_TRUE(frames.RunUntil([&] { return viewer.Done.size() >= 3; }, 50));
    EXPECT_EQ(viewer.Done, (std::vector<std::string>{"search Name=P-101", "select 1", "fit 1"}));
}

TEST_F(ApiControllerTest, ARequestIsAnsweredWithItsRequestIdAndCameraView) {
    const auto handler = Send(R"({"Command":"GetCameraView","RequestId":11,"CommandParameters":[]})");
    ASSERT_TRUE(RunUntilResults(*handler, 1));
    const Result result = handler->Results().front();
    EXPECT_EQ(result.Type, ErrorType::Success);
    EXPECT_EQ(result.Message, "OK");
    EXPECT_EQ(result.RequestId, 11);
    ASSERT_TRUE(result.Data);
    EXPECT_TRUE(result.Data->at("CameraView").contains("Position"));
    EXPECT_TRUE(result.Data->at("CameraView").contains("Rotation"));
}

TEST_F(ApiControllerTest, ASetCameraViewIsReadBackAsTheSameView) {
    const auto set = Send(
        R"({"Command":"SetCameraView","RequestId":1,"CommandParameters":["10","20","30","0","-20","90"]})");
    ASSERT_TRUE(RunUntilResults(*set, 1));
    EXPECT_EQ(set->Results().front().Type, ErrorType::Success);
    const auto get = Send(R"({"Command":"GetCameraView","RequestId":2,"CommandParameters":[]})");
    ASSERT_TRUE(RunUntilResults(*get, 1));
    const auto view = get->Results().front().Data->at("CameraView");
    EXPECT_NEAR(view["Position"]["X"].get<double>(), 10.0, 1e-4);
    EXPECT_NEAR(view["Position"]["Y"].get<double>(), 20.0, 1e-4);
    EXPECT_NEAR(view["Position"]["Z"].get<double>(), 30.0, 1e-4);
    // Angles read back name the same orientation, within a whole turn.
    EXPECT_NEAR(std::fmod(view["Rotation"]["Y"].get<double>() + 360.0, 360.0), 340.0, 1e-3);
    EXPECT_NEAR(std::fmod(view["Rotation"]["Z"].get<double>() + 360.0, 360.0), 90.0, 1e-3);
}

TEST_F(ApiControllerTest, ColourVisibilityAndAspectCommandsDriveTheViewer) {
    viewer.Hits["Tag=V-101"] = {ElementIdentifier{1, model::elements::ElementSource::ThreeD},
                                ElementIdentifier{2, model::elements::ElementSource::ThreeD}};
    struct Case {
        std::string Command;
        std::string Parameters;
        std::vector<std::string> Done;
        std::string VisibleAspects;  // the aspects shown afterwards
        ErrorType Type = ErrorType::Success;
        std::string Message = "OK";
    };
    const std::vector<Case> cases{
        {"Select", "", {"select 2"}, "Piping,Equipment,Structure"},
        {"Select", R"("true")", {"select 2 add"}, "Piping,Equipment,Structure"},
        {"Fit", R"("false")", {"fit 2"}, "Piping,Equipment,Structure"},
        {"Highlight", "", {"highlight 2"}, "Piping,Equipment,Structure"},
        {"ClearHighlight", "", {"no highlight"}, "Piping,Equipment,Structure"},
        {"Color", R"("FF000080")", {"colour 2 255,0,0,128"}, "Piping,Equipment,Structure"},
        {"Color", R"("00ff00")", {"colour 2 0,255,0,255"}, "Piping,Equipment,Structure"},
        {"ClearColor", "", {"colour 2 none"}, "Piping,Equipment,Structure"},
        {"SetVisibility", R"("false")", {"hide 2"}, "Piping,Equipment,Structure"},
        {"ShowOnly", "", {"only 2"}, "Piping,Equipment,Structure"},
        {"SetVisibleAspects", R"("structure","PIPING")", {}, "Piping,Structure"},
        // An unknown name changes no aspect.
        {"SetVisibleAspects",
         R"("Equipment","Wiring")",
         {},
         "Piping,Structure",
         ErrorType::GeneralError,
         "Unknown attribute 'Wiring'"},
        {"SetVisibleAspects", "", {}, ""},
    };
    for (const Case& c : cases) {
        const auto result = RunOnVessel(c.Command, c.Parameters);
        ASSERT_TRUE(result) << c.Command;
        EXPECT_EQ(std::pair(result->Type, result->Message.value_or("")), std::pair(c.Type, c.Message))
            << c.Command << " " << c.Parameters;
        EXPECT_EQ(viewer.Done, c.Done) << c.Command << " " << c.Parameters;
        const auto get = Send(R"({"Command":"GetVisibleAspects","RequestId":5,"CommandParameters":[]})");
        ASSERT_TRUE(RunUntilResults(*get, 1));
        const std::optional<core::OrderedJson> data = get->Results().front().Data;
        ASSERT_TRUE(data);
        std::string shown;
        for (const auto& name : data->at("VisibleAspects")) {
            shown += (shown.empty() ? "" : ",") + name.get<std::string>();
        }
        EXPECT_EQ(shown, c.VisibleAspects) << c.Command << " " << c.Parameters;
    }
}

TEST_F(ApiControllerTest, ObjectQueriesCheckTheirNamesBeforeLoadingAndReportInTheModelsSpelling) {
    viewer.Hits["Tag=V-101"] = {ElementIdentifier{1, model::elements::ElementSource::ThreeD},
                                ElementIdentifier{2, model::elements::ElementSource::ThreeD}};
    const std::string one = "00000000-0000-0000-0000-000000000001";
    const std::string two = "00000000-0000-0000-0000-000000000002";
    struct Case {
        std::string Command;
        std::string Parameters;
        bool NamesLoaded;
        std::vector<std::string> Done;
        ErrorType Type;
        std::string Message;
        std::string Data;  // the result data's JSON text
    };
    const std::string tags = R"({"Tag":"V-101","Service":null})";
    const std::vector<Case> cases{
        {"GetObjectsAttributes",
         R"("tag","SERVICE","Tag")",
         true,
         {"load 2"},
         ErrorType::Success,
         "OK",
         R"({"ObjectsAttributes":{")" + one + R"(":)" + tags + R"(,")" + two + R"(":)" + tags + "}}"},
        // Without names: every attribute the model knows, and no other the loader brings.
        {"GetObjectsAttributes",
         "",
         true,
         {"load 2"},
         ErrorType::Success,
         "OK",
         R"({"ObjectsAttributes":{")" + one + R"(":{"Name":"V-101","Tag":"V-101","Service":null},")" + two +
             R"(":{"Name":"V-101","Tag":"V-101","Service":null}}})"},
        {"GetObjectsAttributes",
         R"("Tag","Colour","Weight")",
         true,
         {},
         ErrorType::GeneralError,
         "Unknown attribute 'Colour'",
         ""},
        {"GetObjectsAttributes",
         R"("Tag")",
         false,
         {},
         ErrorType::GeneralError,
         "The attributes of the model are not loaded yet",
         ""},
        {"GetObjects",
         "",
         true,
         {},
         ErrorType::Success,
         "OK",
         R"({"Objects":[")" + one + R"(",")" + two + R"("]})"},
        {"GetObjectsColors",
         "",
         true,
         {},
         ErrorType::Success,
         "OK",
         R"({"ObjectsColors":{")" + one +
             R"(":{"Current":{"Piping":"#AABBCCFF","Structure":"#00000000"},"Default":{"Piping":"#AABBCCFF","Structure":"#00000000"}},")" +
             two +
             R"(":{"Current":{"Piping":"#FF00FF80","Structure":"#FF00FF80"},"Default":{"Piping":"#AABBCCFF","Structure":"#00000000"}}}})"},
    };
    for (const Case& c : cases) {
        viewer.Names =
            c.NamesLoaded ? std::optional(std::vector<std::string>{"Name", "Tag", "Service"}) : std::nullopt;
        const auto result = RunOnVessel(c.Command, c.Parameters);
        ASSERT_TRUE(result) << c.Command;
        EXPECT_EQ(std::pair(result->Type, result->Message.value_or("")), std::pair(c.Type, c.Message))
            << c.Command << " " << c.Parameters;
        EXPECT_EQ(viewer.Done, c.Done) << c.Command << " " << c.Parameters;
        if (!c.Data.empty()) {
            ASSERT_TRUE(result->Data) << c.Command;
            EXPECT_EQ(result->Data->dump(), c.Data) << c.Command << " " << c.Parameters;
        }
    }
}

TEST_F(ApiControllerTest, ARelayedQueryRunsLaterAsARequestOfItsOwnAndAnAuthWithoutQueryChangesNothing) {
    viewer.Hits["Name=P-101"] = {ElementIdentifier{1, model::elements::ElementSource::ThreeD}};
    const auto handler =
        Send(R"({"Command":"Relay","Condition":"Name=P-101","RequestId":8,"CommandParameters":[]})");
    ASSERT_TRUE(RunUntilResults(*handler, 1));
    EXPECT_EQ(handler->Results().front().Type, ErrorType::Success);
    // Only the relay's own result reaches its sender; the relayed request selects and fits, and its text goes
    // into the search field (no search: the query found the object).
    ASSERT_TRUE(frames.RunUntil([&] { return viewer.Done.size() >= 4; }, 100));
    EXPECT_EQ(viewer.Done,
              (std::vector<std::string>{"search Name=P-101", "select 1", "fit 1", "fall back to P-101"}));
    EXPECT_EQ(handler->Results().size(), 1U);
    const auto auth = Send(R"({"Command":"Auth","RequestId":9,"CommandParameters":[]})");
    ASSERT_TRUE(RunUntilResults(*auth, 1));
    EXPECT_EQ(std::pair(auth->Results().front().Type, auth->Results().front().Message),
              std::pair(ErrorType::Success, std::optional<std::string>("OK")));
}

TEST_F(ApiControllerTest, ClippingCommandsDriveTheViewerAndWrapOffsetFailures) {
    viewer.Hits["Tag=V-101"] = {ElementIdentifier{1, model::elements::ElementSource::ThreeD}};
    struct Case {
        std::string Command;
        std::string Parameters;
        std::vector<std::string> Done;
        std::string Message = "OK";
    };
    const std::vector<Case> cases{
        {"SorviClip", R"("1.5")", {"sorvi clip 1", "offset 1.500000"}},
        // The clipping stays; only the offset failed.
        {"VolumeClip", R"("-1")", {"volume clip 1"}, "Can't apply Value of 'VolumeClip':no negative offset"},
        {"ClearClipping", "", {"no clipping"}},
        {"ClearClipping", "", {"no clipping"}},
        {"SetClippingPlane", R"("0.5","2000")", {"planes 0.500000 2000.000000"}},
    };
    for (const Case& c : cases) {
        const auto result = RunOnVessel(c.Command, c.Parameters);
        ASSERT_TRUE(result) << c.Command;
        EXPECT_EQ(result->Message, c.Message) << c.Command;
        EXPECT_EQ(viewer.Done, c.Done) << c.Command;
    }
    EXPECT_EQ(viewer.ClipMode, "None");
}

TEST_F(ApiControllerTest, ACommandOfAnEmptyQueryIsAnsweredAndTheBatchGoesOn) {
    const auto handler = std::make_shared<RecordingHandler>();
    auto batch =
        ApiController::ParseCommandBatch("Name=NONE&CMD!Select&CMD!GetCameraView", CommandSource::Tcp);
    batch->RequestId = 8;
    controller.Server_OnApiMessage(ApiEventAgs(batch, handler));
    ASSERT_TRUE(RunUntilResults(*handler, 2));
    const auto results = handler->Results();
    EXPECT_EQ(results[0].Type, ErrorType::QueryEmptyError);
    EXPECT_EQ(results[0].Message, "No elements hit by query");
    EXPECT_EQ(results[1].Type, ErrorType::Success);
    EXPECT_EQ(results[1].RequestId, 8);
}

TEST_F(ApiControllerTest, IsolationPlanCommandsShowTheObjectTreePanelWhereThePlanAppears) {
    core::GuiStateHandler state;
    for (const auto& [json, done] : {
             std::pair{R"({"Command":"ZidIraduOpenIsolationPlan","RequestId":1,"CommandParameters":["P-1"]})",
                       "open plan P-1"},
             std::pair{R"({"Command":"ZidIraduCreateIsolationPlan","RequestId":2,)"
                       R"("CommandParameters":["P-2","Plan two"]})",
                       "create plan P-2 Plan two"},
         }) {
        state.Set(core::ConfigKey::TreePanelShown, false);
        viewer.Done.clear();
        const auto handler = Send(json);
        ASSERT_TRUE(RunUntilResults(*handler, 1)) << json;
        EXPECT_EQ(handler->Results().front().Type, ErrorType::Success) << json;
        EXPECT_EQ(viewer.Done, std::vector<std::string>{done});
        EXPECT_TRUE(state.GetValue<bool>(core::ConfigKey::TreePanelShown)) << json;
    }
}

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

TEST_F(ApiControllerTest, SiteCameraCommandsReachTheSiteCamerasWithTheirParametersAndFailures) {
    struct Case {
        const char* command;
        const char* parameters;
        std::optional<std::string> failure;
        ErrorType type;
        std::string message;
        std::vector<std::string> done;
    };
    for (const Case& c : {
             Case{"SetZuviverOruzizCameraView",
                  R"(["3", "45.5", "1", "2", "3.5", "10", "20", "30"])",
                  std::nullopt,
                  ErrorType::Success,
                  "OK",
                  {"camera 3 view 45.5 at 1 2 3.5 turned 10 20 30"}},
             Case{"ZuviverOruzizOverlayImage",
                  R"(["https://c.example/p.png", "40", "1", "2", "3", "10", "20", "30", "true"])",
                  std::nullopt,
                  ErrorType::Success,
                  "OK",
                  {"overlay https://c.example/p.png view 40 at 1 2 3 turned 10 20 30 keeping the camera's "
                   "rotation"}},
             Case{"ZuviverOruzizOverlayImage",
                  R"(["https://c.example/p.png", "40", "1", "2", "3", "10", "20", "30", "false"])",
                  std::string("Texture download failed: 404 Not Found"),
                  ErrorType::GeneralError,
                  "Texture download failed: 404 Not Found",
                  {}},
             Case{"ZuviverOruzizOverlayImage",
                  R"(["https://c.example/p.png", "40", "1", "2", "3", "10", "20", "30"])",
                  std::nullopt,
                  ErrorType::ParserError,
                  "Not enough parameters for command ZuviverOruzizOverlayImage. Expected 9 got 8.",
                  {}},
             Case{"ZuviverOruzizSetImageOpacity",
                  R"(["0.25"])",
                  std::nullopt,
                  ErrorType::Success,
                  "OK",
                  {"opacity 0.25"}},
             Case{"ZuviverOruzizReleaseImage", "[]", std::nullopt, ErrorType::Success, "OK", {"release"}},
         }) {
        viewer.Done.clear();
        viewer.OverlayFailure = c.failure;
        const auto handler = Send(std::string(R"({"Command":")") + c.command +
                                  R"(","RequestId":8,"CommandParameters":)" + c.parameters + "}");
        ASSERT_TRUE(RunUntilResults(*handler, 1)) << c.command;
        const Result result = handler->Results().front();
        EXPECT_EQ(result.Type, c.type) << c.command << " " << c.parameters;
        EXPECT_EQ(result.Message, c.message) << c.command << " " << c.parameters;
        EXPECT_EQ(viewer.Done, c.done) << c.command << " " << c.parameters;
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
    frames.RunFrames(5);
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
    frames.RunFrames(3);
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

TEST_F(ApiControllerTest, TheSearchFallsBackToTheQuerysValuesAndSearchesOnlyWhenTheQueryFoundNothing) {
    viewer.Hits["Tag=V-101&Type=Vessel"] = {ElementIdentifier{}};
    struct Case {
        std::string batch;
        std::string done;
    };
    const std::vector<Case> cases{
        {R"("Condition":"Tag=V-101&Type=Vessel")", "fall back to V-101&Vessel"},
        {R"("Condition":"Tag=V-101&Type=Vessel","ConditionCombineMode":"or")", "fall back to V-101|Vessel"},
        {R"("Condition":"Tag=P%2D9&CMD!Fit&Line")", "fall back to P-9&Line (search)"},
        {R"("Condition":"")", "fall back to  (search)"},
    };
    for (const Case& c : cases) {
        viewer.Done.clear();
        const auto handler = Send(R"({"Command":"SearchFallback","RequestId":3,)" + c.batch + "}");
        ASSERT_TRUE(RunUntilResults(*handler, 1)) << c.batch;
        EXPECT_EQ(handler->Results().front().Type, ErrorType::Success) << c.batch;
        std::erase_if(viewer.Done, [](const std::string& d) { return d.starts_with("search"); });
        EXPECT_EQ(viewer.Done, std::vector<std::string>{c.done}) << c.batch;
    }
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
        EXPECT_TRUE(frames.RunUntil([&] { return viewer.Done.size() >= expected.size(); }, 50)) << scanned;
        // Nothing more comes after the link's last step.
        frames.RunFrames(2);
        EXPECT_EQ(viewer.Done, expected) << scanned;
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
    frames.RunFrames(3);
    EXPECT_TRUE(viewer.Done.empty());
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].find("Invalid Target for API-Call."), std::string::npos) << refused[0];
    core::Globals::LoadedProjectPath = loaded;
}

}  // namespace
}  // namespace qzr::api
