/*
 * Sends pictures as a VP8 video over WebRTC and answers a peer's offer. PushFrame hands a picture
 * to an appsrc, from where GStreamer's threads convert, scale, encode and send it, while a probe
 * behind the encoder counts what comes out. Start builds all this as a Pipeline and makes the data
 * channels; SetRemoteOffer then sets off a chain of promises that ends in the owner's OnAnswer.
 * Handlers are called on GStreamer's threads as well as on the caller's, and some already during
 * Start, so they have to be set before it.
 */
#include "remote/streaming/WebRtcStream.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/render/RenderTexture.h"
#include "engine/render/Screen.h"
#include "remote/streaming/DataChannels.h"
#include "remote/streaming/WebRtcDataChannel.h"

namespace qzr::remote::streaming {

namespace {

// The picture of `source` (the screen, or the offscreen target when headless, for null), read straight into
// the frame's bytes and turned top row first in place: the target holds the bottom row first.
VideoFrame ReadFrame(engine::RenderTexture* source, std::int32_t width, std::int32_t height) {
    VideoFrame frame;
    // An empty frame comes back for a target without a size; PushFrame turns such a frame down.
    if (width <= 0 || height <= 0) {
        return frame;
    }
    frame.Width = width;
    frame.Height = height;
    const auto rowBytes = static_cast<std::size_t>(width) * 4;
    frame.Rgba.resize(rowBytes * static_cast<std::size_t>(height));
    engine::RenderTexture* const previous = engine::RenderTexture::active();
    engine::RenderTexture::setActive(source);
    // The active target is shared by whoever renders, so it is put back on failure too, before the
    // exception goes on.
    try {
        engine::RenderTexture::ReadActive(engine::IntRect{0, 0, width, height}, frame.Rgba.data());
    } catch (...) {
        engine::RenderTexture::setActive(previous);
        throw;
    }
    engine::RenderTexture::setActive(previous);
    // Swaps rows from both ends towards the middle, so no second picture is needed. With 5 rows: 0
    // with 4, then 1 with 3; row 2 stays. With one row nothing is swapped.
    for (std::int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        const auto upper = frame.Rgba.begin() + static_cast<std::ptrdiff_t>(top * rowBytes);
        std::swap_ranges(upper, upper + static_cast<std::ptrdiff_t>(rowBytes),
                         frame.Rgba.begin() + static_cast<std::ptrdiff_t>(bottom * rowBytes));
    }
    return frame;
}

}  // namespace

VideoFrame CaptureScreenFrame() {
    return ReadFrame(nullptr, engine::Screen::width(), engine::Screen::height());
}

VideoFrame CaptureTextureFrame(engine::RenderTexture& texture) {
    return ReadFrame(&texture, texture.width(), texture.height());
}

// One run of the stream, from Start to Stop. GStreamer's callbacks get its address as their data,
// so it must stay where it is for as long as they are connected. The counters live here too, so
// each Start begins at zero.
struct WebRtcStream::Pipeline {
    // Not owned. The stream's destructor stops the pipeline first, so the owner is still there for
    // every callback.
    WebRtcStream* Owner = nullptr;
    GstElement* Bin = nullptr;
    GstElement* Source = nullptr;
    GstElement* WebRtc = nullptr;
    // Found inside webrtcbin by WatchPeerReports, and null if it was not. The reference is kept so
    // that the destructor can take the handlers off again.
    GstElement* RtpBin = nullptr;
    // The size the source's caps were last set for. Zero at first, so the first picture sets them.
    // Push changes both without a lock, so pictures have to be pushed by one thread at a time.
    std::int32_t FrameWidth = 0;
    std::int32_t FrameHeight = 0;
    // Channels are added by the thread in Start and also by webrtcbin's own, when the peer opens
    // one.
    std::mutex ChannelsLock;
    std::vector<std::shared_ptr<IDataChannelTransport>> Channels;
    // The figures, counted on the streaming threads.
    std::atomic<std::uint64_t> FramesPushed{0};
    std::atomic<std::uint64_t> FramesSent{0};
    std::atomic<std::uint64_t> BytesSent{0};
    // The sum over all frames sent; Stats divides it by FramesSent for the mean.
    std::atomic<std::uint64_t> LatencySumNs{0};
    std::atomic<std::uint64_t> LastLatencyNs{0};

    // Each encoded frame: counted, and its latency taken against the running time of its push (the
    // source stamps a picture with the running time when it is pushed; the encoder keeps that stamp).
    static GstPadProbeReturn OnEncodedFrame(GstPad*, GstPadProbeInfo* info, gpointer data) {
        auto* self = static_cast<Pipeline*>(data);
        GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
        if (buffer == nullptr) {
            return GST_PAD_PROBE_OK;
        }
        self->BytesSent += gst_buffer_get_size(buffer);
        std::uint64_t latency = 0;
        if (GstClock* clock = gst_element_get_clock(self->Bin)) {
            const GstClockTime now = gst_clock_get_time(clock);
            gst_object_unref(clock);
            const GstClockTime base = gst_element_get_base_time(self->Bin);
            const GstClockTime pts = GST_BUFFER_PTS(buffer);
            // The values are unsigned, so each subtraction is checked first: a wrapped one would
            // give an enormous latency. With the clock 5.040 s past the base time and a stamp of
            // 5.000 s the latency is 40 ms. Where it cannot be told, the frame counts with 0.
            if (GST_CLOCK_TIME_IS_VALID(pts) && now >= base && now - base >= pts) {
                latency = now - base - pts;
            }
        }
        self->LastLatencyNs = latency;
        self->LatencySumNs += latency;
        // Raised last, after the frame's latency is in the sum, so a frame that is counted has its
        // share in the mean.
        ++self->FramesSent;
        return GST_PAD_PROBE_OK;
    }

    // Queues a picture's buffer (taken over), with the source's caps set for its size first.
    bool Push(GstBuffer* buffer, std::int32_t width, std::int32_t height, std::int32_t framesPerSecond);

    // The probe sits on the encoder's output, so pictures dropped while waiting before it are not
    // counted as sent. The pad keeps the probe after the reference taken here is given back.
    void WatchEncoder() {
        GstElement* encoder = gst_bin_get_by_name(GST_BIN(Bin), "encoder");
        if (encoder == nullptr) {
            return;
        }
        if (GstPad* pad = gst_element_get_static_pad(encoder, "src")) {
            gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &Pipeline::OnEncodedFrame, this, nullptr);
            gst_object_unref(pad);
        }
        gst_object_unref(encoder);
    }

    ~Pipeline() {
        if (Bin) {
            // Has to come first: going to NULL stops the streaming threads, which use this object
            // through the probe and the signals. Only then are the channels, the handlers and the
            // references let go.
            gst_element_set_state(Bin, GST_STATE_NULL);
            {
                std::lock_guard lock(ChannelsLock);
                Channels.clear();
            }
            if (RtpBin) {
                g_signal_handlers_disconnect_by_data(RtpBin, this);
                gst_object_unref(RtpBin);
            }
            if (WebRtc) {
                g_signal_handlers_disconnect_by_data(WebRtc, this);
                gst_object_unref(WebRtc);
            }
            if (Source)
                gst_object_unref(Source);
            gst_object_unref(Bin);
        }
    }

    // Runs the owner's handler on the calling thread: the caller's own for an unreadable offer,
    // GStreamer's when no answer could be made.
    void Fail(const std::string& error) const {
        if (Owner->OnError)
            Owner->OnError(error);
    }

    static void OnIceCandidate(GstElement*, guint mLineIndex, gchar* candidate, gpointer data) {
        auto* self = static_cast<Pipeline*>(data);
        // Candidates are handed on one at a time as they are found, not gathered into the answer,
        // so the owner has to send each to the peer.
        if (self->Owner->OnLocalCandidate)
            self->Owner->OnLocalCandidate(candidate, mLineIndex);
    }

    void AddChannel(GstWebRTCDataChannel* channel) {
        auto transport = WrapDataChannel(channel);
        {
            std::lock_guard lock(ChannelsLock);
            // The transport is kept here for as long as the pipeline lives, whether or not the
            // owner keeps its pointer.
            Channels.push_back(transport);
        }
        // Called without the lock, so a slow handler does not hold up another channel's arrival.
        if (Owner->OnDataChannel)
            Owner->OnDataChannel(std::move(transport));
    }

    static void OnPeerDataChannel(GstElement*, GstWebRTCDataChannel* channel, gpointer data) {
        // The signal only lends the channel; the transport takes its own reference, so nothing is
        // released here.
        static_cast<Pipeline*>(data)->AddChannel(channel);
    }

    // Ordered and reliable, negotiated with the fixed ids both sides know.
    bool CreateDataChannels(std::string& error) {
        for (const DataChannelSpec& spec : ConnectionChannels) {
            GstStructure* options =
                gst_structure_new("options", "ordered", G_TYPE_BOOLEAN, TRUE, "negotiated", G_TYPE_BOOLEAN,
                                  TRUE, "id", G_TYPE_INT, static_cast<gint>(spec.StreamId), nullptr);
            GstWebRTCDataChannel* channel = nullptr;
            const std::string label(spec.Label);
            g_signal_emit_by_name(WebRtc, "create-data-channel", label.c_str(), options, &channel);
            gst_structure_free(options);
            // The first channel that fails ends the whole start. Those made before it go with the
            // pipeline, though the owner has been told of them already.
            if (!channel) {
                error = "The data channel '" + label + "' could not be made (is the SCTP plugin there?)";
                return false;
            }
            AddChannel(channel);
            // The signal handed out a reference, and the transport holds one of its own by now.
            gst_object_unref(channel);
        }
        return true;
    }

    static void OnIceConnectionState(GstElement* webrtc, GParamSpec*, gpointer data) {
        auto* self = static_cast<Pipeline*>(data);
        GstWebRTCICEConnectionState state = GST_WEBRTC_ICE_CONNECTION_STATE_NEW;
        // The notification says only that the property changed, so the value is read here. Quick
        // changes may show just the latest state.
        g_object_get(webrtc, "ice-connection-state", &state, nullptr);
        const char* name = nullptr;
        switch (state) {
            case GST_WEBRTC_ICE_CONNECTION_STATE_CHECKING:
                name = "checking";
                break;
            case GST_WEBRTC_ICE_CONNECTION_STATE_CONNECTED:
                name = "connected";
                break;
            case GST_WEBRTC_ICE_CONNECTION_STATE_COMPLETED:
                name = "completed";
                break;
            case GST_WEBRTC_ICE_CONNECTION_STATE_DISCONNECTED:
                name = "disconnected";
                break;
            case GST_WEBRTC_ICE_CONNECTION_STATE_FAILED:
                name = "failed";
                break;
            case GST_WEBRTC_ICE_CONNECTION_STATE_CLOSED:
                name = "closed";
                break;
            // A new connection and values not named above leave the name null and are not
            // reported.
            default:
                break;
        }
        if (name != nullptr && self->Owner->OnConnectionState)
            self->Owner->OnConnectionState(name);
    }

    // The peer said goodbye, or has sent no report for several report intervals (it went away without a
    // word): the connection is over. ICE alone does not notice a peer that vanished.
    static void OnPeerGone(GstElement*, guint, guint, gpointer data) {
        // Uses the same word as a closed ICE connection. Nothing filters repeats: a goodbye
        // followed by ICE closing reports "closed" twice, so the owner's handler has to bear that.
        auto* self = static_cast<Pipeline*>(data);
        if (self->Owner->OnConnectionState)
            self->Owner->OnConnectionState("closed");
    }

    void WatchPeerReports() {
        // The rtpbin is a part inside webrtcbin, not of the description in Start, so it is looked
        // for through all nested children by the name of its factory.
        GstIterator* children = gst_bin_iterate_recurse(GST_BIN(WebRtc));
        GValue item = G_VALUE_INIT;
        while (gst_iterator_next(children, &item) == GST_ITERATOR_OK) {
            auto* element = GST_ELEMENT(g_value_get_object(&item));
            GstElementFactory* factory = gst_element_get_factory(element);
            if (factory != nullptr && std::strcmp(GST_OBJECT_NAME(factory), "rtpbin") == 0) {
                g_signal_connect(element, "on-bye-ssrc", G_CALLBACK(&Pipeline::OnPeerGone), this);
                g_signal_connect(element, "on-timeout", G_CALLBACK(&Pipeline::OnPeerGone), this);
                RtpBin = GST_ELEMENT(gst_object_ref(element));
            }
            // Gives back the reference to this element, and leaves the value empty for the next
            // step of the iterator.
            g_value_reset(&item);
        }
        g_value_unset(&item);
        gst_iterator_free(children);
    }

    static void OnAnswerCreated(GstPromise* promise, gpointer data) {
        auto* self = static_cast<Pipeline*>(data);
        GstWebRTCSessionDescription* answer = nullptr;
        // The promise has its result when this is called, so the wait does not block. A reply
        // without an "answer" field leaves the pointer null, which is reported like a promise that
        // got no reply.
        if (gst_promise_wait(promise) == GST_PROMISE_RESULT_REPLIED) {
            gst_structure_get(gst_promise_get_reply(promise), "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION,
                              &answer, nullptr);
        }
        gst_promise_unref(promise);
        if (!answer) {
            self->Fail("The video stream could not answer the peer's offer.");
            return;
        }
        // The answer becomes the local description before the owner gets its text, so webrtcbin is
        // already set up for it when the peer reacts.
        g_signal_emit_by_name(self->WebRtc, "set-local-description", answer, nullptr);
        gchar* text = gst_sdp_message_as_text(answer->sdp);
        const std::string sdp = text;
        g_free(text);
        gst_webrtc_session_description_free(answer);
        if (self->Owner->OnAnswer)
            self->Owner->OnAnswer(sdp);
    }

    static void OnRemoteDescriptionSet(GstPromise* promise, gpointer data) {
        auto* self = static_cast<Pipeline*>(data);
        // The last step of SetRemoteOffer: this callback owns the promise made there. The answer
        // is asked for only here, because webrtcbin has to have worked through the offer before it
        // can answer it.
        gst_promise_unref(promise);
        g_signal_emit_by_name(self->WebRtc, "create-answer", nullptr,
                              gst_promise_new_with_change_func(&Pipeline::OnAnswerCreated, self, nullptr));
    }
};

namespace {
std::atomic<bool> platformInitialized{false};
// Whether the VP8 encoder's plugin was found; meaningful only while platformInitialized is true.
std::atomic<bool> platformHasCodec{false};
}  // namespace

bool RenderStreamingPlatform::IsInitialized() {
    return platformInitialized;
}

bool RenderStreamingPlatform::HasCodec() {
    return platformHasCodec;
}

// May be called again and again, as each Start does: gst_init_check does nothing more once it has
// succeeded, and the encoder is looked up just the first time after a FinalizeWebRTC. A missing
// encoder is no error here; it shows in HasCodec.
bool RenderStreamingPlatform::Initialize(std::string& error) {
    GError* initError = nullptr;
    if (!gst_init_check(nullptr, nullptr, &initError)) {
        error = std::string("The video streaming library could not start: ") +
                (initError ? initError->message : "unknown cause");
        if (initError)
            g_error_free(initError);
        return false;
    }
    if (!platformInitialized) {
        GstElementFactory* encoder = gst_element_factory_find("vp8enc");
        platformHasCodec = encoder != nullptr;
        if (encoder)
            gst_object_unref(encoder);
        // Set after the codec flag, so a thread that sees the platform ready also sees the right
        // answer about the codec.
        platformInitialized = true;
    }
    return true;
}

void RenderStreamingPlatform::FinalizeWebRTC() {
    // Only the flags are reset. GStreamer itself stays up, since it cannot be initialized again in
    // a process after gst_deinit. The next Initialize looks for the encoder afresh.
    if (platformInitialized.exchange(false)) {
        platformHasCodec = false;
    }
}

WebRtcStream::WebRtcStream(Options options) : _options(std::move(options)) {}

WebRtcStream::~WebRtcStream() {
    Stop();
}

bool WebRtcStream::Start(std::string& error) {
    // A second Start replaces the running stream. When it fails, no stream is left, neither the
    // old nor a new one.
    Stop();
    if (!RenderStreamingPlatform::Initialize(error)) {
        return false;
    }
    // Two pictures wait at the most: when the encoder falls behind, the oldest waiting picture is dropped
    // for the new one, so that the stream stays live and holds no more pictures however long it lags.
    const std::string description =
        "appsrc name=source is-live=true format=time do-timestamp=true block=false leaky-type=downstream "
        "max-bytes=" +
        std::to_string(static_cast<std::int64_t>(_options.Width) * _options.Height * 4 * 2) +
        " ! videoconvert ! videoscale ! video/x-raw,format=I420,width=" + std::to_string(_options.Width) +
        ",height=" + std::to_string(_options.Height) +
        " ! vp8enc name=encoder deadline=1 cpu-used=8 error-resilient=partitions keyframe-max-dist=" +
        std::to_string(_options.FramesPerSecond * 2) +
        " target-bitrate=" + std::to_string(static_cast<std::int64_t>(_options.BitrateKbps) * 1000) +
        " ! rtpvp8pay pt=96 ! application/x-rtp,media=video,encoding-name=VP8,payload=96"
        " ! webrtcbin name=webrtc bundle-policy=max-bundle";
    // With 1280x720, 30 frames and 4000 kbit/s, the waiting limit is 1280 * 720 * 4 * 2 = 7372800
    // bytes, a key frame comes after 60 frames at the latest, and the encoder aims at 4000000 bits
    // a second. The products are taken in 64 bits. The caps behind videoscale fix the encoded
    // size, so pictures of another size are scaled to it.
    GError* parseError = nullptr;
    GstElement* bin = gst_parse_launch(description.c_str(), &parseError);
    // The parser can report an error and still return a partly built bin, so both have to be
    // released.
    if (parseError) {
        error = std::string("The video stream could not be built: ") + parseError->message;
        g_error_free(parseError);
        if (bin)
            gst_object_unref(bin);
        return false;
    }
    // From here on each early return destroys this object, and its destructor stops and releases
    // the bin. Moving the unique_ptr into `_pipeline` later leaves the object's address as it is,
    // so the callbacks connected below stay valid.
    auto pipeline = std::make_unique<Pipeline>();
    pipeline->Owner = this;
    pipeline->Bin = bin;
    pipeline->Source = gst_bin_get_by_name(GST_BIN(bin), "source");
    pipeline->WebRtc = gst_bin_get_by_name(GST_BIN(bin), "webrtc");
    if (!_options.StunServer.empty())
        g_object_set(pipeline->WebRtc, "stun-server", _options.StunServer.c_str(), nullptr);
    // Connected before the pipeline plays, so that no early candidate or state is missed.
    g_signal_connect(pipeline->WebRtc, "on-ice-candidate", G_CALLBACK(&Pipeline::OnIceCandidate),
                     pipeline.get());
    g_signal_connect(pipeline->WebRtc, "on-data-channel", G_CALLBACK(&Pipeline::OnPeerDataChannel),
                     pipeline.get());
    g_signal_connect(pipeline->WebRtc, "notify::ice-connection-state",
                     G_CALLBACK(&Pipeline::OnIceConnectionState), pipeline.get());
    pipeline->WatchPeerReports();
    pipeline->WatchEncoder();
    if (gst_element_set_state(bin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        error = "The video stream could not start playing.";
        return false;
    }
    // webrtcbin makes data channels only once it plays, and before the offer is answered.
    if (!pipeline->CreateDataChannels(error)) {
        return false;
    }
    // Set only when everything has worked. Until then PushFrame, SetRemoteOffer and Stats act as
    // if there were no stream, even when called from a handler during Start.
    _pipeline = std::move(pipeline);
    return true;
}

// Does nothing without a stream. Must not be called from a handler on a streaming thread: stopping
// waits for those threads to end.
void WebRtcStream::Stop() {
    _pipeline.reset();
}

// Makes the same check as SetRemoteOffer, but needs no running stream, so an offer can be judged
// before Start.
bool WebRtcStream::IsSessionDescription(const std::string& sdp) {
    GstSDPMessage* message = nullptr;
    // The parser is lenient: a text without a single media section is no offer either.
    const bool valid = gst_sdp_message_new_from_text(sdp.c_str(), &message) == GST_SDP_OK &&
                       gst_sdp_message_medias_len(message) > 0;
    if (message)
        gst_sdp_message_free(message);
    return valid;
}

void WebRtcStream::SetRemoteOffer(const std::string& sdp) {
    if (!_pipeline)
        return;
    GstSDPMessage* message = nullptr;
    // The parser is lenient: a text without a single media section is no offer either.
    if (gst_sdp_message_new_from_text(sdp.c_str(), &message) != GST_SDP_OK ||
        gst_sdp_message_medias_len(message) == 0) {
        // The parser may leave a message behind even when the text is refused.
        if (message)
            gst_sdp_message_free(message);
        _pipeline->Fail("The peer's offer is not a session description.");
        return;
    }
    // Takes over `message`, so from here on only the description is freed.
    GstWebRTCSessionDescription* offer =
        gst_webrtc_session_description_new(GST_WEBRTC_SDP_TYPE_OFFER, message);
    g_signal_emit_by_name(
        _pipeline->WebRtc, "set-remote-description", offer,
        gst_promise_new_with_change_func(&Pipeline::OnRemoteDescriptionSet, _pipeline.get(), nullptr));
    gst_webrtc_session_description_free(offer);
}

void WebRtcStream::AddRemoteCandidate(const std::string& candidate, std::uint32_t mLineIndex) {
    // An empty candidate is how a peer marks the end of its candidates; there is nothing to add
    // for it.
    if (!_pipeline || candidate.empty())
        return;
    g_signal_emit_by_name(_pipeline->WebRtc, "add-ice-candidate", mLineIndex, candidate.c_str());
}

namespace {

// The bytes must match the size exactly, as the source's caps promise tightly packed RGBA rows:
// 1920x1080 needs 8294400 bytes. A short buffer would be read past its end further on.
bool IsWhole(const VideoFrame& frame) {
    return frame.Width > 0 && frame.Height > 0 &&
           frame.Rgba.size() == static_cast<std::size_t>(frame.Width) * frame.Height * 4;
}

}  // namespace

bool WebRtcStream::Pipeline::Push(GstBuffer* buffer, std::int32_t width, std::int32_t height,
                                  std::int32_t framesPerSecond) {
    // New caps go in before the first picture of the new size, and the source keeps them in order
    // with its buffers. An unchanged size skips this.
    if (width != FrameWidth || height != FrameHeight) {
        GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "RGBA", "width",
                                            G_TYPE_INT, width, "height", G_TYPE_INT, height, "framerate",
                                            GST_TYPE_FRACTION, framesPerSecond, 1, nullptr);
        gst_app_src_set_caps(GST_APP_SRC(Source), caps);
        gst_caps_unref(caps);
        FrameWidth = width;
        FrameHeight = height;
    }
    // The source takes the buffer whatever it answers.
    if (gst_app_src_push_buffer(GST_APP_SRC(Source), buffer) != GST_FLOW_OK) {
        return false;
    }
    // Counts pictures the source accepted. One that is dropped later, because the encoder lags,
    // stays counted, so FramesPushed can run ahead of FramesSent.
    ++FramesPushed;
    return true;
}

// Copies the pixels, so the caller may change or reuse the frame as soon as this returns.
bool WebRtcStream::PushFrame(const VideoFrame& frame) {
    if (!_pipeline || !IsWhole(frame)) {
        return false;
    }
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, frame.Rgba.size(), nullptr);
    gst_buffer_fill(buffer, 0, frame.Rgba.data(), frame.Rgba.size());
    return _pipeline->Push(buffer, frame.Width, frame.Height, _options.FramesPerSecond);
}

// Takes the pixels without a copy. Nobody may change the frame after this call, since the
// encoder's side reads it later on another thread.
bool WebRtcStream::PushFrame(std::shared_ptr<const VideoFrame> frame) {
    if (!_pipeline || !frame || !IsWhole(*frame)) {
        return false;
    }
    // Read before the pointer is moved from below, which leaves `frame` null.
    const std::int32_t width = frame->Width;
    const std::int32_t height = frame->Height;
    const std::size_t size = frame->Rgba.size();
    // The buffer's memory is the frame's own bytes, read only; the buffer holds the frame until it goes.
    auto* const pixels = const_cast<std::uint8_t*>(frame->Rgba.data());
    // A shared_ptr on the heap, because GStreamer's release callback carries just one plain
    // pointer. The callback deletes it when the buffer's memory goes, also when the source refuses
    // or drops the picture, on whichever thread that happens.
    auto* held = new std::shared_ptr<const VideoFrame>(std::move(frame));
    GstBuffer* buffer = gst_buffer_new_wrapped_full(
        GST_MEMORY_FLAG_READONLY, pixels, size, 0, size, held,
        [](gpointer data) { delete static_cast<std::shared_ptr<const VideoFrame>*>(data); });
    return _pipeline->Push(buffer, width, height, _options.FramesPerSecond);
}

RenderStreamingStats WebRtcStream::Stats() const {
    RenderStreamingStats stats;
    if (!_pipeline) {
        return stats;
    }
    constexpr double NsPerMs = 1e6;
    // The counters are read one after the other while the stream runs, so a frame sent in between
    // may show in one figure and not yet in another.
    stats.FramesPushed = _pipeline->FramesPushed;
    stats.FramesSent = _pipeline->FramesSent;
    stats.BytesSent = _pipeline->BytesSent;
    stats.LastEncodeLatencyMs = static_cast<double>(_pipeline->LastLatencyNs.load()) / NsPerMs;
    // Keeps the mean at its default before the first frame, instead of dividing by zero. Latencies
    // of 6, 9 and 12 ms sum to 27000000 ns, which gives 27 / 3 = 9 ms.
    if (stats.FramesSent > 0) {
        stats.MeanEncodeLatencyMs = static_cast<double>(_pipeline->LatencySumNs.load()) / NsPerMs /
                                    static_cast<double>(stats.FramesSent);
    }
    return stats;
}

}  // namespace qzr::remote::streaming
