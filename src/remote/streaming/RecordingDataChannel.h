#pragma once
// For the tests: a data channel that keeps what is sent on it.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "remote/signalling/SignalingLog.h"
#include "remote/streaming/DataChannels.h"

namespace qzr::remote::streaming {

// A channel that keeps what is sent on it.
class RecordingChannel final : public IDataChannelTransport {
public:
    explicit RecordingChannel(std::string label) : _label(std::move(label)) {}
    std::string Label() const override { return _label; }
    void SendText(const std::string& text) override { Sent.push_back(text); }
    void Close() override { Closed = true; }
    void SetHandlers(Handlers handlers) override { Events = std::move(handlers); }

    template <class T>
    std::vector<T> Messages(const signalling::SignalingLog& log) const {
        std::vector<T> messages;
        for (const auto& text : Sent) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
            messages.push_back(DataChannelMessageFactory::DeserializeMessage<T>(*DataChannelMessageFactory::DeserializeMessageContainer({bytes, text.size()}, log), log));
        }
        return messages;
    }

    // The messages of type T that arrived whole, in the order they began (large ones come in pieces).
    template <class T>
    std::vector<T> WholeMessages(const signalling::SignalingLog& log) const {
        std::vector<std::string> order;
        std::map<std::string, std::vector<RemoteBackLinkMessageContainer>> transfers;
        for (const std::string& text : Sent) {
            auto container = DataChannelMessageFactory::DeserializeMessageContainer(
                {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, log);
            if (!container || container->MessageType != MessageName<T>::Value) {
                continue;
            }
            if (!transfers.contains(container->TransferId)) {
                order.push_back(container->TransferId);
            }
            transfers[container->TransferId].push_back(std::move(*container));
        }
        std::vector<T> messages;
        for (const std::string& id : order) {
            const auto& pieces = transfers[id];
            if (pieces.size() == static_cast<std::size_t>(pieces.front().TotalChunkCount)) {
                messages.push_back(DataChannelMessageFactory::DeserializeMessage<T>(pieces, log));
            }
        }
        return messages;
    }

    std::vector<std::string> Sent;
    Handlers Events;
    bool Closed = false;

private:
    std::string _label;
};

}  // namespace qzr::remote::streaming
