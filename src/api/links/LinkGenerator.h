#pragma once

// The link of the link generator: attribute rows (an attribute and a value pattern) and command rows (a
// command with its parameters, switched on or off) make a link of the scheme "qzrapi://" that reopens the
// loaded model and selects, fits or highlights objects, and can set the camera to the view it was made in.
// Keys, values and parameters are percent-encoded, so that "&", "=", "#", "%" and "?" in them survive.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/commands/CommandType.h"
#include "core/ids/Guid.h"

namespace qzr::api {

struct AttributeQueryCondition {
    std::string Attribute;
    std::string AttributeCondition;
    // Set by the last check when the attribute is no key of the model.
    bool AttributeNameNotFound = false;

    // "Attribute=pattern", or none while either is empty.
    std::optional<std::string> GetValue() const;
};

struct CommandCondition {
    CommandType Command = CommandType::Unknown;
    std::string LabelText;
    std::vector<std::string> Parameters;
    bool IsEnabled = false;

    // "CMD!Name[=p1!p2]", or none while switched off.
    std::optional<std::string> GetValue() const;
};

class LinkGenerator {
public:
    static constexpr std::size_t MaxSelection = 10;

    LinkGenerator();

    bool IncludeModelPath = true;
    std::vector<AttributeQueryCondition> Attributes;
    // The command rows, in this order: Combine (OR), Select, Fit, Highlight, SetCameraView.
    std::vector<CommandCondition> Commands;

    // "qzrapi://{model}?{attribute rows}&{command rows}".
    std::string GenerateLink(std::string_view modelPath) const;
    std::string AttributeQuery() const;
    // Marks the attribute rows whose attribute is none of `keys` (compared without regard to case) and
    // returns "Warning: Attributes not found in model: " with "[name] " for each, in row order; empty when
    // every named attribute is known. Rows without an attribute are not checked, and "Uid" and "QZRSelected",
    // which every link may name, are always known.
    std::string ValidateAttributes(const std::vector<std::string>& keys);
    std::string CommandQuery() const;

    void EnableCondition(CommandType command);
    CommandCondition* Find(CommandType command);
    // The camera row's parameters: position and rotation in engineering terms.
    void SetCameraView(const std::vector<double>& positionAndRotation);
    // Model path on, every command row off, no attribute rows.
    void Clear();
    // Task=Equipment and Name=E-*, selected and fitted.
    void PrepareExample();
    // The selected objects by their identifiers, united, selected and fitted, with the camera view when one
    // is given. The warning to show when the selection is empty or too large (then only the rows are
    // cleared).
    std::optional<std::string> PrepareCurrentSelection(const std::vector<core::Guid>& selection,
                                                       const std::optional<std::vector<double>>& cameraView);

    static std::string Encode(std::string_view text);
};

}  // namespace qzr::api
