#include "annotations/markup/Markup.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "annotations/markup/RenderCommands.h"
#include "annotations/markup/Targets.h"
#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/json/OrderedJson.h"
#include "core/json/WholeNumber.h"
#include "core/text/Format.h"
#include "math/text/NumberText.h"
#include "shared/containers/PersistenceUtils.h"
#include "shared/containers/SerializationContainer.h"

namespace qzr::annotations {

using math::types::Vector3;
using ordered_json = core::OrderedJson;

namespace {

constexpr const char* kPreview = "default.jpg";
constexpr const char* kInitial = "initial.jpg";

Markup::ScreenshotProvider& Provider() {
    static Markup::ScreenshotProvider provider;
    return provider;
}

MarkupPlacementRule& PlacementRule() {
    static MarkupPlacementRule rule;
    return rule;
}

const ordered_json* FindKey(const ordered_json& json, const char* key) {
    const auto it = json.find(key);
    return it == json.end() || it->is_null() ? nullptr : &*it;
}

std::string TypeOf(const ordered_json& json) {
    const ordered_json* type = json.is_object() ? FindKey(json, "Type") : nullptr;
    if (type == nullptr || !type->is_string()) {
        throw base::FormatError(
            core::Format("Error deserializing json - Type property missing in object: {0}", json.dump()));
    }
    return type->get<std::string>();
}

// A whole number of 32 bits; a fraction or one beyond that range is a damaged markup, never converted.
std::int32_t ReadInt(const ordered_json& json, const char* key) {
    const ordered_json* value = FindKey(json, key);
    if (value == nullptr) {
        return 0;
    }
    if (const auto number = core::WholeInt32(*value)) {
        return *number;
    }
    throw base::FormatError(
        core::Format("The markup's {0} is no whole number: {1}", key,
                     value->is_number() ? value->dump() : std::string(value->type_name())));
}

}  // namespace

ViewerVersion ViewerVersion::Parse(const std::string& text) {
    ViewerVersion version;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        const std::string part =
            text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        const std::optional<std::int32_t> number = math::TryParseInt32(part);
        if (part.empty() || !number || *number < 0) {
            throw base::FormatError("Version string portion was not a valid number: " + text);
        }
        version.Parts.push_back(*number);
        if (dot == std::string::npos) {
            break;
        }
        start = dot + 1;
    }
    if (version.Parts.size() < 2 || version.Parts.size() > 4) {
        throw base::FormatError("Version string portion was too short or too long: " + text);
    }
    return version;
}

math::Vector3D ReadVector3D(const ordered_json& json) {
    if (!json.is_object()) {
        throw base::FormatError("A 3D vector must be an object: " + json.dump());
    }
    std::optional<double> x;
    std::optional<double> y;
    std::optional<double> z;
    for (const auto& [key, value] : json.items()) {
        if (base::Ascii::EqualsIgnoreCase(key, "X")) {
            x = value.get<double>();
        } else if (base::Ascii::EqualsIgnoreCase(key, "Y")) {
            y = value.get<double>();
        } else if (base::Ascii::EqualsIgnoreCase(key, "Z")) {
            z = value.get<double>();
        }
    }
    if (!x || !y || !z) {
        throw base::FormatError("A 3D vector needs X, Y and Z: " + json.dump());
    }
    return {*x, *y, *z};
}

void Markup::SetScreenshotProvider(ScreenshotProvider provider) {
    Provider() = std::move(provider);
}

Markup::Markup(std::string name, TargetPtr target)
    : _name(std::move(name)),
      _version(core::Guid::NewGuid()),
      _identifier(core::Guid::NewGuid()),
      _target(std::move(target)) {}

Markup::Markup(std::string name, TargetPtr target, core::Guid identifier, core::Guid version,
               std::optional<Bytes> screenshot, std::optional<Bytes> initialScreenshot,
               const RenderCommandList& renderCommands)
    : _commands(renderCommands),
      _name(std::move(name)),
      _version(version),
      _identifier(identifier),
      _target(std::move(target)),
      _screenshot(std::move(screenshot)),
      _initialScreenshot(std::move(initialScreenshot)) {}

void Markup::SetName(const std::string& name) {
    if (name == _name) {
        return;
    }
    _name = name;
    UpdateVersion();
    OnNameChanged(_name);
}

void Markup::SetCommands(const RenderCommandList& renderCommands) {
    _commands = renderCommands;
    UpdateVersion();
}

void Markup::UpdateScreenshot() {
    _screenshot = TakeScreenshot();
    UpdateVersion();
}

void Markup::UpdateInitialScreenshot() {
    _initialScreenshot = TakeScreenshot();
    UpdateVersion();
}

std::optional<Bytes> Markup::TakeScreenshot() const {
    if (!Provider() || !_target) {
        return std::nullopt;
    }
    return Provider()(*_target);
}

void Markup::UpdateVersion() {
    _version = core::Guid::NewGuid();
}

std::shared_ptr<Markup> Markup::Clone(TargetPtr newTarget) const {
    auto clone = std::make_shared<Markup>(_name, std::move(newTarget), _identifier, _version, _screenshot,
                                          _initialScreenshot, _commands);
    clone->_storedViewerVersion = _storedViewerVersion;
    return clone;
}

void Markup::UpgradeVersion() {
    if (!_target) {
        return;
    }
    SetCommands(_target->Upgrade(CreateSnapshot()));
    if (!_target->RequiresUpgrade()) {
        _storedViewerVersion.clear();
    }
}

ordered_json Markup::ToPersistenceMarkup() const {
    ordered_json content = ordered_json::object();
    content["Target"] = _target ? _target->CreatePersistenceTarget() : ordered_json(nullptr);
    ordered_json commands = ordered_json::array();
    for (const RenderCommandPtr& command : _commands) {
        commands.push_back(command->CreatePersistenceRenderCommand(*_target));
    }
    content["RenderCommands"] = std::move(commands);
    return content;
}

std::string Markup::ToContentJson() const {
    return ToPersistenceMarkup().dump(2);
}

std::shared_ptr<shared::SerializationContainer> Markup::ToContainer() const {
    auto container = std::make_shared<shared::SerializationContainer>();
    shared::Metadata info = shared::PersistenceUtils::GenerateInfo();
    info.Name = _name;
    info.FeatureType = shared::FeatureTypes::Markup;
    info.MajorVersion = FileVersionMajor;
    info.MinorVersion = FileVersionMinor;
    info.Identifier = _identifier;
    info.VersionIdentifier = _version;
    if (!_storedViewerVersion.empty() || (_target && _target->RequiresUpgrade())) {
        // The points still follow the scheme of the program that wrote them; so must the stamp.
        info.ViewerVersion = _storedViewerVersion;
    }
    container->Info = info;
    container->Content = ToContentJson();
    if (_screenshot) {
        container->PreviewFiles.insert({kPreview, *_screenshot});
    }
    if (_initialScreenshot) {
        container->FileDependencies.insert({kInitial, *_initialScreenshot});
    }
    return container;
}

void LoadStatistics::Add(LoadResult result) {
    switch (result) {
        case LoadResult::Compatible:
            ++CompatibleLoaded;
            return;
        case LoadResult::Converted:
            ++ConvertedLoaded;
            return;
        case LoadResult::Incompatible:
            ++Incompatible;
            return;
    }
    throw base::ArgumentOutOfRangeError("result");
}

TargetPtr MarkupPersistenceManager::ParseTarget(const ordered_json& json, TargetEnvironmentPtr environment) {
    const std::string type = TypeOf(json);
    TargetPtr target = Targets::CreateFromPersistence(type, json, std::move(environment));
    if (!target) {
        throw base::ArgumentError("Unknown Target: " + type);
    }
    return target;
}

RenderCommandPtr MarkupPersistenceManager::ParseRenderCommand(const ordered_json& json, ITarget& target,
                                                              const std::optional<ViewerVersion>& version) {
    const std::string type = TypeOf(json);
    if (type == "Line") {
        std::vector<Vector3> points;
        if (const ordered_json* list = FindKey(json, "Points")) {
            for (const ordered_json& point : *list) {
                points.push_back(target.ConvertPersistenceToTargetCoordinate(ReadVector3D(point), version));
            }
        }
        const ordered_json* colour = FindKey(json, "LineColor");
        const ordered_json* closed = FindKey(json, "ClosedLoop");
        return std::make_shared<LineRenderCommand>(
            std::move(points), closed != nullptr && closed->get<bool>(),
            ColorFromPersistence(colour != nullptr ? colour->get<std::string>() : std::string()),
            ReadInt(json, "Size"));
    }
    if (type == "Text") {
        const ordered_json* text = FindKey(json, "Text");
        const ordered_json* origin = FindKey(json, "Origin");
        const ordered_json* colour = FindKey(json, "TextColor");
        return std::make_shared<TextRenderCommand>(
            text != nullptr ? text->get<std::string>() : std::string(),
            ColorFromPersistence(colour != nullptr ? colour->get<std::string>() : std::string()),
            ReadInt(json, "Size"),
            target.ConvertPersistenceToTargetCoordinate(
                origin != nullptr ? ReadVector3D(*origin) : math::Vector3D(), version));
    }
    throw base::ArgumentError("Unknown RenderCommand: " + type);
}

MarkupPtr MarkupPersistenceManager::ParseContainer(const shared::SerializationContainer* container,
                                                   const trees::ObjectPtr& parent, LoadResult& loadResult,
                                                   TargetEnvironmentPtr environment) {
    if (container == nullptr || !container->Info) {
        throw base::ArgumentNullError("container");
    }
    const shared::Metadata& info = *container->Info;
    if (info.FeatureType != shared::FeatureTypes::Markup) {
        throw base::ArgumentError("Invalid FeatureType: " + shared::ToString(info.FeatureType));
    }
    if (info.MajorVersion != Markup::FileVersionMajor) {
        throw base::ArgumentError(
            core::Format("Unsupported version: {0}.{1}", info.MajorVersion, info.MinorVersion));
    }
    const ordered_json content = ordered_json::parse(container->Content.value_or("{}"));
    const ordered_json* targetJson = content.is_object() ? FindKey(content, "Target") : nullptr;
    if (targetJson == nullptr) {
        throw base::FormatError("The markup holds no target");
    }
    TargetPtr target = ParseTarget(*targetJson, std::move(environment));
    loadResult = LoadResult::Compatible;
    if (parent && PlacementRule()) {
        TargetPtr converted;
        bool requiresConversion = false;
        if (!PlacementRule()(*target, parent, converted, requiresConversion)) {
            loadResult = LoadResult::Incompatible;
        } else if (requiresConversion) {
            if (converted) {
                target = converted;
            }
            loadResult = LoadResult::Converted;
        }
    }
    std::optional<ViewerVersion> version;
    if (!info.ViewerVersion.empty()) {
        version = ViewerVersion::Parse(info.ViewerVersion);
    }
    if (loadResult == LoadResult::Incompatible) {
        return nullptr;
    }
    RenderCommandList commands;
    if (const ordered_json* list = FindKey(content, "RenderCommands")) {
        for (const ordered_json& command : *list) {
            commands.push_back(ParseRenderCommand(command, *target, version));
        }
    }
    std::optional<Bytes> screenshot;
    if (const auto it = container->PreviewFiles.find(kPreview); it != container->PreviewFiles.end()) {
        screenshot = it->second;
    }
    std::optional<Bytes> initial;
    if (const auto it = container->FileDependencies.find(kInitial); it != container->FileDependencies.end()) {
        initial = it->second;
    }
    auto markup = std::make_shared<Markup>(info.Name, target, info.Identifier, info.VersionIdentifier,
                                           std::move(screenshot), std::move(initial), commands);
    if (target->RequiresUpgrade()) {
        markup->SetStoredViewerVersion(info.ViewerVersion);
    }
    return markup;
}

void MarkupPersistenceManager::SetPlacementRule(MarkupPlacementRule rule) {
    PlacementRule() = std::move(rule);
}

}  // namespace qzr::annotations
