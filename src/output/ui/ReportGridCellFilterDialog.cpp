/*
 * Shows a small window for one cell of a report grid, from which the grid can be filtered to the
 * cell's value or have that value hidden. Both buttons lead to Append, which passes the column,
 * the value and the choice to the view and closes the window once the view has accepted the
 * filter.
 */
#include "output/ui/ReportGridCellFilterDialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "output/ui/ReportGridView.h"
#include "shell/Texts.h"

namespace qzr::output {

namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

// Returns at once, without waiting for a choice. The dialog deletes itself when closed, so the
// returned pointer must not be used after that.
ReportGridCellFilterDialog* ReportGridCellFilterDialog::Show(const std::string& columnName,
                                                             const std::string& value, ReportGridView* view) {
    auto* dialog = new ReportGridCellFilterDialog(columnName, value, view);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

// The view's window becomes the parent, which destroys the dialog along with it; without a view
// the dialog stands alone.
ReportGridCellFilterDialog::ReportGridCellFilterDialog(const std::string& columnName,
                                                       const std::string& value, ReportGridView* view)
    : QDialog(view != nullptr ? view->window() : nullptr),
      _columnName(columnName),
      _value(value),
      _view(view) {
    setObjectName("ReportGridCellFilterDialog");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Q(columnName));
    auto* layout = new QVBoxLayout(this);
    _header = new QLabel(
        Q(shell::Localize("UIScripts/ReportPanel/Grid/ReportGridCellFilterDialog/TXT_FilterForValue") + ": " +
          value),
        this);
    _header->setObjectName("Header");
    // A label otherwise guesses the format, and a cell value such as "<b>1</b>" would show as a
    // bold 1 instead of its actual text.
    _header->setTextFormat(Qt::PlainText);
    _header->setWordWrap(true);
    layout->addWidget(_header);
    auto* buttons = new QHBoxLayout();
    auto* showOnly = new QPushButton(tr("Show only"), this);
    showOnly->setObjectName("ShowOnlyButton");
    auto* hide = new QPushButton(tr("Hide"), this);
    hide->setObjectName("HideButton");
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName("CloseButton");
    buttons->addWidget(showOnly);
    buttons->addWidget(hide);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    QObject::connect(showOnly, &QPushButton::clicked, this, [this] { ShowOnly(); });
    QObject::connect(hide, &QPushButton::clicked, this, [this] { HideValue(); });
    QObject::connect(close, &QPushButton::clicked, this, [this] { Close(); });
    // Never larger than the screen, however long the value.
    if (const QScreen* screen = view != nullptr ? view->screen() : QGuiApplication::primaryScreen()) {
        setMaximumSize(screen->availableSize());
    }
}

void ReportGridCellFilterDialog::ShowOnly() {
    Append(true);
}

void ReportGridCellFilterDialog::HideValue() {
    Append(false);
}

// Without a view there is nothing to filter, so the dialog just closes. Only an ArgumentError is
// handled here; other exceptions pass on to the caller.
void ReportGridCellFilterDialog::Append(bool showOnly) {
    if (_view == nullptr) {
        Close();
        return;
    }
    try {
        _view->AppendFilter(_columnName, _value, showOnly);
    } catch (const base::ArgumentError& e) {
        // The grid no longer has that column: nothing changes and the dialog stays.
        core::Logger().LogError(e.what());
        return;
    }
    Close();
}

void ReportGridCellFilterDialog::Close() {
    close();
}

}  // namespace qzr::output
