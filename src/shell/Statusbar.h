#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/messages/ConcurrentEvent.h"
#include "shell/TabInfo.h"

namespace qzr::shell {

// One message of the status bar. It stays until Dispose (or Statusbar::Expire), until its fade time runs
// out, or until a later equal message replaces it.
class StatusMessage {
public:
    StatusMessage(std::string message, std::optional<std::vector<shell::TabViewType>> tabtypeFilter,
                  bool isError, std::function<std::string()> makeText = {});

    // The text as it was registered, in the language of that moment.
    const std::string Message;
    // The kinds of tab it shows on; absent: every tab.
    const std::optional<std::vector<shell::TabViewType>> TabtypeFilter;
    const bool IsError;

    // What the bar shows now: a message made from terms is made again in the current language.
    std::string Text() const;

    // Removes it from the status bar; again, or after a duplicate removed it, it only announces a change.
    void Dispose();

private:
    const std::function<std::string()> _makeText;
};

// The messages of the status bar, one store for the whole program. Main thread only, except subscribing
// to StatusMessageChanged.
class Statusbar {
public:
    using Filter = std::optional<std::vector<TabViewType>>;

    Statusbar() = delete;

    // With removeDuplicates every message of the same text in any letter case is removed first.
    static std::shared_ptr<StatusMessage> Register(std::string message, Filter tabtypeFilter,
                                                   bool isError = false, bool removeDuplicates = true);
    // A message that removes itself after that many seconds of frame time.
    static void Register(std::string message, Filter tabtypeFilter, double secondsTillFade,
                         bool isError = false, bool removeDuplicates = true);
    // A message made from terms: the maker runs again whenever the language changes, so the bar never keeps
    // a text of the language before.
    static void RegisterLocalized(std::function<std::string()> makeText, Filter tabtypeFilter,
                                  double secondsTillFade, bool isError = false);
    static void Expire(const StatusMessage* statusMessage);

    // The texts to show now, oldest first: messages without a tab filter and those whose filter holds the
    // kind of the active tab; errors marked red when formatErrors is set.
    static std::vector<std::string> GetMessages(bool formatErrors);
    // The message in the program's red colour markup.
    static std::string AsError(std::string_view message);

    // Raised with GetMessages(true) on every change.
    static core::ConcurrentEvent<const std::vector<std::string>&>& StatusMessageChanged();

    // The tab strip tells the store which kind of tab is active (none before it exists); tab-filtered
    // messages come and go with their tabs.
    static void SetActiveTab(std::optional<TabViewType> kind);

    // Removes every message without announcing (tests, and a fresh start).
    static void Clear();

private:
    static void Announce();
};

}  // namespace qzr::shell
