#pragma once

#include <functional>
#include <memory>
#include <string>

namespace qzr::platform {
class IMessageBoxService;
}

namespace qzr::annotations {

// Runs `remove` at once, or, when `ask`, only after the user answers Yes to `question` in the warning
// box of `boxes`; `done` hears whether it ran. Without a message box nothing is asked and nothing removed,
// and a late answer after `alive` has expired removes nothing.
void ConfirmDeletion(platform::IMessageBoxService* boxes, bool ask, const std::string& question,
                     std::weak_ptr<bool> alive, std::function<void()> remove, std::function<void(bool)> done);

}  // namespace qzr::annotations
