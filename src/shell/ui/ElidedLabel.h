#pragma once

// A one-line label that, narrower than its text, shows the text cut with an ellipsis at its end instead of
// clipping it. `text()` stays the whole text; the label asks only for the room of a few letters, so a
// layout may give it less than its text.

#include <QLabel>
#include <QString>

namespace qzr::shell {

class ElidedLabel final : public QLabel {
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // The text as it is drawn at the label's width now.
    QString ShownText() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace qzr::shell
