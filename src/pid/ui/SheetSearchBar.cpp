/*
 * Drives two searches through one input, one pair of arrows and one count: the sheets' search
 * panel and the PDF search. Whether a PDF is shown decides at each click, end of editing and
 * refresh which of them is meant. The handlers only change the state of a search; `Refresh` then
 * gathers it into a `Shown` value and applies that to the widgets. `Refresh` has to be called
 * regularly, because changes of tab and results are noticed only there.
 */
#include "pid/ui/SheetSearchBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <utility>

#include "engine/scene/SceneObject.h"
#include "pid/controller/PDFController.h"
#include "pid/controller/PdfDrawingView.h"
#include "pid/controller/SorviPidSeams.h"
#include "pid/controller/SorviPidSearchPanel.h"
#include "shell/Texts.h"
#include "shell/ui/TermBinding.h"

namespace qzr::pid {

namespace {

QString Term(const char* key) {
    return QString::fromStdString(shell::Localize(key));
}

}  // namespace

bool SheetSearchBar::ASheetIsShown() const {
    const ISorviPidTabBar* tabs = _services.TabBarOrNull();
    return tabs != nullptr && tabs->ActiveTab().IsSorviPid;
}

PdfDrawingView* SheetSearchBar::ShownPdfView() const {
    const PDFController* pdfs = _services.DocumentsOrNull();
    return pdfs != nullptr ? pdfs->GetPdfViewer() : nullptr;
}

// The order of the members matters: the PDF search is built from `_services` and its initializer
// from `_input`, so both must be declared before them.
SheetSearchBar::SheetSearchBar(QWidget* view, PidWindowServices services)
    : QWidget(view),
      _services(std::move(services)),
      _toggle(new QToolButton(this)),
      _content(new QWidget(this)),
      _input(new QLineEdit(_content)),
      _previous(new QToolButton(_content)),
      _next(new QToolButton(_content)),
      _total(new QLabel(_content)) {
    setObjectName("SheetSearchBar");
    setAutoFillBackground(true);
    _toggle->setObjectName("SheetSearchButton");
    _toggle->setCheckable(true);
    _input->setObjectName("SheetSearchInput");
    _input->setClearButtonEnabled(true);
    _previous->setObjectName("SheetSearchPrevious");
    _previous->setArrowType(Qt::UpArrow);
    _next->setObjectName("SheetSearchNext");
    _next->setArrowType(Qt::DownArrow);
    // The texts follow a change of language.
    shell::BindTerms(this, [this] {
        _toggle->setText(Term("App/SheetSearch/TXT_Search"));
        _toggle->setToolTip(Term("App/SheetSearch/TT_Search"));
        _input->setPlaceholderText(Term("App/SheetSearch/TXT_Placeholder"));
        _previous->setToolTip(Term("App/SheetSearch/TT_Previous"));
        _next->setToolTip(Term("App/SheetSearch/TT_Next"));
    });
    _total->setObjectName("SheetSearchTotal");
    // Room for four digits on each side keeps the arrows from shifting as the count changes.
    _total->setMinimumWidth(_total->fontMetrics().horizontalAdvance("0000 of 0000"));
    auto* content = new QHBoxLayout(_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->addWidget(_input);
    content->addWidget(_total);
    content->addWidget(_previous);
    content->addWidget(_next);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(_content);
    layout->addWidget(_toggle);
    _content->hide();

    // A sheet's search keeps its open state in its panel, while for PDFs `_pdfOpen` is the one
    // flag shared by them all.
    connect(_toggle, &QToolButton::clicked, this, [this] {
        if (ShownPdfView() != nullptr) {
            _pdfOpen = !_pdfOpen;
            if (_pdfOpen) {
                // The input is still hidden at the first opening; Qt gives it the focus once
                // `Refresh` shows it.
                _input->setFocus(Qt::OtherFocusReason);
            }
        } else if (SorviPidSearchPanel* search = EnsureSearch()) {
            search->Toggle();
            if (search->IsOpen()) {
                _input->setFocus(Qt::OtherFocusReason);
            }
        }
        Refresh();
    });
    connect(_input, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (SorviPidSearchPanel* search = Search()) {
            search->SetInputText(text.toStdString());
        }
    });
    connect(_input, &QLineEdit::editingFinished, this, [this] {
        if (ShownPdfView() != nullptr) {
            // Editing can also finish because closing hides the input and takes its focus.
            // `_pdfOpen` is already false by then, so closing starts no search.
            if (_pdfOpen) {
                _pdfSearch.OnInputFieldEndEdit();
            }
        } else if (SorviPidSearchPanel* search = Search()) {
            // Handed over again before the search, so the result does not depend on an earlier
            // change signal having arrived.
            search->SetInputText(_input->text().toStdString());
            search->OnInputFieldEndEdit();
        }
        Refresh();
    });
    // The arrows do not refresh the bar themselves; the count follows at the next `Refresh`.
    connect(_next, &QToolButton::clicked, this, [this] {
        if (PdfDrawingView* pdf = ShownPdfView()) {
            pdf->JumpToNextSearchHit();
        } else if (SorviPidSearchPanel* search = Search()) {
            search->OnNextButton();
        }
    });
    connect(_previous, &QToolButton::clicked, this, [this] {
        if (PdfDrawingView* pdf = ShownPdfView()) {
            pdf->JumpToPreviousSearchHit();
        } else if (SorviPidSearchPanel* search = Search()) {
            search->OnPreviousButton();
        }
    });
    view->installEventFilter(this);
    hide();
}

SheetSearchBar::~SheetSearchBar() = default;

// Makes the search panel at the first click that needs it; the other callers use `Search` and
// accept null.
SorviPidSearchPanel* SheetSearchBar::EnsureSearch() {
    if (!_search) {
        engine::SceneObject* object = engine::SceneObject::Create("SorviPidSearchPanel");
        _search = object->AddComponent<SorviPidSearchPanel>();
        _search->SetViewer(_services.Viewer);
        // Changes of text reach only a panel that exists, so a new one is given the input's
        // present text.
        _search->SetInputText(_input->text().toStdString());
    }
    return _search.Get();
}

SheetSearchBar::Shown SheetSearchBar::ShownSheet() {
    Shown shown;
    SorviPidSearchPanel* search = Search();
    shown.Open = search != nullptr && search->IsOpen();
    // The other fields keep their defaults while the search is closed, as `Refresh` reads them
    // only when it is open.
    if (shown.Open) {
        shown.Total = search->TotalResultText(shell::Localize("App/SheetSearch/TXT_Of"));
        shown.TotalAlpha = search->TotalResultAlpha();
        shown.ValidatorAlpha = search->ValidatorAlpha();
        shown.HasResult = search->HasSearchResult();
    }
    return shown;
}

SheetSearchBar::Shown SheetSearchBar::ShownPdf(PdfDrawingView& pdf) {
    // Another PDF's tab: the input shows that PDF's own search.
    _pdfSearchInitializer.Init(&pdf);
    Shown shown;
    shown.Open = _pdfOpen;
    // Returning here leaves `HasResult` false and the tint at zero, so the arrows are off while a
    // search runs.
    if (_pdfSearch.Searching()) {
        shown.Total = shell::Localize("App/SheetSearch/TXT_Searching");
        shown.TotalAlpha = 1.0F;
        return shown;
    }
    const std::int32_t hits = pdf.SearchHits();
    const std::string of = shell::Localize("App/SheetSearch/TXT_Of");
    // The current hit counts from zero: hit 0 of 12 reads "1 of 12". Without hits the text is "0
    // of 0", whatever the current hit is.
    shown.Total = hits == 0
                      ? "0 " + of + " 0"
                      : std::to_string(pdf.CurrentSearchHit() + 1) + " " + of + " " + std::to_string(hits);
    // True only while the input still holds the text last searched. After "V-10" gave 3 hits,
    // typing "V-101" makes it false: the count turns transparent until the new text is confirmed,
    // but the arrows still step through the 3 hits.
    const bool searched =
        !_input->text().trimmed().isEmpty() &&
        pdf.CurrentSearchText().value_or(std::string()) == _input->text().trimmed().toStdString();
    shown.TotalAlpha = searched ? 1.0F : 0.0F;
    shown.ValidatorAlpha = searched && hits == 0 ? SorviPidSearchPanel::NoHitValidatorAlpha : 0.0F;
    shown.HasResult = hits > 0;
    return shown;
}

void SheetSearchBar::Refresh() {
    PdfDrawingView* pdf = ShownPdfView();
    // Reached when no PDF is shown: the input goes back to the sheets' text, or to blank without a
    // panel. Signals are blocked so that the text is not handed back to the panel it came from.
    if (pdf == nullptr && _pdfSearchInitializer.Init(nullptr)) {
        const QSignalBlocker quiet(_input);
        _input->setText(QString::fromStdString(Search() != nullptr ? Search()->InputText() : std::string()));
    }
    const Shown shown = pdf != nullptr ? ShownPdf(*pdf) : ShownSheet();
    // A sheet search that is still open keeps the bar visible even when the active tab is not a
    // sheet's.
    setVisible(pdf != nullptr || ASheetIsShown() || shown.Open);
    // The click has already flipped the button; this sets it to the real state, and does not emit
    // `clicked` again.
    _toggle->setChecked(shown.Open);
    _content->setVisible(shown.Open);
    if (shown.Open) {
        _total->setText(QString::fromStdString(shown.Total));
        // The count shows only for a text; a text without hits tints the input.
        QPalette palette = _total->palette();
        QColor ink = palette.color(QPalette::WindowText);
        ink.setAlphaF(shown.TotalAlpha);
        palette.setColor(QPalette::WindowText, ink);
        _total->setPalette(palette);
        const QString style = shown.ValidatorAlpha > 0.0F
                                  ? QString("QLineEdit { background-color: rgba(255, 0, 0, %1); }")
                                        .arg(static_cast<int>(shown.ValidatorAlpha * 255.0F))
                                  : QString();
        // Setting a style sheet makes Qt restyle the widget, so it is done only on a change and
        // not at every frame.
        if (_input->styleSheet() != style) {
            _input->setStyleSheet(style);
        }
        _previous->setEnabled(shown.HasResult);
        _next->setEnabled(shown.HasResult);
    }
    // The size must be settled first, because `Place` works from the bar's width.
    adjustSize();
    Place();
}

void SheetSearchBar::Place() {
    if (QWidget* view = parentWidget()) {
        // In a view 640 wide, a bar of 200 starts at 432, leaving 8 at the right. If the bar is
        // wider than the view, it starts at 0 and is cut off at the right.
        move(std::max(0, view->width() - width() - 8), 8);
        raise();
    }
}

bool SheetSearchBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        Place();
    }
    // The resize is only observed; the view still receives it.
    return QWidget::eventFilter(watched, event);
}

}  // namespace qzr::pid
