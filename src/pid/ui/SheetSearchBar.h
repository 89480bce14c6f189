#pragma once

// The search bar of the sheets and PDFs, over the top right corner of the view while a sheet's or a PDF's
// tab is shown: its button opens and closes the search of the shown sheet's or PDF's texts; the input
// searches when its editing ends (Return or leaving it), the arrows step to the previous and next hit, and
// the count shows which hit is focused. A PDF is searched beside the frames (PdfSearchPanel); each PDF keeps
// its own search text.

#include <QWidget>

#include <string>

#include "engine/scene/Ref.h"
#include "pid/ui/PdfSearchPanel.h"
#include "pid/ui/PdfSearchPanelInitializer.h"
#include "pid/ui/PidWindowServices.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace qzr::pid {

class PdfDrawingView;
class SorviPidSearchPanel;

class SheetSearchBar final : public QWidget {
    Q_OBJECT
public:
    // Searches the sheets of the viewer of `services` and the PDFs of its PDF viewer; shown while the tab
    // bar of `services` shows a sheet or a PDF is shown.
    SheetSearchBar(QWidget* view, PidWindowServices services);
    ~SheetSearchBar() override;

    QToolButton* SearchButton() const { return _toggle; }
    QLineEdit* Input() const { return _input; }
    QToolButton* NextButton() const { return _next; }
    QToolButton* PreviousButton() const { return _previous; }
    QLabel* TotalResultText() const { return _total; }
    // The search itself (made with the first sheet), or null.
    SorviPidSearchPanel* Search() const { return _search.Get(); }

    // Follows the search and the tab bar: called after every frame of the view.
    void Refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SorviPidSearchPanel* EnsureSearch();
    void Place();
    // What the bar shows of the search it drives now.
    struct Shown {
        bool Open = false;
        std::string Total;
        float TotalAlpha = 0.0F;
        float ValidatorAlpha = 0.0F;
        bool HasResult = false;
    };
    Shown ShownSheet();
    Shown ShownPdf(PdfDrawingView& pdf);
    bool ASheetIsShown() const;
    // The PDF whose tab is shown, or null.
    PdfDrawingView* ShownPdfView() const;

    PidWindowServices _services;

    QToolButton* _toggle;
    QWidget* _content;
    QLineEdit* _input;
    QToolButton* _previous;
    QToolButton* _next;
    QLabel* _total;
    engine::Ref<SorviPidSearchPanel> _search;
    bool _pdfOpen = false;
    // The search of the shown PDF, bound to the input while a PDF is shown.
    PdfSearchPanel _pdfSearch{_services.Documents};
    // Binds it to the PDF of the shown tab once after each change of tab.
    PdfSearchPanelInitializer _pdfSearchInitializer{_pdfSearch, _input};
};

}  // namespace qzr::pid
