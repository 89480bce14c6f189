#include "api/controller/CommandExecutor.h"

#include <algorithm>
#include <charconv>

#include "api/commands/CommandPolicy.h"
#include "api/controller/ApiController.h"
#include "api/controller/ApplicationCommands.h"
#include "api/controller/CommandParameters.h"
#include "api/controller/CustomAttributeCommands.h"
#include "api/controller/DrawingCommands.h"
#include "api/controller/EventController.h"
#include "api/controller/FileLoadCommands.h"
#include "api/controller/ISorviPidApiFacade.h"
#include "api/controller/ModelCommands.h"
#include "api/controller/ObjectQueryCommands.h"
#include "api/controller/PlanAndCommentCommands.h"
#include "api/controller/SiteCameraCommands.h"
#include "api/controller/TreeCommands.h"
#include "base/Ascii.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "core/state/GuiStateHandler.h"
#include "core/text/Format.h"
#include "math/conversions/CoordinateConversions.h"
#include "platform/http/UriRedaction.h"
#include "shared/uri/PathHelper.h"
#include "shared/uri/PredicateParser.h"

namespace qzr::api {

namespace {

void Report(ICallbackHandler& handler, ErrorType type, const std::optional<std::string>& message,
            std::int64_t requestId, const core::OrderedJson* data, bool showInLog) {
    try {
        handler.ResultCallback(type, message, requestId, data, showInLog);
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("A result could not be handed on: ") + error.what());
    }
}

std::int64_t RequestIdOf(const ApiCommand& command) {
    return command.Batch != nullptr ? command.Batch->RequestId : -1;
}

bool IsBlank(const std::optional<std::string>& text) {
    return !text || base::Ascii::Trim(*text).empty();
}

template <class T>
const T* ParameterAt(const ApiCommand& command, std::size_t index) {
    return index < command.Parameters.size() ? std::get_if<T>(&command.Parameters[index]) : nullptr;
}

ISorviPidApiFacade& SorviPidOf(IViewerCommands& viewer) {
    ISorviPidApiFacade* facade = viewer.SorviPid();
    if (facade == nullptr) {
        throw std::runtime_error("This viewer cannot reach P&ID drawings");
    }
    return *facade;
}

bool OnDrawings(const ApiCommand& command) {
    return command.Batch != nullptr && command.Batch->Mode == AttributeSource::SorviPid;
}

core::OrderedJson Point(double x, double y, double z) {
    return ApiCommandDataHelper::TransformToSerializableStructure(math::Vector3D(x, y, z));
}

}  // namespace

std::optional<std::vector<double>> EngineeringCameraView(const IViewerCommands& viewer) {
    const auto pose = viewer.Camera();
    if (!pose) {
        return std::nullopt;
    }
    const math::Vector3D position = math::Extensions::ToLargeEngineeringCoordinates(pose->Position);
    const math::Vector3D rotation =
        math::Extensions::ToEngineeringRotationDeprecated(pose->Rotation.eulerAngles());
    // The rotation is single precision in the scene.
    return std::vector<double>{position.X,
                               position.Y,
                               position.Z,
                               static_cast<float>(rotation.X),
                               static_cast<float>(rotation.Y),
                               static_cast<float>(rotation.Z)};
}

const CommandTypeSet& CommandExecutor::OnlyExecuteWhenElementsFound() {
    static const CommandTypeSet commands{
        CommandType::Fit,
        CommandType::Select,
        CommandType::SorviClip,
        CommandType::VolumeClip,
        CommandType::Highlight,
        CommandType::Color,
        CommandType::ClearColor,
        CommandType::SetVisibility,
        CommandType::GetObjectsAttributes,
        CommandType::GetObjectsColors,
        CommandType::GetObjects,
        CommandType::GetObjectsBoundingBox,
        CommandType::GetObjectsSnapInfo,
        CommandType::ShowOnly,
        CommandType::GetTreeStructure,
        CommandType::GetSorviPidDrawings,
        CommandType::OpenSorviPidDrawings,
    };
    return commands;
}

const CommandTypeSet& CommandExecutor::SorvipidEnabledCommands() {
    static const CommandTypeSet commands = [] {
        CommandTypeSet set{
            CommandType::Target,
            CommandType::Color,
            CommandType::ClearColor,
            CommandType::LoadLinkFile,
            CommandType::ClearLinks,
            CommandType::Select,
            CommandType::ClearSelection,
            CommandType::Fit,
            CommandType::LoadColorFile,
            CommandType::GetCustomAttributeConfiguration,
            CommandType::SetCustomAttributeConfiguration,
            CommandType::ClearCustomAttributes,
            CommandType::ImportCustomAttributeChangeset,
            CommandType::ExportCustomAttributes,
            CommandType::LoadCustomAttributeConfigurationFile,
            CommandType::LoadCustomAttributeDataFile,
            CommandType::GetObjectsAttributes,
            CommandType::GetSorviPidDrawings,
            CommandType::OpenSorviPidDrawings,
            CommandType::SorviPidDrawingFilter,
            CommandType::LoadOrm,
            CommandType::ZidIraduSetAuth,
            CommandType::ZidIraduCreateIsolationPlan,
            CommandType::ZidIraduOpenIsolationPlan,
        };
        for (const auto& [command, order] : ApiController::PriorityCommands()) {
            set.insert(command);
        }
        return set;
    }();
    return commands;
}

void CommandExecutor::EnsureFileTreeOpen() {
    if (core::GuiStateHandler* store = core::GuiStateHandler::Instance()) {
        store->Set(core::ConfigKey::TreePanelShown, true);
    }
}

CommandExecutor::CommandExecutor(IViewerCommands& viewer, Mode mode) : _viewer(viewer), _mode(mode) {}

CommandExecutor::~CommandExecutor() {
    core::ExecutionController::StopRoutine(_routine);
    for (const core::RoutineHandle handle : _running) {
        core::ExecutionController::StopRoutine(handle);
    }
}

void CommandExecutor::EnqueueApiCommand(std::shared_ptr<ApiCommandBatch> batch) {
    EnqueueApiCommand(std::move(batch), DummyCallbackHandler::Instance());
}

void CommandExecutor::EnqueueApiCommand(std::shared_ptr<ApiCommandBatch> batch,
                                        std::shared_ptr<ICallbackHandler> handler) {
    const std::lock_guard lock(_lock);
    _apiCommandQueue.Push(ApiControllerQueueItem(std::move(batch), std::move(handler)));
}

std::size_t CommandExecutor::QueuedCount() const {
    const std::lock_guard lock(_lock);
    return _apiCommandQueue.Size();
}

bool CommandExecutor::HasQueued() const {
    const std::lock_guard lock(_lock);
    return !_apiCommandQueue.Empty();
}

std::optional<ApiControllerQueueItem> CommandExecutor::TakeQueued() {
    const std::lock_guard lock(_lock);
    return _apiCommandQueue.Take();
}

void CommandExecutor::Start() {
    if (!_routine) {
        _routine = core::ExecutionController::StartRoutine(Execute());
    }
}

core::Routine CommandExecutor::Execute() {
    for (;;) {
        if (_mode == Mode::Default) {
            // Nothing to do costs no frames: the routine wakes when a batch is queued and a model is ready.
            co_yield core::WaitUntil{[this] { return _viewer.DefaultConfigLoaded() && HasQueued(); }};
        } else {
            co_yield core::WaitUntil{[this] { return HasQueued(); }};
        }
        while (auto item = TakeQueued()) {
            const ApiCommandBatch& batch = *item->Batch;
            if (_mode == Mode::Default && !IsBlank(batch.Model) &&
                !shared::PathHelper::ArePathsEqual(base::Ascii::Trim(*batch.Model),
                                                   base::Ascii::Trim(_viewer.LoadedModelPath()),
                                                   shared::PathType::Folder)) {
                Report(*item->ResultCallbackHandler, ErrorType::InvalidModelPath, "Invalid model path",
                       batch.RequestId, nullptr, true);
                continue;
            }
            core::Routine routine = ExecuteApiCommandBatch(*item);
            if (_mode == Mode::Priority) {
                std::erase_if(_running, [](core::RoutineHandle handle) {
                    const auto* jobs = core::ExecutionController::Instance();
                    return jobs == nullptr || !jobs->IsRunning(handle);
                });
                _running.push_back(
                    core::ExecutionController::StartRoutine(TryEnumerate(std::move(routine), *item)));
                continue;
            }
            core::Routine guarded = TryEnumerate(std::move(routine), *item);
            co_yield std::move(guarded);
            if (!_viewer.DefaultConfigLoaded()) {
                break;
            }
        }
    }
}

core::Routine CommandExecutor::TryEnumerate(core::Routine iterator, ApiControllerQueueItem item) {
    try {
        co_yield std::move(iterator);
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("API batch failed: ") + error.what());
        Report(*item.ResultCallbackHandler, ErrorType::GeneralError, std::string(error.what()),
               item.Batch->RequestId, nullptr, true);
    }
}

core::Routine CommandExecutor::ExecuteApiCommandBatch(ApiControllerQueueItem item) {
    const std::shared_ptr<ApiCommandBatch> batch = item.Batch;
    const std::shared_ptr<ICallbackHandler> handler = item.ResultCallbackHandler;
    auto elements = std::make_shared<std::vector<ElementIdentifier>>();
    const bool needsElements =
        std::any_of(batch->CommandQueue.begin(), batch->CommandQueue.end(), [](const auto& command) {
            return OnlyExecuteWhenElementsFound().contains(command->Command) ||
                   command->Command == CommandType::SearchFallback;
        });
    if (!IsBlank(batch->Condition) && needsElements) {
        core::Routine search = _viewer.FindElements(
            *batch->Condition, batch->Mode, batch->ConditionCombineMode == CombineOption::OR,
            [elements](std::vector<ElementIdentifier> found) { *elements = std::move(found); });
        co_yield std::move(search);
    }
    // Only the elements the drawings of the filter show; the filter's pseudo names become their paths.
    if (batch->SorviPidDrawingFilter && !batch->SorviPidDrawingFilter->empty()) {
        *elements = SorviPidOf(_viewer).Filter(*elements, batch->SorviPidDrawingFilter);
    }
    while (!batch->CommandQueue.empty()) {
        std::shared_ptr<ApiCommand> command = batch->CommandQueue.front();
        batch->CommandQueue.pop_front();
        const std::string name = CommandName(command->Command);
        if (batch->Mode == AttributeSource::SorviPid &&
            !SorvipidEnabledCommands().contains(command->Command)) {
            core::Logger().LogError(core::Format("Command {0} not supported for SorviPid", name));
            Report(*handler, ErrorType::InvalidCommand, std::string("Command not supported for SorviPid"),
                   RequestIdOf(*command), nullptr, true);
            continue;
        }
        if (!CommandPolicy::IsAllowed(command->Command, batch->Source)) {
            const std::string refusal = CommandPolicy::RefusalMessage(command->Command);
            core::Logger().LogWarning(refusal);
            Report(*handler, ErrorType::InvalidCommand, refusal, RequestIdOf(*command), nullptr, true);
            continue;
        }
        if (elements->empty() && OnlyExecuteWhenElementsFound().contains(command->Command)) {
            core::Logger().Log(
                core::Format("Command {0} was omitted since no objects were hit by the query.", name));
            Report(*handler, ErrorType::QueryEmptyError, std::string("No elements hit by query"),
                   RequestIdOf(*command), nullptr, true);
            continue;
        }
        core::Routine run = ExecuteApiCommand(command, elements, handler);
        try {
            co_yield std::move(run);
        } catch (const std::exception& error) {
            core::Logger().LogError("Command " + name + " failed: " + platform::RedactText(error.what()));
            Report(*handler, ErrorType::GeneralError, std::string(error.what()), RequestIdOf(*command),
                   nullptr, true);
        }
    }
    co_yield nullptr;
}

core::Routine CommandExecutor::ExecuteApiCommand(
    std::shared_ptr<ApiCommand> command, std::shared_ptr<const std::vector<ElementIdentifier>> elements,
    std::shared_ptr<ICallbackHandler> handler) {
    core::OrderedJson data = core::OrderedJson::object();
    switch (command->Command) {
        case CommandType::Unknown:
            Report(*handler, ErrorType::InvalidCommand, std::string("Invalid command"), RequestIdOf(*command),
                   nullptr, true);
            co_return;
        case CommandType::Combine:
        case CommandType::Target:
        case CommandType::SorviPidDrawingFilter:
            // Options of the batch, taken when it was parsed.
            break;
        case CommandType::LoadModel: {
            const std::string wanted(
                base::Ascii::Trim(command->Batch != nullptr ? command->Batch->Model.value_or("") : ""));
            const std::string loaded(base::Ascii::Trim(_viewer.LoadedModelPath()));
            if (loaded.empty()) {
                // The start screen: the model opens, and the rest of the request runs once it has loaded.
                const bool fromLink = command->Batch != nullptr &&
                                      command->Batch->Source == CommandSource::Query &&
                                      !command->Batch->GivenAtStart;
                if (!_viewer.OpenModel(wanted, fromLink)) {
                    throw std::runtime_error("The model " + wanted + " cannot be opened now");
                }
            } else if (!shared::PathHelper::ArePathsEqual(wanted, loaded, shared::PathType::Folder)) {
                throw std::runtime_error("The model " + wanted + " is not the loaded model");
            }
            break;
        }
        case CommandType::Select: {
            const bool* add = ParameterAt<bool>(*command, 0);
            if (OnDrawings(*command)) {
                SorviPidOf(_viewer).SetSelection(*elements, add != nullptr && *add);
            } else {
                _viewer.Select(*elements, add != nullptr && *add);
            }
            break;
        }
        case CommandType::Fit: {
            const bool* toCenter = ParameterAt<bool>(*command, 0);
            if (OnDrawings(*command)) {
                SorviPidOf(_viewer).FitObjects(*elements);
            } else {
                _viewer.Fit(*elements, toCenter == nullptr || *toCenter);
            }
            break;
        }
        case CommandType::ClearSelection:
            if (OnDrawings(*command)) {
                SorviPidOf(_viewer).ClearSelection(command->Batch->SorviPidDrawingFilter);
            } else {
                _viewer.ClearSelection();
            }
            break;
        case CommandType::Highlight:
            _viewer.Highlight(*elements);
            break;
        case CommandType::ClearHighlight:
            _viewer.ClearHighlight();
            break;
        case CommandType::Color:
        case CommandType::ClearColor: {
            std::optional<math::types::Color32> color;
            if (command->Command == CommandType::Color) {
                const auto* given = ParameterAt<math::types::Color>(*command, 0);
                if (given == nullptr) {
                    throw std::runtime_error("Color needs a colour");
                }
                color = math::types::Color32(*given);
            }
            if (OnDrawings(*command)) {
                SorviPidOf(_viewer).SetColor(
                    *elements, color ? std::optional<math::types::Color>(*color) : std::nullopt);
            } else {
                _viewer.SetFilledColor(*elements, color);
            }
            break;
        }
        case CommandType::SetVisibility: {
            const bool* visible = ParameterAt<bool>(*command, 0);
            if (visible == nullptr) {
                throw std::runtime_error("SetVisibility needs a visibility");
            }
            _viewer.SetVisibility(*elements, *visible);
            break;
        }
        case CommandType::ShowOnly:
            _viewer.ShowOnly(*elements);
            break;
        case CommandType::SetVisibleAspects: {
            std::vector<std::string> wanted;
            for (const ParameterValue& value : command->Parameters) {
                if (const auto* name = std::get_if<std::string>(&value)) {
                    if (std::none_of(wanted.begin(), wanted.end(), [&](const std::string& known) {
                            return base::Ascii::EqualsIgnoreCase(known, *name);
                        })) {
                        wanted.push_back(*name);
                    }
                }
            }
            const std::vector<IViewerCommands::Aspect> aspects = _viewer.Aspects();
            const auto named = [&wanted](const std::string& aspect) {
                return std::any_of(wanted.begin(), wanted.end(), [&](const std::string& name) {
                    return base::Ascii::EqualsIgnoreCase(name, aspect);
                });
            };
            // Every name is checked before any aspect changes.
            for (const std::string& name : wanted) {
                if (std::none_of(aspects.begin(), aspects.end(), [&](const IViewerCommands::Aspect& aspect) {
                        return base::Ascii::EqualsIgnoreCase(aspect.Name, name);
                    })) {
                    throw std::runtime_error("Unknown attribute '" + name + "'");
                }
            }
            for (const IViewerCommands::Aspect& aspect : aspects) {
                _viewer.SetAspectState(aspect.Number, named(aspect.Name));
            }
            break;
        }
        case CommandType::GetVisibleAspects: {
            core::OrderedJson visible = core::OrderedJson::array();
            for (const IViewerCommands::Aspect& aspect : _viewer.Aspects()) {
                if (aspect.Enabled) {
                    visible.push_back(aspect.Name);
                }
            }
            data["VisibleAspects"] = std::move(visible);
            break;
        }
        case CommandType::GetCameraView: {
            const auto view = EngineeringCameraView(_viewer);
            if (!view) {
                throw std::runtime_error("There is no main camera");
            }
            core::OrderedJson camera = core::OrderedJson::object();
            camera["Position"] = Point((*view)[0], (*view)[1], (*view)[2]);
            camera["Rotation"] = Point((*view)[3], (*view)[4], (*view)[5]);
            data["CameraView"] = std::move(camera);
            break;
        }
        case CommandType::SetCameraView: {
            if (!_viewer.Camera()) {
                throw std::runtime_error("There is no main camera");
            }
            const auto& values = command->Parameters;
            IViewerCommands::CameraPose pose;
            pose.Position = ApiCommandDataHelper::ParseVector3(values.at(0), values.at(1), values.at(2));
            const math::Vector3D rotation =
                ApiCommandDataHelper::ParseVector3D(values.at(3), values.at(4), values.at(5));
            const math::Vector3D angles(static_cast<float>(rotation.X), static_cast<float>(rotation.Y),
                                        static_cast<float>(rotation.Z));
            pose.Rotation =
                math::types::Quaternion::Euler(math::Extensions::ToSceneRotationDeprecated(angles));
            _viewer.SetCamera(pose);
            break;
        }
        case CommandType::SorviClip:
        case CommandType::VolumeClip: {
            const bool selection = command->Command == CommandType::SorviClip;
            _viewer.ClipToElements(*elements, selection);
            const double* offset = ParameterAt<double>(*command, 0);
            try {
                if (offset == nullptr) {
                    throw std::runtime_error("the offset is missing");
                }
                _viewer.SetClippingOffset(selection, static_cast<float>(*offset));
            } catch (const std::exception& error) {
                throw std::runtime_error("Can't apply Value of '" + CommandName(command->Command) +
                                         "':" + error.what());
            }
            break;
        }
        case CommandType::VolumeClipByCoordinates: {
            const auto& values = command->Parameters;
            math::types::Bounds box;
            // The corners as given: the first is the minimum, the second the maximum.
            box.SetMinMax(ApiCommandDataHelper::ParseVector3(values.at(0), values.at(1), values.at(2)),
                          ApiCommandDataHelper::ParseVector3(values.at(3), values.at(4), values.at(5)));
            _viewer.ClipToBox(box);
            break;
        }
        case CommandType::GetClippingInfo: {
            const IViewerCommands::Clipping active = _viewer.ActiveClipping();
            core::OrderedJson clipping = core::OrderedJson::object();
            clipping["Mode"] = active.Mode;
            if (active.Mode == "Volume") {
                core::OrderedJson boxes = core::OrderedJson::array();
                for (const math::types::Bounds& box : active.Boxes) {
                    boxes.push_back(ApiCommandDataHelper::TransformToSerializableStructure(box));
                }
                clipping["Bounds"] = std::move(boxes);
            }
            data["Clipping"] = std::move(clipping);
            break;
        }
        case CommandType::ClearClipping:
            _viewer.ClearClipping();
            break;
        case CommandType::SetClippingPlane: {
            const double* nearDistance = ParameterAt<double>(*command, 0);
            const double* farDistance = ParameterAt<double>(*command, 1);
            if (nearDistance == nullptr || farDistance == nullptr) {
                throw std::runtime_error("SetClippingPlane needs two distances");
            }
            _viewer.SetClipPlanes(*nearDistance, *farDistance);
            break;
        }
        case CommandType::SetCameraViewLookAtTarget: {
            const auto& values = command->Parameters;
            _viewer.LookAt(ApiCommandDataHelper::ParseVector3(values.at(0), values.at(1), values.at(2)),
                           ApiCommandDataHelper::ParseVector3(values.at(3), values.at(4), values.at(5)));
            break;
        }
        case CommandType::ResetView:
            _viewer.ResetView();
            break;
        case CommandType::AddEventCallback:
        case CommandType::RemoveEventCallback:
        case CommandType::GetLifeCycleState: {
            if (_events == nullptr) {
                throw std::runtime_error("This viewer reports no events");
            }
            if (command->Command == CommandType::GetLifeCycleState) {
                data["LifeCycleState"] = _events->GetLifeCycleCounts();
                break;
            }
            const std::size_t at = command->Command == CommandType::AddEventCallback ? 1 : 0;
            const std::int64_t* eventRequestId = ParameterAt<std::int64_t>(*command, at);
            if (eventRequestId == nullptr) {
                throw std::runtime_error(CommandName(command->Command) + " needs the event's request id");
            }
            if (command->Command == CommandType::RemoveEventCallback) {
                _events->RemoveCallbackHandler(handler.get(), *eventRequestId);
                break;
            }
            const std::string* name = ParameterAt<std::string>(*command, 0);
            const auto type = name != nullptr ? ParseEventCallbackType(*name) : std::nullopt;
            if (!type) {
                throw std::runtime_error("Unknown event name '" + (name != nullptr ? *name : std::string()) +
                                         "'");
            }
            _events->AddCallbackHandler({*type, *eventRequestId, handler, command->ShowInLog});
            break;
        }
        case CommandType::SearchFallback: {
            // The values of the query's attribute pairs, joined as the search panel reads alternatives or
            // requirements.
            const bool alternatives =
                command->Batch != nullptr && command->Batch->ConditionCombineMode == CombineOption::OR;
            std::string text;
            if (command->Batch != nullptr && command->Batch->Condition) {
                for (const auto& [key, value] :
                     shared::PredicateParser::ParseAttributes(*command->Batch->Condition)) {
                    text += (text.empty() ? "" : alternatives ? "|" : "&") + value.value_or(key);
                }
            }
            _viewer.SearchFallback(text, elements->empty());
            break;
        }
        case CommandType::GetSorviPidDrawings: {
            core::OrderedJson drawings = core::OrderedJson::object();
            for (const ISorviPidApiFacade::Drawing& drawing :
                 SorviPidOf(_viewer).GetSorvipidDrawings(*elements)) {
                core::OrderedJson entry = core::OrderedJson::object();
                entry["Identifier"] = EscapeUriString(drawing.Path);
                entry["IsOpen"] = drawing.IsOpen;
                entry["IsFocused"] = drawing.IsFocused;
                drawings[drawing.Path] = std::move(entry);
            }
            data["GetSorviPidDrawings"] = std::move(drawings);
            break;
        }
        case CommandType::OpenSorviPidDrawings:
            SorviPidOf(_viewer).OpenDrawings(*elements);
            break;
        case CommandType::TavLogin: {
            const std::string authority = TextParameter(*command, 0);
            const std::string connection = TextParameter(*command, 1);
            if (const auto connected = _viewer.ConnectedWorkflow()) {
                // Logged in already: to the same server the request needs nothing and gets no answer of
                // its own; to another one, nothing more of the request runs.
                if (connected->Authority != authority || connected->Connection != connection) {
                    _viewer.ShowErrorBox("Targeting different WorkFlowSystem", "Error");
                    if (command->Batch != nullptr) {
                        command->Batch->CommandQueue.clear();
                    }
                }
                co_return;
            }
            EnsureFileTreeOpen();
            co_yield nullptr;
            core::Routine login = _viewer.LoginToWorkflow(authority, connection);
            co_yield std::move(login);
            break;
        }
        case CommandType::TavOpenTicket: {
            const auto number = [](const std::string& text) -> std::optional<std::int32_t> {
                std::int32_t value = 0;
                const std::string_view trimmed = base::Ascii::Trim(text);
                const auto [end, error] =
                    std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
                if (error != std::errc() || end != trimmed.data() + trimmed.size() || trimmed.empty()) {
                    return std::nullopt;
                }
                return value;
            };
            const std::int32_t ticket = number(TextParameter(*command, 0)).value_or(0);
            const std::optional<std::int32_t> folder =
                command->Parameters.size() > 1 ? number(TextParameter(*command, 1)) : std::nullopt;
            core::Logger().Log("TavOpenFolder: " + std::to_string(ticket) + "/" +
                               (folder ? std::to_string(*folder) : std::string()));
            EnsureFileTreeOpen();
            core::Routine opening = _viewer.OpenWorkflowTicket(ticket, folder);
            co_yield std::move(opening);
            break;
        }
        default: {
            if (ObjectQueryCommands::Handles(command->Command)) {
                core::Routine query = ObjectQueryCommands::Run(_viewer, command, elements, data);
                co_yield std::move(query);
                break;
            }
            if (ModelCommands::Handles(command->Command)) {
                core::Routine running = ModelCommands::Run(_viewer, _relay, command, data);
                co_yield std::move(running);
                break;
            }
            if (CustomAttributeCommands::Handles(command->Command)) {
                core::Routine custom = CustomAttributeCommands::Run(command, _viewer.LoadedModelPath(), data);
                co_yield std::move(custom);
                break;
            }
            if (TreeCommands::Handles(command->Command)) {
                core::Routine tree = TreeCommands::Run(command, elements, data);
                co_yield std::move(tree);
                break;
            }
            if (ApplicationCommands::Handles(command->Command)) {
                core::Routine running = ApplicationCommands::Run(_viewer, command, data);
                co_yield std::move(running);
                break;
            }
            if (DrawingCommands::Handles(command->Command)) {
                DrawingCommands::Run(_viewer, *command);
                break;
            }
            if (SiteCameraCommands::Handles(command->Command)) {
                core::Routine running = SiteCameraCommands::Run(_viewer, command);
                co_yield std::move(running);
                break;
            }
            if (PlanAndCommentCommands::Handles(command->Command)) {
                PlanAndCommentCommands::Run(_viewer, *command, data);
                break;
            }
            if (FileLoadCommands::Handles(command->Command)) {
                core::Routine loading = FileLoadCommands::Run(_viewer, command);
                co_yield std::move(loading);
                break;
            }
            throw std::runtime_error("Command " + CommandName(command->Command) +
                                     " is not available in this version");
        }
    }
    Report(*handler, ErrorType::Success, std::string("OK"), RequestIdOf(*command), &data, command->ShowInLog);
    co_return;
}

}  // namespace qzr::api
