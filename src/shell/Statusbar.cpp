/*
 * Keeps the program's status messages in one shared list and tells listeners the texts to show
 * whenever it changes. Registering appends a message, usually after removing equal ones, and
 * announces; disposing, fading and a tab switch announce too. Each announcement builds the visible
 * texts afresh from the list, the active tab and, for localized messages, the current language.
 * Timed messages get a routine that waits and then removes them.
 */
#include "shell/Statusbar.h"

#include <algorithm>
#include <utility>

#include "base/Ascii.h"
#include "core/jobs/ExecutionController.h"
#include "math/types/Color32.h"
#include "shared/colors/ColorHelper.h"
#include "shell/Texts.h"

namespace qzr::shell {

namespace {

struct Store {
    std::vector<std::shared_ptr<StatusMessage>> messages;
    std::optional<TabViewType> activeTab;
    core::ConcurrentEvent<const std::vector<std::string>&> changed;
    // Set once the store listens for language changes; made messages are shown again in the new one.
    bool followsLanguage = false;
};

// Built on first use, so callers need no set-up order.
Store& TheStore() {
    static Store store;
    return store;
}

void FollowLanguage() {
    Store& store = TheStore();
    // One subscription serves all localized messages; without the flag each registration would add
    // another, and a language change would be announced once for each.
    if (store.followsLanguage) {
        return;
    }
    store.followsLanguage = true;
    (void)OnLocalizeTexts().Subscribe([] { TheStore().changed.Invoke(Statusbar::GetMessages(true)); });
}

// Holds the message weakly, so waiting does not keep a replaced one alive. If equal messages
// fading after 5 seconds are registered at 0 and 3, the second removes the first; the first
// routine finds nothing at 5, and the second message stays until 8.
core::Routine FadeAfter(std::weak_ptr<StatusMessage> message, double seconds) {
    co_yield core::WaitForSeconds{seconds};
    if (auto alive = message.lock()) {
        alive->Dispose();
    } else {
        // Removed and released meanwhile: the list stays as it is, the listeners hear of it once more.
        Statusbar::Expire(nullptr);
    }
}

}  // namespace

StatusMessage::StatusMessage(std::string message,
                             std::optional<std::vector<shell::TabViewType>> tabtypeFilter, bool isError,
                             std::function<std::string()> makeText)
    : Message(std::move(message)),
      TabtypeFilter(std::move(tabtypeFilter)),
      IsError(isError),
      _makeText(std::move(makeText)) {}

std::string StatusMessage::Text() const {
    return _makeText ? _makeText() : Message;
}

// Matches by address, so a message already removed matches nothing and a newer one with the same
// text is left alone.
void StatusMessage::Dispose() {
    Statusbar::Expire(this);
}

std::shared_ptr<StatusMessage> Statusbar::Register(std::string message, Filter tabtypeFilter, bool isError,
                                                   bool removeDuplicates) {
    auto& messages = TheStore().messages;
    if (removeDuplicates) {
        // Must run before `message` is moved into the new entry below. The tab filter is not
        // compared, so an equal text bound to other tabs is removed as well.
        std::erase_if(messages,
                      [&](const auto& m) { return base::Ascii::EqualsIgnoreCase(m->Message, message); });
    }
    auto handle = std::make_shared<StatusMessage>(std::move(message), std::move(tabtypeFilter), isError);
    messages.push_back(handle);
    Announce();
    return handle;
}

void Statusbar::Register(std::string message, Filter tabtypeFilter, double secondsTillFade, bool isError,
                         bool removeDuplicates) {
    auto handle = Register(std::move(message), std::move(tabtypeFilter), isError, removeDuplicates);
    core::ExecutionController::StartRoutine(FadeAfter(handle, secondsTillFade));
}

// `makeText` must be callable, as it runs here at once. The result is stored as Message and used
// to find duplicates, while the bar shows what Text() makes anew.
void Statusbar::RegisterLocalized(std::function<std::string()> makeText, Filter tabtypeFilter,
                                  double secondsTillFade, bool isError) {
    FollowLanguage();
    std::string text = makeText();
    auto& messages = TheStore().messages;
    std::erase_if(messages, [&](const auto& m) { return base::Ascii::EqualsIgnoreCase(m->Message, text); });
    auto handle = std::make_shared<StatusMessage>(std::move(text), std::move(tabtypeFilter), isError,
                                                  std::move(makeText));
    messages.push_back(handle);
    Announce();
    core::ExecutionController::StartRoutine(FadeAfter(handle, secondsTillFade));
}

void Statusbar::Expire(const StatusMessage* statusMessage) {
    // With a null pointer nothing matches, since the list holds no empty entries; the announcement
    // still goes out.
    std::erase_if(TheStore().messages, [&](const auto& m) { return m.get() == statusMessage; });
    Announce();
}

std::vector<std::string> Statusbar::GetMessages(bool formatErrors) {
    const Store& store = TheStore();
    std::vector<std::string> texts;
    for (const auto& message : store.messages) {
        if (message->TabtypeFilter) {
            const auto& filter = *message->TabtypeFilter;
            // Before the tab strip exists no tab is active, so a message bound to tabs waits for one.
            if (!store.activeTab ||
                std::find(filter.begin(), filter.end(), *store.activeTab) == filter.end()) {
                continue;
            }
        }
        std::string text = message->Text();
        // The markup is added to the returned copy only, so Message stays plain for comparing
        // duplicates.
        texts.push_back(formatErrors && message->IsError ? AsError(text) : std::move(text));
    }
    return texts;
}

std::string Statusbar::AsError(std::string_view message) {
    const std::string red = shared::ColorHelper::GetHexFromColor(math::types::Color32(255, 0, 0, 255));
    return "<color=" + red + ">" + std::string(message) + "</color>";
}

core::ConcurrentEvent<const std::vector<std::string>&>& Statusbar::StatusMessageChanged() {
    return TheStore().changed;
}

void Statusbar::SetActiveTab(std::optional<TabViewType> kind) {
    // Set before announcing, because the announced list is filtered by this value.
    TheStore().activeTab = kind;
    Announce();
}

void Statusbar::Clear() {
    // The active tab and the listeners stay as they are.
    TheStore().messages.clear();
}

void Statusbar::Announce() {
    TheStore().changed.Invoke(GetMessages(true));
}

}  // namespace qzr::shell
