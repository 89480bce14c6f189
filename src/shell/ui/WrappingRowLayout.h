#pragma once

#include <QLayout>
#include <QList>

namespace qzr::shell {

// Lays its widgets out left to right at their preferred width and starts a new row when the next one
// would not fit, so that no button is squeezed below its text in a narrow window or a long language.
// A stretch (`AddStretch`) takes the spare width of the row it ends up on, as in a box layout.
class WrappingRowLayout : public QLayout {
public:
    explicit WrappingRowLayout(QWidget* parent = nullptr, int spacing = 2);
    ~WrappingRowLayout() override;

    void AddStretch();
    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the items in `rect` (only measures unless `apply`) and returns the height used.
    int Arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> _items;
};

}  // namespace qzr::shell
