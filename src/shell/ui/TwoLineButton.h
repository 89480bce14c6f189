#pragma once

// A push button whose caption takes a second line when the button is narrower than the caption, so that
// a long caption is shown whole in the side menu instead of widening it or being cut at both ends. The
// whole caption is its tooltip.

#include <QPushButton>
#include <QString>

#include <functional>
#include <string>

namespace qzr::shell {

// `caption` broken onto two lines at the space nearest its middle; a caption without a space as it is.
QString BrokenInTwo(const QString& caption);

class TwoLineButton final : public QPushButton {
public:
    // `caption` gives the caption in the language in force; it is asked again after every change of
    // language.
    TwoLineButton(std::function<std::string()> caption, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    const QString& Caption() const { return _caption; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize SizeFor(const QString& text) const;
    void Arrange();

    std::function<std::string()> _source;
    QString _caption;
};

}  // namespace qzr::shell
