/*
 * Forwards language and term queries to the one LocalizationTable and adds rules of its own: which
 * codes may be set, what the user is shown when a text is missing, and which misses are logged.
 * SetLanguage and GetLanguage convert between codes and language names, while Text falls back from
 * the current language to the first one and then to words made from the key. The state held here
 * is the set-by-user flag and the lock-guarded set of logged misses.
 */
#include "shell/localization/TranslationManager.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"
#include "engine/text/FontLibrary.h"

namespace qzr::shell {

// SetCurrentLanguage and SetLanguage leave this flag alone, so code that acts on the user's choice
// has to set it as well, or the next ApplyConfigurationLanguage replaces that choice.
bool TranslationManager::_isLanguageSetByUser = false;

namespace {

LocalizationTable& Table() {
    return LocalizationTable::Instance();
}

std::mutex& MissingLock() {
    static std::mutex lock;
    return lock;
}

// What was logged as missing: the language (empty for a term the table lacks), a line break, the term.
std::set<std::string, std::less<>>& LoggedMissing() {
    static std::set<std::string, std::less<>> logged;
    return logged;
}

// Logs a term once per run and language (the libraries below the shell may ask from their workers).
void LogMissingOnce(std::string_view term, const std::string& language, const std::string& message) {
    // With an empty language the line break comes first, which is how TermsNotInTheTable picks out
    // the unknown keys.
    std::string id = language + "\n" + std::string(term);
    const std::lock_guard guard(MissingLock());
    if (LoggedMissing().insert(std::move(id)).second) {
        core::Logger().LogWarning(message);
    }
}

}  // namespace

std::shared_ptr<FontAsset> FontAsset::FindAsset(const std::string& name) {
    try {
        const engine::FontMatch match = engine::FontLibrary::Match({name, false, false});
        // fontconfig answers with its nearest font, so a family that is not installed comes back
        // under another name and is turned down here.
        if (!base::Ascii::EqualsIgnoreCase(match.family, name)) {
            return nullptr;
        }
        return std::make_shared<FontAsset>(FontAsset{match.family, match.file});
    } catch (const base::NotSupportedError&) {
        return nullptr;
    }
}

std::string TranslationManager::CurrentLanguage() {
    return Table().CurrentLanguage();
}

void TranslationManager::SetCurrentLanguage(std::string_view language) {
    Table().SetCurrentLanguage(language);
}

bool TranslationManager::IsLanguageSetByUser() {
    return _isLanguageSetByUser;
}

void TranslationManager::SetIsLanguageSetByUser(bool value) {
    _isLanguageSetByUser = value;
}

const std::vector<std::shared_ptr<LanguageSource>>& TranslationManager::Sources() {
    return Table().Sources();
}

void TranslationManager::UpdateSources() {
    Table().UpdateSources();
}

std::vector<std::string> TranslationManager::GetAllLanguages(bool skipDisabled) {
    return Table().GetAllLanguages(skipDisabled);
}

std::optional<std::string> TranslationManager::GetLanguageCode(std::string_view language) {
    return Table().GetLanguageCode(language);
}

std::optional<std::string> TranslationManager::GetLanguageFromCode(std::string_view code, bool exactMatch) {
    return Table().GetLanguageFromCode(code, exactMatch);
}

void TranslationManager::SetLanguage(std::string_view languageCode) {
    std::optional<std::string> name = GetLanguageFromCode(languageCode, false);
    // Runs after the lookup so that it overrides the result: "DEBUG" becomes "Debug", the spelling
    // the search in the language list below needs.
    if (base::Ascii::EqualsIgnoreCase(languageCode, Debug)) {
        name = std::string(Debug);
    }
    const std::vector<std::string> languages = GetAllLanguages(true);
    // The list leaves out disabled languages, so a code that matches one of them fails too.
    // Throwing before the switch keeps the current language.
    if (!name || std::find(languages.begin(), languages.end(), *name) == languages.end()) {
        throw base::ArgumentError(
            core::Format("Language Code not supported: [{0}]", std::string(languageCode)));
    }
    SetCurrentLanguage(*name);
}

std::string TranslationManager::GetLanguage() {
    const std::string current = CurrentLanguage();
    if (base::Ascii::EqualsIgnoreCase(current, Debug)) {
        return current;
    }
    return GetLanguageCode(current).value_or(current);
}

std::optional<std::string> TranslationManager::Get(std::string_view term) {
    return Table().GetTranslation(term);
}

std::string TranslationManager::Text(std::string_view term) {
    LocalizationTable& table = Table();
    if (table.HasOwnText(term)) {
        return *table.GetTranslation(term);
    }
    const std::string& language = table.CurrentLanguage();
    if (table.HasTerm(term)) {
        LogMissingOnce(term, language,
                       "No " + language + " text for the term " + std::string(term) + "; shown in English");
        for (const auto& source : table.Sources()) {
            // Index 0 is the source's first language. This is the stored text, not the policy's
            // answer, so "---", which marks a blank text, has to become an empty string here.
            if (auto text = source->Text(term, 0)) {
                return *text == "---" ? std::string() : *text;
            }
        }
    } else {
        LogMissingOnce(term, "", "The term " + std::string(term) + " is not in the localisation table");
    }
    // Reached for an unknown key, and also for a known term whose sources hold no text in their
    // first language.
    return TermNameInWords(term);
}

std::vector<std::string> TranslationManager::TermsNotInTheTable() {
    std::vector<std::string> terms;
    const std::lock_guard guard(MissingLock());
    for (const std::string& id : LoggedMissing()) {
        if (!id.empty() && id.front() == '\n') {
            terms.push_back(id.substr(1));
        }
    }
    return terms;
}

std::shared_ptr<FontAsset> TranslationManager::Fonts::Default() {
    return GetAsset<FontAsset>("Fonts/Default");
}

// Takes "Area/TT_PDFErrorInFile" to "PDF error in file": the area and one prefix go, then spaces
// are put in where words start.
std::string TermNameInWords(std::string_view term) {
    std::string_view name = term.substr(term.rfind('/') == std::string_view::npos ? 0 : term.rfind('/') + 1);
    for (std::string_view prefix : {std::string_view("TXT_"), std::string_view("TT_")}) {
        if (name.starts_with(prefix)) {
            name.remove_prefix(prefix.size());
            break;
        }
    }
    std::string words;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '_') {
            words += ' ';
            continue;
        }
        const bool upper = c >= 'A' && c <= 'Z';
        const bool afterLower = i > 0 && name[i - 1] >= 'a' && name[i - 1] <= 'z';
        const bool beforeLower = i + 1 < name.size() && name[i + 1] >= 'a' && name[i + 1] <= 'z';
        const bool afterUpper = i > 0 && name[i - 1] >= 'A' && name[i - 1] <= 'Z';
        // A capital starts a word after a small letter, or after a capital when a small letter
        // follows: in "PDFError" the E qualifies, D and F do not. The check for a trailing space
        // keeps "Delete_Confirm" from getting two.
        if (upper && !words.empty() && words.back() != ' ' && (afterLower || (afterUpper && beforeLower))) {
            words += ' ';
        }
        // The first character keeps its case. Later capitals become small only before a small
        // letter, so "PDF" survives and "Error" turns into "error".
        words += words.empty() ? c : (upper && beforeLower ? base::Ascii::Lower(c) : c);
    }
    return words;
}

}  // namespace qzr::shell

namespace qzr::shell {

void ApplyConfigurationLanguage(const std::optional<std::string>& languageCode) {
    if (languageCode && !TranslationManager::IsLanguageSetByUser()) {
        TranslationManager::SetLanguage(*languageCode);
    }
}

std::vector<std::string> FontFallbackList(const std::optional<std::string>& primary,
                                          const std::vector<std::string>& fallbacks) {
    std::vector<std::string> list;
    if (primary) {
        list.push_back(*primary);
    }
    for (const std::string& font : fallbacks) {
        // The comparison is exact and drops every copy of the primary font; duplicates among the
        // other fallbacks stay.
        if (!primary || font != *primary) {
            list.push_back(font);
        }
    }
    return list;
}

}  // namespace qzr::shell
