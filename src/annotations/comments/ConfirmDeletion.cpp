/*
 * Decides whether and when `remove` runs, then reports to `done` if one was given: at once when
 * there is no question or no box, otherwise when the box calls back.
 */
#include "annotations/comments/ConfirmDeletion.h"

#include "platform/access/IMessageBoxService.h"
#include "shell/Texts.h"

namespace qzr::annotations {

void ConfirmDeletion(platform::IMessageBoxService* boxes, bool ask, const std::string& question,
                     std::weak_ptr<bool> alive, std::function<void()> remove,
                     std::function<void(bool)> done) {
    const auto finish = [done](bool removed) {
        if (done) {
            done(removed);
        }
    };
    if (!ask) {
        remove();
        finish(true);
        return;
    }
    if (boxes == nullptr) {
        finish(false);
        return;
    }
    using platform::MessageBoxResult;
    boxes->ShowYesNo(question, shell::Localize("UIScripts/MessageBox/MessageBoxManager/TXT_Warning"),
                     MessageBoxResult::No, MessageBoxResult::No,
                     [alive = std::move(alive), remove = std::move(remove), finish](MessageBoxResult result) {
                         // Yes counts only while `alive` still has an owner, since `remove` may
                         // reach into that owner. `done` is called in either case, so it must not
                         // rely on the owner being there.
                         const bool yes = result == MessageBoxResult::Yes && !alive.expired();
                         if (yes) {
                             remove();
                         }
                         finish(yes);
                     });
}

}  // namespace qzr::annotations
