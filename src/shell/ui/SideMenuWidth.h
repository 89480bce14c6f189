#pragma once

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLayout>
#include <QObject>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <vector>

#include "shell/ui/TwoLineButton.h"

namespace qzr::shell::menu {

// The side menu scrolls only up and down: it is at least 150 pixels wide and as wide as its widest
// command button's caption with the margins around it, in every mode and group, shown or not, so that
// it follows a change of language or font but not the opening of a group or a sheet. A button's caption
// wider than `LongCaption` average characters takes a second line instead of widening the menu further,
// and the menu is then as wide as the longer of its two lines; a check box's caption stays whole on one.
class SideMenuWidth : public QObject {
public:
    static constexpr int LongCaption = 28;

    SideMenuWidth(QScrollArea* scroll, QWidget* side) : QObject(scroll), _scroll(scroll), _side(side) {
        side->installEventFilter(this);
        Update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == _side && event->type() == QEvent::LayoutRequest) {
            Update();
        }
        return false;
    }

private:
    // One button's caption on one line and on two, each with the margins of the layouts around it. A
    // check box's caption stays on one line: it has no button to break.
    struct CaptionWidths {
        QToolButton* Button;
        QString Line;
        int One;
        int Two;
    };

    int Margins(const QWidget* button) const {
        int margins = 0;
        for (const QWidget* w = button->parentWidget(); w != nullptr; w = w->parentWidget()) {
            if (const QLayout* layout = w->layout()) {
                const QMargins around = layout->contentsMargins();
                margins += around.left() + around.right();
            }
            if (w == _side) {
                break;
            }
        }
        return margins;
    }

    std::vector<CaptionWidths> Captions() const {
        std::vector<CaptionWidths> captions;
        for (QToolButton* button : _side->findChildren<QToolButton*>()) {
            const int margins = Margins(button);
            const QFontMetrics metrics = button->fontMetrics();
            const QString shown = button->text();
            const QString line = QString(shown).replace(QLatin1Char('\n'), QLatin1Char(' '));
            // The button's own frame and padding around its text.
            const int frame = button->sizeHint().width() - metrics.size(Qt::TextShowMnemonic, shown).width();
            const auto width = [&](const QString& text) {
                return margins + frame + metrics.size(Qt::TextShowMnemonic, text).width();
            };
            captions.push_back({button, line, width(line), width(BrokenInTwo(line))});
        }
        for (const QCheckBox* box : _side->findChildren<QCheckBox*>()) {
            const int width = Margins(box) + box->sizeHint().width();
            captions.push_back({nullptr, box->text(), width, width});
        }
        return captions;
    }

    void Update() {
        const std::vector<CaptionWidths> captions = Captions();
        const int longest = LongCaption * _side->fontMetrics().averageCharWidth();
        int widest = 150;
        for (const CaptionWidths& caption : captions) {
            widest = std::max(widest, std::min(caption.One, std::max(longest, caption.Two)));
        }
        for (const CaptionWidths& caption : captions) {
            const QString shown = caption.One <= widest ? caption.Line : BrokenInTwo(caption.Line);
            if (caption.Button != nullptr && caption.Button->text() != shown) {
                caption.Button->setText(shown);
            }
        }
        const int width = widest + _scroll->verticalScrollBar()->sizeHint().width();
        if (_scroll->minimumWidth() != width) {
            _scroll->setMinimumWidth(width);
        }
    }

    QScrollArea* _scroll;
    QWidget* _side;
};

}  // namespace qzr::shell::menu
