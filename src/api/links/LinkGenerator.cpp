/*
 * Builds a link from two lists of rows. GenerateLink asks each builder for its query string, which
 * first validates the rows and then joins the values of those that have something to say. The
 * presets start with Clear and then add attribute rows or switch on command rows, which exist from
 * construction on. Row order decides the order in the link, not the order in which rows were
 * switched on.
 */
#include "api/links/LinkGenerator.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "base/Ascii.h"
#include "shared/collections/StringComparer.h"

namespace qzr::api {

namespace {

// An empty result marks the first part. This works because no part is empty: each holds at least a
// "=" or "CMD!".
std::string JoinQuery(const std::vector<std::string>& parts) {
    std::string joined;
    for (const std::string& part : parts) {
        joined += (joined.empty() ? "" : "&") + part;
    }
    return joined;
}

// Six significant digits without trailing zeros: 1.5 gives "1.5", -20.0 gives "-20" and 1234567
// gives "1.23457e+06". The longest result fits the buffer easily.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.6g", value);
    return text;
}

}  // namespace

// Works byte by byte, so a UTF-8 character of two bytes becomes two escapes. "*" stays as it is,
// which keeps patterns such as "E-*" readable, while "!" becomes "%21" and cannot be taken for the
// separator between command parameters.
std::string LinkGenerator::Encode(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // Where char is signed, a byte above 127 would be widened to a negative int and print as
        // more than two hex digits.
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

// Trims views only, so the row keeps the text as typed; FixValue is what changes the fields.
std::optional<std::string> AttributeQueryCondition::GetValue() const {
    const std::string_view attribute = base::Ascii::Trim(Attribute);
    const std::string_view pattern = base::Ascii::Trim(AttributeCondition);
    if (attribute.empty() || pattern.empty()) {
        return std::nullopt;
    }
    return LinkGenerator::Encode(attribute) + "=" + LinkGenerator::Encode(pattern);
}

void AttributeQueryCondition::FixValue() {
    Attribute = std::string(base::Ascii::Trim(Attribute));
    AttributeCondition = std::string(base::Ascii::Trim(AttributeCondition));
}

std::optional<std::string> CommandCondition::GetValue() const {
    if (!IsEnabled) {
        return std::nullopt;
    }
    // Parameters "1.5" and "-2" give "=1.5!-2" after the name: "=" opens the list and "!"
    // separates the rest.
    std::string value = "CMD!" + CommandName(Command);
    for (std::size_t i = 0; i < Parameters.size(); ++i) {
        value += (i == 0 ? "=" : "!") + LinkGenerator::Encode(Parameters[i]);
    }
    return value;
}

// The reference holds only until the next row is added or removed, as the vector may move its
// rows.
AttributeQueryCondition& AttributeQueryBuilder::AddCondition(AttributeQueryCondition row) {
    return Conditions.emplace_back(std::move(row));
}

void AttributeQueryBuilder::RemoveCondition(std::size_t index) {
    if (index < Conditions.size()) {
        Conditions.erase(Conditions.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

void AttributeQueryBuilder::Validate() {
    InvalidAttributesText.clear();
    // A callback that is not set counts like one that returns none: old marks are cleared and
    // nothing is checked. An empty list is different, since then every name but the two added
    // below is unknown.
    const auto keys = AttributeKeys ? AttributeKeys() : std::nullopt;
    if (!keys) {
        for (auto& row : Conditions) {
            row.AttributeNameNotFound = false;
        }
        return;
    }
    std::unordered_set<std::string, shared::IgnoreCaseHash, shared::IgnoreCaseEqual> known(keys->begin(),
                                                                                           keys->end());
    // Read by the link reader itself, whatever the model's keys: objects by identifier, and the selection.
    known.insert("Uid");
    known.insert("QZRSelected");
    std::string unknown;
    for (auto& row : Conditions) {
        const std::string_view name = base::Ascii::Trim(row.Attribute);
        row.AttributeNameNotFound = !name.empty() && !known.contains(name);
        if (row.AttributeNameNotFound) {
            unknown += "[" + std::string(name) + "] ";
        }
    }
    if (!unknown.empty()) {
        InvalidAttributesText = "Warning: Attributes not found in model: " + unknown;
    }
}

// Validation only marks and warns; a row with an unknown attribute still goes into the query.
std::string BaseBuilder::GetQueryString() {
    Validate();
    return JoinQuery(Values());
}

std::vector<std::string> AttributeQueryBuilder::Values() const {
    std::vector<std::string> parts;
    for (const auto& row : Conditions) {
        if (auto value = row.GetValue()) {
            parts.push_back(std::move(*value));
        }
    }
    return parts;
}

const std::vector<CommandType>& CommandBuilder::SupportedCommands() {
    static const std::vector<CommandType> commands{CommandType::Select, CommandType::Fit,
                                                   CommandType::Highlight};
    return commands;
}

// The order of these calls is the order in the link: Combine, Select, Fit, Highlight,
// SetCameraView. Each returned reference is used before the next row is added, which could move
// the rows.
CommandBuilder::CommandBuilder() {
    CommandCondition& combine = AddCommandCondition(CommandType::Combine);
    combine.LabelText = "Set query combine mode to <OR>";
    combine.Parameters = {"OR"};
    for (const CommandType command : SupportedCommands()) {
        AddCommandCondition(command);
    }
    AddCommandCondition(CommandType::SetCameraView).LabelText = "Camera view";
}

CommandCondition& CommandBuilder::AddCommandCondition(CommandType command) {
    return Conditions.emplace_back(CommandCondition{command, CommandName(command), {}, false});
}

CommandCondition* CommandBuilder::Find(CommandType command) {
    for (auto& row : Conditions) {
        if (row.Command == command) {
            return &row;
        }
    }
    return nullptr;
}

void CommandBuilder::EnableCondition(CommandType command) {
    if (CommandCondition* row = Find(command)) {
        row->IsEnabled = true;
    }
}

void CommandBuilder::Clear() {
    for (auto& row : Conditions) {
        row.IsEnabled = false;
    }
}

std::vector<std::string> CommandBuilder::Values() const {
    // Worked out before the loop because the camera row stands behind Fit. Only a row that is on
    // and has exactly six numbers displaces Fit.
    const bool keepsView = std::any_of(Conditions.begin(), Conditions.end(), [](const CommandCondition& row) {
        return row.Command == CommandType::SetCameraView && row.IsEnabled && row.Parameters.size() == 6;
    });
    std::vector<std::string> parts;
    for (const auto& row : Conditions) {
        // A camera row without a view has nothing to set.
        if ((row.Command == CommandType::SetCameraView && row.Parameters.size() != 6) ||
            (row.Command == CommandType::Fit && keepsView)) {
            continue;
        }
        if (auto value = row.GetValue()) {
            parts.push_back(std::move(*value));
        }
    }
    return parts;
}

std::string LinkGenerator::GenerateLink(std::string_view modelPath) {
    const std::string attributes = _queryBuilder.GetQueryString();
    const std::string commands = _commandBuilder.GetQueryString();
    // The "?" is written even when both parts are empty; the "&" only when there is something on
    // both sides of it.
    return "qzrapi://" + (IncludeModelPath ? std::string(modelPath) : std::string()) + "?" + attributes +
           (!attributes.empty() && !commands.empty() ? "&" : "") + commands;
}

// Relies on the camera row added by the CommandBuilder constructor. It fills the numbers but does
// not switch the row on.
void LinkGenerator::SetCameraView(const std::vector<double>& positionAndRotation) {
    CommandCondition* row = _commandBuilder.Find(CommandType::SetCameraView);
    row->Parameters.clear();
    for (const double value : positionAndRotation) {
        row->Parameters.push_back(Number(value));
    }
}

// The camera row keeps its old numbers and is merely off; the presets stay as well.
void LinkGenerator::Clear() {
    IncludeModelPath = true;
    _commandBuilder.Clear();
    _queryBuilder.Clear();
}

void LinkGenerator::PrepareExample() {
    Clear();
    _queryBuilder.AddCondition({"Task", "Equipment"});
    _queryBuilder.AddCondition({"Name", "E-*"});
    _commandBuilder.EnableCondition(CommandType::Fit);
    _commandBuilder.EnableCondition(CommandType::Select);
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
            _queryBuilder.AddCondition({"Uid", uid.ToString()});
        }
    }
    // Reached with a warning too: the command rows are then on although no Uid row was added.
    _commandBuilder.EnableCondition(CommandType::Fit);
    _commandBuilder.EnableCondition(CommandType::Select);
    _commandBuilder.EnableCondition(CommandType::Combine);
    // With a usable view both Fit and SetCameraView are on, and Values then leaves Fit out.
    // Without one, Fit stays in the link.
    if (cameraView && cameraView->size() == 6) {
        SetCameraView(*cameraView);
        _commandBuilder.EnableCondition(CommandType::SetCameraView);
    }
    return warning;
}

}  // namespace qzr::api
