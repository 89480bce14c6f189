/*
 * Plays the browser's part in a WebRTC connection, with GStreamer's webrtcbin in a pipeline of its
 * own. The order of calls is: set the handlers, CreateChannels, CreateOffer, then SetAnswer with
 * the stream's answer, while candidates go both ways through OnCandidate and AddCandidate. Once
 * media arrives, webrtcbin adds a pad, OnPadAdded hangs a decoder on it and OnSample notes each
 * decoded picture. The handlers run on GStreamer's threads, so what a test reads meanwhile is
 * atomic or, like the received texts, under a lock.
 */
#pragma once
// For the tests and benchmarks of the video stream: a browser-like receiving peer in this process.
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "remote/streaming/DataChannels.h"

namespace qzr::remote::streaming {

// A browser-like receiving peer: offers to receive VP8 video and decodes what arrives.
class ReceivingPeer {
public:
    ReceivingPeer() {
        _bin = gst_pipeline_new("receiver");
        _webrtc = gst_element_factory_make("webrtcbin", "receiver-webrtc");
        g_object_set(_webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE, nullptr);
        gst_bin_add(GST_BIN(_bin), _webrtc);
        g_signal_connect(_webrtc, "pad-added", G_CALLBACK(&ReceivingPeer::OnPadAdded), this);
        g_signal_connect(_webrtc, "on-ice-candidate", G_CALLBACK(&ReceivingPeer::OnIceCandidate), this);
        // Payload 96 is the number the stream's own payloader puts on its VP8 packets; 90000 is
        // the RTP clock rate of video.
        GstCaps* caps = gst_caps_from_string(
            "application/x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000");
        GstWebRTCRTPTransceiver* transceiver = nullptr;
        // Nothing is linked to webrtcbin yet, so without this receive-only transceiver the offer
        // would have no video section for the stream to answer.
        g_signal_emit_by_name(_webrtc, "add-transceiver", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_RECVONLY, caps,
                              &transceiver);
        gst_caps_unref(caps);
        if (transceiver)
            gst_object_unref(transceiver);
        gst_element_set_state(_bin, GST_STATE_PLAYING);
    }
    // Going to NULL first stops the pipeline's threads; after that the handlers that carry `this`
    // are taken off. `_webrtc` is not released by itself: the bin took it over in gst_bin_add and
    // releases it with its own end.
    ~ReceivingPeer() {
        gst_element_set_state(_bin, GST_STATE_NULL);
        for (auto& [label, channel] : _channels) {
            g_signal_handlers_disconnect_by_data(channel, this);
            gst_object_unref(channel);
        }
        g_signal_handlers_disconnect_by_data(_webrtc, this);
        gst_object_unref(_bin);
    }

    // Blocks until webrtcbin has made the offer. The candidates are not awaited: they come one by
    // one through OnCandidate.
    std::string CreateOffer() {
        GstPromise* promise = gst_promise_new();
        g_signal_emit_by_name(_webrtc, "create-offer", nullptr, promise);
        gst_promise_wait(promise);
        GstWebRTCSessionDescription* offer = nullptr;
        gst_structure_get(gst_promise_get_reply(promise), "offer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION,
                          &offer, nullptr);
        // gst_structure_get gave out a copy of the offer, so the promise and its reply can go
        // before the offer is used.
        gst_promise_unref(promise);
        // Setting the local description starts the search for candidates, so OnCandidate has to be
        // set before CreateOffer is called.
        g_signal_emit_by_name(_webrtc, "set-local-description", offer, nullptr);
        gchar* text = gst_sdp_message_as_text(offer->sdp);
        std::string sdp = text;
        g_free(text);
        gst_webrtc_session_description_free(offer);
        return sdp;
    }
    void SetAnswer(const std::string& sdp) {
        GstSDPMessage* message = nullptr;
        gst_sdp_message_new_from_text(sdp.c_str(), &message);
        GstWebRTCSessionDescription* answer =
            gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_ANSWER, message);
        g_signal_emit_by_name(_webrtc, "set-remote-description", answer, nullptr);
        // The description took over the parsed message and frees it with itself; freeing `message`
        // as well would free it twice.
        gst_webrtc_session_description_free(answer);
    }
    void AddCandidate(const std::string& candidate, std::uint32_t mLineIndex) {
        g_signal_emit_by_name(_webrtc, "add-ice-candidate", mLineIndex, candidate.c_str());
    }

    // The connection's channels as the client makes them, before its offer.
    void CreateChannels() {
        for (const DataChannelSpec& spec : ConnectionChannels) {
            // A negotiated channel is not announced to the other side: both ends make it with the
            // same id. The ids come from ConnectionChannels here and in WebRtcStream.cpp, so the
            // two ends match.
            GstStructure* options = gst_structure_new("options", "ordered", G_TYPE_BOOLEAN, TRUE, "negotiated",
                                                      G_TYPE_BOOLEAN, TRUE, "id", G_TYPE_INT,
                                                      static_cast<gint>(spec.StreamId), nullptr);
            GstWebRTCDataChannel* channel = nullptr;
            const std::string label(spec.Label);
            g_signal_emit_by_name(_webrtc, "create-data-channel", label.c_str(), options, &channel);
            gst_structure_free(options);
            // A channel that could not be made is left out of the map, and sending on its label
            // then throws std::out_of_range from `at`.
            if (!channel)
                continue;
            g_signal_connect(channel, "on-open", G_CALLBACK(&ReceivingPeer::OnChannelOpen), this);
            g_signal_connect(channel, "on-message-string", G_CALLBACK(&ReceivingPeer::OnChannelText), this);
            // The map keeps the reference that the signal handed out; the destructor gives it
            // back.
            _channels[label] = channel;
        }
    }
    void SendText(const std::string& label, const std::string& text) {
        gst_webrtc_data_channel_send_string(_channels.at(label), text.c_str());
    }
    void SendBytes(const std::string& label, const std::vector<std::uint8_t>& bytes) {
        // g_bytes_new copies, so the caller's vector may go as soon as this returns.
        GBytes* data = g_bytes_new(bytes.data(), bytes.size());
        gst_webrtc_data_channel_send_data(_channels.at(label), data);
        g_bytes_unref(data);
    }
    std::vector<std::string> Received() {
        std::lock_guard lock(_receivedLock);
        return _received;
    }

    std::function<void(const std::string&, std::uint32_t)> OnCandidate;
    // A channel opened or a message came (streaming thread).
    std::function<void()> OnChannelEvent;
    // Raised before OnChannelEvent is called, so a handler that waits for a number of channels
    // already sees the new count.
    std::atomic<int> OpenChannels{0};
    // Called on the decoder's thread for every decoded frame.
    std::function<void()> OnFrame;
    std::atomic<int> Frames{0};
    // The colour in the middle of the last decoded picture as 0xRRGGBB, without alpha: red 255,
    // green 128, blue 0 is 0xFF8000. VP8 is lossy, so compare with a tolerance.
    std::atomic<std::uint32_t> LastCentrePixel{0};

private:
    static void OnIceCandidate(GstElement*, guint mLineIndex, gchar* candidate, gpointer data) {
        auto* self = static_cast<ReceivingPeer*>(data);
        if (self->OnCandidate)
            self->OnCandidate(candidate, mLineIndex);
    }
    static void OnPadAdded(GstElement*, GstPad* pad, gpointer data) {
        auto* self = static_cast<ReceivingPeer*>(data);
        // Only a source pad brings received media out of webrtcbin; a sink pad has nothing to
        // decode.
        if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
            return;
        // TRUE gives the new bin a ghost pad for the depayloader's open input. That pad is named
        // "sink", as is the appsink element: the lookups below find one as an element and the
        // other as a pad. With sync=false pictures come as soon as they are decoded, not at their
        // display time.
        GstElement* decode = gst_parse_bin_from_description(
            "rtpvp8depay ! vp8dec ! videoconvert ! video/x-raw,format=RGBA ! "
            "appsink name=sink emit-signals=true sync=false",
            TRUE, nullptr);
        gst_bin_add(GST_BIN(self->_bin), decode);
        // An element added to a playing pipeline does not start by itself; without this the
        // decoder would refuse the data.
        gst_element_sync_state_with_parent(decode);
        GstElement* sink = gst_bin_get_by_name(GST_BIN(decode), "sink");
        g_signal_connect(sink, "new-sample", G_CALLBACK(&ReceivingPeer::OnSample), self);
        gst_object_unref(sink);
        GstPad* sinkPad = gst_element_get_static_pad(decode, "sink");
        // Linked last, when the decoder runs and OnSample is connected, so that the first picture
        // is not missed.
        gst_pad_link(pad, sinkPad);
        gst_object_unref(sinkPad);
    }
    static GstFlowReturn OnSample(GstElement* sink, gpointer data) {
        auto* self = static_cast<ReceivingPeer*>(data);
        GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
        if (!sample)
            return GST_FLOW_OK;
        gint width = 0;
        gint height = 0;
        GstStructure* format = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
        gst_structure_get_int(format, "width", &width);
        gst_structure_get_int(format, "height", &height);
        GstMapInfo map;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (width > 0 && height > 0 && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            // The byte offset of the centre pixel in tightly packed RGBA rows. At 640x480: row
            // 240, column 320, so (240 * 640 + 320) * 4 = 615680. The cast comes before the
            // multiplication to keep it out of int.
            const std::size_t at = (static_cast<std::size_t>(height / 2) * width + width / 2) * 4;
            if (at + 3 < map.size) {
                self->LastCentrePixel = (std::uint32_t{map.data[at]} << 16) |
                                        (std::uint32_t{map.data[at + 1]} << 8) | map.data[at + 2];
            }
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
        // Counted after the pixel is stored, so whoever sees the new count finds the colour of
        // this picture or a later one.
        ++self->Frames;
        if (self->OnFrame)
            self->OnFrame();
        return GST_FLOW_OK;
    }

    static void OnChannelOpen(GstWebRTCDataChannel*, gpointer data) {
        auto* self = static_cast<ReceivingPeer*>(data);
        ++self->OpenChannels;
        if (self->OnChannelEvent)
            self->OnChannelEvent();
    }
    static void OnChannelText(GstWebRTCDataChannel*, gchar* text, gpointer data) {
        auto* self = static_cast<ReceivingPeer*>(data);
        {
            std::lock_guard lock(self->_receivedLock);
            self->_received.emplace_back(text ? text : "");
        }
        // Called after the lock is given back, so the handler may call Received, which takes the
        // same lock.
        if (self->OnChannelEvent)
            self->OnChannelEvent();
    }

    GstElement* _bin = nullptr;
    GstElement* _webrtc = nullptr;
    std::map<std::string, GstWebRTCDataChannel*> _channels;
    std::mutex _receivedLock;
    std::vector<std::string> _received;
};

}  // namespace qzr::remote::streaming
