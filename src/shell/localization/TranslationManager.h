#pragma once

// The program's single entry to its localised texts: the current language, the language list and codes,
// setting the language from a configuration's code, and looking up a text or a per-language asset by
// term key. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/localization/LocalizationTable.h"

namespace qzr::shell {

// A font installed on this machine, found through fontconfig under the family name a term gives.
struct FontAsset {
    std::string Family;
    std::string File;

    // The installed face of that family; nothing when fontconfig would only offer a stand-in.
    static std::shared_ptr<FontAsset> FindAsset(const std::string& name);
};

class TranslationManager {
public:
    static constexpr std::string_view Debug = "Debug";

    static std::string CurrentLanguage();
    static void SetCurrentLanguage(std::string_view language);
    static bool IsLanguageSetByUser();
    static void SetIsLanguageSetByUser(bool value);

    static const std::vector<std::shared_ptr<LanguageSource>>& Sources();
    static void UpdateSources();
    static std::vector<std::string> GetAllLanguages(bool skipDisabled = true);
    static std::optional<std::string> GetLanguageCode(std::string_view language);
    static std::optional<std::string> GetLanguageFromCode(std::string_view code, bool exactMatch = true);

    // A code of an enabled language or "Debug" in any case. Raises base::ArgumentError
    // "Language Code not supported: [{0}]" otherwise and keeps the current language.
    static void SetLanguage(std::string_view languageCode);
    // The value a configuration stores: the current language's code, or "Debug".
    static std::string GetLanguage();

    // The text of the term in the current language as the table gives it.
    static std::optional<std::string> Get(std::string_view term);
    // The asset named by the term's text in the current language.
    template <class T>
    static std::shared_ptr<T> GetAsset(std::string_view term) {
        const std::optional<std::string> name = Get(term);
        if (!name || name->empty()) {
            return nullptr;
        }
        return T::FindAsset(*name);
    }

    // What the user is shown for a term: Get's text; for a term the current language lacks, its English
    // text; for a key the table does not hold, the words of its name ("TXT_CloseTitle": "Close title").
    // Never the key itself. Each missing text is logged once.
    static std::string Text(std::string_view term);
    // The terms asked for during this run that the table does not hold.
    static std::vector<std::string> TermsNotInTheTable();

    struct Fonts {
        static std::shared_ptr<FontAsset> Default();
    };

private:
    static bool _isLanguageSetByUser;
};

// "TXT_CloseAllTabsQuestion" gives "Close all tabs question": the last part of a key without its prefix,
// in words.
std::string TermNameInWords(std::string_view term);

}  // namespace qzr::shell

namespace qzr::shell {

// A configuration's "LocalizationLanguage" put into force: sets the language from the code unless the
// user chose one in this run. Raises what SetLanguage raises.
void ApplyConfigurationLanguage(const std::optional<std::string>& languageCode);

// The fallback list of the text font: the language's default font first when there is one, then the
// given fallbacks in order without it.
std::vector<std::string> FontFallbackList(const std::optional<std::string>& primary,
                                          const std::vector<std::string>& fallbacks);

}  // namespace qzr::shell
