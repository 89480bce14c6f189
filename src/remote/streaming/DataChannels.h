#pragma once

// The data channels of one browser connection and their endpoints: the back link (links, mail-to links,
// file choosers and file transfers), the command channel (external API commands and their answers) and
// the input channel (the client's input frames in, focus information out). Structured messages travel as
// the envelopes of DataChannelMessages.h, one text frame each.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/messages/Event.h"
#include "remote/streaming/DataChannelMessages.h"

namespace qzr::remote::streaming {

// A connection's three channels. Both sides create them as negotiated channels with these labels and
// stream ids, so the client's offer carries the data section and no announcement has to cross.
struct DataChannelSpec {
    std::string_view Label;
    std::uint16_t StreamId;
};
inline constexpr DataChannelSpec BackLinkChannel{"backlink", 0};
inline constexpr DataChannelSpec CommandChannel{"command", 1};
inline constexpr DataChannelSpec InputChannel{"input", 2};
inline constexpr DataChannelSpec ConnectionChannels[] = {BackLinkChannel, CommandChannel, InputChannel};

// One data channel of the WebRTC stack. Sending may be called from any thread.
class IDataChannelTransport {
public:
    struct Handlers {
        std::function<void()> OnOpen;
        // One received frame, text or binary.
        std::function<void(std::vector<std::uint8_t> frame)> OnFrame;
        std::function<void()> OnClose;
    };
    virtual ~IDataChannelTransport() = default;
    virtual std::string Label() const = 0;
    virtual void SendText(const std::string& text) = 0;
    virtual void Close() = 0;
    // Called on streaming threads from now on; OnOpen at once when the channel is open already.
    virtual void SetHandlers(Handlers handlers) = 0;
};

// The base of the three endpoints: one open data channel. `log` must outlive the endpoint.
class RemoteDataChannel {
public:
    RemoteDataChannel(std::shared_ptr<IDataChannelTransport> channel, const signalling::SignalingLog& log);
    virtual ~RemoteDataChannel() = default;
    RemoteDataChannel(const RemoteDataChannel&) = delete;
    RemoteDataChannel& operator=(const RemoteDataChannel&) = delete;

    // The message as its envelopes, one text frame each, in order.
    template <class T>
    void SendMessage(const T& innerMessage) {
        DataChannelMessageFactory::SerializeMessage(innerMessage, [this](std::string envelope) { _channel->SendText(envelope); });
    }
    IDataChannelTransport& Channel() const { return *_channel; }

protected:
    std::shared_ptr<IDataChannelTransport> _channel;
    const signalling::SignalingLog& _log;
};

// A file for the client to save.
struct ClientDownload {
    std::vector<std::uint8_t> Data;
    std::string FileName;
};

// The pieces of one transfer collected as they arrive. A transfer claiming more pieces than `maxPieces`,
// a piece outside its count and a repeated piece are refused, so a client cannot make the instance hold
// more than its largest message.
class EnvelopeCollector {
public:
    enum class Result { Collecting, Complete, Refused };
    explicit EnvelopeCollector(std::int32_t maxPieces) : _maxPieces(maxPieces) {}
    // On Complete, `complete` holds the transfer's pieces and the transfer is forgotten.
    Result Add(RemoteBackLinkMessageContainer container, std::vector<RemoteBackLinkMessageContainer>& complete);
    void Clear() {
        _transfers.clear();
        _arrival.clear();
    }
    std::size_t PendingTransfers() const { return _transfers.size(); }
    // At most this many unfinished transfers are kept; a new one drops the oldest.
    static constexpr std::size_t MaxPendingTransfers = 8;

private:
    std::int32_t _maxPieces;
    std::map<std::string, std::vector<RemoteBackLinkMessageContainer>> _transfers;
    std::vector<std::string> _arrival;
};

class RemoteBackLink final : public RemoteDataChannel {
public:
    // File name (its base name only), the bytes, or the error; called once per request.
    using FileUploadListener =
        std::function<void(std::optional<std::string> fileName, std::optional<std::vector<std::uint8_t>> data,
                           std::optional<std::string> error)>;
    // The pieces an upload of MaxUploadFileSize bytes needs, in Base64 inside its message.
    static constexpr std::int32_t MaxUploadPieces =
        (RemoteBackLinkMessageContainer::MaxUploadFileSize / 3 * 4 + 4096) /
            static_cast<std::int32_t>(RemoteBackLinkMessageContainer::MaxChunkSize) +
        1;

    using RemoteDataChannel::RemoteDataChannel;

    // Asks the client to open the link; false (nothing sent) for links other than http, https and mailto,
    // which the client cannot open.
    bool TrySendOpenUrlMessage(const std::string& url);
    void TrySendMailtoMessage(const std::string& mailtoUrl, const std::string& body);
    void SendUploadRequestMessage(std::vector<std::string> extensions, FileUploadListener onFileSelected);
    void SendDownloadMessage(const ClientDownload& request);

    // Every frame received on the back link.
    void OnStreamingClientUpload(std::span<const std::uint8_t> bytes);
    void OnChannelClose();
    bool IsUploadAwaited() const { return static_cast<bool>(_currentFileUploadListener); }

private:
    void Finish(std::optional<std::string> fileName, std::optional<std::vector<std::uint8_t>> data,
                std::optional<std::string> error);

    FileUploadListener _currentFileUploadListener;
    // The pieces of the awaited upload received so far.
    EnvelopeCollector _messageContainers{MaxUploadPieces};
};

class RemoteCommandChannel;

// Carries a command's results back to the client that sent it; may be called from any thread, and after
// the channel has gone (the results are then dropped).
class RemoteCommandCallbackHandler {
public:
    RemoteCommandCallbackHandler(std::weak_ptr<RemoteCommandChannel> channel, std::string referrerId);
    // `json` is the external API's result text; `errorMessage` its error text, none when all is well.
    // False when the channel has closed.
    bool ResultCallback(const std::string& json, const std::optional<std::string>& errorMessage);
    const std::string& ReferrerId() const { return _referrerId; }

private:
    std::weak_ptr<RemoteCommandChannel> _remoteDataChannel;
    std::string _referrerId;
};

// The external API's command entry, handed down by the start-up: runs one command text on the main
// thread and gives each result to `answer`.
using RemoteApiCommandEntry =
    std::function<void(const std::string& command, std::shared_ptr<RemoteCommandCallbackHandler> answer)>;

class RemoteCommandChannel final : public RemoteDataChannel,
                                   public std::enable_shared_from_this<RemoteCommandChannel> {
public:
    // The text answered to a command that is not run.
    static constexpr std::string_view NotAllowedText =
        "Remote API commands are not allowed on this instance (AllowRemoteApiCommands)";
    static constexpr std::string_view NotControllingText =
        "Remote API commands are accepted only from the client that holds remote control";
    // Pieces of one command: a command text of up to 2 MB.
    static constexpr std::int32_t MaxCommandPieces = 64;

    // `mayCommand` says whether this connection's client may run commands now (it holds remote control).
    RemoteCommandChannel(std::shared_ptr<IDataChannelTransport> channel, const signalling::SignalingLog& log,
                         bool allowRemoteApiCommands, RemoteApiCommandEntry runCommand,
                         std::function<bool()> mayCommand);

    // Every frame received on the command channel.
    void OnMessage(std::span<const std::uint8_t> bytes);

private:
    void Refuse(const RemoteApiCommandMessage& message, std::string_view why);

    bool _allowRemoteApiCommands;
    RemoteApiCommandEntry _runCommand;
    std::function<bool()> _mayCommand;
    EnvelopeCollector _messageCache{MaxCommandPieces};
};

class RemoteInputChannel final : public RemoteDataChannel {
public:
    using RemoteDataChannel::RemoteDataChannel;

    core::Event<std::span<const std::uint8_t>> MessageReceived;
    core::Event<> ChannelClose;

    void OnMessage(std::span<const std::uint8_t> bytes) { MessageReceived.Invoke(bytes); }
    void OnChannelClose() { ChannelClose.Invoke(); }
    void SendFocusInfo(bool isInputField, float x, float y, float width, float height,
                       std::optional<std::string> text);
};

// The endpoints of one connection, made as its channels open. The transports' events arrive on streaming
// threads and are handed to `dispatch`, which runs them on the main thread in order; every endpoint
// operation then runs there. Events that arrive after the connection has gone are dropped.
class ConnectionDataChannels : public std::enable_shared_from_this<ConnectionDataChannels> {
public:
    using Dispatch = std::function<void(std::function<void()>)>;
    struct Options {
        bool AllowRemoteApiCommands = false;
        RemoteApiCommandEntry RunCommand;
        std::function<bool()> MayCommand;
    };

    // `log` must outlive the connection.
    static std::shared_ptr<ConnectionDataChannels> Create(Dispatch dispatch, const signalling::SignalingLog& log,
                                                          Options options);

    // A channel of the connection, before it opens (any thread). Channels with other labels are closed.
    void Attach(std::shared_ptr<IDataChannelTransport> channel);

    // Main thread; none until the channel has opened.
    std::shared_ptr<RemoteBackLink> BackLink() const { return _backLink; }
    std::shared_ptr<RemoteCommandChannel> Commands() const { return _commands; }
    std::shared_ptr<RemoteInputChannel> Input() const { return _input; }

    // A channel has opened, by its label; the input channel also with its endpoint (main thread).
    core::Event<std::string> ChannelOpened;
    core::Event<std::shared_ptr<RemoteInputChannel>> InputChannelOpened;

private:
    ConnectionDataChannels(Dispatch dispatch, const signalling::SignalingLog& log, Options options);
    void Opened(const std::shared_ptr<IDataChannelTransport>& channel);
    void Received(const std::string& label, const std::vector<std::uint8_t>& frame);
    void Closed(const std::string& label);

    Dispatch _dispatch;
    const signalling::SignalingLog& _log;
    std::mutex _attachedLock;
    std::vector<std::shared_ptr<IDataChannelTransport>> _attached;
    Options _options;
    std::shared_ptr<RemoteBackLink> _backLink;
    std::shared_ptr<RemoteCommandChannel> _commands;
    std::shared_ptr<RemoteInputChannel> _input;
};

}  // namespace qzr::remote::streaming
