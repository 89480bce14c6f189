#include "annotations/AnnotationsInstaller.h"

#include "annotations/comments/CommentDrawings.h"
#include "annotations/comments/CommentManager.h"
#include "annotations/comments/CommentObject.h"
#include "core/services/InstanceLocator.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace qzr::annotations {

AnnotationsInstallation::AnnotationsInstallation() = default;
AnnotationsInstallation::AnnotationsInstallation(AnnotationsInstallation&&) noexcept = default;
AnnotationsInstallation& AnnotationsInstallation::operator=(AnnotationsInstallation&&) noexcept = default;
AnnotationsInstallation::~AnnotationsInstallation() = default;

void AnnotationsInstallation::Uninstall() {
    if (Markup != nullptr) {
        engine::Destroy(Markup);
    }
    Markup = nullptr;
    if (Comments) {
        CommentObject::UnregisterObjectType();
        core::InstanceLocator::UnregisterInstance<CommentManager>(Comments.get());
    }
    Comments.reset();
}

AnnotationsInstallation InstallAnnotations() {
    AnnotationsInstallation installation;
    installation.Comments = std::make_shared<CommentManager>();
    core::InstanceLocator::RegisterInstance<CommentManager>(installation.Comments, true);
    CommentObject::RegisterObjectType();
    installation.Markup = engine::SceneObject::Create("CommentMarkup");
    installation.Markup->AddComponent<Comments::Markup::MarkupController>();
    return installation;
}

}  // namespace qzr::annotations
