#pragma once

// The turning indicator of the PDF views: a cyclic loading indicator over the 3D view, which each open
// model's PdfViewsController shows from the opening of a one-page PDF until its page is drawn. This is a
// thin class over the shell's indicator, so that the views (which have no widgets) can show and hide it.

#include <QPointer>
#include <QWidget>

#include <memory>

#include "engine/scene/Ref.h"
#include "pid/controller/SorviPidSeams.h"
#include "shell/ui/CyclicLoadingIndicator.h"

namespace qzr::pid {

// The PDF controller's view of a cyclic loading indicator: its object centred over the view it is made
// on and raised above that view's other children while shown.
class PdfLoadingIndicator final : public IPdfLoadingIndicator {
public:
    explicit PdfLoadingIndicator(shell::CyclicLoadingIndicator& indicator) : _indicator(&indicator) {}

    void SetParentShown(bool shown) override;
    bool ParentShown() const override;
    void SetIndicatorActive(bool active) override;
    shell::CyclicLoadingIndicator* Indicator() const { return _indicator.Get(); }

private:
    engine::Ref<shell::CyclicLoadingIndicator> _indicator;
};

// What `InstallPdfLoadingIndicator` registered: the maker of the indicators over one view, withdrawn when
// it goes.
class PdfLoadingIndicatorInstallation {
public:
    explicit PdfLoadingIndicatorInstallation(QWidget& view);
    ~PdfLoadingIndicatorInstallation();
    PdfLoadingIndicatorInstallation(const PdfLoadingIndicatorInstallation&) = delete;
    PdfLoadingIndicatorInstallation& operator=(const PdfLoadingIndicatorInstallation&) = delete;

private:
    std::shared_ptr<IPdfLoadingIndicators> _indicators;
};

// Every open model's PDF views show their indicator over `view`.
std::unique_ptr<PdfLoadingIndicatorInstallation> InstallPdfLoadingIndicator(QWidget& view);

}  // namespace qzr::pid
