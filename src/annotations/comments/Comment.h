#pragma once

// A 3D comment: a short text label that belongs to one object of the plant model. The label stands at
// `Position` in the scene, a leader line runs to the anchor point `Origin` on the object, and the
// comment remembers the camera from which it was written, so that the view and the drawings made over
// it can be shown again. `Comments::Comment` is the runtime record the comment manager and the label
// work on; `Persistence::Comment` is its saved form, one comment container per comment.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ids/Guid.h"
#include "core/json/OrderedJsonFwd.h"
#include "core/messages/Event.h"
#include "math/algebra/Vector3D.h"
#include "math/types/Color.h"
#include "math/types/Quaternion.h"
#include "math/types/Vector3.h"
#include "shared/containers/SerializationContainer.h"

namespace qzr::annotations {

class CommentBehaviour;
class CommentManager;

namespace Comments::Markup {
class IDrawCommand;
}

namespace Persistence {
struct Comment;
}

namespace Comments {

using RenamedEvent = core::Event<const std::string&>;

class Comment {
public:
    // A new comment of the object `linkedId`, with a new identity and version.
    explicit Comment(const core::Guid& linkedId);
    // The runtime form of a saved comment: positions come back from engineering to scene coordinates.
    explicit Comment(const Persistence::Comment& persisted);
    Comment(const Comment&) = delete;
    Comment& operator=(const Comment&) = delete;

    // The label that shows the comment now; null while the object is not in the scene.
    CommentBehaviour* Behaviour() const { return _behaviour; }
    void SetBehaviour(CommentBehaviour* behaviour) { _behaviour = behaviour; }

    core::Guid Identifier;
    core::Guid Version;
    core::Guid LinkedId;
    std::string Text;
    std::int32_t FontSize = 0;
    math::types::Color FontColor;
    bool Save = false;
    math::types::Vector3 Position;
    math::types::Vector3 Origin;
    std::optional<math::types::Vector3> ViewPosition;
    std::optional<math::types::Quaternion> ViewRotation;
    bool Visible = false;
    bool LineVisible = false;
    std::vector<std::shared_ptr<Markup::IDrawCommand>> Markup;
    bool AllowOriginManipulation = false;
    RenamedEvent Renamed;

    bool HasCameraSettings() const { return ViewPosition.has_value() && ViewRotation.has_value(); }
    void UpdateVersion();
    // Sets the text, shows it on the label (which tells the program the comment changed), then raises
    // Renamed with it.
    void SetText(const std::string& text);
    Persistence::Comment ToPersistenceComment() const;

private:
    CommentBehaviour* _behaviour = nullptr;
};

using CommentPtr = std::shared_ptr<Comment>;

}  // namespace Comments

namespace Persistence {

// The saved form of a comment. Positions are engineering coordinates (scene coordinates in version 1).
struct Comment {
    static constexpr std::int32_t FileVersionMajor = 2;
    static constexpr std::int32_t FileVersionMinor = 0;

    core::Guid Identifier;
    core::Guid Version;
    core::Guid LinkedId;
    std::string Text;
    std::int32_t FontSize = 0;
    math::types::Color FontColor;
    math::Vector3D Position;
    math::Vector3D Origin;
    std::optional<math::Vector3D> ViewPosition;
    std::optional<math::types::Quaternion> ViewRotation;
    bool Visible = false;
    bool LineVisible = false;

    // The comment container: metadata with the text as name, feature type Comment, version 2.0 and the
    // comment's identity and version; the record as content.json.
    std::shared_ptr<shared::SerializationContainer> ToContainer() const;
    // Reads a comment container. Another feature type is "Wrong feature type: {0}", a major version of 3
    // or more "Unsupported version: {0}.{1}" (both base::ArgumentError); the metadata's name, identity
    // and version win over the content's.
    static Comment Parse(const shared::SerializationContainer* container);

    // content.json: every member in declaration order, absent optionals as null.
    core::OrderedJson ToJson() const;
    // Members missing keep their defaults.
    static Comment FromJson(const core::OrderedJson& json);
};

}  // namespace Persistence

class CommentPersistenceManager {
public:
    CommentPersistenceManager() = delete;

    // Loads one comment container into the manager. With makeNameUnique, "*" is appended to the text
    // while another comment of the manager has exactly that text.
    static Comments::CommentPtr Load(const shared::SerializationContainer& container,
                                     CommentManager& commentManager, bool makeNameUnique);
};

}  // namespace qzr::annotations
