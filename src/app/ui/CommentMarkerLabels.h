#pragma once

// The markers' labels of the tools as 3D comment labels: each label is a comment record of its own (linked
// to no object, never saved, its origin fixed at the marker) shown with a left-aligned comment label and a
// leader line; the labels placed together are moved apart and into the screen.

#include <QObject>

#include <vector>

#include <functional>

#include "annotations/comments/Comment.h"
#include "annotations/comments/CommentBehaviour.h"
#include "annotations/comments/CommentOverlappingPrevention.h"
#include "tools/cog/IMarkerLabels.h"

namespace qzr::app {

class CommentMarkerLabels final : public QObject, public tools::IMarkerLabels {
public:
    // The labels are seen through `mainCamera` and tell the open package's `messages` of a changed label.
    CommentMarkerLabels(QObject* parent, const interaction::IMainCameraInterface* mainCamera,
                        std::function<core::MessageManager*()> messages)
        : QObject(parent), _labels{nullptr, mainCamera, std::move(messages)} {}

    void Show(const std::vector<Label>& labels) override;
    void Clear() override;
    std::vector<Label> Shown() const override;

    const std::vector<annotations::Comments::CommentPtr>& Comments() const { return _commentList; }

private:
    annotations::CommentBehaviour::Services _labels;
    annotations::CommentOverlappingPrevention _overlappingManager;
    std::vector<annotations::Comments::CommentPtr> _commentList;
};

}  // namespace qzr::app
