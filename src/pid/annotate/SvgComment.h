#pragma once

// A comment on an open sheet as a sketch item of type Comment: a text at its position with a thin leader
// line to the element it refers to. Comments live in the sheet's list of sketch items like the other items,
// so they are saved with sketch configurations, restored onto the sheet and exported with it. Automatic
// labels are comments flagged IsAutoLabeling whose AttributeName is the labelled attribute.
//
// The text's font size is 5 × ScaleFactor (the sheet's drawing factor over the reference one); its
// position is where the text starts, in the sheet container's coordinates (y up). The leader line runs
// from the element end (StartPosition) to the nearest point of the text's box.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ids/Guid.h"
#include "pid/annotate/SvgCommentGraphics.h"
#include "pid/sketch/BaseSketchItem.h"
#include "pid/sketch/SketchItemFactory.h"
#include "pid/vector/Elements.h"

namespace qzr::engine {
class TextGraphic;
}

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
    Vector2 StartPosition() const { return _start; }
    bool LineVisible() const { return _lineVisible; }
    void SetLineVisible(bool visible);
    // Shows or hides the text with its leader line.
    void SetActive(bool visible);
    // Moves the text; the leader line's element end stays.
    void MoveTo(Vector2 position);
    // The comment as the sheet's SVG and PDF draw it.
    SvgCommentShape Shape() const;

private:
    friend class CommentFactory;
    void Build();
    void RefitLeaderLine();

    std::string _content;
    Vector2 _position;
    Vector2 _start;
    float _fontSize = 5.0F;
    bool _lineVisible = true;
    engine::TextGraphic* _text = nullptr;
    SorviPidLinePath* _leaderLine = nullptr;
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
