#pragma once

// The road out of the program. A quit request of the window or the menu first lets the features ask
// their own questions (OnApplicationWantsToQuit: they may cancel, or answer for the user), then asks the
// user whether to close, then lets the features finish their work (BeforeApplicationQuit), and only then
// quits.

#include <functional>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "engine/scene/Component.h"

namespace qzr::platform {
class IBrowserClientServices;
class IMessageBoxService;
}  // namespace qzr::platform

namespace qzr::shell {

struct ApplicationWantsToQuitEventArgs {
    bool Abort = false;
    bool SkipDefaultMessage = false;
};

class CloseMessageManager : public engine::Component {
public:
    using WantsToQuitHandler = std::function<core::Routine(ApplicationWantsToQuitEventArgs&)>;
    using BeforeQuitHandler = std::function<core::Routine()>;

    // The quit question is asked in `boxes`; the question's road runs on the job executor `executor`
    // answers; an instance whose `browserClient` serves browser clients only asks nobody (none: a local
    // user is asked). The shell makes one and hands it to the window.
    CloseMessageManager(platform::IMessageBoxService& boxes,
                        std::function<core::ExecutionController*()> executor,
                        std::function<const platform::IBrowserClientServices*()> browserClient);
    ~CloseMessageManager() override;

    // Subscribers in subscription order; each token unsubscribes its handler.
    static int SubscribeOnApplicationWantsToQuit(WantsToQuitHandler handler);
    static void UnsubscribeOnApplicationWantsToQuit(int token);
    static int SubscribeBeforeApplicationQuit(BeforeQuitHandler handler);
    static void UnsubscribeBeforeApplicationQuit(int token);

    // The menu's quit: starts the question; with forceClose a request that may quit at once does so.
    void TryAskToCloseApplication(bool forceClose);
    // Quits without the question, after the BeforeApplicationQuit subscribers.
    void ForceCloseApplication();
    // The quit of a program whose shell has gone (or never came): logs that and quits a fifth of a second
    // later, without the question and without the subscribers.
    static void QuitWithoutShell();

    // The window's quit request: true lets it quit now. Otherwise the question decides, and the program
    // quits later through the platform's quit. With `toStartScreen` the window closes only to show the
    // start screen again, and the question asks whether to close the model rather than to quit.
    bool HandleWantsToQuit(bool toStartScreen = false);

    // How the program asks the platform to quit (QCoreApplication::quit unless set).
    static void SetPlatformQuit(std::function<void()> quit);

    bool QuestionRunning() const { return static_cast<bool>(_executor); }
    // Whether this road has decided to quit: from then on the window's close goes through. A later
    // window's road asks again.
    bool QuitDecided() const { return _forceQuit; }
    // Back to a road that never decided to quit (tests).
    void Reset();

private:
    core::Routine Run(core::OwnerToken owner, bool toStartScreen);
    void PerformApplicationQuit();
    static core::Routine QuitRoutine();
    static void PlatformQuit();

    platform::IMessageBoxService& _boxes;
    std::function<core::ExecutionController*()> _jobs;
    std::function<const platform::IBrowserClientServices*()> _browserClient;
    core::RoutineHandle _executor;
    bool _forceQuit = false;
};

}  // namespace qzr::shell
