/*
 * Send passes JSON to a real ApiController, whose executors call back into FakeViewer while the
 * frame driver runs. The viewer changes its own small state and, for most actions, appends one
 * line of text to Done, while RecordingHandler keeps the answers. A test therefore prepares the
 * viewer's public fields, sends a command, runs frames until the results are in, and then reads
 * Done and the results. Frames have to run between sending and reading, because searches,
 * attribute loading and overlays yield before they deliver.
 */
#pragma once

// The API controller as its tests drive it: a viewer of the test's own that records the commands it is
// given and answers as the test says, a handler that keeps every result, and a controller on a frame
// driver with its executors.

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

namespace qzr::api::api_controller_test {

// The viewer as the executors see it: a model path, a condition search that finds what the test says, and
// a record of what the commands did.
class FakeViewer final : public IViewerCommands {
public:
    // Set to false, it makes DefaultConfigLoaded answer no, which holds back a batch that waits
    // for the configuration.
    bool ConfigLoaded = true;
    // How often the executors have asked whether the configuration is loaded.
    mutable int ConfigAsked = 0;
    // OpenModel replaces this, so LoadedModelPath answers with the path opened last.
    std::string Model = "/models/A";
    // Keyed by the exact condition text, so "Tag=V-101" and "Tag = V-101" are different entries.
    std::map<std::string, std::vector<ElementIdentifier>> Hits;
    // One entry for each recorded call, in call order. The wording is what tests read back, so
    // changing a string here changes what they must expect.
    std::vector<std::string> Done;
    // SetCamera overwrites this and Camera returns it; a test can empty it to have a viewer
    // without a camera pose.
    std::optional<CameraPose> Pose = CameraPose{};
    // The open model's services the commands read (the test's GUI state and executor).
    ViewerModelServices Services;

    const ViewerModelServices& ModelServices() const override { return Services; }
    bool DefaultConfigLoaded() const override {
        // The counter is mutable because this query is const. RunUntilTheConfigurationWasAsked
        // relies on each call being counted.
        ++ConfigAsked;
        return ConfigLoaded;
    }
    std::string LoadedModelPath() const override { return Model; }
    bool OpenModel(const std::string& path, bool fromLink) override {
        Done.push_back("open " + path + (fromLink ? " (link)" : ""));
        Model = path;
        return true;
    }
    // The condition and the callback are taken by value because the routine is suspended once
    // before it uses them again; references to a caller's temporaries would dangle by then.
    core::Routine FindElements(std::string condition, model::AttributeSource, bool unite,
                               std::function<void(std::vector<ElementIdentifier>)> onFound) override {
        Done.push_back("search " + condition + (unite ? " (or)" : ""));
        co_yield nullptr;  // a search takes frames
        // The hits are looked up after the yield, so what the test stored by then counts. A
        // condition without an entry yields an empty list, because operator[] creates one, and the
        // callback still runs.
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
        // Two elements coloured with Color32(170, 187, 204, 255) give "colour 2 170,187,204,255";
        // without a colour the entry is "colour 2 none".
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
        // Nothing goes into Done here; the change shows only through Aspects. The match is by
        // Number, not by position, and an unknown number changes nothing.
        for (Aspect& entry : AspectTable) {
            if (entry.Number == aspect) {
                entry.Enabled = enabled;
            }
        }
    }
    void ClipToElements(const std::vector<ElementIdentifier>& elements, bool selection) override {
        Done.push_back((selection ? "sorvi clip " : "volume clip ") + std::to_string(elements.size()));
        // Remembering the mode lets ActiveClipping report the last clipping made, until
        // ClearClipping sets it back to "None".
        ClipMode = selection ? "Sorvi" : "Volume";
    }
    void SetClippingOffset(bool, float offset) override {
        // Stands for a viewer call that fails. It throws before anything is recorded, so a refused
        // offset leaves no entry in Done.
        if (offset < 0) {
            throw std::runtime_error("no negative offset");
        }
        // std::to_string writes six decimals, so 0.5 is recorded as "offset 0.500000". The same
        // holds for the distances in SetClipPlanes.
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
    // The numbers deliberately differ from the positions: the entry at index 0 has number 3. Code
    // that took one for the other would switch the wrong aspect.
    std::vector<Aspect> AspectTable{{3, "Piping", true}, {1, "Equipment", true}, {2, "Structure", true}};

    // The model's attribute names (none: not loaded yet) and values, and each element's uid from its index.
    std::optional<std::vector<std::string>> Names = std::vector<std::string>{"Name", "Tag", "Service"};
    // "Service" is a known name without a value, and "Extra" has a value but is missing from
    // Names, so both mismatches can be tested.
    AttributeValues Values{{"Name", "V-101"}, {"Tag", "V-101"}, {"Service", std::nullopt}, {"Extra", "x"}};
    std::optional<std::vector<std::string>> AttributeNames(model::AttributeSource) const override {
        return Names;
    }
    std::vector<core::Guid> Uids(const std::vector<ElementIdentifier>& elements) const override {
        std::vector<core::Guid> uids;
        for (const ElementIdentifier& id : elements) {
            // The index becomes the last digit of the uid: index 2 gives
            // 00000000-0000-0000-0000-000000000002. Only indices 0 to 9 fit, since a second digit
            // would make the last group 13 characters long.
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
        // Every element gets its own copy of the same Values, read after the yield; the results
        // differ only in their uid and keep the order of the elements.
        for (const core::Guid& uid : Uids(elements)) {
            loaded.emplace_back(uid, Values);
        }
        onLoaded(std::move(loaded));
    }
    // The element with index 2 alone gets a value in the last field, the half-transparent (255, 0,
    // 255, 128). It is recognised by comparing uids, so the source given in that comparison plays
    // no part.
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
    // Records the request and ends without yielding. Workflow stays as the test set it, so a login
    // does not by itself make ConnectedWorkflow report a connection.
    core::Routine LoginToWorkflow(std::string authority, std::string connection) override {
        Done.push_back("login " + authority + " " + connection);
        co_return;
    }
    core::Routine OpenWorkflowTicket(std::int32_t ticketId, std::optional<std::int32_t> folderId) override {
        // The folder is appended only when given: ticket 7 in folder 3 reads "ticket 7 3", without
        // a folder "ticket 7".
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
        // The check follows the yield, so the failure comes out of a routine that has already been
        // suspended once, not out of its first step. No "overlay" entry is recorded then.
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

    // Empty means that no workflow is connected.
    std::optional<WorkflowConnection> Workflow;
    // When set, the text of the exception that OverlaySiteCameraImage throws.
    std::optional<std::string> OverlayFailure;
};

// One call of the handler, with its data held by value so that it can be examined after the call
// has returned.
struct Result {
    ErrorType Type;
    std::optional<std::string> Message;
    std::int64_t RequestId;
    std::optional<core::OrderedJson> Data;
};

// Guards its list with a lock on both sides, so results may be added while a test polls for them.
class RecordingHandler final : public ICallbackHandler {
public:
    bool ResultCallback(ErrorType type, const std::optional<std::string>& message, std::int64_t requestId,
                        const core::OrderedJson* data, bool) override {
        const std::lock_guard lock(_lock);
        // The data arrives as a pointer that may be null; it is copied here, and null becomes an
        // empty optional.
        _results.push_back(Result{type, message, requestId, data ? std::optional(*data) : std::nullopt});
        return true;
    }
    std::vector<Result> Results() const {
        const std::lock_guard lock(_lock);
        // Returns a copy made under the lock, so callers can walk through it while further results
        // arrive.
        return _results;
    }

private:
    mutable std::mutex _lock;
    std::vector<Result> _results;
};

// Each test gets a fresh viewer, job controller and API controller, with the controller already
// started.
class ApiControllerTest : public ::testing::Test {
protected:
    ApiControllerTest() : frames(jobs) {
        // The controller member already exists when this body runs, but it is started only after
        // the services are in place, so its executors find them from their first frame.
        viewer.Services.GuiState = [] { return core::GuiStateHandler::Instance(); };
        viewer.Services.Executor = [this] { return &jobs; };
        controller.Start();
    }

    // Returns without running frames, so the results may still be missing; wait with
    // RunUntilResults. The handler is shared because both the test and the controller use it.
    std::shared_ptr<RecordingHandler> Send(const std::string& json) {
        auto handler = std::make_shared<RecordingHandler>();
        controller.ExecuteCommandFromWebClient(json, handler);
        return handler;
    }
    bool RunUntilResults(const RecordingHandler& handler, std::size_t count) {
        // The count is the handler's total since it was created, not the number of new results,
        // and more than count also satisfies it. The limit of 100 keeps a missing answer from
        // hanging the test; the return value tells whether the results came.
        return frames.RunUntil([&] { return handler.Results().size() >= count; }, 100);
    }
    // Runs frames until the executors have asked twice more whether the model's configuration is loaded,
    // so that a batch waiting for it has had its turn to look.
    bool RunUntilTheConfigurationWasAsked() {
        // The counter is never reset, so the wait is relative: with 3 questions asked before, it
        // ends at 5.
        const int asked = viewer.ConfigAsked;
        return frames.RunUntil([&] { return viewer.ConfigAsked >= asked + 2; }, 100);
    }
    // Runs one command on the objects of "Tag=V-101"; its first result (none in time), and in
    // viewer.Done what it did, the search left out.
    std::optional<Result> RunOnVessel(const std::string& command, const std::string& parameters) {
        // Cleared first so that entries of earlier commands do not mix with this one's. The
        // viewer's Hits for "Tag=V-101" must be filled beforehand, or the command works on no
        // elements.
        viewer.Done.clear();
        // Both arguments are pasted into the JSON unescaped. The parameters must be the inside of
        // a JSON array, strings with their own quotes, such as "red", 5; an empty text gives an
        // empty array.
        const auto handler =
            Send(R"({"Command":")" + command + R"(","Condition":"Tag=V-101","RequestId":4,)" +
                 R"("CommandParameters":[)" + parameters + "]}");
        if (!RunUntilResults(*handler, 1)) {
            return std::nullopt;
        }
        // Only entries that begin with "search" go, so "fall back to x (search)" stays. After a
        // timeout this step is not reached and the search entry remains.
        std::erase_if(viewer.Done, [](const std::string& d) { return d.starts_with("search"); });
        return handler->Results().front();
    }

    // Members are built in this order and destroyed in reverse. The log capture thus spans the
    // life of all the others, jobs exists before the frames that drive it, and the viewer outlives
    // the controller that refers to it.
    testing::ScopedLogCapture log;
    core::ExecutionController jobs;
    testing::FrameDriver frames;
    FakeViewer viewer;
    ApiController controller{viewer};
};

}  // namespace qzr::api::api_controller_test
