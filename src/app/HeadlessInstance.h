#pragma once

// A run without a window that serves as a render-streaming instance: the command API answers on its port
// over the start scene's camera and selection, as with the window, and the streaming manager's hooks end
// the run and size its offscreen picture at a client's new resolution.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

namespace qzr::api {
struct ApiInstallation;
}
namespace qzr::remote::streaming {
class RenderStreamingManager;
}

namespace qzr::app {

class Setup;
struct StartScene;

class HeadlessInstance {
public:
    // `setup` is the start-up of the run's model; both it and the scene outlive this.
    HeadlessInstance(const StartScene& scene, const Setup& setup);
    ~HeadlessInstance();
    HeadlessInstance(const HeadlessInstance&) = delete;
    HeadlessInstance& operator=(const HeadlessInstance&) = delete;

    // Once the start-up has made the streaming manager, its hooks come here; again for a later one.
    void Hook();
    // The run is to end: the streaming instance's last client has gone, or a moment after the quit
    // command, so that its answer is on its way first (as with the window).
    bool Closing() const;
    // Between two frames: the offscreen picture takes the size a client asked for since the last call.
    void ApplyRequestedSize();

private:
    const Setup& _setup;
    std::unique_ptr<api::ApiInstallation> _api;
    remote::streaming::RenderStreamingManager* _hooked = nullptr;
    std::atomic<bool> _closing{false};
    std::optional<std::chrono::steady_clock::time_point> _quitAt;
    std::optional<std::pair<std::int32_t, std::int32_t>> _requestedSize;
};

}  // namespace qzr::app
