#pragma once

// The language list the user picks the language of the texts from: the table's enabled languages, each
// by its own name ("Deutsch", whatever language is in force), without "Debug", with the current language
// shown. A pick makes the language current and
// marks it as the user's choice, so configurations loaded later in the run do not change it.

#include <QComboBox>

#include <string>

namespace qzr::shell {

// A language of the table by its own name, as the language lists show it: the name the table gives it
// when its own is not known.
QString LanguageOwnName(const std::string& language);

class SetLanguageDropdown : public QComboBox {
public:
    explicit SetLanguageDropdown(QWidget* parent = nullptr);

    // Rebuilds the rows and shows the current language's row, the first row when it is not among them.
    // Never counts as the user's choice. Runs each time the list is shown and after a change of language.
    void Refresh();

    void OnLanguageSelected(const std::string& language);
    // For a list bound by its index: a negative index is taken as the first row; the row's language
    // becomes current without marking it as the user's choice.
    void OnValueChanged(int index);

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace qzr::shell
