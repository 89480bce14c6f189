#pragma once
// For the tests: a data channel that keeps what is sent on it.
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
            messages.push_back(DeserializeMessage<T>(*DeserializeMessageContainer({bytes, text.size()}, log), log));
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
