#pragma once

// Stand-ins for the exchange-file export's collaborators: a host framework that keeps what it is given and
// answers as told, and message boxes that keep what they show ("title: text").

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/files/QzrcExport.h"
#include "platform/access/IMessageBoxService.h"

namespace qzr::testing {

class RecordingShapeExportHost final : public model::files::IShapeExportHost {
public:
    void HandleMessage(std::string_view typeName, std::span<const std::uint8_t> message,
                       const std::function<void(std::span<const std::uint8_t>)>& onReply) override {
        type = typeName;
        bytes.assign(message.begin(), message.end());
        messages.emplace_back(message.begin(), message.end());
        if (!answer.empty()) {
            onReply(answer);
        }
    }
    std::string type;
    std::vector<std::uint8_t> bytes;
    std::vector<std::uint8_t> answer;
    // Every message, in order; `bytes` is the last.
    std::vector<std::vector<std::uint8_t>> messages;
};

class RecordingMessageBoxes final : public platform::IMessageBoxService {
public:
    void ShowYesNo(const std::string&, const std::string&, platform::MessageBoxResult,
                   platform::MessageBoxResult, std::function<void(platform::MessageBoxResult)>) override {}
    void ShowError(const std::string& text) override { shown.push_back(text); }
    void ShowMessage(const std::string& text, const std::string& title, std::function<void()>) override {
        shown.push_back(title + ": " + text);
    }
    std::vector<std::string> shown;
};

}  // namespace qzr::testing
