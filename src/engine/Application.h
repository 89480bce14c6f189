#pragma once

#include <functional>

namespace qzr::core {
class ExecutionController;
}

namespace qzr::engine {

class IFrameRenderer;

// Runs the frames. Each Frame(), in this order: the frame clock starts the frame (core::Time), the input
// provider latches this frame's input, the job executor steps, the components' Start and Update, their
// LateUpdate, rendering (when the renderer needs it or one was requested), the executor's end of frame,
// and the destructions asked for during the frame. The desktop drives it from its event loop, tests call
// it frame by frame with a test clock.
class Application {
public:
    // Answers the job executor the frame steps when the frame asks (null: none). The frame asks again
    // before the executor's end of frame, since a component of the frame may shut it down.
    using Executor = std::function<core::ExecutionController*()>;

    static void Frame(const Executor& executor);
    // A frame of an executor that outlives it.
    static void Frame(core::ExecutionController& executor);

    // Not owned; null removes it. The renderer must outlive its registration.
    static void setRenderer(IFrameRenderer* renderer);
    static IFrameRenderer* renderer();
    // The next frame renders even when the renderer does not need to.
    static void RequestRender();

    // Frames per second the loop aims at; -1 (the default) or 0 means as fast as the loop runs.
    static int targetFrameRate();
    static void setTargetFrameRate(int framesPerSecond);
    // Seconds the loop should wait before the next frame to keep the target rate (0 when it is late or
    // there is no target), measured on the frame clock from the start of the last frame.
    static double secondsUntilNextFrame();
    // Work that goes on over frames (the executor's jobs and routines, streaming, the mesh combiner) asks
    // for the next frame to come at once instead of at the pace of the target frame rate, so that it ends
    // as soon as the machine allows. Asked anew in every frame: a frame without such work clears it, and
    // an idle program is back to its pace.
    static void RequestPromptFrame();
    static bool promptFrameRequested();

    // Whether the program's window has the input focus; the window host reports changes (true when
    // there is no window).
    static bool isFocused();
    static void setFocused(bool focused);
};

}  // namespace qzr::engine
