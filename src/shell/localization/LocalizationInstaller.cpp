/*
 * Sets up localisation at program start: picks the start language, arranges for later switches to
 * be stored, registers the term localizer and then applies a language given by the caller. The
 * order matters, because the given language must find the storing callback in place to be
 * remembered.
 */
#include "shell/localization/LocalizationInstaller.h"

#include <cstdlib>
#include <memory>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "platform/access/IStatusBar.h"
#include "platform/settings/StoredSettings.h"
#include "shell/localization/TranslationManager.h"

namespace qzr::shell {

namespace {

constexpr std::string_view kLanguageKey = "Language";

class TableTermLocalizer final : public platform::ITermLocalizer {
public:
    std::string Localize(std::string_view termKey) const override {
        return TranslationManager::Text(termKey);
    }
};

}  // namespace

// A non-empty result from LC_ALL ends the search; otherwise the other three are added in order.
// LANGUAGE "de:en" with LANG "de_DE.UTF-8" gives "de", "en", "de_DE.UTF-8".
std::vector<std::string> DeviceLanguages() {
    std::vector<std::string> codes;
    auto add = [&](const char* variable) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0') {
            return;
        }
        std::string_view rest(value);
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            const std::string_view code = rest.substr(0, colon);
            // Empty pieces, as in "de::en", are skipped, and so are "C" and "POSIX", which name no
            // language.
            if (!code.empty() && code != "C" && code != "POSIX") {
                codes.emplace_back(code);
            }
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    };
    // LANGUAGE lists choices for messages, but only applies when a locale is set at all.
    add("LC_ALL");
    if (codes.empty()) {
        add("LANGUAGE");
        add("LC_MESSAGES");
        add("LANG");
    }
    return codes;
}

void RegisterTermLocalizer() {
    // A localizer that is already registered stays, which makes repeated calls harmless.
    if (core::InstanceLocator::Resolve<platform::ITermLocalizer>() == nullptr) {
        core::InstanceLocator::RegisterInstance<platform::ITermLocalizer>(
            std::make_shared<TableTermLocalizer>(), true);
        core::InstanceLocator::MarkLongLived<platform::ITermLocalizer>();
    }
}

std::optional<std::string> InstallLocalization(platform::StoredSettings* settings,
                                               const std::optional<std::string>& language) {
    LocalizationTable& table = LocalizationTable::Instance();
    table.ChooseStartLanguage(settings ? settings->GetString(kLanguageKey) : std::nullopt, DeviceLanguages());
    if (settings != nullptr) {
        // The callback keeps the bare pointer, so the settings must outlive every language switch.
        // A failed save is only logged, and the switch itself still takes effect.
        table.RememberLanguage = [settings](const std::string& name) {
            try {
                settings->SetString(kLanguageKey, name);
                settings->Save();
            } catch (const base::IOError& error) {
                core::Logger().LogWarning(std::string("The language is not remembered: ") + error.what());
            }
        };
    }
    RegisterTermLocalizer();
    std::optional<std::string> problem;
    if (language) {
        try {
            // When this throws for an unknown code, the two steps after it are skipped, so the
            // choice neither counts as the user's nor gets stored.
            TranslationManager::SetLanguage(*language);
            TranslationManager::SetIsLanguageSetByUser(true);
            // Remembered for later runs also when it is the language shown already (the desktop's).
            if (table.RememberLanguage) {
                table.RememberLanguage(TranslationManager::CurrentLanguage());
            }
        } catch (const base::ArgumentError& error) {
            problem = error.what();
        }
    }
    core::Logger().Log("Language: " + TranslationManager::CurrentLanguage());
    return problem;
}

}  // namespace qzr::shell
