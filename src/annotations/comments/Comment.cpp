/*
 * Carries a comment between its runtime record, its saved record, JSON and the container it is
 * stored in. Saving goes from ToPersistenceComment through ToContainer, which calls ToJson;
 * loading goes from Load through Parse and FromJson to the runtime constructor, and ends by adding
 * the comment to the manager. Runtime positions are scene coordinates and saved ones engineering
 * coordinates, so each direction converts exactly once. Identity, version and name travel in the
 * container's metadata, and Parse puts them over whatever the content gave.
 */
#include "annotations/comments/Comment.h"

#include "annotations/comments/CommentBehaviour.h"
#include "annotations/comments/CommentManager.h"
#include "base/Errors.h"
#include "core/json/JsonConverters.h"
#include "core/json/OrderedJson.h"
#include "core/text/Format.h"
#include "math/conversions/CoordinateConversions.h"
#include "shared/containers/PersistenceUtils.h"

namespace qzr::annotations {

using math::Extensions;
using ordered_json = core::OrderedJson;

namespace Comments {

Comment::Comment(const core::Guid& linkedId) : Identifier(core::Guid::NewGuid()), LinkedId(linkedId) {
    UpdateVersion();
}

// Members without a saved counterpart, such as Save, Markup and the label pointer, start at their
// defaults. ViewPosition is set in the body because only a present value can be converted.
Comment::Comment(const Persistence::Comment& persisted)
    : Identifier(persisted.Identifier),
      Version(persisted.Version),
      LinkedId(persisted.LinkedId),
      Text(persisted.Text),
      FontSize(persisted.FontSize),
      FontColor(persisted.FontColor),
      Position(Extensions::ToSmallSceneCoordinates(persisted.Position)),
      Origin(Extensions::ToSmallSceneCoordinates(persisted.Origin)),
      ViewRotation(persisted.ViewRotation),
      Visible(persisted.Visible),
      LineVisible(persisted.LineVisible) {
    if (persisted.ViewPosition) {
        ViewPosition = Extensions::ToSmallSceneCoordinates(*persisted.ViewPosition);
    }
}

void Comment::UpdateVersion() {
    Version = core::Guid::NewGuid();
}

// Text is stored first, so that the label and the Renamed listeners already find the new value in
// the record. Nothing compares it with the old text, so setting the same text raises the event
// again, and Version stays as it was.
void Comment::SetText(const std::string& text) {
    Text = text;
    if (_behaviour != nullptr) {
        _behaviour->SetText(text);
    }
    Renamed.Invoke(text);
}

// The reverse of the constructor above. The view rotation is copied as it is; only the three
// points change coordinates.
Persistence::Comment Comment::ToPersistenceComment() const {
    Persistence::Comment persisted;
    persisted.Identifier = Identifier;
    persisted.Version = Version;
    persisted.LinkedId = LinkedId;
    persisted.Text = Text;
    persisted.FontSize = FontSize;
    persisted.FontColor = FontColor;
    persisted.Position = Extensions::ToLargeEngineeringCoordinates(Position);
    persisted.Origin = Extensions::ToLargeEngineeringCoordinates(Origin);
    if (ViewPosition) {
        persisted.ViewPosition = Extensions::ToLargeEngineeringCoordinates(*ViewPosition);
    }
    persisted.ViewRotation = ViewRotation;
    persisted.Visible = Visible;
    persisted.LineVisible = LineVisible;
    return persisted;
}

}  // namespace Comments

namespace Persistence {

namespace {

const core::JsonSerializerSettings& Settings() {
    static const core::JsonSerializerSettings settings;
    return settings;
}

ordered_json VectorJson(const math::Vector3D& v) {
    return core::Vector3DConverter().Write(v, Settings());
}

// An absent vector is written as an explicit null, so the key is present in the output either way.
ordered_json OptionalVectorJson(const std::optional<math::Vector3D>& v) {
    return v ? VectorJson(*v) : ordered_json(nullptr);
}

// A missing key and a null give the same empty result, which lets each caller decide whether
// absence means a default or stays absent.
std::optional<math::Vector3D> ReadVector(const ordered_json& json, const char* name) {
    const auto it = json.find(name);
    if (it == json.end() || it->is_null()) {
        return std::nullopt;
    }
    return core::Vector3DConverter().Read(*it, Settings());
}

// The fallback covers only a missing or null member. A value of another type is still passed to
// get and is not replaced by the fallback.
template <typename T>
T ReadValue(const ordered_json& json, const char* name, T fallback) {
    const auto it = json.find(name);
    if (it == json.end() || it->is_null()) {
        return fallback;
    }
    return it->get<T>();
}

// The coordinates are narrowed to float because the conversion starts from a scene vector, which
// is the form version 1 stored.
math::Vector3D EngineeringOfScenePoint(const math::Vector3D& scene) {
    return Extensions::ToLargeEngineeringCoordinates(math::types::Vector3(
        static_cast<float>(scene.X), static_cast<float>(scene.Y), static_cast<float>(scene.Z)));
}

}  // namespace

// Identifier and Version are not written here, because ToContainer puts them into the metadata.
ordered_json Comment::ToJson() const {
    ordered_json json = ordered_json::object();
    json["LinkedId"] = LinkedId.ToString();
    json["Text"] = Text;
    json["FontSize"] = FontSize;
    json["FontColor"] = core::ColorConverter().Write(FontColor, Settings());
    json["Position"] = VectorJson(Position);
    json["Origin"] = VectorJson(Origin);
    json["ViewPosition"] = OptionalVectorJson(ViewPosition);
    json["ViewRotation"] =
        ViewRotation ? core::QuaternionConverter().Write(*ViewRotation, Settings()) : ordered_json(nullptr);
    json["Visible"] = Visible;
    json["LineVisible"] = LineVisible;
    return json;
}

// Leaves Identifier and Version at their defaults; Parse fills them from the metadata. Positions
// are taken as stored, without regard to the file version.
Comment Comment::FromJson(const ordered_json& json) {
    if (!json.is_object()) {
        throw base::FormatError("A comment must be a JSON object");
    }
    Comment comment;
    if (const auto it = json.find("LinkedId"); it != json.end() && it->is_string()) {
        comment.LinkedId = core::Guid::Parse(it->get<std::string>());
    }
    comment.Text = ReadValue<std::string>(json, "Text", "");
    comment.FontSize = ReadValue<std::int32_t>(json, "FontSize", 0);
    if (const auto it = json.find("FontColor"); it != json.end() && !it->is_null()) {
        // Two cases differ here: a colour the converter cannot read becomes black, while a missing
        // or null one leaves the default of Color.
        comment.FontColor = core::ColorConverter().Read(*it, Settings()).value_or(math::types::Color::black);
    }
    comment.Position = ReadVector(json, "Position").value_or(math::Vector3D());
    comment.Origin = ReadVector(json, "Origin").value_or(math::Vector3D());
    comment.ViewPosition = ReadVector(json, "ViewPosition");
    if (const auto it = json.find("ViewRotation"); it != json.end() && !it->is_null()) {
        comment.ViewRotation = core::QuaternionConverter().Read(*it, Settings());
    }
    comment.Visible = ReadValue<bool>(json, "Visible", false);
    comment.LineVisible = ReadValue<bool>(json, "LineVisible", false);
    return comment;
}

std::shared_ptr<shared::SerializationContainer> Comment::ToContainer() const {
    auto container = std::make_shared<shared::SerializationContainer>();
    shared::Metadata info = shared::PersistenceUtils::GenerateInfo();
    // The text is stored twice, as the name here and inside the content. Parse reads the name
    // back, so a container whose name was changed loads with the new text.
    info.Name = Text;
    info.MajorVersion = FileVersionMajor;
    info.MinorVersion = FileVersionMinor;
    info.FeatureType = shared::FeatureTypes::Comment;
    info.Identifier = Identifier;
    info.VersionIdentifier = Version;
    container->Info = info;
    container->Content = ToJson().dump(2);
    return container;
}

Comment Comment::Parse(const shared::SerializationContainer* container) {
    if (container == nullptr || !container->Info) {
        throw base::ArgumentNullError("container");
    }
    const shared::Metadata& info = *container->Info;
    if (info.FeatureType != shared::FeatureTypes::Comment) {
        throw base::ArgumentError(
            core::Format("Wrong feature type: {0}", shared::ToString(info.FeatureType)));
    }
    if (info.MajorVersion >= 3) {
        throw base::ArgumentError(
            core::Format("Unsupported version: {0}.{1}", info.MajorVersion, info.MinorVersion));
    }
    Comment comment = FromJson(ordered_json::parse(container->Content.value_or("")));
    comment.Text = info.Name;
    comment.Identifier = info.Identifier;
    comment.Version = info.VersionIdentifier;
    // Version 1 stored scene coordinates. They are raised to engineering coordinates here, because
    // the runtime constructor converts every saved point back to the scene and would otherwise
    // shift these a second time.
    if (info.MajorVersion == 1) {
        comment.Position = EngineeringOfScenePoint(comment.Position);
        comment.Origin = EngineeringOfScenePoint(comment.Origin);
        if (comment.ViewPosition) {
            comment.ViewPosition = EngineeringOfScenePoint(*comment.ViewPosition);
        }
    }
    return comment;
}

}  // namespace Persistence

Comments::CommentPtr CommentPersistenceManager::Load(const shared::SerializationContainer& container,
                                                     CommentManager& commentManager, bool makeNameUnique) {
    // Checked ahead of Parse so that missing metadata is reported as feature type Unknown in an
    // ArgumentError, where Parse would throw ArgumentNullError.
    if (!container.Info || container.Info->FeatureType != shared::FeatureTypes::Comment) {
        throw base::ArgumentError(core::Format(
            "Invalid FeatureType: {0}",
            shared::ToString(container.Info ? container.Info->FeatureType : shared::FeatureTypes::Unknown)));
    }
    Persistence::Comment persisted = Persistence::Comment::Parse(&container);
    if (makeNameUnique) {
        const auto taken = [&](const std::string& text) {
            for (const auto& comment : commentManager.Comments()) {
                if (comment->Text == text) {
                    return true;
                }
            }
            return false;
        };
        // With "Pump" and "Pump*" already in the manager, a loaded "Pump" becomes "Pump*" and then
        // "Pump**". The loop ends because the text grows each time and the manager holds a finite
        // number of comments.
        while (taken(persisted.Text)) {
            persisted.Text += "*";
        }
    }
    // The name is settled before the runtime comment exists, so no Renamed event is raised, and
    // before it is added, since it would otherwise find its own text taken. Identity and version
    // stay those of the container.
    auto comment = std::make_shared<Comments::Comment>(persisted);
    commentManager.AddLoadedComment(comment);
    return comment;
}

}  // namespace qzr::annotations
