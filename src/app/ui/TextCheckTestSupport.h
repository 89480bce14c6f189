#pragma once

// A look at every shown window of the program as the user sees it: each shown button, label, tab, menu entry
// and empty field's hint has the room of its text (or shows it cut with an ellipsis and its whole text as
// the tooltip), no button or label is drawn over another, and in German no shown text is a term's English
// text where the term's German differs.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QToolButton>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/ui/LayoutTestSupport.h"
#include "shell/localization/TranslationManager.h"
#include "shell/ui/StartScreenParts.h"
#include "shell/ui/TooltipManager.h"

namespace qzr::app::test {

// A text as it is compared with the terms: without mnemonic marks, the ellipsis or colon of a caption, a
// unit after a name ("Height (m)") and the spaces around them.
inline QString Plain(QString text) {
    text.replace("&&", "\x01").remove('&').replace('\x01', '&');
    text.remove(QRegularExpression(R"(\s+\((m|mm|cm|ft|in|°)\)$)"));
    text = text.trimmed();
    for (const QString& end : {QString("\u2026"), QString("..."), QString(":")}) {
        if (text.endsWith(end)) {
            text.chop(end.size());
        }
    }
    return text.trimmed();
}

// The English texts of the terms whose German differs, less those that another term keeps in German as
// they are; those go to `same`.
inline std::set<QString> EnglishOnlyTexts(std::set<QString>& same) {
    std::set<QString> english;
    for (const auto& source : shell::TranslationManager::Sources()) {
        std::optional<std::size_t> en;
        std::optional<std::size_t> de;
        for (std::size_t i = 0; i < source->Languages().size(); ++i) {
            const std::string& code = source->Languages()[i].Code;
            en = code.rfind("en", 0) == 0 && !en ? std::optional(i) : en;
            de = code.rfind("de", 0) == 0 && !de ? std::optional(i) : de;
        }
        if (!en || !de) {
            continue;
        }
        for (const std::string& term : source->Terms()) {
            const auto englishText = source->Text(term, *en);
            if (!englishText || englishText->empty()) {
                continue;
            }
            const QString key = Plain(QString::fromStdString(*englishText));
            const auto germanText = source->Text(term, *de);
            // Words of one letter, numbers and signs are the same in every language.
            if (key.size() < 2 || !key.contains(QRegularExpression("[A-Za-z]{2}"))) {
                continue;
            }
            if (germanText && Plain(QString::fromStdString(*germanText)) == key) {
                same.insert(key);
            } else {
                english.insert(key);
            }
        }
    }
    for (const QString& text : same) {
        english.erase(text);
    }
    return english;
}

// The room a tab asks for, as its bar lays it out when there is room.
struct TabRoom : QTabBar {
    using QTabBar::tabSizeHint;
};

// The style options a field draws with.
struct FieldStyle : QLineEdit {
    using QLineEdit::initStyleOption;
};

// What one look at the shown windows found, one line each.
class TextCheck {
public:
    explicit TextCheck(bool german) : _german(german), _english(EnglishOnlyTexts(_same)) {}

    // Every shown window of the program, as the user sees it now.
    void Look(const std::string& road) {
        _roads.push_back(road);
        QApplication::processEvents();
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible()) {
                continue;
            }
            LookIn(*window, road);
            for (const std::string& over : DrawnOverEachOther(*window)) {
                Report(road, "drawn over each other: " + over);
            }
            // A window never grows past its screen (panels beside the view share its height instead).
            if (const QScreen* screen = window->screen();
                screen != nullptr && (window->width() > screen->availableGeometry().width() ||
                                      window->height() > screen->availableGeometry().height())) {
                Report(road, "the window " + window->objectName().toStdString() + " (" +
                                 std::to_string(window->width()) + "x" + std::to_string(window->height()) +
                                 ") is larger than its screen");
            }
        }
    }

    const std::vector<std::string>& Findings() const { return _findings; }
    // The roads looked at, in their order.
    const std::vector<std::string>& Roads() const { return _roads; }

    // Whether `text` counts as English that German shows otherwise.
    bool IsEnglishOnly(const QString& text) const { return _english.count(Plain(text)) > 0; }
    // Whether `text` is a term's text that reads the same in English and German ("Filter").
    bool IsTheSameInBothLanguages(const QString& text) const { return _same.count(Plain(text)) > 0; }

    void Report(const std::string& road, const std::string& what) {
        const std::string line = road + ": " + what;
        if (_seen.insert(line).second) {
            _findings.push_back(line);
        }
    }

private:
    void Cut(const std::string& road, const QWidget& widget, const QString& text, int needed, int room) {
        Report(road, "cut: \"" + text.toStdString() + "\" (" + widget.metaObject()->className() + " " +
                         widget.objectName().toStdString() + ", " + std::to_string(needed) + " px in " +
                         std::to_string(room) + ")");
    }

    void Untranslated(const std::string& road, const QWidget& widget, const QString& text) {
        if (_german && _english.count(Plain(text)) > 0) {
            Report(road, "English: \"" + text.toStdString() + "\" (" + widget.metaObject()->className() +
                             " " + widget.objectName().toStdString() + ")");
        }
    }

    // The tooltip resting the pointer on the widget shows: Qt's, or the program's own.
    static QString TipOf(const QWidget& widget) {
        if (!widget.toolTip().isEmpty()) {
            return widget.toolTip();
        }
        const shell::TooltipTrigger* trigger = shell::TooltipTrigger::Of(&widget);
        return trigger != nullptr ? QString::fromStdString(trigger->ShownText()) : QString();
    }

    // A text cut with an ellipsis shows the whole text as its tooltip: each line shown, less its ellipsis,
    // is part of the tip.
    static bool ElidedWithTip(const QString& shown, const QWidget& widget) {
        const QString ellipsis("\u2026");
        const QString tip = TipOf(widget);
        if (!shown.contains(ellipsis) || tip.isEmpty() || tip == shown) {
            return false;
        }
        for (QString line : shown.split('\n')) {
            if (line.endsWith(ellipsis)) {
                line.chop(ellipsis.size());
            }
            if (!tip.contains(line)) {
                return false;
            }
        }
        return true;
    }

    static int WidestLine(const QFontMetrics& metrics, const QString& text) {
        int widest = 0;
        for (const QString& line : text.split('\n')) {
            widest = std::max(widest, metrics.size(Qt::TextShowMnemonic, line).width());
        }
        return widest;
    }

    void LookIn(QWidget& window, const std::string& road) {
        QList<QWidget*> widgets = window.findChildren<QWidget*>();
        widgets.prepend(&window);
        for (QWidget* widget : widgets) {
            if (!widget->isVisible() || widget->visibleRegion().isEmpty()) {
                continue;
            }
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
                LookAtButton(*button, road);
            } else if (auto* label = qobject_cast<QLabel*>(widget)) {
                LookAtLabel(*label, road);
            } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
                for (int i = 0; i < tabs->count(); ++i) {
                    if (!tabs->isTabVisible(i) || tabs->tabText(i).isEmpty()) {
                        continue;
                    }
                    const int needed = (tabs->*(&TabRoom::tabSizeHint))(i).width();
                    const int room = tabs->tabRect(i).width();
                    if (room < needed && tabs->tabToolTip(i).isEmpty()) {
                        Cut(road, *tabs, tabs->tabText(i), needed, room);
                    }
                    Untranslated(road, *tabs, tabs->tabText(i));
                }
            } else if (auto* menu = qobject_cast<QMenu*>(widget)) {
                for (QAction* action : menu->actions()) {
                    if (!action->isVisible() || action->isSeparator() || action->text().isEmpty()) {
                        continue;
                    }
                    const int needed = menu->fontMetrics().size(Qt::TextShowMnemonic, action->text()).width();
                    const int room = menu->actionGeometry(action).width();
                    if (room < needed) {
                        Cut(road, *menu, action->text(), needed, room);
                    }
                    Untranslated(road, *menu, action->text());
                }
            } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
                Untranslated(road, *combo, combo->currentText());
            } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
                Untranslated(road, *field, field->placeholderText());
                LookAtPlaceholder(*field, road);
            } else if (auto* dock = qobject_cast<QDockWidget*>(widget)) {
                Untranslated(road, *dock, dock->windowTitle());
            }
        }
    }

    void LookAtButton(QAbstractButton& button, const std::string& road) {
        const QString text = button.text();
        if (text.isEmpty()) {
            return;
        }
        Untranslated(road, button, text);
        // A tool button that shows only its icon keeps its caption for the tooltip.
        auto* tool = qobject_cast<QToolButton*>(&button);
        if (ElidedWithTip(text, button) ||
            (tool != nullptr && tool->toolButtonStyle() == Qt::ToolButtonIconOnly &&
             !tool->icon().isNull())) {
            return;
        }
        int needed = WidestLine(button.fontMetrics(), text);
        int room = button.contentsRect().width();
        if (qobject_cast<QCheckBox*>(&button) != nullptr || qobject_cast<QRadioButton*>(&button) != nullptr) {
            // The box or circle goes before the text.
            needed = button.sizeHint().width();
            room = button.width();
        } else if (tool != nullptr && !tool->icon().isNull() &&
                   tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon) {
            needed += tool->iconSize().width();
        } else if (qobject_cast<QPushButton*>(&button) != nullptr && !button.icon().isNull()) {
            needed += button.iconSize().width();
        }
        if (needed > room) {
            Cut(road, button, text, needed, room);
        }
    }

    // The hint an empty field shows, which the field cuts with an ellipsis where it is too narrow.
    void LookAtPlaceholder(QLineEdit& field, const std::string& road) {
        const QString hint = field.placeholderText();
        if (hint.isEmpty() || !field.text().isEmpty()) {
            return;
        }
        QStyleOptionFrame option;
        (field.*(&FieldStyle::initStyleOption))(&option);
        // The field's text area, less the margins the field keeps beside its text.
        const QRect area = field.style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, &field)
                               .marginsRemoved(field.textMargins());
        const int room = area.width() - 2 * 2;
        const int needed = field.fontMetrics().horizontalAdvance(hint);
        if (needed > room && !TipOf(field).contains(hint)) {
            Cut(road, field, hint, needed, room);
        }
    }

    void LookAtLabel(QLabel& label, const std::string& road) {
        QString text = label.text();
        if (text.isEmpty()) {
            return;
        }
        if (Qt::mightBeRichText(text)) {
            text = QTextDocumentFragment::fromHtml(text).toPlainText();
        }
        for (const QString& line : text.split('\n')) {
            Untranslated(road, label, line);
        }
        Untranslated(road, label, text);
        // A label that wraps its words has the room of its lines; a path that shows only its end keeps the
        // whole path as its tooltip.
        if (label.wordWrap() || ElidedWithTip(text, label) ||
            (qobject_cast<shell::DynamicTextWidth*>(&label) != nullptr && TipOf(label) == text)) {
            return;
        }
        int needed = 0;
        for (const QString& line : text.split('\n')) {
            needed = std::max(needed, label.fontMetrics().horizontalAdvance(line));
        }
        const int room = label.contentsRect().width() - 2 * label.margin() - std::max(0, label.indent());
        if (needed > room) {
            Cut(road, label, text, needed, room);
        }
    }

    bool _german;
    std::set<QString> _same;
    std::set<QString> _english;
    std::vector<std::string> _findings;
    std::set<std::string> _seen;
    std::vector<std::string> _roads;
};

}  // namespace qzr::app::test
