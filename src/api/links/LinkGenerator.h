#pragma once

// The link of the link generator: attribute rows (an attribute and a value pattern) and command rows (a
// command with its parameters, switched on or off) make a link of the scheme "qzrapi://" that reopens the
// loaded model and selects, fits or highlights objects, and can set the camera to the view it was made in.
// Keys, values and parameters are percent-encoded, so that "&", "=", "#", "%" and "?" in them survive.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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
    // Trims both fields, as a finished edit does.
    void FixValue();
};

struct CommandCondition {
    CommandType Command = CommandType::Unknown;
    std::string LabelText;
    std::vector<std::string> Parameters;
    bool IsEnabled = false;

    // "CMD!Name[=p1!p2]", or none while switched off.
    std::optional<std::string> GetValue() const;
};

// The rows of one part of a link, which make that part's query.
class BaseBuilder {
public:
    BaseBuilder() = default;
    BaseBuilder(const BaseBuilder&) = default;
    BaseBuilder(BaseBuilder&&) = default;
    BaseBuilder& operator=(const BaseBuilder&) = default;
    BaseBuilder& operator=(BaseBuilder&&) = default;
    virtual ~BaseBuilder() = default;

    // Checks the rows before the query is made; the base checks nothing.
    virtual void Validate() {}
    virtual void Clear() = 0;
    // Validate, then the values of the rows that give one, in row order, joined with "&".
    std::string GetQueryString();

protected:
    virtual std::vector<std::string> Values() const = 0;
};

// A preset of the link generator: the text shown when it is chosen, and the action that fills the rows.
struct GeneratorConfig {
    std::string Description;
    std::function<void()> Execute;
};

// The attribute rows of a link, checked against the model's attribute keys.
class AttributeQueryBuilder : public BaseBuilder {
public:
    std::vector<AttributeQueryCondition> Conditions;
    // The attribute keys of the loaded model's 3D objects; none (nothing is checked) while no model is
    // loaded.
    std::function<std::optional<std::vector<std::string>>()> AttributeKeys;
    // "Warning: Attributes not found in model: " with "[name] " for each row whose attribute is no key,
    // in row order, after the last check; empty when every named attribute is known.
    std::string InvalidAttributesText;

    AttributeQueryCondition& AddCondition(AttributeQueryCondition row = {});
    void RemoveCondition(std::size_t index);
    void Clear() override { Conditions.clear(); }
    // Marks the rows whose attribute is no key (compared without regard to case) and words the warning.
    // Rows without an attribute are not checked; "Uid" and "QZRSelected", which every link may name, are
    // always known.
    void Validate() override;

protected:
    std::vector<std::string> Values() const override;
};

// The command rows of a link: Combine (OR), Select, Fit, Highlight and the camera view, each switched on or
// off.
class CommandBuilder : public BaseBuilder {
public:
    CommandBuilder();

    // The commands a user may switch on besides the combine mode and the view.
    static const std::vector<CommandType>& SupportedCommands();

    std::vector<CommandCondition> Conditions;

    CommandCondition& AddCommandCondition(CommandType command);
    // Switches on the first row of the command.
    void EnableCondition(CommandType command);
    CommandCondition* Find(CommandType command);
    // Switches every row off; the rows stay.
    void Clear() override;

protected:
    // The switched-on rows. A camera row stands for the view: Fit, which would move the camera away from
    // it, is then left out.
    std::vector<std::string> Values() const override;
};

class LinkGenerator {
public:
    static constexpr std::size_t MaxSelection = 10;

    bool IncludeModelPath = true;
    // The presets by name, in the order they were added.
    std::vector<std::pair<std::string, GeneratorConfig>> PredefinedGenerators;

    AttributeQueryBuilder& Attributes() { return _queryBuilder; }
    CommandBuilder& Commands() { return _commandBuilder; }

    // "qzrapi://{model}?{attribute rows}&{command rows}".
    std::string GenerateLink(std::string_view modelPath);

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

private:
    AttributeQueryBuilder _queryBuilder;
    CommandBuilder _commandBuilder;
};

}  // namespace qzr::api
