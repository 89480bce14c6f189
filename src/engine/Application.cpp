#include "engine/Application.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <string>

#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/time/Time.h"
#include "engine/IFrameRenderer.h"
#include "engine/input/Input.h"
#include "engine/scene/Scene.h"

namespace qzr::engine {

namespace {
IFrameRenderer* gRenderer = nullptr;
bool gRenderRequested = false;
bool gPromptFrameRequested = false;
int gTargetFrameRate = -1;
}  // namespace

void Application::Frame(const Executor& executor) {
    gPromptFrameRequested = false;
    core::Time::BeginFrame();
    Input::BeginFrame();
    core::ExecutionController* jobs = executor ? executor() : nullptr;
    if (jobs != nullptr) {
        jobs->Step();
    }
    Scene& scene = Scene::current();
    scene.RunUpdate();
    scene.RunLateUpdate();
    if (gRenderer != nullptr && (gRenderRequested || gRenderer->NeedsRender())) {
        gRenderRequested = false;
        // A failed picture must not cost the frame its end: routines waiting for it and pending
        // destructions still run.
        try {
            gRenderer->Render();
        } catch (const std::exception& e) {
            core::Logger().LogError(std::string("Rendering the frame failed: ") + e.what());
        }
    }
    // The executor may be gone if a component of this frame shut it down.
    jobs = executor ? executor() : nullptr;
    if (jobs != nullptr) {
        jobs->EndOfFrame();
        if (jobs->HasWorkForNextFrame()) {
            gPromptFrameRequested = true;
        }
    }
    Scene::current().ProcessDestroyed();
}

void Application::Frame(core::ExecutionController& executor) {
    Frame([&executor] { return &executor; });
}

void Application::setRenderer(IFrameRenderer* renderer) {
    gRenderer = renderer;
}

IFrameRenderer* Application::renderer() {
    return gRenderer;
}

void Application::RequestRender() {
    gRenderRequested = true;
}

int Application::targetFrameRate() {
    return gTargetFrameRate;
}

void Application::setTargetFrameRate(int framesPerSecond) {
    gTargetFrameRate = framesPerSecond > 0 ? framesPerSecond : -1;
}

void Application::RequestPromptFrame() {
    gPromptFrameRequested = true;
}

bool Application::promptFrameRequested() {
    return gPromptFrameRequested;
}

double Application::secondsUntilNextFrame() {
    if (gTargetFrameRate <= 0 || core::Time::FrameCount() == 0) {
        return 0.0;
    }
    const double due = core::Time::UnscaledTime() + 1.0 / gTargetFrameRate;
    return std::max(0.0, due - core::Time::RealtimeSinceStartup());
}

}  // namespace qzr::engine

namespace qzr::engine {

namespace {
std::atomic<bool> g_focused{true};
}  // namespace

bool Application::isFocused() {
    return g_focused;
}
void Application::setFocused(bool focused) {
    g_focused = focused;
}

}  // namespace qzr::engine
