#include "api/links/LinkGenerator.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "base/Ascii.h"
#include "shared/collections/StringComparer.h"

namespace qzr::api {

namespace {

std::string JoinQuery(const std::vector<std::string>& parts) {
    std::string joined;
    for (const std::string& part : parts) {
        joined += (joined.empty() ? "" : "&") + part;
    }
    return joined;
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.6g", value);
    return text;
}

}  // namespace

std::string LinkGenerator::Encode(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (base::Ascii::IsLetterOrDigit(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '*') {
            out += c;
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof(escaped), "%%%02X", byte);
            out += escaped;
        }
    }
    return out;
}

std::optional<std::string> AttributeQueryCondition::GetValue() const {
    const std::string_view attribute = base::Ascii::Trim(Attribute);
    const std::string_view pattern = base::Ascii::Trim(AttributeCondition);
    if (attribute.empty() || pattern.empty()) {
        return std::nullopt;
    }
    return LinkGenerator::Encode(attribute) + "=" + LinkGenerator::Encode(pattern);
}

std::optional<std::string> CommandCondition::GetValue() const {
    if (!IsEnabled) {
        return std::nullopt;
    }
    std::string value = "CMD!" + CommandName(Command);
    for (std::size_t i = 0; i < Parameters.size(); ++i) {
        value += (i == 0 ? "=" : "!") + LinkGenerator::Encode(Parameters[i]);
    }
    return value;
}

LinkGenerator::LinkGenerator() {
    Commands.push_back({CommandType::Combine, "Set query combine mode to <OR>", {"OR"}, false});
    for (const CommandType command : {CommandType::Select, CommandType::Fit, CommandType::Highlight}) {
        Commands.push_back({command, CommandName(command), {}, false});
    }
    Commands.push_back({CommandType::SetCameraView, "Camera view", {}, false});
}

std::string LinkGenerator::AttributeQuery() const {
    std::vector<std::string> parts;
    for (const auto& row : Attributes) {
        if (auto value = row.GetValue()) {
            parts.push_back(std::move(*value));
        }
    }
    return JoinQuery(parts);
}

std::string LinkGenerator::ValidateAttributes(const std::vector<std::string>& keys) {
    std::unordered_set<std::string, shared::IgnoreCaseHash, shared::IgnoreCaseEqual> known(keys.begin(),
                                                                                           keys.end());
    // Read by the link reader itself, whatever the model's keys: objects by identifier, and the selection.
    known.insert("Uid");
    known.insert("QZRSelected");
    std::string unknown;
    for (auto& row : Attributes) {
        const std::string_view name = base::Ascii::Trim(row.Attribute);
        row.AttributeNameNotFound = !name.empty() && !known.contains(name);
        if (row.AttributeNameNotFound) {
            unknown += "[" + std::string(name) + "] ";
        }
    }
    return unknown.empty() ? std::string() : "Warning: Attributes not found in model: " + unknown;
}

std::string LinkGenerator::CommandQuery() const {
    const auto camera = std::find_if(Commands.begin(), Commands.end(), [](const CommandCondition& row) {
        return row.Command == CommandType::SetCameraView && row.IsEnabled && row.Parameters.size() == 6;
    });
    const bool keepsView = camera != Commands.end();
    std::vector<std::string> parts;
    for (const auto& row : Commands) {
        // A camera row without a view has nothing to set; with one, it is the view, and fitting would
        // move the camera away from it.
        if ((row.Command == CommandType::SetCameraView && row.Parameters.size() != 6) ||
            (row.Command == CommandType::Fit && keepsView)) {
            continue;
        }
        if (auto value = row.GetValue()) {
            parts.push_back(std::move(*value));
        }
    }
    return JoinQuery(parts);
}

std::string LinkGenerator::GenerateLink(std::string_view modelPath) const {
    const std::string attributes = AttributeQuery();
    const std::string commands = CommandQuery();
    return "qzrapi://" + (IncludeModelPath ? std::string(modelPath) : std::string()) + "?" + attributes +
           (!attributes.empty() && !commands.empty() ? "&" : "") + commands;
}

CommandCondition* LinkGenerator::Find(CommandType command) {
    for (auto& row : Commands) {
        if (row.Command == command) {
            return &row;
        }
    }
    return nullptr;
}

void LinkGenerator::EnableCondition(CommandType command) {
    if (CommandCondition* row = Find(command)) {
        row->IsEnabled = true;
    }
}

void LinkGenerator::SetCameraView(const std::vector<double>& positionAndRotation) {
    CommandCondition* row = Find(CommandType::SetCameraView);
    row->Parameters.clear();
    for (const double value : positionAndRotation) {
        row->Parameters.push_back(Number(value));
    }
}

void LinkGenerator::Clear() {
    IncludeModelPath = true;
    for (auto& row : Commands) {
        row.IsEnabled = false;
    }
    Attributes.clear();
}

void LinkGenerator::PrepareExample() {
    Clear();
    Attributes.push_back({"Task", "Equipment"});
    Attributes.push_back({"Name", "E-*"});
    EnableCondition(CommandType::Fit);
    EnableCondition(CommandType::Select);
}

std::optional<std::string> LinkGenerator::PrepareCurrentSelection(
    const std::vector<core::Guid>& selection, const std::optional<std::vector<double>>& cameraView) {
    Clear();
    std::optional<std::string> warning;
    if (selection.empty()) {
        warning = "No elements were selected.";
    } else if (selection.size() > MaxSelection) {
        warning = "Only a selection of up to 10 elements is supported. Please configure a query yourself.";
    } else {
        for (const core::Guid& uid : selection) {
            Attributes.push_back({"Uid", uid.ToString()});
        }
    }
    EnableCondition(CommandType::Fit);
    EnableCondition(CommandType::Select);
    EnableCondition(CommandType::Combine);
    if (cameraView && cameraView->size() == 6) {
        SetCameraView(*cameraView);
        EnableCondition(CommandType::SetCameraView);
    }
    return warning;
}

}  // namespace qzr::api
