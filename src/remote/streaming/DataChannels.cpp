/*
 * Runs the data channels of one connection, from the transport's callbacks to the endpoints and
 * back. Attach wraps each callback in a task for the dispatcher, and the task reaches Opened,
 * Received or Closed, which create, feed and drop the endpoint belonging to the channel's label. A
 * frame on the back link or the command channel is parsed as an envelope and collected until its
 * transfer is complete; only then is the message read and given to the waiting upload listener or
 * the command entry. Endpoints and collectors have no lock of their own and count on the
 * dispatcher running its tasks one after another; the mutex covers just the list of attached
 * channels.
 */
#include "remote/streaming/DataChannels.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "core/json/OrderedJson.h"
#include "remote/signalling/SignalingLog.h"

namespace qzr::remote::streaming {

namespace {

// The last part of a client's file name: no folder of the client's reaches the instance.
std::string BaseName(const std::string& name) {
    // Both separators count, whatever system the client runs on: "C:\docs\a.txt" and "/home/a.txt"
    // both give "a.txt". A name that ends in a separator gives an empty string.
    const auto slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The length test has to come first, since std::equal reads as many characters from the text as
// the prefix has and would run past the end of a shorter one.
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // std::tolower is undefined for negative values, which a plain char above 127 can
               // have; hence the casts.
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

}  // namespace

RemoteDataChannel::RemoteDataChannel(std::shared_ptr<IDataChannelTransport> channel,
                                     const signalling::SignalingLog& log)
    : _channel(std::move(channel)), _log(log) {}

// Files a piece under its TransferId and reports Complete with the piece that fills the count.
// Pieces stay in order of arrival, so whoever reads `complete` must sort them by ChunkIndex, as
// DeserializeMessage does. The map and _arrival hold the same ids and must be changed together.
EnvelopeCollector::Result EnvelopeCollector::Add(RemoteBackLinkMessageContainer container,
                                                 std::vector<RemoteBackLinkMessageContainer>& complete) {
    if (container.TotalChunkCount < 1 || container.TotalChunkCount > _maxPieces || container.ChunkIndex < 0 ||
        container.ChunkIndex >= container.TotalChunkCount) {
        // One piece with impossible numbers gives up the whole transfer, including what was
        // collected before. For an id not yet known both erasures do nothing.
        _transfers.erase(container.TransferId);
        std::erase(_arrival, container.TransferId);
        return Result::Refused;
    }
    auto found = _transfers.find(container.TransferId);
    if (found == _transfers.end()) {
        // _arrival runs from oldest to newest. With 8 transfers unfinished, the first piece of a
        // ninth drops the one at the front; a later piece of that dropped transfer would start it
        // again from nothing.
        if (_arrival.size() >= MaxPendingTransfers) {
            _transfers.erase(_arrival.front());
            _arrival.erase(_arrival.begin());
        }
        _arrival.push_back(container.TransferId);
        found = _transfers.emplace(container.TransferId, std::vector<RemoteBackLinkMessageContainer>{}).first;
    }
    auto& pieces = found->second;
    const bool repeated = std::any_of(pieces.begin(), pieces.end(), [&](const auto& piece) {
        return piece.ChunkIndex == container.ChunkIndex;
    });
    // A piece whose index is already held is dropped and the first copy stays. Counting it would
    // let two copies of piece 0 pass for a complete transfer of two.
    if (repeated) {
        return Result::Collecting;
    }
    // Read before the container is moved into the list on the next line.
    const auto total = static_cast<std::size_t>(container.TotalChunkCount);
    pieces.push_back(std::move(container));
    if (pieces.size() < total) {
        return Result::Collecting;
    }
    // The order matters: the pieces leave the entry first, then its key is used to clean _arrival,
    // and the entry goes last because `found` and `pieces` are invalid after that.
    complete = std::move(pieces);
    std::erase(_arrival, found->first);
    _transfers.erase(found);
    return Result::Complete;
}

bool RemoteBackLink::TrySendOpenUrlMessage(const std::string& url) {
    // Other schemes (files, scripts, custom handlers) are nothing the client's browser should open.
    if (!StartsWithIgnoringCase(url, "http://") && !StartsWithIgnoringCase(url, "https://") &&
        !StartsWithIgnoringCase(url, "mailto:")) {
        return false;
    }
    OpenBrowserWindowRemoteMessage message;
    message.Url = url;
    SendMessage(message);
    return true;
}

void RemoteBackLink::TrySendMailtoMessage(const std::string& mailtoUrl, const std::string& body) {
    OpenMailToRemoteMessage message;
    message.MailtoUrl = mailtoUrl;
    message.Body = body;
    SendMessage(message);
}

void RemoteBackLink::SendUploadRequestMessage(std::vector<std::string> extensions,
                                              FileUploadListener onFileSelected) {
    if (_currentFileUploadListener) {
        // One upload at a time: the earlier request ends here rather than never.
        Finish(std::nullopt, std::nullopt, "Another file was requested");
    }
    // Set before the request goes out, because OnStreamingClientUpload ignores frames while no
    // listener is waiting.
    _currentFileUploadListener = std::move(onFileSelected);
    _messageContainers.Clear();
    OpenFileRemoteMessage message;
    message.Extensions = std::move(extensions);
    message.MaxFileSize = RemoteBackLinkMessageContainer::MaxUploadFileSize;
    SendMessage(message);
}

void RemoteBackLink::SendDownloadMessage(const ClientDownload& request) {
    StreamingClientDownloadMessage message;
    message.Data = Base64Bytes{request.Data};
    message.Length = static_cast<std::int32_t>(request.Data.size());
    message.FileName = request.FileName;
    // The extension is taken from the last dot and keeps it, as GuessMimeType expects: "a.tar.gz"
    // gives ".gz". A name without a dot passes an empty extension.
    const auto dot = request.FileName.find_last_of('.');
    message.MimeType =
        MimeTypeMapping::GuessMimeType(dot == std::string::npos ? std::string_view{} : std::string_view(request.FileName).substr(dot),
                      "application/octet-stream");
    SendMessage(message);
}

// Takes one frame of the awaited upload. Once Finish has run there is no listener, so further
// pieces of a refused or finished upload are ignored here without being parsed.
void RemoteBackLink::OnStreamingClientUpload(std::span<const std::uint8_t> bytes) {
    if (!_currentFileUploadListener) {
        return;
    }
    auto container = DataChannelMessageFactory::DeserializeMessageContainer(bytes, _log);
    // An unreadable frame does not end the request; the listener goes on waiting for a usable one.
    if (!container) {
        return;
    }
    // Logged before Add, which takes the container over.
    _log.Debug("OnStreamingClientUpload " + std::to_string(bytes.size()) + " bytes for " + container->TransferId +
               " (" + std::to_string(container->ChunkIndex) + "/" + std::to_string(container->TotalChunkCount) +
               ")");
    std::vector<RemoteBackLinkMessageContainer> pieces;
    switch (_messageContainers.Add(std::move(*container), pieces)) {
    case EnvelopeCollector::Result::Collecting:
        return;
    case EnvelopeCollector::Result::Refused: {
        const std::string error = "The uploaded file is refused: its pieces do not fit a file of at most " +
                                  std::to_string(RemoteBackLinkMessageContainer::MaxUploadFileSize) + " bytes";
        _log.Warning(error);
        Finish(std::nullopt, std::nullopt, error);
        return;
    }
    case EnvelopeCollector::Result::Complete:
        break;
    }
    auto message = DataChannelMessageFactory::DeserializeMessage<StreamingClientUploadMessage>(pieces, _log);
    // A message whose data differs from its stated length carries both data and an error; the
    // error wins and the bytes are not passed on. With neither data nor error, the listener is
    // called with three empty values.
    if (message.ErrorMessage || !message.Data) {
        Finish(std::nullopt, std::nullopt, message.ErrorMessage);
        return;
    }
    // The piece limit alone is not exact, since MaxUploadPieces is rounded up and leaves room for
    // the other fields, so the decoded size is checked as well.
    if (message.Data->Bytes.size() > static_cast<std::size_t>(RemoteBackLinkMessageContainer::MaxUploadFileSize)) {
        Finish(std::nullopt, std::nullopt,
               "The uploaded file is larger than " +
                   std::to_string(RemoteBackLinkMessageContainer::MaxUploadFileSize) + " bytes");
        return;
    }
    Finish(message.FileName ? std::optional<std::string>(BaseName(*message.FileName)) : std::nullopt,
           std::move(message.Data->Bytes), std::nullopt);
}

void RemoteBackLink::OnChannelClose() {
    if (_currentFileUploadListener) {
        _log.Warning("Data channel was closed");
        Finish(std::nullopt, std::nullopt, "Data channel was closed");
    }
}

// The single way a request ends, with a file or with an error. The listener is taken out of the
// member and the pieces are cleared before it is called, so it runs once and may itself ask for
// the next file without that request being wiped afterwards.
void RemoteBackLink::Finish(std::optional<std::string> fileName, std::optional<std::vector<std::uint8_t>> data,
                            std::optional<std::string> error) {
    auto listener = std::move(_currentFileUploadListener);
    // A moved-from std::function may still hold something, so it is emptied explicitly;
    // IsUploadAwaited and the checks above rely on that.
    _currentFileUploadListener = nullptr;
    _messageContainers.Clear();
    if (listener) {
        listener(std::move(fileName), std::move(data), std::move(error));
    }
}

RemoteCommandCallbackHandler::RemoteCommandCallbackHandler(std::weak_ptr<RemoteCommandChannel> channel,
                                                           std::string referrerId)
    : _remoteDataChannel(std::move(channel)), _referrerId(std::move(referrerId)) {}

bool RemoteCommandCallbackHandler::ResultCallback(const std::string& json,
                                                  const std::optional<std::string>& errorMessage) {
    // The lock keeps the channel alive until the answer is sent, even if its owner lets go of it
    // meanwhile.
    const auto channel = _remoteDataChannel.lock();
    if (!channel) {
        return false;
    }
    RemoteApiResponseMessage message;
    message.ReferrerId = _referrerId;
    message.Json = json;
    message.ErrorMessage = errorMessage;
    channel->SendMessage(message);
    return true;
}

RemoteCommandChannel::RemoteCommandChannel(std::shared_ptr<IDataChannelTransport> channel,
                                           const signalling::SignalingLog& log, bool allowRemoteApiCommands,
                                           RemoteApiCommandEntry runCommand, std::function<bool()> mayCommand)
    : RemoteDataChannel(std::move(channel), log),
      _allowRemoteApiCommands(allowRemoteApiCommands),
      _runCommand(std::move(runCommand)),
      _mayCommand(std::move(mayCommand)) {}

// A command passes these steps in order: envelope, complete transfer, readable message, permission
// for the instance, permission for this client. Failures before the message is readable end
// without an answer; the two permission checks reply through Refuse.
void RemoteCommandChannel::OnMessage(std::span<const std::uint8_t> bytes) {
    auto container = DataChannelMessageFactory::DeserializeMessageContainer(bytes, _log);
    if (!container) {
        return;
    }
    std::vector<RemoteBackLinkMessageContainer> pieces;
    const auto result = _messageCache.Add(std::move(*container), pieces);
    // Only the log hears of this. An answer needs the command's Id, which is inside the message
    // that was never put together.
    if (result == EnvelopeCollector::Result::Refused) {
        _log.Warning("A remote API command is refused: it claims more than " + std::to_string(MaxCommandPieces) +
                     " pieces or a piece outside its count");
        return;
    }
    if (result != EnvelopeCollector::Result::Complete) {
        return;
    }
    auto message = DataChannelMessageFactory::DeserializeMessage<RemoteApiCommandMessage>(pieces, _log);
    if (message.ErrorMessage || !message.Command) {
        return;
    }
    if (!_allowRemoteApiCommands || !_runCommand) {
        Refuse(message, NotAllowedText);
        return;
    }
    // Asked anew for each command, because remote control can change hands while the channel stays
    // open. Without a _mayCommand function this step is skipped.
    if (_mayCommand && !_mayCommand()) {
        Refuse(message, NotControllingText);
        return;
    }
    _log.Debug("Remote API command over the command channel, " + std::to_string(message.Command->size()) +
               " characters");
    // The handler gets a weak pointer, so a command that runs long does not keep a closed channel
    // alive. A command without an Id is answered with an empty ReferrerId.
    _runCommand(*message.Command,
                std::make_shared<RemoteCommandCallbackHandler>(weak_from_this(), message.Id.value_or("")));
}

// The reason travels twice, inside the result JSON and as the message's own ErrorMessage, so a
// client finds it in whichever it reads. The answer takes the same path as a real result.
void RemoteCommandChannel::Refuse(const RemoteApiCommandMessage& message, std::string_view why) {
    _log.Warning("A remote API command of a streaming client is refused: " + std::string(why));
    core::OrderedJson result;
    result["ErrorCode"] = 1;  // a general error
    result["ErrorMessage"] = std::string(why);
    result["RequestId"] = -1;
    RemoteCommandCallbackHandler(weak_from_this(), message.Id.value_or(""))
        .ResultCallback(result.dump(), std::string(why));
}

void RemoteInputChannel::SendFocusInfo(bool isInputField, float x, float y, float width, float height,
                                       std::optional<std::string> text) {
    UiFocusInfoMessage message;
    message.isInputField = isInputField;
    // Milliseconds since the system clock's epoch, taken when the message is built.
    message.timestampUtc = std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
    message.x = x;
    message.y = y;
    message.width = width;
    message.height = height;
    message.text = std::move(text);
    SendMessage(message);
}

std::shared_ptr<ConnectionDataChannels> ConnectionDataChannels::Create(Dispatch dispatch,
                                                                       const signalling::SignalingLog& log,
                                                                       Options options) {
    // The constructor is private, which std::make_shared cannot reach. Shared ownership is needed
    // from the start, because Attach hands out weak_from_this().
    return std::shared_ptr<ConnectionDataChannels>(
        new ConnectionDataChannels(std::move(dispatch), log, std::move(options)));
}

ConnectionDataChannels::ConnectionDataChannels(Dispatch dispatch, const signalling::SignalingLog& log,
                                               Options options)
    : _dispatch(std::move(dispatch)), _log(log), _options(std::move(options)) {}

// Checks the label, keeps the channel and connects its events to this connection. An unknown
// channel is closed before it gets handlers, so it never reaches Opened or Received.
void ConnectionDataChannels::Attach(std::shared_ptr<IDataChannelTransport> channel) {
    const std::string label = channel->Label();
    const bool known = std::any_of(std::begin(ConnectionChannels), std::end(ConnectionChannels),
                                   [&](const DataChannelSpec& spec) { return spec.Label == label; });
    if (!known) {
        _log.Warning("A data channel named '" + label + "' is no channel of this instance and is closed");
        channel->Close();
        return;
    }
    {
        // Attach may run on several threads at once. The channel is stored before SetHandlers
        // because that may report an open channel straight away, and the task in OnOpen finds the
        // channel only while someone still owns it.
        std::lock_guard lock(_attachedLock);
        _attached.push_back(channel);
    }
    // The connection owns its channels and the channels keep these handlers; strong pointers here
    // would close a circle in which neither is ever freed.
    const std::weak_ptr<ConnectionDataChannels> weakSelf = weak_from_this();
    const std::weak_ptr<IDataChannelTransport> weakChannel = channel;
    // The handlers may run after this connection has gone: they keep their own dispatch.
    IDataChannelTransport::Handlers handlers;
    handlers.OnOpen = [dispatch = _dispatch, weakSelf, weakChannel] {
        dispatch([weakSelf, weakChannel] {
            // Locked inside the task, not when the event arrives, since the connection may go
            // while the task waits in the queue.
            const auto self = weakSelf.lock();
            const auto opened = weakChannel.lock();
            if (self && opened) {
                self->Opened(opened);
            }
        });
    };
    handlers.OnFrame = [dispatch = _dispatch, weakSelf, label](std::vector<std::uint8_t> frame) {
        // The task runs later, so it takes over the frame's bytes and holds its own copy of the
        // label.
        dispatch([weakSelf, label, frame = std::move(frame)] {
            if (const auto self = weakSelf.lock()) {
                self->Received(label, frame);
            }
        });
    };
    handlers.OnClose = [dispatch = _dispatch, weakSelf, label] {
        dispatch([weakSelf, label] {
            if (const auto self = weakSelf.lock()) {
                self->Closed(label);
            }
        });
    };
    channel->SetHandlers(std::move(handlers));
}

// Builds the endpoint before raising the events, so their listeners can already use BackLink(),
// Commands() or Input(). If a label opens while its endpoint exists, the first endpoint stays, but
// ChannelOpened is raised again.
void ConnectionDataChannels::Opened(const std::shared_ptr<IDataChannelTransport>& channel) {
    const std::string label = channel->Label();
    _log.Debug("Data channel '" + label + "' is open");
    if (label == BackLinkChannel.Label && !_backLink) {
        _backLink = std::make_shared<RemoteBackLink>(channel, _log);
    } else if (label == CommandChannel.Label && !_commands) {
        _commands = std::make_shared<RemoteCommandChannel>(channel, _log, _options.AllowRemoteApiCommands,
                                                           _options.RunCommand, _options.MayCommand);
    } else if (label == InputChannel.Label && !_input) {
        _input = std::make_shared<RemoteInputChannel>(channel, _log);
        InputChannelOpened.Invoke(_input);
    }
    ChannelOpened.Invoke(label);
}

// A frame that comes before its channel's endpoint exists, or after it was closed, matches no
// branch and is dropped.
void ConnectionDataChannels::Received(const std::string& label, const std::vector<std::uint8_t>& frame) {
    if (label == BackLinkChannel.Label && _backLink) {
        _backLink->OnStreamingClientUpload(frame);
    } else if (label == CommandChannel.Label && _commands) {
        _commands->OnMessage(frame);
    } else if (label == InputChannel.Label && _input) {
        _input->OnMessage(frame);
    }
}

// Gives up the label's endpoint, after which a new channel with the same label can get a fresh
// one.
void ConnectionDataChannels::Closed(const std::string& label) {
    _log.Debug("Data channel '" + label + "' is closed");
    if (label == BackLinkChannel.Label && _backLink) {
        // Must come before the reset: a listener still waiting for a file gets its error here and
        // would otherwise never be called.
        _backLink->OnChannelClose();
        _backLink.reset();
    } else if (label == CommandChannel.Label) {
        // Handlers of commands still running hold only weak pointers; when the last owner has let
        // go, their ResultCallback returns false and the result is dropped.
        _commands.reset();
    } else if (label == InputChannel.Label && _input) {
        // Raised while _input is still set, so those listening to ChannelClose can still reach the
        // endpoint.
        _input->OnChannelClose();
        _input.reset();
    }
}

}  // namespace qzr::remote::streaming
