/*
 * Turns the tools' labels into comment records with a behaviour each, keeps the records in one
 * list that placing, clearing and reading back all work from, and replaces the whole set on every
 * new show.
 */
#include "app/ui/CommentMarkerLabels.h"

#include "annotations/comments/CommentBehaviour.h"

namespace qzr::app {

void CommentMarkerLabels::Show(const std::vector<Label>& labels) {
    Clear();
    for (const Label& label : labels) {
        auto comment = std::make_shared<annotations::Comments::Comment>(core::Guid::Empty());
        comment->Text = label.Text;
        comment->FontSize = label.FontSize;
        comment->FontColor = label.FontColor;
        comment->Position = label.Position;
        comment->Origin = label.Origin;
        comment->Save = false;
        comment->Visible = true;
        comment->LineVisible = true;
        comment->AllowOriginManipulation = false;
        // A record joins the list only if its behaviour was created, so three labels with one
        // failure leave two.
        if (annotations::CommentBehaviour::Create(comment, annotations::CommentBehaviour::TextAlignment::Left,
                                                  _labels) != nullptr) {
            _commentList.push_back(std::move(comment));
        }
    }
    // Runs once after the loop, because the labels are arranged against each other.
    if (!_commentList.empty()) {
        _overlappingManager.UpdateCommentPosition(_commentList, _labels.MainCamera);
    }
}

void CommentMarkerLabels::Clear() {
    // The behaviours are reached through the records, so they are destroyed before the list is
    // emptied.
    for (const auto& comment : _commentList) {
        if (annotations::CommentBehaviour* behaviour = comment->Behaviour()) {
            behaviour->Destroy();
        }
    }
    _commentList.clear();
}

std::vector<tools::IMarkerLabels::Label> CommentMarkerLabels::Shown() const {
    std::vector<Label> shown;
    for (const auto& comment : _commentList) {
        const annotations::CommentBehaviour* behaviour = comment->Behaviour();
        // A record without a behaviour has no values to read, so the result can be shorter than
        // the list.
        if (behaviour == nullptr) {
            continue;
        }
        shown.push_back({behaviour->Text(), behaviour->FontSize(), behaviour->FontColor(),
                         behaviour->Position(), behaviour->Origin()});
    }
    return shown;
}

}  // namespace qzr::app
