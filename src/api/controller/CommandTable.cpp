/*
 * Maps each command value to the function that carries it out. The rows are written as a readable
 * list and copied once into an array indexed by the command's value, so a lookup is one bounds
 * check and one access. A handler is either a plain function that finishes within the call or one
 * that returns a routine the executor waits for. Small adapters bring the command groups, which
 * take differing arguments, to the one signature the table needs.
 */
#include "api/controller/CommandTable.h"

#include <array>
#include <cstddef>
#include <stdexcept>

#include "api/controller/ApplicationCommands.h"
#include "api/controller/CameraCommands.h"
#include "api/controller/CustomAttributeCommands.h"
#include "api/controller/DrawingCommands.h"
#include "api/controller/FileLoadCommands.h"
#include "api/controller/ModelCommands.h"
#include "api/controller/ObjectQueryCommands.h"
#include "api/controller/PlanAndCommentCommands.h"
#include "api/controller/SessionCommands.h"
#include "api/controller/SiteCameraCommands.h"
#include "api/controller/TreeCommands.h"
#include "api/controller/ViewCommands.h"

namespace qzr::api {

namespace {

// The command groups' own runs, given what each of them reads of the call.
core::Routine ObjectQuery(CommandCall& call) {
    // The group gets a reference to `call.Data`, so the call's data must stay in place until the
    // returned routine has ended; the executor sees to that by waiting for it.
    return ObjectQueryCommands::Run(call.Viewer, call.Command, call.Elements, call.Data);
}
// Also hands over the relay, which the group needs for running a query as a request of its own.
core::Routine Model(CommandCall& call) {
    return ModelCommands::Run(call.Viewer, call.Relay, call.Command, call.Data);
}
// The loaded model's path is read here, when the handler is called, not at a later step of the
// routine.
core::Routine CustomAttribute(CommandCall& call) {
    return CustomAttributeCommands::Run(call.Viewer.ModelServices(), call.Command,
                                        call.Viewer.LoadedModelPath(), call.Data);
}
core::Routine Tree(CommandCall& call) {
    return TreeCommands::Run(call.Viewer.ModelServices(), call.Command, call.Elements, call.Data);
}
core::Routine Application(CommandCall& call) {
    return ApplicationCommands::Run(call.Viewer, call.Command, call.Data);
}
// A plain call that ends before it returns, so the command goes in by reference; the adapters that
// return routines pass the shared pointer instead.
void Drawing(CommandCall& call) {
    DrawingCommands::Run(call.Viewer, *call.Command);
}
core::Routine SiteCamera(CommandCall& call) {
    return SiteCameraCommands::Run(call.Viewer, call.Command);
}
void PlanAndComment(CommandCall& call) {
    PlanAndCommentCommands::Run(call.Viewer, *call.Command, call.Data);
}
core::Routine FileLoad(CommandCall& call) {
    return FileLoadCommands::Run(call.Viewer, call.Command);
}

// `Command` serves only to find the slot while the array is built; the array itself keeps just the
// handler.
struct Row {
    CommandType Command;
    CommandHandler Handler;
};

// Act and Run each fill one of the handler's two pointers and leave the other null. The executor
// relies on this: it tests `Act` first and calls `Run` when that is null.
constexpr CommandHandler Act(void (*act)(CommandCall&)) {
    return {act, nullptr};
}
constexpr CommandHandler Run(core::Routine (*run)(CommandCall&)) {
    return {nullptr, run};
}

using enum CommandType;

// To add a command, give it one row; the order of rows has no effect. Several commands may share a
// function, which then tells them apart by the command's own value, as Clip does for SorviClip and
// VolumeClip. A command left out here is answered with the executor's "not available" error. The
// enumerators are brought into this scope by name, so a helper above must not have the name of a
// command.
const Row kRows[] = {
    // The request itself.
    {Unknown, Act(SessionCommands::Invalid)},
    {Combine, Act(SessionCommands::BatchOption)},
    {Target, Act(SessionCommands::BatchOption)},
    {SorviPidDrawingFilter, Act(SessionCommands::BatchOption)},
    {LoadModel, Act(SessionCommands::LoadModel)},
    {Relay, Run(Model)},
    {Auth, Run(Model)},
    {SetAuthConfig, Run(Model)},
    {ClearAuthConfig, Run(Model)},
    {CacheModel, Run(Model)},
    {AddEventCallback, Act(SessionCommands::EventCallback)},
    {RemoveEventCallback, Act(SessionCommands::EventCallback)},
    {GetLifeCycleState, Act(SessionCommands::EventCallback)},
    // The found objects and the model's aspects.
    {Select, Act(ViewCommands::Select)},
    {Fit, Act(ViewCommands::Fit)},
    {ClearSelection, Act(ViewCommands::ClearSelection)},
    {Highlight, Act(ViewCommands::Highlight)},
    {ClearHighlight, Act(ViewCommands::ClearHighlight)},
    {Color, Act(ViewCommands::Color)},
    {ClearColor, Act(ViewCommands::Color)},
    {SetVisibility, Act(ViewCommands::SetVisibility)},
    {ShowOnly, Act(ViewCommands::ShowOnly)},
    {SetVisibleAspects, Act(ViewCommands::SetVisibleAspects)},
    {GetVisibleAspects, Act(ViewCommands::GetVisibleAspects)},
    {SearchFallback, Act(SessionCommands::SearchFallback)},
    // The camera and the clipping.
    {GetCameraView, Act(CameraCommands::GetCameraView)},
    {SetCameraView, Act(CameraCommands::SetCameraView)},
    {SetCameraViewLookAtTarget, Act(CameraCommands::SetCameraViewLookAtTarget)},
    {ResetView, Act(CameraCommands::ResetView)},
    {SorviClip, Act(CameraCommands::Clip)},
    {VolumeClip, Act(CameraCommands::Clip)},
    {VolumeClipByCoordinates, Act(CameraCommands::VolumeClipByCoordinates)},
    {GetClippingInfo, Act(CameraCommands::GetClippingInfo)},
    {ClearClipping, Act(CameraCommands::ClearClipping)},
    {SetClippingPlane, Act(CameraCommands::SetClippingPlane)},
    // Files.
    {LoadConfigFile, Run(FileLoad)},
    {LoadFile, Run(FileLoad)},
    {ProcessFile, Run(FileLoad)},
    {LoadColorFile, Run(FileLoad)},
    {LoadSketch, Run(FileLoad)},
    {LoadOrm, Run(FileLoad)},
    {LoadPackageFile, Run(FileLoad)},
    {LoadLinkFile, Run(FileLoad)},
    {ClearLinks, Run(FileLoad)},
    // Queries of the model and its objects.
    {GetModelInfo, Run(ObjectQuery)},
    {GetSelectedObjects, Run(ObjectQuery)},
    {GetObjectsAttributes, Run(ObjectQuery)},
    {GetObjectsColors, Run(ObjectQuery)},
    {GetObjects, Run(ObjectQuery)},
    {GetObjectsBoundingBox, Run(ObjectQuery)},
    {GetObjectsSnapInfo, Run(ObjectQuery)},
    // The model hierarchy tree.
    {GetTreeConfiguration, Run(Tree)},
    {SetTreeConfiguration, Run(Tree)},
    {GetTreeRootNode, Run(Tree)},
    {GetTreeStructure, Run(Tree)},
    {GetTreeFolderSiblings, Run(Tree)},
    {GetTreeFolderChildren, Run(Tree)},
    {GetTreeNodesOfFolder, Run(Tree)},
    // The clients' 3D drawings.
    {DrawLine, Act(Drawing)},
    {PlaceText, Act(Drawing)},
    {DestroyDrawing, Act(Drawing)},
    {PlacePoi, Act(Drawing)},
    {PlaceObj, Act(Drawing)},
    // Custom attributes.
    {ImportCustomAttributeChangeset, Run(CustomAttribute)},
    {ClearCustomAttributes, Run(CustomAttribute)},
    {GetCustomAttributeConfiguration, Run(CustomAttribute)},
    {SetCustomAttributeConfiguration, Run(CustomAttribute)},
    {LoadCustomAttributeConfigurationFile, Run(CustomAttribute)},
    {LoadCustomAttributeDataFile, Run(CustomAttribute)},
    {ExportCustomAttributes, Run(CustomAttribute)},
    // The application, its pictures, messages and render streaming.
    {FocusViewer, Run(Application)},
    {GetProjectInfo, Run(Application)},
    {TakeScreenshot, Run(Application)},
    {TakeAndSaveScreenshot, Run(Application)},
    {ShowMessage, Run(Application)},
    {GetMessageCallback, Run(Application)},
    {QuitApplication, Run(Application)},
    {ExportPackageFile, Run(Application)},
    {GetRenderStreamingInfo, Run(Application)},
    {BlockForStreamingClient, Run(Application)},
    // The P&ID drawings.
    {GetSorviPidDrawings, Act(SessionCommands::GetSorviPidDrawings)},
    {OpenSorviPidDrawings, Act(SessionCommands::OpenSorviPidDrawings)},
    // Site cameras.
    {SetZuviverOruzizCameraView, Run(SiteCamera)},
    {ZuviverOruzizOverlayImage, Run(SiteCamera)},
    {ZuviverOruzizReleaseImage, Run(SiteCamera)},
    {ZuviverOruzizSetImageOpacity, Run(SiteCamera)},
    // The workflow server.
    {TavLogin, Run(SessionCommands::TavLogin)},
    {TavOpenTicket, Run(SessionCommands::TavOpenTicket)},
    // Isolation plans and 3D comments.
    {ZidIraduSetAuth, Act(PlanAndComment)},
    {ZidIraduCreateIsolationPlan, Act(PlanAndComment)},
    {ZidIraduOpenIsolationPlan, Act(PlanAndComment)},
    {OrvandelGetComments, Act(PlanAndComment)},
    {OrvandelFocusComment, Act(PlanAndComment)},
};

// The rows by command value; a value without a row keeps an empty handler.
std::array<CommandHandler, CommandTypeCount> ByValue() {
    // The braces set all pointers to null, which is how both the duplicate test below and the
    // lookup recognise an empty slot.
    std::array<CommandHandler, CommandTypeCount> table{};
    for (const Row& row : kRows) {
        // `at` throws for a command value at or above CommandTypeCount, so a count that lags
        // behind the enumeration shows up as an error instead of a write past the array.
        CommandHandler& slot = table.at(static_cast<std::size_t>(row.Command));
        // Without this test a second row for a command would silently replace the first. If Select
        // had two rows, the second would find the slot's `Act` already set and throw.
        if (slot.Act != nullptr || slot.Run != nullptr) {
            throw std::logic_error("The command " + CommandName(row.Command) + " has two rows");
        }
        slot = row.Handler;
    }
    return table;
}

}  // namespace

const CommandHandler* FindCommandHandler(CommandType command) {
    // Built on the first lookup and kept until the program ends, so the returned pointers stay
    // valid. If building throws, the static stays uninitialised and the next lookup tries again,
    // so a duplicate row makes each lookup fail, not only that of the doubled command.
    static const std::array<CommandHandler, CommandTypeCount> table = ByValue();
    const auto value = static_cast<std::size_t>(command);
    // The range is tested first because `operator[]` does not check it; a negative value becomes a
    // huge index through the cast and is turned away here as well. A value within range but
    // without a row has both pointers null and gives the same null result.
    if (value >= table.size() || (table[value].Act == nullptr && table[value].Run == nullptr)) {
        return nullptr;
    }
    return &table[value];
}

}  // namespace qzr::api
