// The API controller's commands as they reach the viewer: colours, visibility and aspects, the camera
// view set and read back, object queries in the model's spelling, clipping, isolation plans, the site
// cameras and the search's fall-back to the query's values.

#include "api/controller/ApiControllerTestSupport.h"

namespace qzr::api {
namespace {

using namespace api_controller_test;

// The routing step splits one batch in two: the commands listed in PriorityCommands leave it for a
// batch on the priority executor, and the rest stay for the default executor. No frame runs in
// this test, so both batches are still queued when they are counted.
TEST_F(ApiControllerTest, PriorityCommandsRunInTheirOrderAndTheRestOnTheDefaultExecutor) {
    auto batch = std::make_shared<ApiCommandBatch>(CommandSource::Tcp);
    batch->RequestId = 3;
    for (const CommandType command :
         {CommandType::Select, CommandType::SetAuthConfig, CommandType::Auth, CommandType::CacheModel}) {
        batch->Add(command);
    }
    // With a path other than the loaded model's, a LoadModel would join the priority commands.
    batch->Model = "/models/A";
    controller.Server_OnApiMessage(ApiEventAgs(batch, std::make_shared<RecordingHandler>()));
    // The count is of batches, not commands: SetAuthConfig, Auth and CacheModel leave the batch
    // together and make one entry.
    ASSERT_EQ(controller.PriorityExecutor().QueuedCount(), 1U);
    ASSERT_EQ(controller.DefaultExecutor().QueuedCount(), 1U);
    // The batch handed in is itself changed: its three priority commands are taken out, so the
    // caller's pointer now shows just what the default executor will run.
    ASSERT_EQ(batch->CommandQueue.size(), 1U);
    EXPECT_EQ(batch->CommandQueue.front()->Command, CommandType::Select);
}

// A query without a CMD! part still does something: the object it finds is selected and fitted. No
// "open" step is expected for /models/A, while the start screen test, which clears the viewer's
// model, expects one.
TEST_F(ApiControllerTest, AModelNamedByALinkIsLoadedFirstThenItsCommandsRun) {
    // The test viewer finds objects by the text of the query, so this key must equal what follows
    // the "?" in the link. One identifier in the list gives the "1" in "select 1" and "fit 1".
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
    // The lines below dereference the optional data, so the test has to stop here when there is
    // none.
    ASSERT_TRUE(result.Data);
    EXPECT_TRUE(result.Data->at("CameraView").contains("Position"));
    EXPECT_TRUE(result.Data->at("CameraView").contains("Rotation"));
}

// The six parameters are the position X, Y, Z and then the rotation X, Y, Z, so "-20" is the turn
// about Y and "90" the one about Z.
TEST_F(ApiControllerTest, ASetCameraViewIsReadBackAsTheSameView) {
    const auto set = Send(
        R"({"Command":"SetCameraView","RequestId":1,"CommandParameters":["10","20","30","0","-20","90"]})");
    ASSERT_TRUE(RunUntilResults(*set, 1));
    EXPECT_EQ(set->Results().front().Type, ErrorType::Success);
    // The two requests have different receivers, and receivers are served in turn. Waiting for the
    // first answer before sending the second is what guarantees that the view is set before it is
    // read.
    const auto get = Send(R"({"Command":"GetCameraView","RequestId":2,"CommandParameters":[]})");
    ASSERT_TRUE(RunUntilResults(*get, 1));
    const auto view = get->Results().front().Data->at("CameraView");
    // The view is compared with a tolerance because the numbers come back as floating point after
    // passing through the viewer's pose.
    EXPECT_NEAR(view["Position"]["X"].get<double>(), 10.0, 1e-4);
    EXPECT_NEAR(view["Position"]["Y"].get<double>(), 20.0, 1e-4);
    EXPECT_NEAR(view["Position"]["Z"].get<double>(), 30.0, 1e-4);
    // Angles read back name the same orientation, within a whole turn.
    EXPECT_NEAR(std::fmod(view["Rotation"]["Y"].get<double>() + 360.0, 360.0), 340.0, 1e-3);
    // fmod keeps the sign of its first operand, so 360 is added before the remainder is taken. For
    // Y, -20 gives 340, and a reading of 340 gives 700 and then 340 as well; for Z, 90 gives 450
    // and then 90.
    EXPECT_NEAR(std::fmod(view["Rotation"]["Z"].get<double>() + 360.0, 360.0), 90.0, 1e-3);
}

// Rows run in order on one viewer, and the visible aspects carry over from row to row. After a row
// has been checked, GetVisibleAspects reads the aspects back through the API, so a command that
// changed them by accident would show up too.
TEST_F(ApiControllerTest, ColourVisibilityAndAspectCommandsDriveTheViewer) {
    // Two objects match, which is where the "2" in the expected steps comes from.
    viewer.Hits["Tag=V-101"] = {ElementIdentifier{1, model::elements::ElementSource::ThreeD},
                                ElementIdentifier{2, model::elements::ElementSource::ThreeD}};
    struct Case {
        std::string Command;
        // The values as JSON strings separated by commas, without the brackets of the array.
        std::string Parameters;
        std::vector<std::string> Done;
        std::string VisibleAspects;  // the aspects shown afterwards
        ErrorType Type = ErrorType::Success;
        std::string Message = "OK";
    };
    // Colours are read as RRGGBBAA: FF000080 becomes 255,0,0,128, and six digits get the alpha
    // 255. Aspect names match in any case and are reported in the viewer's own order, so
    // "structure","PIPING" reads back as Piping,Structure. The row with the unknown name expects
    // that same pair, because Equipment must not be shown when Wiring fails. An empty list hides
    // every aspect, so a row added after it starts with none shown.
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
        // Checked before GetVisibleAspects is sent, so the steps are those of the row's own
        // command.
        EXPECT_EQ(viewer.Done, c.Done) << c.Command << " " << c.Parameters;
        const auto get = Send(R"({"Command":"GetVisibleAspects","RequestId":5,"CommandParameters":[]})");
        ASSERT_TRUE(RunUntilResults(*get, 1));
        const std::optional<core::OrderedJson> data = get->Results().front().Data;
        ASSERT_TRUE(data);
        // Joins the names with commas in the order they were returned: Piping and Structure give
        // "Piping,Structure", and an empty list gives an empty string.
        std::string shown;
        for (const auto& name : data->at("VisibleAspects")) {
            shown += (shown.empty() ? "" : ",") + name.get<std::string>();
        }
        EXPECT_EQ(shown, c.VisibleAspects) << c.Command << " " << c.Parameters;
    }
}

// Attribute names are checked against the model's list before values are loaded, so the rows that
// fail expect no "load" step. The answer uses the model's spelling, whatever the case in the
// request.
TEST_F(ApiControllerTest, ObjectQueriesCheckTheirNamesBeforeLoadingAndReportInTheModelsSpelling) {
    viewer.Hits["Tag=V-101"] = {ElementIdentifier{1, model::elements::ElementSource::ThreeD},
                                ElementIdentifier{2, model::elements::ElementSource::ThreeD}};
    // The keys under which the results report the objects with the identifiers 1 and 2.
    const std::string one = "00000000-0000-0000-0000-000000000001";
    const std::string two = "00000000-0000-0000-0000-000000000002";
    struct Case {
        std::string Command;
        std::string Parameters;
        // False stands for a model whose attribute names have not arrived, which is a different
        // failure from an unknown name.
        bool NamesLoaded;
        std::vector<std::string> Done;
        ErrorType Type;
        std::string Message;
        // Left empty in the rows that fail, where the data is not compared.
        std::string Data;  // the result data's JSON text
    };
    // The request names "tag", "SERVICE" and "Tag": the repeated name is answered once, and an
    // attribute without a value is reported as null instead of being left out.
    const std::string tags = R"({"Tag":"V-101","Service":null})";
    // With several unknown names the first one ends the command: Colour is reported and Weight is
    // not mentioned. In the colours row the second object has a colour of its own, so its Current
    // differs from its Default, while for the first object both are equal.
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
        // Set anew for each row, so a row without names does not affect the next. nullopt means
        // not loaded, which differs from a list that is empty.
        viewer.Names =
            c.NamesLoaded ? std::optional(std::vector<std::string>{"Name", "Tag", "Service"}) : std::nullopt;
        const auto result = RunOnVessel(c.Command, c.Parameters);
        ASSERT_TRUE(result) << c.Command;
        EXPECT_EQ(std::pair(result->Type, result->Message.value_or("")), std::pair(c.Type, c.Message))
            << c.Command << " " << c.Parameters;
        EXPECT_EQ(viewer.Done, c.Done) << c.Command << " " << c.Parameters;
        if (!c.Data.empty()) {
            ASSERT_TRUE(result->Data) << c.Command;
            // Comparing the dumped text also fixes the order of the keys, which comparing single
            // values would not.
            EXPECT_EQ(result->Data->dump(), c.Data) << c.Command << " " << c.Parameters;
        }
    }
}

// Relay answers its sender at once and hands its condition on as a separate request whose results
// are not returned to that sender.
TEST_F(ApiControllerTest, ARelayedQueryRunsLaterAsARequestOfItsOwnAndAnAuthWithoutQueryChangesNothing) {
    viewer.Hits["Name=P-101"] = {ElementIdentifier{1, model::elements::ElementSource::ThreeD}};
    const auto handler =
        Send(R"({"Command":"Relay","Condition":"Name=P-101","RequestId":8,"CommandParameters":[]})");
    // This result says that the relay command has ended, not that the relayed query has run; the
    // wait on the viewer's steps below covers that.
    ASSERT_TRUE(RunUntilResults(*handler, 1));
    EXPECT_EQ(handler->Results().front().Type, ErrorType::Success);
    // Only the relay's own result reaches its sender; the relayed request selects and fits, and its text goes
    // into the search field (no search: the query found the object).
    ASSERT_TRUE(frames.RunUntil([&] { return viewer.Done.size() >= 4; }, 100));
    EXPECT_EQ(viewer.Done,
              (std::vector<std::string>{"search Name=P-101", "select 1", "fit 1", "fall back to P-101"}));
    // Counted after the relayed steps have run, so a result sent by them would have been noticed.
    EXPECT_EQ(handler->Results().size(), 1U);
    const auto auth = Send(R"({"Command":"Auth","RequestId":9,"CommandParameters":[]})");
    ASSERT_TRUE(RunUntilResults(*auth, 1));
    EXPECT_EQ(std::pair(auth->Results().front().Type, auth->Results().front().Message),
              std::pair(ErrorType::Success, std::optional<std::string>("OK")));
}

// A clip command does two things in order: it clips around the objects found, then applies the
// offset. A failure of the offset is reported with the command's name in front of the viewer's
// text and does not undo the clipping.
TEST_F(ApiControllerTest, ClippingCommandsDriveTheViewerAndWrapOffsetFailures) {
    viewer.Hits["Tag=V-101"] = {ElementIdentifier{1, model::elements::ElementSource::ThreeD}};
    struct Case {
        std::string Command;
        std::string Parameters;
        std::vector<std::string> Done;
        std::string Message = "OK";
    };
    // Numbers appear with six decimals, so "1.5" is recorded as 1.500000. ClearClipping comes
    // twice because clearing when nothing is clipped must succeed as well.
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
    // The plane command ran after the last ClearClipping, so this also shows that setting the
    // planes leaves the clip mode at None.
    EXPECT_EQ(viewer.ClipMode, "None");
}

// A command whose query finds nothing fails by itself and does not end its batch, unlike a
// TavLogin for another server, after which the remaining commands are dropped.
TEST_F(ApiControllerTest, ACommandOfAnEmptyQueryIsAnsweredAndTheBatchGoesOn) {
    const auto handler = std::make_shared<RecordingHandler>();
    auto batch =
        ApiController::ParseCommandBatch("Name=NONE&CMD!Select&CMD!GetCameraView", CommandSource::Tcp);
    // A link query carries no request id, so it is set on the batch by hand; both results must
    // bring it back.
    batch->RequestId = 8;
    controller.Server_OnApiMessage(ApiEventAgs(batch, handler));
    // One request gives two results here, one per command: Select fails for lack of objects, and
    // GetCameraView needs none.
    ASSERT_TRUE(RunUntilResults(*handler, 2));
    const auto results = handler->Results();
    EXPECT_EQ(results[0].Type, ErrorType::QueryEmptyError);
    EXPECT_EQ(results[0].Message, "No elements hit by query");
    EXPECT_EQ(results[1].Type, ErrorType::Success);
    EXPECT_EQ(results[1].RequestId, 8);
}

TEST_F(ApiControllerTest, IsolationPlanCommandsShowTheObjectTreePanelWhereThePlanAppears) {
    // This handler is separate from whatever the controller uses, yet it sees the panel flag
    // change, so the state behind the handlers is shared.
    core::GuiStateHandler state;
    for (const auto& [json, done] : {
             std::pair{R"({"Command":"ZidIraduOpenIsolationPlan","RequestId":1,"CommandParameters":["P-1"]})",
                       "open plan P-1"},
             std::pair{R"({"Command":"ZidIraduCreateIsolationPlan","RequestId":2,)"
                       R"("CommandParameters":["P-2","Plan two"]})",
                       "create plan P-2 Plan two"},
         }) {
        // Hidden again before each command; otherwise the panel shown by the first row would let
        // the second pass without doing anything.
        state.Set(core::ConfigKey::TreePanelShown, false);
        viewer.Done.clear();
        const auto handler = Send(json);
        ASSERT_TRUE(RunUntilResults(*handler, 1)) << json;
        EXPECT_EQ(handler->Results().front().Type, ErrorType::Success) << json;
        EXPECT_EQ(viewer.Done, std::vector<std::string>{done});
        EXPECT_TRUE(state.GetValue<bool>(core::ConfigKey::TreePanelShown)) << json;
    }
}

TEST_F(ApiControllerTest, SiteCameraCommandsReachTheSiteCamerasWithTheirParametersAndFailures) {
    // The rows fill the fields by position, so a new field belongs at the end or has to be added
    // to each row.
    struct Case {
        const char* command;
        // Here the whole JSON array, brackets included.
        const char* parameters;
        // The error the viewer is to report for the overlay, or nullopt to let it succeed.
        std::optional<std::string> failure;
        ErrorType type;
        std::string message;
        std::vector<std::string> done;
    };
    // The camera view takes 8 values: the camera, the view, three for the position and three for
    // the rotation. The overlay takes 9: the image address in place of the camera, and at the end
    // whether to keep the camera's rotation. With 8 values the overlay is refused by the parameter
    // check and no step reaches the viewer.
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
        // Assigned in each row, so the failed download of one row does not reach the next.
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

// The fall-back text is made of the query's values, without their attribute names, joined by "&"
// or, in the combine mode "or", by "|". The viewer is asked to search for it just when the query
// found no object, which the recorded step marks with "(search)".
TEST_F(ApiControllerTest, TheSearchFallsBackToTheQuerysValuesAndSearchesOnlyWhenTheQueryFoundNothing) {
    viewer.Hits["Tag=V-101&Type=Vessel"] = {ElementIdentifier{}};
    struct Case {
        std::string batch;
        std::string done;
    };
    // In the third row %2D is decoded to "-", the CMD! part is left out and the bare word Line
    // counts as a value, which gives P-9&Line. That condition is not among the hits, so it is
    // searched. An empty condition gives an empty text, hence the two spaces.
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
        // Drops the steps of the object query, which are not the subject here. The expected step
        // survives although it may end in "(search)", because the match is on the beginning of the
        // text.
        std::erase_if(viewer.Done, [](const std::string& d) { return d.starts_with("search"); });
        EXPECT_EQ(viewer.Done, std::vector<std::string>{c.done}) << c.batch;
    }
}

}  // namespace
}  // namespace qzr::api
