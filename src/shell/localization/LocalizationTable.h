#pragma once

// The table of localised terms: its languages (name, code, enabled), grouped in language sources, the
// text of every term per language, the policy for a term without text, the current language and the
// notification that follows every change of it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qzr::shell {

// What a lookup gives for a term that has no text in the current language.
enum class MissingTextPolicy {
    Empty,
    // The text of the term in the first language of its source that has one (nothing when no source
    // holds the term).
    Fallback,
    // "<!-Missing Translation [{0}]-!>" with the term key.
    ShowWarning,
    ShowTerm,
};

struct LanguageData {
    std::string Name;
    std::string Code;
    bool Enabled = true;
};

class LanguageSource {
public:
    explicit LanguageSource(std::vector<LanguageData> languages);

    const std::vector<LanguageData>& Languages() const { return _languages; }
    std::optional<std::size_t> IndexOf(std::string_view language) const;

    // One text per language, in the order of Languages(); a shorter list leaves the others missing.
    void SetTerm(std::string key, std::vector<std::string> texts);
    bool HasTerm(std::string_view key) const;
    // The stored text; nothing when the term is not here or has no text in that language.
    std::optional<std::string> Text(std::string_view key, std::size_t language) const;
    std::vector<std::string> Terms() const;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::vector<LanguageData> _languages;
    std::unordered_map<std::string, std::vector<std::string>, Hash, std::equal_to<>> _terms;
};

class LocalizationTable {
public:
    static LocalizationTable& Instance();

    // The sources a reload reads; the program's built-in source unless a test gives others.
    using SourceFactory = std::function<std::vector<std::shared_ptr<LanguageSource>>()>;
    void SetSourceFactory(SourceFactory factory);
    const std::vector<std::shared_ptr<LanguageSource>>& Sources() const { return _sources; }
    void UpdateSources();

    MissingTextPolicy Policy = MissingTextPolicy::Fallback;

    const std::string& CurrentLanguage() const { return _current; }
    // Ignores a name that matches no language and one that is already current; otherwise switches,
    // remembers the language and raises the language-changed notification.
    void SetCurrentLanguage(std::string_view language);
    // Called with the language's name after every switch, so the next run starts with it.
    std::function<void(const std::string&)> RememberLanguage;

    // The start language: `remembered` when the table has it, else the first language matching one of
    // `deviceLanguages` (codes such as "de_DE.UTF-8"), else the first enabled language. Not remembered
    // again and no notification: nothing is on screen yet.
    void ChooseStartLanguage(const std::optional<std::string>& remembered,
                             const std::vector<std::string>& deviceLanguages);

    std::vector<std::string> GetAllLanguages(bool skipDisabled) const;
    std::optional<std::string> GetLanguageCode(std::string_view language) const;
    // Inexact matching compares the language part of the codes ("de-AT", "de_DE.UTF-8" and "de" match).
    std::optional<std::string> GetLanguageFromCode(std::string_view code, bool exactMatch) const;

    // The text of the term in the current language after the missing-text policy; nothing when the
    // policy gives none.
    std::optional<std::string> GetTranslation(std::string_view term) const;
    // True when the current language has a text of its own for the term.
    bool HasOwnText(std::string_view term) const;
    bool HasTerm(std::string_view term) const;

private:
    LocalizationTable();

    std::optional<std::string> MatchLanguage(std::string_view language) const;

    SourceFactory _factory;
    std::vector<std::shared_ptr<LanguageSource>> _sources;
    std::string _current;
};

// The program's built-in source: the languages and texts compiled in, plus the "Debug" language, which
// shows every text in brackets so that a text that does not come from the table stands out.
std::shared_ptr<LanguageSource> BuiltInLanguageSource();

}  // namespace qzr::shell
