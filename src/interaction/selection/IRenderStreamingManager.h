#pragma once

#include "core/messages/Event.h"

namespace qzr::interaction {

// The render-streaming service as the input switch hears it: a remote client connected or left, and
// whether it may control the view. The streaming manager implements it and registers it in the service
// locator; the event comes on the main thread.
class IRenderStreamingManager {
public:
    virtual ~IRenderStreamingManager() = default;
    // (connected, allowRemoteControl)
    virtual core::Event<bool, bool>& StreamingActive() = 0;
};

}  // namespace qzr::interaction
