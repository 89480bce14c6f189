#pragma once

// A comment on an open sheet as a sketch item of type Comment: a text at its position with a thin leader
// line to the element it refers to. Comments live in the sheet's list of sketch items like the other items,
// so they are saved with sketch configurations, restored onto the sheet and exported with it. Automatic
// labels are comments flagged IsAutoLabeling whose AttributeName is the labelled attribute.
//
// The text's font size is 5 × ScaleFactor (the sheet's drawing factor over the reference one); its
// position is where the text starts, in the sheet container's coordinates (y up). The leader line is the
// item's `SorviPidLeaderLine`: its end at the element (saved as StartPosition), then its origin at the
// text (EndPosition). A new line ends where the element was last clicked (or at the element's centre when
// the settings choose it) and starts beside the text; both ends are snap points of the selected comment
// (an isolation point's line ends at its circle and has none). Moving the comment keeps the end on the
// element and puts the origin on the text's box, nearest to the end.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ids/Guid.h"
#include "pid/annotate/SvgCommentGraphics.h"
#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/sketch/SorviPidLeaderLine.h"
#include "pid/vector/Elements.h"

namespace qzr::engine {
class RectTransform;
class TextGraphic;
}  // namespace qzr::engine

namespace qzr::pid::annotate {

using math::types::Vector2;

class SvgComment final : public sketch::BaseSketchItem {
public:
    static constexpr double _fontSizeScale = 5.0;
    static constexpr float _ipCircleRadius = 8.0F;

    bool IsIsolationPoint = false;
    std::string Key;
    core::Guid RelatedObjectUid;
    model::elements::ElementIdentifier RelatedObjectId;
    bool IsAutoLabeling = false;
    std::string AttributeName;
    // Hears the new text of every edit.
    std::function<void(const std::string&)> Renamed;

    SvgComment() { Type = sketch::SketchItemType::Comment; }

    bool IsAddableToRouting() const override { return false; }
    bool IsAssignedTo(const model::elements::ElementIdentifier& element) const override {
        return element != model::elements::ElementIdentifier::Empty && RelatedObjectId == element;
    }
    std::shared_ptr<sketch::BaseDescriptor> Serialize() const override;
    // Removes the text and the leader line from the sheet and destroys both.
    void DestroyItem() override;
    // The text lines from the last to the first (the last carries the id), then the leader line when it
    // shows; nothing for a hidden comment.
    std::vector<sketch::SvgElement> ToSvgElement(float svgHeight) const override;

    const std::string& TextContent() const { return _content; }
    void EditComment(const std::string& textContent);
    float FontSize() const { return _fontSize; }
    engine::TextGraphic* Text() const { return _text; }
    // Where the text starts, and the leader line's end at the element.
    Vector2 TextPosition() const { return _position; }
    Vector2 StartPosition() const;
    // The leader line's Visible.
    bool LineVisible() const;
    void SetLineVisible(bool visible);
    // Shows or hides the comment's object with the text, its leader line and an isolation point's circle.
    void SetActive(bool visible);
    // Moves the text; the leader line's element end stays and its origin goes to the box (as a drag does).
    void MoveTo(Vector2 position);

    // The leader line's vertices: its end at the element, then its origin at the text.
    std::vector<Vector2> LeaderLineVertices() const;
    // The world points of the leader line's snap points, in vertex order (none on an isolation point).
    std::vector<Vector2> GetSnapPoints() const;
    // Follows a move of the comment (the editing controller has moved its object by `offset`): the text
    // goes along, and so does the leader line (an isolation point's line ends at its circle again).
    void DragWithParent(Vector2 offset) override;
    core::Guid LeaderLineRelatedObjectUid() const override { return RelatedObjectUid; }
    std::optional<math::types::Color> LeaderLineColor() const override { return Color; }
    // Where the leader line starts for an end at `end`: the point of the text's box nearest to it (the end
    // itself inside the box), or an isolation point's circle; in the sheet container's coordinates.
    Vector2 CalculateLeaderLineWorldOrigin(Vector2 end) const;
    // The two points of a new leader line. The end: `descriptorLeaderLineEnd` unless it is (0, 0), else
    // the point of the related element nearest to where it was last clicked (with
    // `useLastClickedLinePathCoordinateForLeaderLineEnd`, when the sheet's last click on a line was on
    // it) or the element's centre, else the text's place.
    // The origin: `descriptorLeaderLineOrign` unless it is (0, 0), else beside the text towards the end;
    // an isolation point's on its circle.
    std::vector<sketch::LeaderLineData> CreateLeaderLineDatas(
        Vector2 descriptorLeaderLineEnd, Vector2 descriptorLeaderLineOrign,
        bool useLastClickedLinePathCoordinateForLeaderLineEnd) const;
    // The comment as the sheet's SVG and PDF draw it.
    SvgCommentShape Shape() const;
    // Gives the text, its leader line and an isolation point's circle the colour.
    void SetCommentColor(const math::types::Color& color);
    // An isolation point's circle round its text, closed, in the sheet container's coordinates; empty for
    // other comments.
    std::vector<Vector2> IsolationCircleVertices() const;

private:
    friend class CommentFactory;
    void Build();
    // Puts an isolation point's leader line back on its circle, and the circle round the text.
    void RefitIsolation();
    void RefitIsolationCircle(engine::RectTransform& root);
    void PlaceText();
    void FitCollider();
    // Where an isolation point's line from `end` meets its circle (the end itself inside the circle).
    Vector2 IsolationRim(Vector2 end) const;

    std::string _content;
    Vector2 _position;
    float _fontSize = 5.0F;
    engine::TextGraphic* _text = nullptr;
    SorviPidLinePath* _circle = nullptr;
};

// Makes comments from their descriptors; `CreateStandardItem` from a black, visible standard one.
class CommentFactory final : public sketch::GenericSketchItemFactory {
public:
    sketch::BaseSketchItem* CreateStandardItem(
        const std::function<void(sketch::BaseDescriptor&)>& callback) override;
    static void Register();

protected:
    sketch::BaseSketchItem* CreateSceneObject(sketch::BaseDescriptor& descriptor) override;
    void TransferDescriptorValues(sketch::BaseDescriptor& descriptor, sketch::BaseSketchItem& item) override;
    void FinishCreation(sketch::BaseDescriptor& descriptor, sketch::BaseSketchItem& item) override;
};

// The comments among the sheet's sketch items, in the order they were made.
std::vector<SvgComment*> SheetComments(SorviPidView& view);

}  // namespace qzr::pid::annotate
