#pragma once

// The label of one 3D comment: a text on the screen that follows the comment's 3D position every frame,
// with a leader line from the comment's origin to its position. The label is a selectable of the
// selection (selected exclusively, priority 2), shows the highlight colour while selected or pointed at,
// can be dragged at constant depth, and while selected takes its font size and colour from the GUI state.
//
// The label holds what is drawn; the window's label layer draws every live label (All) over the 3D view
// and measures texts for it (SetTextMeasurer). Without a layer, texts are measured by an estimate.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "annotations/comments/Comment.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/Component.h"
#include "interaction/selection/ISelectable.h"
#include "interaction/selection/Selection.h"
#include "math/types/Color.h"
#include "math/types/Rect.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"

namespace qzr::core {
class MessageManager;
}
namespace qzr::engine {
class Camera;
}
namespace qzr::interaction {
class IMainCameraInterface;
}

namespace qzr::annotations {

struct CommentPositionChangedEventArgs {
    CommentPositionChangedEventArgs(const math::types::Vector3& oldPosition,
                                    const math::types::Vector3& newPosition)
        : OldPosition(oldPosition), NewPosition(newPosition) {}
    math::types::Vector3 OldPosition;
    math::types::Vector3 NewPosition;
};

class CommentBehaviour final : public engine::Component, public interaction::ISelectable {
public:
    enum class TextAlignment : std::int32_t { Left = 0, Center = 1, Right = 2 };

    static constexpr float _lineWidth = 0.005F;
    static constexpr std::uint32_t SelectionPriority = 2;
    // The leader line's colour.
    static constexpr math::types::Color LineColor{1.0F, 0.0F, 0.0F, 1.0F};

    // What a label reaches: the selection it is selected in (none: nowhere), the main camera it is seen
    // through (none: the engine's main camera) and the messages that hear of a changed comment (none: none).
    struct Services {
        interaction::Selection* Selection = nullptr;
        const interaction::IMainCameraInterface* MainCamera = nullptr;
        std::function<core::MessageManager*()> Messages;
    };
    // Makes the label of `comment` under the labels' root object and initialises it.
    static CommentBehaviour* Create(const Comments::CommentPtr& comment, TextAlignment textAlignment,
                                    const Services& services);

    // Every label that exists, in creation order.
    static const std::vector<CommentBehaviour*>& All();
    // Grows whenever something a label draws changes (text, colour, screen place, visibility).
    static std::uint64_t Revision();

    // The size in pixels a text takes at a comment font size.
    using TextMeasurer = std::function<math::types::Vector2(const std::string& text, std::int32_t fontSize)>;
    static void SetTextMeasurer(TextMeasurer measurer);
    static math::types::Vector2 MeasureText(const std::string& text, std::int32_t fontSize);
    // The camera that draws the model: `mainCamera`'s, else the engine's main camera.
    static engine::Camera* ViewCamera(const interaction::IMainCameraInterface* mainCamera);
    // The camera the label is seen through now: the model's while the 3D view (or the sketch view) is in
    // front; null while the label cannot be seen.
    engine::Camera* Camera() const;
    // The pixel size of the font of a comment font size.
    static float PixelFontSize(std::int32_t fontSize) { return static_cast<float>(fontSize) * 3.0F; }

    const Comments::CommentPtr& Comment() const { return _comment; }
    TextAlignment Alignment() const { return _alignment; }

    std::string Text() const;
    void SetText(const std::string& value);
    math::types::Vector3 Position() const;
    void SetPosition(const math::types::Vector3& value);
    math::types::Vector3 Origin() const;
    void SetOrigin(const math::types::Vector3& value);
    std::int32_t FontSize() const;
    void SetFontSize(std::int32_t value);
    math::types::Color FontColor() const;
    void SetFontColor(const math::types::Color& value);
    bool Visible() const;
    void SetVisible(bool value);
    bool LineVisible() const;
    void SetLineVisible(bool value);
    bool Save() const;
    void SetSave(bool value);

    bool IsSelected() const { return _isSelected; }
    bool IsPointerOver() const { return _isPointerOver; }
    // The colour the text is drawn in: the highlight colour while selected or pointed at.
    math::types::Color TextColor() const;

    // The label's rectangle in screen pixels (y up) with the main camera, or with `camera`.
    math::types::Rect ScreenBounds() const;
    math::types::Rect ScreenBounds(const engine::Camera& camera) const;
    // The preferred size of the label in pixels.
    math::types::Vector2 PreferredSize() const;
    // Where the label and the leader line's start were projected in the last frame (x, y pixels, z depth).
    const math::types::Vector3& ScreenPoint() const { return _screenPoint; }
    const math::types::Vector3& OriginScreenPoint() const { return _originScreenPoint; }
    // The text is drawn only while its position lies in front of the camera.
    bool TextEnabled() const { return _textEnabled; }

    void GetLineEndPoints(math::types::Vector3& start, math::types::Vector3& end) const;
    void Destroy();

    // ISelectable.
    void OnSelect() override;
    void OnDeselect() override;
    bool MultiSelectable() const override { return false; }
    model::elements::ElementIdentifier Id() const override {
        return model::elements::ElementIdentifier::Empty;
    }
    std::optional<core::OwnerToken> SelectableLifetime() const override { return lifetimeToken(); }

    // Pointer handling, from the label layer's pick.
    void OnPointerEnter();
    void OnPointerExit();
    void OnBeginDrag(const math::types::Vector2& pressPosition);
    void OnDrag(const math::types::Vector2& pointerPosition);
    // The origin's handle: shown while the label is selected, its leader line is shown, the comment lets
    // its origin be moved and the origin lies in front of the camera. Dragging it moves the origin at
    // its depth; the label stays.
    bool OriginHandleVisible() const;
    void OnBeginOriginDrag(const math::types::Vector2& pressPosition);
    void OnOriginDrag(const math::types::Vector2& pointerPosition);

    // Projects the position again with the main camera (every frame, and after each move).
    void UpdateScreenPosition();

protected:
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void Initialize(const Comments::CommentPtr& comment, TextAlignment textAlignment);
    void UpdateLabelVisibility();
    void Changed();
    void SendCommentChanged() const;
    void OnGuiStateChanged(const core::GuiStateChangedEventArgs& e);

    Comments::CommentPtr _comment;
    TextAlignment _alignment = TextAlignment::Left;
    bool _isPointerOver = false;
    bool _isSelected = false;
    interaction::SelectionHandle _selection;
    const interaction::IMainCameraInterface* _mainCamera = nullptr;
    std::function<core::MessageManager*()> _messages;
    bool _textEnabled = false;
    math::types::Vector3 _screenPoint;
    math::types::Vector3 _originScreenPoint;
    math::types::Vector3 _mouseScreenPosition;
    math::types::Vector3 _offset;
    math::types::Vector3 _originOffset;
    float _originDepth = 0.0F;
    std::optional<core::GuiStateHandler::ChangedEvent::Token> _guiToken;
    // The measured size, kept until the text, the font size or the measurer changes.
    mutable std::optional<math::types::Vector2> _preferredSize;
    mutable std::string _measuredText;
    mutable std::int32_t _measuredFontSize = 0;
    mutable std::uint64_t _measuredWith = 0;
};

}  // namespace qzr::annotations
