#pragma once

// Widget texts bound to terms: set at once and again after every change of language, for as long as the
// widget lives. A term is named by its accessor (ScriptLocalization::Area::TXT_Name), so a binding to a
// term the table does not hold does not compile.

#include <functional>
#include <string>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QObject;
class QWidget;

namespace qzr::shell {

using TermAccessor = std::string (*)();

// Runs `apply` now and after every change of language until `owner` is destroyed.
void BindTerms(QObject* owner, std::function<void()> apply);

void BindText(QLabel* label, TermAccessor term);
void BindText(QAbstractButton* button, TermAccessor term);
void BindPlaceholder(QLineEdit* field, TermAccessor term);
void BindToolTip(QWidget* widget, TermAccessor term);
void BindWindowTitle(QWidget* widget, TermAccessor term);

}  // namespace qzr::shell
