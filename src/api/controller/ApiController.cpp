/*
 * Turns link queries and JSON messages into command batches and hands them to two executors. The
 * entries meet in Server_OnApiMessage, which moves the commands listed in PriorityCommands, and a
 * LoadModel for a named model, into a batch of their own for the priority executor and leaves the
 * others to the default one. Query entries discard their results; JSON entries pass theirs to the
 * handler that came with the message. Calls out to the hosting page use a pointer guarded by
 * _pageLock. The constructor connects events and relay before Start sets the executors going.
 */
#include "api/controller/ApiController.h"

#include <algorithm>

#include "api/commands/LogText.h"
#include "api/controller/VoidExecutionJob.h"
#include "base/Ascii.h"
#include "core/json/OrderedJson.h"
#include "core/logging/IDebugLogger.h"
#include "shared/api/ApiCommandHelper.h"
#include "shared/uri/PredicateParser.h"
#include "shared/uri/Uri.h"

namespace qzr::api {

namespace {

// Empty parts are kept so that later parameters keep their positions: "a!!b" gives three parts,
// the middle one empty. An empty text gives one empty part.
std::vector<std::string> SplitAll(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.emplace_back(
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

}  // namespace

// Only the first command is looked at. An empty queue is valid: a link may name just a model, and
// its batch then has no commands of its own.
bool ApiEventAgs::Valid() const {
    return CommandBatch != nullptr && (CommandBatch->CommandQueue.empty() ||
                                       CommandBatch->CommandQueue.front()->Command != CommandType::Unknown);
}

// Both executors share _events, and the callbacks capture this, so the controller must stay at its
// address while they can be called.
ApiController::ApiController(IViewerCommands& viewer)
    : _priorityExecutor(viewer, CommandExecutor::Mode::Priority),
      _executor(viewer, CommandExecutor::Mode::Default),
      _events(viewer) {
    _priorityExecutor.SetEvents(&_events);
    _executor.SetEvents(&_events);
    _events.SetReadyNotification([this] { ExternalCall(ReadyFunction, core::OrderedJson::array()); });
    // A relayed query runs later as a request of its own; its results are discarded.
    const auto relay = [this](const std::string& query, CommandSource source,
                              const std::optional<std::string>& model) {
        ExecuteQueryString(query, source, model);
    };
    _priorityExecutor.SetRelay(relay);
    _executor.SetRelay(relay);
}

ApiController::~ApiController() {
    _events.CleanUp();
}

// Serves both as the list of commands that go ahead and as their order, lowest number first.
// SetAuthConfig and CacheModel rank before LoadModel, so they are queued ahead of the load.
// LoadModel must stay in the map, as the sort looks it up with at(), which throws for a missing
// key.
const std::map<CommandType, std::int32_t>& ApiController::PriorityCommands() {
    static const std::map<CommandType, std::int32_t> commands{
        {CommandType::GetModelInfo, 0},
        {CommandType::GetRenderStreamingInfo, 0},
        {CommandType::Auth, 0},
        {CommandType::SetAuthConfig, 2},
        {CommandType::ClearAuthConfig, 2},
        {CommandType::CacheModel, 3},
        {CommandType::LoadModel, 4},
        {CommandType::QuitApplication, 5},
        {CommandType::BlockForStreamingClient, 5},
        {CommandType::GetLifeCycleState, 5},
    };
    return commands;
}

void ApiController::Start() {
    _executor.Start();
    _priorityExecutor.Start();
    _events.Start();
}

// The job carries an empty function. Server_OnApiMessage posts it after queuing, so the batch is
// already in place by then.
void ApiController::WakeFrames() {
    core::ExecutionController::Post(std::make_shared<VoidExecutionJob>(std::function<void()>{}));
}

// Splits a request between the executors. Given Select, CacheModel, GetModelInfo and SetAuthConfig
// with a model named, the priority batch gets GetModelInfo (0), SetAuthConfig (2), CacheModel (3)
// and LoadModel (4), while Select stays in the given batch for the default executor.
void ApiController::Server_OnApiMessage(const ApiEventAgs& e) {
    const std::shared_ptr<ICallbackHandler> handler =
        e.ResultCallbackHandler ? e.ResultCallbackHandler : std::make_shared<DummyCallbackHandler>();
    if (!e.Valid()) {
        // Without a batch there is no request number, and -1 stands for it. A standard exception
        // from the receiver is logged below and does not reach whoever delivered the message.
        const std::int64_t requestId = e.CommandBatch ? e.CommandBatch->RequestId : -1;
        try {
            handler->ResultCallback(ErrorType::InvalidCommand, std::string("Invalid command"), requestId,
                                    nullptr, true);
        } catch (const std::exception& error) {
            core::Logger().LogError(std::string("A result could not be handed on: ") + error.what());
        }
        return;
    }
    const std::shared_ptr<ApiCommandBatch>& batch = e.CommandBatch;
    auto& queue = batch->CommandQueue;
    // A batch with a relay goes whole and in its given order to the priority executor: it is
    // neither split nor given a LoadModel.
    if (std::any_of(queue.begin(), queue.end(),
                    [](const auto& command) { return command->Command == CommandType::Relay; })) {
        _priorityExecutor.EnqueueApiCommand(batch, handler);
        WakeFrames();
        return;
    }
    const auto& priorities = PriorityCommands();
    std::vector<std::shared_ptr<ApiCommand>> priority;
    std::deque<std::shared_ptr<ApiCommand>> rest;
    for (auto& command : queue) {
        (priorities.contains(command->Command) ? priority.push_back(command) : rest.push_back(command));
    }
    const bool namesModel = batch->Model && !batch->Model->empty();
    if (!priority.empty() || namesModel) {
        // A field added to the batch must be copied here too, or the commands that go ahead lose
        // its value.
        auto first = std::make_shared<ApiCommandBatch>(batch->Source);
        first->Condition = batch->Condition;
        first->ConditionCombineMode = batch->ConditionCombineMode;
        first->SorviPidDrawingFilter = batch->SorviPidDrawingFilter;
        first->Mode = batch->Mode;
        first->Model = batch->Model;
        first->RequestId = batch->RequestId;
        first->GivenAtStart = batch->GivenAtStart;
        if (namesModel) {
            priority.push_back(std::make_shared<ApiCommand>(CommandType::LoadModel, first.get()));
        }
        // A stable sort, so commands of equal rank keep the order of the request.
        std::stable_sort(priority.begin(), priority.end(), [&priorities](const auto& a, const auto& b) {
            return priorities.at(a->Command) < priorities.at(b->Command);
        });
        for (auto& command : priority) {
            // The moved commands answer for the new batch, which carries the same values.
            command->Batch = first.get();
            first->CommandQueue.push_back(command);
        }
        _priorityExecutor.EnqueueApiCommand(first, handler);
        // The remaining commands replace the queue, so a moved command is not queued twice. If
        // none remain, the default executor is not handed an empty batch.
        queue = std::move(rest);
        if (queue.empty()) {
            WakeFrames();
            return;
        }
    }
    _executor.EnqueueApiCommand(batch, handler);
    WakeFrames();
}

// Chooses between three readings: the model "auth" is a sign-in redirect, a condition that is
// empty or holds commands goes through ParseCommandBatch, and a plain condition is selected and
// fitted. A QueryParseError is left to the caller.
void ApiController::SetInitialQuery(const std::optional<std::string>& query, bool givenAtStart) {
    core::Logger().Log("Initial Query String: " + (query ? LogExcerpt(*query) : std::string()));
    if (!query || base::Ascii::Trim(*query).empty()) {
        return;
    }
    core::Logger().Log("Enqueue initial Query: '" + LogExcerpt(*query) + "'");
    const shared::SplittedQuery split = shared::ApiCommandHelper::ParseQuery(*query);
    const std::string model = split.Model.value_or("");
    const std::string condition = split.Condition.value_or("");
    // Slashes at both ends are dropped for the comparison only: "/auth/" matches, but a batch for
    // a model takes the name as it was written.
    std::string_view bare = model;
    while (!bare.empty() && (bare.front() == '/' || bare.front() == '\\')) {
        bare.remove_prefix(1);
    }
    while (!bare.empty() && (bare.back() == '/' || bare.back() == '\\')) {
        bare.remove_suffix(1);
    }
    std::shared_ptr<ApiCommandBatch> batch;
    if (base::Ascii::EqualsIgnoreCase(bare, "auth")) {
        // Model stays unset here, or Server_OnApiMessage would add a LoadModel for "auth".
        batch = std::make_shared<ApiCommandBatch>(CommandSource::Query);
        batch->Condition = condition;
        batch->Add(CommandType::Auth);
    } else if (condition.empty() || !shared::PredicateParser::ParseCommands(condition).empty()) {
        batch = ParseCommandBatch(condition, CommandSource::Query);
        batch->Model = model;
    } else {
        batch = std::make_shared<ApiCommandBatch>(CommandSource::Query);
        batch->Condition = condition;
        batch->Model = model;
        batch->Add(CommandType::Select);
        batch->Add(CommandType::Fit);
    }
    // Set before the hand-over, which copies it into the priority batch.
    batch->GivenAtStart = givenAtStart;
    Server_OnApiMessage(ApiEventAgs(batch, std::make_shared<DummyCallbackHandler>()));
}

// Raises QueryParseError for an unreadable query. The model has to be set here, since
// ParseCommandBatch leaves it out.
void ApiController::ExecuteQueryString(std::string_view query, CommandSource source,
                                       const std::optional<std::string>& batchModel) {
    auto batch = ParseCommandBatch(query, source);
    batch->Model = batchModel;
    Server_OnApiMessage(ApiEventAgs(batch, std::make_shared<DummyCallbackHandler>()));
}

// The handler must not be null: a failed parse is answered through it directly, with -1 because
// there is no batch to take a request number from.
void ApiController::ExecuteCommandFromWebClient(std::string_view commandBatchJson,
                                                std::shared_ptr<ICallbackHandler> handler) {
    BatchParse parse = ApiCommandBatch::TryParse(CommandSource::Tcp, commandBatchJson);
    if (!parse.Success) {
        handler->ResultCallback(ErrorType::ParserError, parse.ErrorMessage, -1, nullptr, true);
        return;
    }
    Server_OnApiMessage(ApiEventAgs(parse.Batch, std::move(handler)));
}

// The page gets two arguments, the request number and the whole result as JSON text rather than as
// an object. True is returned even when no page is set and ExternalCall drops the result.
bool WebGlCallbackHandler::ResultCallback(ErrorType errorType, const std::optional<std::string>& errorMessage,
                                          std::int64_t requestId, const core::OrderedJson* resultData, bool) {
    core::OrderedJson arguments = core::OrderedJson::array();
    arguments.push_back(requestId);
    arguments.push_back(
        ApiCommandDataHelper::BuildJsonResult(errorType, errorMessage, requestId, resultData));
    _controller.ExternalCall(ResultFunction, arguments);
    return true;
}

// Only a query that cannot be read is caught and logged; other exceptions go on to the caller.
void ApiController::ExecuteQueryWebGL(std::string_view query) {
    try {
        ExecuteQueryString(query, CommandSource::Query, std::nullopt);
    } catch (const QueryParseError& error) {
        core::Logger().LogError("The web page's query cannot be read: " + LogExcerpt(query) + " (" +
                                error.what() + ")");
    }
}

void ApiController::ExecuteCommandWebGL(std::string_view commandBatchJson) {
    ExecuteCommandFromWebClient(commandBatchJson, std::make_shared<WebGlCallbackHandler>(*this));
}

// The pointer is copied under the lock and used after it. The copy keeps the page alive if
// SetHostingPage replaces it meanwhile, and the page can call back into this class without
// blocking on _pageLock. Without a page the call is dropped.
void ApiController::ExternalCall(std::string_view functionName, const core::OrderedJson& arguments) {
    std::shared_ptr<IHostingPage> page;
    {
        const std::lock_guard lock(_pageLock);
        page = _page;
    }
    if (page) {
        page->Call(functionName, arguments);
    }
}

void ApiController::ExternalEval(std::string_view script) {
    std::shared_ptr<IHostingPage> page;
    {
        const std::lock_guard lock(_pageLock);
        page = _page;
    }
    if (page) {
        page->Eval(script);
    }
}

// Null detaches the page; a call already under way still ends on the former one, of which it holds
// a copy.
void ApiController::SetHostingPage(std::shared_ptr<IHostingPage> page) {
    const std::lock_guard lock(_pageLock);
    _page = std::move(page);
}

// Reads the commands twice: first for the settings that hold for the whole batch wherever they
// stand, then in ConstructCommandBatchFromQuery to add the commands themselves. If Combine is
// repeated, the last one wins.
std::shared_ptr<ApiCommandBatch> ApiController::ParseCommandBatch(std::string_view query,
                                                                  CommandSource source) {
    const auto commands = shared::PredicateParser::ParseCommands(query);
    CombineOption combine = CombineOption::Default;
    AttributeSource target = AttributeSource::Default;
    std::optional<DrawingFilter> filter;
    for (const auto& [name, value] : commands) {
        const auto command = ParseCommandType(name);
        if (!command) {
            throw QueryParseError("Unknown command " + name);
        }
        if (*command == CommandType::Combine) {
            const auto option = value ? ParseCombineOption(*value) : std::nullopt;
            if (!option) {
                throw QueryParseError("Unknown combine mode " + value.value_or(""));
            }
            combine = *option;
        } else if (*command == CommandType::Target) {
            // Another target, or none, is no error and leaves the setting as it was.
            if (value && base::Ascii::EqualsIgnoreCase(*value, "SorviPid")) {
                target = AttributeSource::SorviPid;
            }
        } else if (*command == CommandType::SorviPidDrawingFilter) {
            DrawingFilter names;
            // Split before unescaping, so an escaped separator stays inside its name: "A%21B!C"
            // gives "A!B" and "C".
            for (const std::string& part : SplitAll(value.value_or(""), '!')) {
                names.insert(shared::Uri::UnescapeDataString(part));
            }
            filter = std::move(names);
        }
    }
    std::shared_ptr<ApiCommandBatch> batch;
    if (!commands.empty() || query.empty()) {
        batch = ConstructCommandBatchFromQuery(source, std::string(query), combine, target, std::nullopt,
                                               commands);
    } else {
        // A query without commands is a search: "P-101" becomes "Name=P-101", "Tag=P-101" stays as
        // it is, and the three default commands are added for it.
        const std::string condition =
            query.find('=') == std::string_view::npos ? "Name=" + std::string(query) : std::string(query);
        const std::vector<std::pair<std::string, std::optional<std::string>>> defaults{
            {"Select", std::string()}, {"Fit", std::string()}, {"SearchFallback", std::string()}};
        batch = ConstructCommandBatchFromQuery(source, condition, combine, target, std::nullopt, defaults);
    }
    batch->SorviPidDrawingFilter = std::move(filter);
    return batch;
}

std::shared_ptr<ApiCommandBatch> ApiController::ConstructCommandBatchFromQuery(
    CommandSource source, std::string condition, CombineOption combine, AttributeSource target,
    std::optional<std::string> model,
    const std::vector<std::pair<std::string, std::optional<std::string>>>& commands) {
    auto batch = std::make_shared<ApiCommandBatch>(source);
    batch->Condition = std::move(condition);
    batch->ConditionCombineMode = combine;
    batch->Mode = target;
    batch->Model = std::move(model);
    for (const auto& [name, value] : commands) {
        const auto command = ParseCommandType(name);
        if (!command) {
            throw QueryParseError("Unknown command " + name);
        }
        ParameterCheck check =
            ApiCommand::ValidateAndParseParameters(*command, SplitCommandParametersFromQuery(value));
        if (!check.Success) {
            core::Logger().LogError("Error reading API command from query: " +
                                    check.ErrorMessage.value_or(""));
            // Only this command is dropped and the loop goes on, so the batch can end up with
            // fewer commands than the query named, or with none.
            continue;
        }
        batch->Add(*command).Parameters = std::move(*check.Parameters);
    }
    return batch;
}

// A missing or blank value gives no parameters, where SplitAll would return a single blank one.
// "1!2" gives two.
std::vector<std::string> ApiController::SplitCommandParametersFromQuery(
    const std::optional<std::string>& value) {
    if (!value || base::Ascii::Trim(*value).empty()) {
        return {};
    }
    return SplitAll(*value, '!');
}

}  // namespace qzr::api
