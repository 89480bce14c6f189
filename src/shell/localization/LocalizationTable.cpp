/*
 * Keeps the texts of all terms by language and answers lookups for the current one. A
 * LanguageSource stores each term as a row of texts whose positions match its language list; the
 * table asks its sources in order, and the first with a usable text wins. An empty text counts as
 * missing, while "---" marks a text that is meant to be empty. When the current language has no
 * text, the policy decides the answer. Switching the language stores the choice and then raises
 * the event from OnLocalizeTexts.
 */
#include "shell/localization/LocalizationTable.h"

#include <algorithm>

#include "base/Ascii.h"
#include "core/text/Format.h"
#include "shell/Texts.h"
#include "shell/localization/TermCatalogue.h"

namespace qzr::shell {

namespace {

constexpr std::string_view kDebug = "Debug";

// "de_DE.UTF-8", "de-AT" and "de" all give "de".
std::string LanguagePart(std::string_view code) {
    // With no separator the position is npos, and substr then takes the whole code.
    const std::size_t end = code.find_first_of("-_.@");
    return base::Ascii::Lower(code.substr(0, end));
}

}  // namespace

LanguageSource::LanguageSource(std::vector<LanguageData> languages) : _languages(std::move(languages)) {}

std::optional<std::size_t> LanguageSource::IndexOf(std::string_view language) const {
    for (std::size_t i = 0; i < _languages.size(); ++i) {
        if (_languages[i].Name == language) {
            return i;
        }
    }
    return std::nullopt;
}

void LanguageSource::SetTerm(std::string key, std::vector<std::string> texts) {
    // Keeps one slot per language: missing texts become empty, which Text reports as absent, and
    // surplus ones are cut off. A term set twice keeps the later row.
    texts.resize(_languages.size());
    _terms.insert_or_assign(std::move(key), std::move(texts));
}

bool LanguageSource::HasTerm(std::string_view key) const {
    return _terms.find(key) != _terms.end();
}

std::optional<std::string> LanguageSource::Text(std::string_view key, std::size_t language) const {
    const auto found = _terms.find(key);
    if (found == _terms.end() || language >= found->second.size() || found->second[language].empty()) {
        return std::nullopt;
    }
    return found->second[language];
}

std::vector<std::string> LanguageSource::Terms() const {
    std::vector<std::string> keys;
    keys.reserve(_terms.size());
    for (const auto& [key, texts] : _terms) {
        keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::shared_ptr<LanguageSource> BuiltInLanguageSource() {
    std::vector<LanguageData> languages;
    for (const CatalogueLanguage& language : CatalogueLanguages()) {
        languages.push_back({language.Name, language.Code, true});
    }
    // Debug goes last because its text is appended after the catalogue's texts below; the
    // positions must agree. This relies on each catalogue term having one text per catalogue
    // language, in the same order.
    languages.push_back({std::string(kDebug), std::string(kDebug), true});
    auto source = std::make_shared<LanguageSource>(std::move(languages));
    for (std::size_t i = 0; i < CatalogueTermCount(); ++i) {
        const CatalogueTerm term = CatalogueTermAt(i);
        std::vector<std::string> texts(term.Texts.begin(), term.Texts.end());
        const std::string& first = texts.front();
        // Debug shows the first language's text in brackets, "Error" as "[Error]", so texts that
        // bypass the table stand out. "---" stays bare, or the lookup would no longer see it as
        // the mark for empty.
        texts.push_back(first == "---" ? first : "[" + first + "]");
        source->SetTerm(term.Key, std::move(texts));
    }
    return source;
}

LocalizationTable& LocalizationTable::Instance() {
    static LocalizationTable table;
    return table;
}

LocalizationTable::LocalizationTable() {
    _factory = [] { return std::vector<std::shared_ptr<LanguageSource>>{BuiltInLanguageSource()}; };
    UpdateSources();
    if (!_sources.empty() && !_sources.front()->Languages().empty()) {
        _current = _sources.front()->Languages().front().Name;
    }
}

// Only stores the factory; the sources change at the next UpdateSources, which leaves the current
// language as it is.
void LocalizationTable::SetSourceFactory(SourceFactory factory) {
    _factory = std::move(factory);
}

void LocalizationTable::UpdateSources() {
    _sources = _factory ? _factory() : std::vector<std::shared_ptr<LanguageSource>>{};
}

std::optional<std::string> LocalizationTable::MatchLanguage(std::string_view language) const {
    for (const auto& source : _sources) {
        if (source->IndexOf(language)) {
            return std::string(language);
        }
    }
    return std::nullopt;
}

void LocalizationTable::SetCurrentLanguage(std::string_view language) {
    const std::optional<std::string> name = MatchLanguage(language);
    // An unknown name or the language already shown ends here, with nothing stored and no event.
    if (!name || *name == _current) {
        return;
    }
    _current = *name;
    if (RememberLanguage) {
        RememberLanguage(_current);
    }
    // Raised last, so that listeners already read their texts in the new language.
    OnLocalizeTexts().Invoke();
}

// Tries the remembered name, then the device's codes in order, then the first enabled language. It
// sets the language directly, so the start choice is neither stored nor announced.
void LocalizationTable::ChooseStartLanguage(const std::optional<std::string>& remembered,
                                            const std::vector<std::string>& deviceLanguages) {
    const std::vector<std::string> enabled = GetAllLanguages(true);
    if (remembered && std::find(enabled.begin(), enabled.end(), *remembered) != enabled.end()) {
        _current = *remembered;
        return;
    }
    for (const std::string& code : deviceLanguages) {
        const std::optional<std::string> name = GetLanguageFromCode(code, false);
        // Debug is never picked from a device code; it can still return as the remembered
        // language.
        if (name && *name != kDebug && std::find(enabled.begin(), enabled.end(), *name) != enabled.end()) {
            _current = *name;
            return;
        }
    }
    if (!enabled.empty()) {
        _current = enabled.front();
    }
}

std::vector<std::string> LocalizationTable::GetAllLanguages(bool skipDisabled) const {
    std::vector<std::string> names;
    for (const auto& source : _sources) {
        for (const LanguageData& language : source->Languages()) {
            // The enabled test is per source, so a name disabled in one source is still listed
            // when another has it enabled. Names keep the order of first appearance.
            if ((!skipDisabled || language.Enabled) &&
                std::find(names.begin(), names.end(), language.Name) == names.end()) {
                names.push_back(language.Name);
            }
        }
    }
    return names;
}

std::optional<std::string> LocalizationTable::GetLanguageCode(std::string_view language) const {
    for (const auto& source : _sources) {
        if (const auto index = source->IndexOf(language)) {
            return source->Languages()[*index].Code;
        }
    }
    return std::nullopt;
}

std::optional<std::string> LocalizationTable::GetLanguageFromCode(std::string_view code,
                                                                  bool exactMatch) const {
    // The full code is compared in all sources before any shortened match, so an exact "de-AT" in
    // a later source beats "de" in the first.
    for (const auto& source : _sources) {
        for (const LanguageData& language : source->Languages()) {
            if (base::Ascii::EqualsIgnoreCase(language.Code, code)) {
                return language.Name;
            }
        }
    }
    if (exactMatch || code.empty()) {
        return std::nullopt;
    }
    // Compares the language parts only: "de_AT.UTF-8" becomes "de" and matches a language with the
    // code "de-DE". The first such language wins.
    const std::string wanted = LanguagePart(code);
    for (const auto& source : _sources) {
        for (const LanguageData& language : source->Languages()) {
            if (language.Name != kDebug && LanguagePart(language.Code) == wanted) {
                return language.Name;
            }
        }
    }
    return std::nullopt;
}

bool LocalizationTable::HasTerm(std::string_view term) const {
    // True as soon as a source has the key, even if its texts are all empty; HasOwnText asks for a
    // text in the current language.
    return std::any_of(_sources.begin(), _sources.end(),
                       [&](const auto& source) { return source->HasTerm(term); });
}

bool LocalizationTable::HasOwnText(std::string_view term) const {
    for (const auto& source : _sources) {
        if (const auto index = source->IndexOf(_current); index && source->Text(term, *index)) {
            return true;
        }
    }
    return false;
}

std::optional<std::string> LocalizationTable::GetTranslation(std::string_view term) const {
    for (const auto& source : _sources) {
        if (const auto index = source->IndexOf(_current)) {
            // A source that has the language but no text for the term does not end the search; the
            // next one is asked.
            if (auto text = source->Text(term, *index)) {
                return *text == "---" ? std::string() : std::move(*text);
            }
        }
    }
    switch (Policy) {
        case MissingTextPolicy::Empty:
            return std::string();
        case MissingTextPolicy::Fallback:
            for (const auto& source : _sources) {
                if (!source->HasTerm(term)) {
                    continue;
                }
                // Takes the first text in any language, in the source's order. In the built-in
                // source Debug is last, so its bracketed text comes up only if the others are
                // empty.
                for (std::size_t i = 0; i < source->Languages().size(); ++i) {
                    if (auto text = source->Text(term, i)) {
                        return *text == "---" ? std::string() : std::move(*text);
                    }
                }
            }
            return std::nullopt;
        case MissingTextPolicy::ShowWarning:
            return core::Format("<!-Missing Translation [{0}]-!>", std::string(term));
        case MissingTextPolicy::ShowTerm:
            return std::string(term);
    }
    // Reached only when Policy holds a value outside the cases above.
    return std::nullopt;
}

}  // namespace qzr::shell
