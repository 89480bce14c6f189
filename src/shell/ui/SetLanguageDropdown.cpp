/*
 * Fills a combo box with the table's languages and passes picks to TranslationManager. Refresh
 * rebuilds the rows when the box is shown or its bound terms are refreshed, and each row carries
 * the table's name as data because its label may differ. OnLanguageSelected also records the
 * user's choice; OnValueChanged only switches the language.
 */
#include "shell/ui/SetLanguageDropdown.h"

#include <QSignalBlocker>

#include <optional>

#include "base/Ascii.h"
#include "shell/localization/TranslationManager.h"
#include "shell/ui/TermBinding.h"

namespace qzr::shell {

QString LanguageOwnName(const std::string& language) {
    const std::optional<std::string> code = TranslationManager::GetLanguageCode(language);
    // An optional without a value equals no literal, so a language without a code falls through to
    // its table name.
    if (code == "de") {
        return QStringLiteral("Deutsch");
    }
    if (code == "en") {
        return QStringLiteral("English");
    }
    return QString::fromStdString(language);
}

SetLanguageDropdown::SetLanguageDropdown(QWidget* parent) : QComboBox(parent) {
    setObjectName("LanguageList");
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Only a pick by the user selects: `activated` is not raised when the code sets the row.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index >= 0) {
            OnLanguageSelected(itemData(index).toString().toStdString());
        }
    });
    BindTerms(this, [this] { Refresh(); });
}

void SetLanguageDropdown::Refresh() {
    // Keeps the rebuild from raising index signals, which a listener could take for a change of
    // language.
    const QSignalBlocker blocker(this);
    const std::string current = TranslationManager::CurrentLanguage();
    if (TranslationManager::Sources().empty()) {
        TranslationManager::UpdateSources();
    }
    clear();
    int shown = -1;
    for (const std::string& language : TranslationManager::GetAllLanguages(true)) {
        if (base::Ascii::EqualsIgnoreCase(language, TranslationManager::Debug)) {
            continue;
        }
        if (language == current) {
            // Before addItem, count() is the index the new row will get.
            shown = count();
        }
        addItem(LanguageOwnName(language), QString::fromStdString(language));
    }
    // No rows give -1; a current language that is not listed leaves `shown` at -1, which max
    // raises to row 0.
    setCurrentIndex(count() == 0 ? -1 : std::max(shown, 0));
}

void SetLanguageDropdown::OnLanguageSelected(const std::string& language) {
    TranslationManager::SetCurrentLanguage(language);
    TranslationManager::SetIsLanguageSetByUser(true);
}

void SetLanguageDropdown::OnValueChanged(int index) {
    if (count() == 0) {
        return;
    }
    if (index < 0) {
        const QSignalBlocker blocker(this);
        setCurrentIndex(0);
        index = 0;
    }
    TranslationManager::SetCurrentLanguage(itemData(index).toString().toStdString());
}

void SetLanguageDropdown::showEvent(QShowEvent* event) {
    Refresh();
    QComboBox::showEvent(event);
}

}  // namespace qzr::shell
