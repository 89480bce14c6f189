#pragma once

// The texts of the sketch panel and the sketch tool bars: read from the program's terms and set again after
// every change of language, for as long as their widget or action lives.

#include <QAbstractButton>
#include <QAction>
#include <QString>
#include <QWidget>

#include "shell/Texts.h"
#include "shell/ui/TermBinding.h"

namespace qzr::sketches {

// The text of the term `key` in the current language, its "{0}" replaced by `argument`.
inline QString SketchText(const char* key, const QString& argument = QString()) {
    QString text = QString::fromStdString(shell::Localize(key));
    return argument.isNull() ? text : text.replace(QStringLiteral("{0}"), argument);
}

// The button's or action's text and its tooltip, whose "{0}" is the text.
inline void BindSketchTexts(QAbstractButton* button, const char* textKey, const char* tipKey) {
    shell::BindTerms(button, [button, textKey, tipKey] {
        const QString text = SketchText(textKey);
        button->setText(text);
        button->setToolTip(SketchText(tipKey, text));
    });
}

inline void BindSketchTexts(QAction* action, const char* textKey, const char* tipKey) {
    shell::BindTerms(action, [action, textKey, tipKey] {
        const QString text = SketchText(textKey);
        action->setText(text);
        action->setToolTip(SketchText(tipKey, text));
    });
}

inline void BindSketchTitle(QWidget* widget, const char* key) {
    shell::BindTerms(widget, [widget, key] { widget->setWindowTitle(SketchText(key)); });
}

}  // namespace qzr::sketches
