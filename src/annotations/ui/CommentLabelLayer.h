#pragma once

// The comment labels of the 3D view. Every live label (its text with a white outline, in its colour or the
// highlight colour, and the leader line from the anchor to the label) is drawn inside the view's own frame,
// over the model, after the main camera's render: each label's text is drawn once into a picture, kept
// until its text, size, colour or cut changes or the label goes; the pictures are packed into an atlas of
// few textures when one changes, and every frame only places them, all labels of a page in one draw. A
// transparent layer on the screen canvas draws what shows only while one comment is worked on (the selected
// label's origin handle, the drawings of the active comment) and takes the pointer where a label is: a click
// selects the label, a drag moves it at constant depth, hovering highlights it; while a drawing mode is on,
// drags over the view draw. A label that would run past the view's right edge is cut there with an ellipsis,
// and its whole text shows as the tooltip while the pointer is on it. Everywhere else the pointer reaches the
// 3D view.

#include <QImage>
#include <QPointer>
#include <QRectF>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/messages/Event.h"
#include "math/types/Matrix4x4.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"
#include "shell/ui/ViewOverlay.h"

namespace qzr::engine {
class Camera;
class EngineView;
class Mesh;
class Texture2D;
}  // namespace qzr::engine

namespace qzr::annotations {

class CommentBehaviour;
class CommentManager;

class CommentLabelLayer : public shell::ViewOverlay {
    Q_OBJECT
public:
    // Covers `view`'s screen canvas (or the view itself without one) and measures the labels' texts. The
    // drawings of the active comment come from the comment manager `comments` gives (none while none).
    CommentLabelLayer(engine::EngineView& view, std::function<CommentManager*()> comments);
    ~CommentLabelLayer() override;

    // The font a label of a comment font size is drawn in.
    static QFont LabelFont(std::int32_t fontSize);

    // The label under a point of the view (Qt coordinates), or null; the last drawn label wins.
    CommentBehaviour* LabelAt(const QPoint& viewPoint) const;
    // The label whose origin handle is under a point of the view, or null.
    CommentBehaviour* OriginHandleAt(const QPoint& viewPoint) const;
    // Where a label's origin handle is drawn, in the view's Qt coordinates.
    QPointF OriginHandleCentre(const CommentBehaviour& label) const;
    static constexpr double OriginHandleRadius = 6.0;
    // Where a label's centre is drawn, in the view's Qt coordinates.
    QPointF LabelCentre(const CommentBehaviour& label) const;
    // Where a label's text was drawn last, in this layer's coordinates; none before it was drawn.
    std::optional<QRectF> LabelRect(const CommentBehaviour& label) const;
    // Whether a label's text was cut at the view's right edge when it was drawn last.
    bool LabelCut(const CommentBehaviour& label) const;
    // The picture of a label's text as it was drawn last (premultiplied), none before it was drawn.
    std::optional<QImage> LabelPicture(const CommentBehaviour& label) const;
    // The texture a label's picture is drawn from in the view's frame (a page of the atlas of the label
    // pictures); none before it was drawn.
    std::weak_ptr<engine::Texture2D> LabelTexture(const CommentBehaviour& label) const;
    // The textures of label pictures held now: the atlas's pages, one while the pictures fit into one.
    static std::size_t LabelTextures();
    // Frames of the layer itself painted since it was made.
    std::int64_t Paints() const { return _paints; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using ViewOverlay::ToWidget;
    // A point of the view's screen in this layer's coordinates.
    QPointF ToWidget(float x, float y) const;
    void FollowFrame() override;
    // After the main camera's render: the leader lines and the labels' pictures over the model.
    void DrawInFrame(engine::Camera& camera);
    void DrawLeaderLines(const engine::Camera& camera, const math::types::Matrix4x4& toClip);
    // Where a label's picture goes in a frame, in the view's device pixels from the viewport's corner.
    struct LabelQuad {
        const CommentBehaviour* Label;
        float Left;
        float Top;
    };
    // The labels' pictures from the atlas, in their order: a mesh and a draw for each stretch of labels
    // whose pictures lie on the same page.
    void DrawLabelPictures(std::span<const LabelQuad> quads, const math::types::Matrix4x4& toClip);
    // Whether the layer has anything of its own to paint now (an origin handle, drawings).
    bool HasOwnContent() const;
    void SetHovered(CommentBehaviour* label);
    // The hovered label's whole text as the tooltip at a point of the screen when its label is cut.
    void ShowWholeText(const QPoint& globalPoint);
    // The view's right edge in this layer's coordinates.
    double ViewRight() const;
    CommentManager* Comments() const { return _comments ? _comments() : nullptr; }
    std::uint64_t DrawingsRevision() const;

    std::function<CommentManager*()> _comments;
    std::uint64_t _paintedRevision = ~std::uint64_t{0};
    std::uint64_t _paintedDrawings = 0;
    std::int64_t _paints = 0;
    // The label revision the view's frame last drew, the one of the picture shown last (and the view's
    // count of shown pictures then), and whether the layer's last paint drew anything.
    std::uint64_t _drawnRevision = ~std::uint64_t{0};
    std::uint64_t _shownRevision = ~std::uint64_t{0};
    std::int64_t _seenPresents = -1;
    bool _paintedOwnContent = false;
    std::shared_ptr<engine::Mesh> _leaderLines;
    // A mesh of label pictures on one page of the atlas, with the corners and texture coordinates it was
    // given last.
    struct LabelMesh {
        std::shared_ptr<engine::Mesh> Quads;
        std::vector<math::types::Vector3> Corners;
        std::vector<math::types::Vector2> UVs;
    };
    std::vector<LabelMesh> _labelMeshes;
    core::ScopedSubscription<engine::Camera&> _frameDrawn;
    CommentBehaviour* _hovered = nullptr;
    CommentBehaviour* _pressed = nullptr;
    bool _dragging = false;
    bool _drawing = false;
    bool _showsTip = false;
    // The label whose origin handle is being dragged.
    CommentBehaviour* _originDrag = nullptr;
    QPoint _pressPoint;
};

}  // namespace qzr::annotations
