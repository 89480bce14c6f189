/*
 * Runs a quit request as a coroutine over several frames. HandleWantsToQuit starts Run, which
 * steps the asking subscribers, shows the default question unless it is skipped, and hands over to
 * PerformApplicationQuit; that sets the force flag and starts QuitRoutine, which steps the
 * finishing subscribers and calls the platform's quit. The flag lets the window's next close
 * request through, so it has to be set before the platform is asked. Subscribers and quit hook are
 * static and shared by all managers, while the flag and the running question belong to one.
 */
#include "shell/ui/CloseMessageManager.h"

#include <QCoreApplication>

#include <memory>
#include <optional>
#include <utility>

#include "core/logging/IDebugLogger.h"
#include "core/services/Globals.h"
#include "platform/IBrowserClientServices.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/localization/ScriptLocalization.h"

namespace qzr::shell {

namespace {

// Handlers with their tokens, in order of subscription. Tokens count up from 1 and are not reused
// after a removal, so a stale token removes nothing.
template <class Handler>
struct Subscribers {
    std::vector<std::pair<int, std::shared_ptr<Handler>>> list;
    int next = 0;

    int Add(Handler handler) {
        list.emplace_back(++next, std::make_shared<Handler>(std::move(handler)));
        return next;
    }
    void Remove(int token) {
        std::erase_if(list, [token](const auto& entry) { return entry.first == token; });
    }
    // The copies share ownership, because a coroutine made from a lambda reads its captures in the
    // handler itself: one that unsubscribes while its routine waits must live until the routine
    // ends. A handler removed after the snapshot is still called in that round.
    std::vector<std::shared_ptr<Handler>> Snapshot() const {
        std::vector<std::shared_ptr<Handler>> handlers;
        for (const auto& entry : list) {
            handlers.push_back(entry.second);
        }
        return handlers;
    }
};

Subscribers<CloseMessageManager::WantsToQuitHandler>& WantsToQuit() {
    static Subscribers<CloseMessageManager::WantsToQuitHandler> subscribers;
    return subscribers;
}

Subscribers<CloseMessageManager::BeforeQuitHandler>& BeforeQuit() {
    static Subscribers<CloseMessageManager::BeforeQuitHandler> subscribers;
    return subscribers;
}

std::function<void()>& PlatformQuitHook() {
    static std::function<void()> quit;
    return quit;
}

// Steps a subscriber's routine to its end, one step per frame.
core::Routine StepThrough(core::Routine steps) {
    if (!steps) {
        co_return;
    }
    while (steps.Step()) {
        co_yield nullptr;
    }
}

}  // namespace

CloseMessageManager::CloseMessageManager(
    platform::IMessageBoxService& boxes, std::function<core::ExecutionController*()> executor,
    std::function<const platform::IBrowserClientServices*()> browserClient)
    : _boxes(boxes), _jobs(std::move(executor)), _browserClient(std::move(browserClient)) {}

CloseMessageManager::~CloseMessageManager() {
    core::ExecutionController::StopRoutine(_executor);
}

int CloseMessageManager::SubscribeOnApplicationWantsToQuit(WantsToQuitHandler handler) {
    return WantsToQuit().Add(std::move(handler));
}

void CloseMessageManager::UnsubscribeOnApplicationWantsToQuit(int token) {
    WantsToQuit().Remove(token);
}

int CloseMessageManager::SubscribeBeforeApplicationQuit(BeforeQuitHandler handler) {
    return BeforeQuit().Add(std::move(handler));
}

void CloseMessageManager::UnsubscribeBeforeApplicationQuit(int token) {
    BeforeQuit().Remove(token);
}

void CloseMessageManager::SetPlatformQuit(std::function<void()> quit) {
    PlatformQuitHook() = std::move(quit);
}

void CloseMessageManager::Reset() {
    _forceQuit = false;
}

void CloseMessageManager::PlatformQuit() {
    if (PlatformQuitHook()) {
        PlatformQuitHook()();
    } else {
        QCoreApplication::quit();
    }
}

bool CloseMessageManager::HandleWantsToQuit(bool toStartScreen) {
    if (core::Globals::IsEmbeddedWindow || _forceQuit) {
        return true;
    }
    // A second request while a feature's question (say, whether to save) is open must not quit without
    // its answer: the question already running decides.
    core::ExecutionController* jobs = _jobs ? _jobs() : nullptr;
    // The handle alone does not block a new question: if there is no executor, or it no longer
    // runs the routine, a fresh one starts.
    if (QuestionRunning() && jobs != nullptr && jobs->IsRunning(_executor)) {
        return false;
    }
    _executor = core::ExecutionController::StartRoutine(Run(lifetimeToken(), toStartScreen));
    return false;
}

void CloseMessageManager::TryAskToCloseApplication(bool forceClose) {
    // False means that the question has just been started or is already open and will decide; only
    // true leaves the quitting to this call.
    if (HandleWantsToQuit() && forceClose) {
        ForceCloseApplication();
    }
}

void CloseMessageManager::ForceCloseApplication() {
    PerformApplicationQuit();
}

void CloseMessageManager::QuitWithoutShell() {
    core::Logger().LogError("CloseMessageManager is not available");
    core::ExecutionController::StartRoutine([]() -> core::Routine {
        co_yield core::WaitForSeconds{0.2};
        PlatformQuit();
    }());
}

core::Routine CloseMessageManager::Run(core::OwnerToken owner, bool toStartScreen) {
    // Clears the handle on each way out, cancelled or answered, so that QuestionRunning turns
    // false; the token keeps it from writing into a manager that has gone.
    struct Clear {
        CloseMessageManager* self;
        core::OwnerToken owner;
        ~Clear() {
            if (!owner.expired()) {
                self->_executor = {};
            }
        }
    } clear{this, owner};
    bool skip = false;
    const auto subscribers = WantsToQuit().Snapshot();
    if (!subscribers.empty()) {
        auto args = std::make_shared<ApplicationWantsToQuitEventArgs>();
        for (const auto& subscriber : subscribers) {
            co_yield StepThrough((*subscriber)(*args));
            if (args->Abort) {
                co_return;
            }
            // Sticky: once one subscriber answers for the user, a later one that resets the field
            // cannot bring the question back. Abort ends the round at once, so the subscribers
            // after it are not asked.
            skip = skip || args->SkipDefaultMessage;
        }
    }
    // An instance that only serves browser clients has no local user to ask.
    if (const platform::IBrowserClientServices* client = _browserClient ? _browserClient() : nullptr) {
        skip = skip || client->IsStreamingOnly();
    }
    if (!skip) {
        // Shared with the box's callback, so that a button pressed after this routine has ended
        // still writes into live memory.
        auto answer = std::make_shared<std::optional<platform::MessageBoxResult>>();
        using Texts = ScriptLocalization::UIScripts_MessageBox_CloseMessageManager;
        platform::MessageBoxRequest question;
        question.localizedText = toStartScreen ? &Texts::TXT_CloseModelMessage : &Texts::TXT_CloseMessage;
        question.localizedTitle = toStartScreen ? &Texts::TXT_CloseModelTitle : &Texts::TXT_CloseTitle;
        question.buttons = platform::MessageBoxRequest::Buttons::YesNo;
        question.preselected = platform::MessageBoxResult::No;
        question.cancelButton = platform::MessageBoxResult::No;
        question.onClosed = [answer](platform::MessageBoxResult button) { *answer = button; };
        _boxes.Show(std::move(question));
        while (!answer->has_value()) {
            co_yield core::WaitUntil{[w = answer.get()] { return w->has_value(); }};
        }
        if (**answer == platform::MessageBoxResult::No) {
            co_return;
        }
    }
    // The manager may have gone while the box was open, and the quit would write its flag.
    if (owner.expired()) {
        co_return;
    }
    PerformApplicationQuit();
}

void CloseMessageManager::PerformApplicationQuit() {
    _forceQuit = true;
    // The handle is not kept: QuitRoutine is static and the destructor stops only the question, so
    // the quit goes on without the manager.
    core::ExecutionController::StartRoutine(QuitRoutine());
}

core::Routine CloseMessageManager::QuitRoutine() {
    for (const auto& subscriber : BeforeQuit().Snapshot()) {
        co_yield StepThrough((*subscriber)());
    }
    co_yield nullptr;
    PlatformQuit();
}

}  // namespace qzr::shell
