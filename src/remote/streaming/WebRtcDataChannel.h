#pragma once

// A data channel of the WebRTC stack (a webrtcbin data channel) as the endpoints' transport.

#include <memory>

#include "remote/streaming/DataChannels.h"

typedef struct _GstWebRTCDataChannel GstWebRTCDataChannel;

namespace qzr::remote::streaming {

// Takes a reference of its own; the transport drops its signal handlers when it goes.
std::shared_ptr<IDataChannelTransport> WrapDataChannel(GstWebRTCDataChannel* channel);

}  // namespace qzr::remote::streaming
