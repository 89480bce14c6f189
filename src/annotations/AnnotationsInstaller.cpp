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
    // During the scene's own teardown the object may be gone already.
    if (Comments::Markup::MarkupController* markup = Markup.Get();
        markup != nullptr && !markup->isDestroyed()) {
        engine::Destroy(&markup->sceneObject());
    }
    Markup = {};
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
    engine::SceneObject* markup = engine::SceneObject::Create("CommentMarkup");
    installation.Markup = engine::Ref<Comments::Markup::MarkupController>(
        markup->AddComponent<Comments::Markup::MarkupController>());
    return installation;
}

}  // namespace qzr::annotations
