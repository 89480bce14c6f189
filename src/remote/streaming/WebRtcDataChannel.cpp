/*
 * Wraps a webrtcbin data channel as an IDataChannelTransport. GStreamer's signals come in through
 * static functions, which pass them on to the handlers under one lock; texts and binary messages
 * both end in Deliver as bytes. Sending and closing go straight to the channel.
 */
#include "remote/streaming/WebRtcDataChannel.h"

#include <gst/gst.h>
#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>

#include <cstring>
#include <mutex>

namespace qzr::remote::streaming {

namespace {

class WebRtcDataChannel final : public IDataChannelTransport {
public:
    explicit WebRtcDataChannel(GstWebRTCDataChannel* channel)
        : _channel(static_cast<GstWebRTCDataChannel*>(gst_object_ref(channel))) {
        gchar* label = nullptr;
        g_object_get(_channel, "label", &label, nullptr);
        _label = label ? label : "";
        g_free(label);
        g_signal_connect(_channel, "on-open", G_CALLBACK(&WebRtcDataChannel::OnOpen), this);
        g_signal_connect(_channel, "on-close", G_CALLBACK(&WebRtcDataChannel::OnClose), this);
        g_signal_connect(_channel, "on-message-string", G_CALLBACK(&WebRtcDataChannel::OnString), this);
        g_signal_connect(_channel, "on-message-data", G_CALLBACK(&WebRtcDataChannel::OnData), this);
    }
    ~WebRtcDataChannel() override {
        {
            // Waits for a handler that is just running, then empties them all, so that a signal
            // still on its way finds nothing to call.
            std::lock_guard lock(_lock);
            _handlers = {};
        }
        g_signal_handlers_disconnect_by_data(_channel, this);
        gst_object_unref(_channel);
    }

    std::string Label() const override { return _label; }
    void SendText(const std::string& text) override {
        gst_webrtc_data_channel_send_string(_channel, text.c_str());
    }
    void Close() override { gst_webrtc_data_channel_close(_channel); }
    void SetHandlers(Handlers handlers) override {
        std::lock_guard lock(_lock);
        _handlers = std::move(handlers);
        GstWebRTCDataChannelState state = GST_WEBRTC_DATA_CHANNEL_STATE_CONNECTING;
        g_object_get(_channel, "ready-state", &state, nullptr);
        // A channel that was already open when it was wrapped sends no more "on-open"; its state
        // tells instead. `_opened` is shared with OnOpen, so that the opening is not announced
        // twice.
        if (state == GST_WEBRTC_DATA_CHANNEL_STATE_OPEN && !_opened) {
            _opened = true;
            if (_handlers.OnOpen)
                _handlers.OnOpen();
        }
    }

private:
    static void OnOpen(GstWebRTCDataChannel*, gpointer data) {
        auto* self = static_cast<WebRtcDataChannel*>(data);
        std::lock_guard lock(self->_lock);
        if (self->_opened)
            return;
        self->_opened = true;
        if (self->_handlers.OnOpen)
            self->_handlers.OnOpen();
    }
    static void OnClose(GstWebRTCDataChannel*, gpointer data) {
        auto* self = static_cast<WebRtcDataChannel*>(data);
        std::lock_guard lock(self->_lock);
        if (self->_handlers.OnClose)
            self->_handlers.OnClose();
    }
    static void OnString(GstWebRTCDataChannel*, gchar* text, gpointer data) {
        auto* self = static_cast<WebRtcDataChannel*>(data);
        // A null text becomes an empty frame, as null bytes do in OnData.
        const auto length = text ? std::strlen(text) : 0;
        self->Deliver(std::vector<std::uint8_t>(text, text + length));
    }
    static void OnData(GstWebRTCDataChannel*, GBytes* bytes, gpointer data) {
        auto* self = static_cast<WebRtcDataChannel*>(data);
        gsize size = 0;
        const auto* begin = bytes ? static_cast<const std::uint8_t*>(g_bytes_get_data(bytes, &size)) : nullptr;
        self->Deliver(begin ? std::vector<std::uint8_t>(begin, begin + size) : std::vector<std::uint8_t>{});
    }
    void Deliver(std::vector<std::uint8_t> frame) {
        std::lock_guard lock(_lock);
        if (_handlers.OnFrame)
            _handlers.OnFrame(std::move(frame));
    }

    GstWebRTCDataChannel* _channel;
    std::string _label;
    // Held while a handler runs and not recursive: a handler must not call SetHandlers or drop the
    // last reference to this transport, as both take the lock again.
    std::mutex _lock;
    Handlers _handlers;
    bool _opened = false;
};

}  // namespace

// The shared transport may outlive the caller's own reference to the channel, since the
// constructor takes another.
std::shared_ptr<IDataChannelTransport> WrapDataChannel(GstWebRTCDataChannel* channel) {
    return std::make_shared<WebRtcDataChannel>(channel);
}

}  // namespace qzr::remote::streaming
