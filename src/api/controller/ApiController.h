#pragma once

// The one door through which every external request reaches the command executors: each entry turns its
// input into a batch, pairs it with the receiver of its results and hands both to the routing step, which
// splits the batch between the priority executor (commands that must run at once or before a model is
// loaded) and the default executor (commands that need the loaded model).

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/commands/ApiCommand.h"
#include "api/commands/ApiResult.h"
#include "api/controller/CommandExecutor.h"
#include "api/controller/EventController.h"
#include "core/json/OrderedJsonFwd.h"

namespace qzr::api {

// A request with the receiver of its results.
struct ApiEventAgs {
    ApiEventAgs() = default;
    explicit ApiEventAgs(std::shared_ptr<ApiCommandBatch> batch) : CommandBatch(std::move(batch)) {}
    ApiEventAgs(std::shared_ptr<ApiCommandBatch> batch, std::shared_ptr<ICallbackHandler> handler)
        : CommandBatch(std::move(batch)), ResultCallbackHandler(std::move(handler)) {}

    std::shared_ptr<ApiCommandBatch> CommandBatch;
    std::shared_ptr<ICallbackHandler> ResultCallbackHandler;

    // A batch whose queue is empty or does not begin with Unknown.
    bool Valid() const;
};

// Raised when a link query cannot be read (an unknown command name or combine mode).
class QueryParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A web page that hosts the viewer, where there is one: it takes calls of its functions by name.
class IHostingPage {
public:
    virtual ~IHostingPage() = default;
    virtual void Call(std::string_view functionName, const core::OrderedJson& arguments) = 0;
    virtual void Eval(std::string_view script) = 0;
};

class ApiController;

// The receiver of a hosting page's JSON commands: each result goes to the page's result function with the
// request id and the result JSON. It can always take results.
class WebGlCallbackHandler final : public ICallbackHandler {
public:
    static constexpr std::string_view ResultFunction = "OnApiResult";

    // `controller` must outlive the handler.
    explicit WebGlCallbackHandler(ApiController& controller) : _controller(controller) {}
    bool ResultCallback(ErrorType errorType, const std::optional<std::string>& errorMessage,
                        std::int64_t requestId, const core::OrderedJson* resultData, bool showInLog) override;

private:
    ApiController& _controller;
};

class ApiController {
public:
    // The hosting page's function called, without arguments, when a model has finished loading.
    static constexpr std::string_view ReadyFunction = "OnViewerReady";

    // `viewer` must outlive the controller.
    explicit ApiController(IViewerCommands& viewer);
    ~ApiController();
    ApiController(const ApiController&) = delete;
    ApiController& operator=(const ApiController&) = delete;

    // The commands that go to the priority executor, with their order there.
    static const std::map<CommandType, std::int32_t>& PriorityCommands();

    // Starts the executors' routines on the job executor.
    void Start();

    // The routing step; callable from any thread (the TCP server and the command file raise it on theirs).
    void Server_OnApiMessage(const ApiEventAgs& e);

    // The start-up request (the `model` option, or a link that arrives while no model is loaded): a model
    // path with an optional "?" and query. Results are discarded. `givenAtStart`: the program's command
    // line named it, so its model opens without asking.
    void SetInitialQuery(const std::optional<std::string>& query, bool givenAtStart = false);
    // A link query without scheme and model path, for `batchModel`. Results are discarded.
    void ExecuteQueryString(std::string_view query, CommandSource source,
                            const std::optional<std::string>& batchModel);
    // A JSON command message with the receiver of its results: the entry of a hosting page, and of a
    // remote client that sends commands with a receiver of its own.
    void ExecuteCommandFromWebClient(std::string_view commandBatchJson,
                                     std::shared_ptr<ICallbackHandler> handler);

    // The entries a hosting page calls by name. A query runs with the rights of a link and its results are
    // discarded; a link that cannot be read is logged. The results of a command go back to the page.
    void ExecuteQueryWebGL(std::string_view query);
    void ExecuteCommandWebGL(std::string_view commandBatchJson);
    // Calls into the hosting page; without one (the desktop program has none) they do nothing.
    void ExternalCall(std::string_view functionName, const core::OrderedJson& arguments);
    void ExternalEval(std::string_view script);
    void SetHostingPage(std::shared_ptr<IHostingPage> page);

    // A link query to a batch; raises QueryParseError.
    static std::shared_ptr<ApiCommandBatch> ParseCommandBatch(std::string_view query, CommandSource source);
    static std::shared_ptr<ApiCommandBatch> ConstructCommandBatchFromQuery(
        CommandSource source, std::string condition, CombineOption combine, AttributeSource target,
        std::optional<std::string> model,
        const std::vector<std::pair<std::string, std::optional<std::string>>>& commands);
    static std::vector<std::string> SplitCommandParametersFromQuery(const std::optional<std::string>& value);

    CommandExecutor& PriorityExecutor() { return _priorityExecutor; }
    CommandExecutor& DefaultExecutor() { return _executor; }
    EventController& Events() { return _events; }

private:
    // Tells the frames that work has come, from whatever thread brought it.
    static void WakeFrames();

    CommandExecutor _priorityExecutor;
    CommandExecutor _executor;
    // Results may be handed over on any thread.
    std::mutex _pageLock;
    std::shared_ptr<IHostingPage> _page;
    // Made after the executors, which it outlives no batch of.
    EventController _events;
};

}  // namespace qzr::api
