/*
 * Cuts received text into records and reads each into a plain message. The reader keeps one buffer
 * with three offsets, where _start never passes _searched or _unfinished, so Append can shift all
 * three together. Parsing is lenient: a field of the wrong type is treated as missing, and only
 * text that is no JSON object is refused.
 */
#include "remote/signalling/HubMessages.h"

#include <limits>

namespace qzr::remote::signalling {

// Erases what was handed out, which invalidates the view from the last Next.
bool HubRecordReader::Append(std::string_view text) {
    if (_start > 0) {
        _buffer.erase(0, _start);
        _searched -= _start;
        _unfinished -= _start;
        _start = 0;
    }
    _buffer.append(text);
    if (const std::size_t last = text.rfind(HubRecordSeparator); last != std::string_view::npos) {
        // With "ab", a separator and "cd" in an empty buffer, this is 5 - 5 + 2 + 1 = 3, leaving 2
        // bytes unfinished.
        _unfinished = _buffer.size() - text.size() + last + 1;
    }
    if (_buffer.size() - _unfinished > _maxPendingBytes) {
        // Whole messages still waiting are dropped too.
        _buffer.clear();
        _searched = 0;
        _unfinished = 0;
        return false;
    }
    return true;
}

std::optional<std::string_view> HubRecordReader::Next() {
    const std::size_t end = _buffer.find(HubRecordSeparator, std::max(_start, _searched));
    if (end == std::string::npos) {
        // The next search skips these bytes, so a long message in many pieces is not rescanned.
        _searched = _buffer.size();
        return std::nullopt;
    }
    const std::string_view message = std::string_view(_buffer).substr(_start, end - _start);
    _start = end + 1;
    _searched = _start;
    return message;
}

namespace {

std::string Text(const Json& json, const char* key) {
    const auto it = json.find(key);
    return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::optional<HubMessage> ReadHubMessage(std::string_view text) {
    // Without exceptions: broken text gives a discarded value, which is no object.
    Json json = Json::parse(text, nullptr, false);
    if (!json.is_object()) {
        return std::nullopt;
    }
    HubMessage message;
    if (const auto type = json.find("type"); type != json.end() && type->is_number_integer()) {
        const auto number = type->get<std::int64_t>();
        // Without the range check, 4294967297 could be cut to 1 and pass for a call; it leaves
        // Type at 0.
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()) {
            message.Type = static_cast<int>(number);
        }
    }
    message.Target = Text(json, "target");
    message.InvocationId = Text(json, "invocationId");
    if (std::string error = Text(json, "error"); !error.empty()) {
        message.Error = std::move(error);
    }
    if (const auto arguments = json.find("arguments"); arguments != json.end() && arguments->is_array()) {
        message.Arguments = std::move(*arguments);
    }
    // A missing result and an explicit null both leave Result null.
    if (const auto result = json.find("result"); result != json.end()) {
        message.Result = std::move(*result);
    }
    return message;
}

}  // namespace qzr::remote::signalling
