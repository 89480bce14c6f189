/*
 * Shows a caption on one line or two, depending on the width the button is given. The size hints
 * are computed from the stored caption and not from the text on display, so switching between the
 * two forms does not alter the hints and cannot set the layout swinging.
 */
#include "shell/ui/TwoLineButton.h"

#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "shell/ui/TermBinding.h"

namespace qzr::shell {

TwoLineButton::TwoLineButton(std::function<std::string()> caption, QWidget* parent)
    : QPushButton(parent), _source(std::move(caption)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    BindTerms(this, [this] {
        _caption = QString::fromStdString(_source());
        updateGeometry();
        Arrange();
    });
}

QSize TwoLineButton::sizeHint() const {
    return SizeFor(_caption);
}

QSize TwoLineButton::minimumSizeHint() const {
    const QSize one = SizeFor(_caption);
    const QSize two = SizeFor(BrokenInTwo(_caption));
    // The width needs only the broken form, while the height has room for either form.
    return {two.width(), std::max(one.height(), two.height())};
}

void TwoLineButton::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    Arrange();
}

// "Show all hidden parts" has 21 characters, so its middle is 10; of the spaces at 4, 8 and 15 the
// one at 8 is nearest. On a tie the earlier space wins.
QString BrokenInTwo(const QString& caption) {
    const int middle = static_cast<int>(caption.size()) / 2;
    int best = -1;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char(' ') && (best < 0 || std::abs(i - middle) < std::abs(best - middle))) {
            best = i;
        }
    }
    if (best < 0) {
        return caption;
    }
    QString broken = caption;
    broken[best] = QLatin1Char('\n');
    return broken;
}

QSize TwoLineButton::SizeFor(const QString& text) const {
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = text;
    const QSize content = fontMetrics().size(Qt::TextShowMnemonic, text);
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, content, this);
}

void TwoLineButton::Arrange() {
    const QString shown = width() >= SizeFor(_caption).width() ? _caption : BrokenInTwo(_caption);
    // Setting a text asks for a new layout, so an unchanged one is left alone during resizing.
    if (text() != shown) {
        setText(shown);
    }
    setToolTip(_caption);
}

}  // namespace qzr::shell
