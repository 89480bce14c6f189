/*
 * Registers a maker of loading indicators for as long as the installation object lives, and places
 * and shows what it makes. Create puts the shell's indicator on a new scene object under the
 * caller's owner and hands back a thin wrapper. The wrapper keeps only a Ref, so its calls look
 * the indicator up again each time and do nothing once it is gone.
 */
#include "pid/ui/PdfLoadingIndicator.h"

#include "core/services/InstanceLocator.h"
#include "engine/scene/SceneObject.h"

namespace qzr::pid {

namespace {

class Indicators final : public IPdfLoadingIndicators {
public:
    explicit Indicators(QWidget& view) : _view(&view) {}

    std::shared_ptr<IPdfLoadingIndicator> Create(engine::SceneObject& owner) override {
        // The QPointer turns null when the view is deleted, so a caller that asks after that gets
        // nullptr.
        if (_view == nullptr) {
            return nullptr;
        }
        engine::SceneObject* object = engine::SceneObject::Create("PdfLoadingIndicator", &owner);
        auto* indicator = object->AddComponent<shell::CyclicLoadingIndicator>(_view.data());
        // Starts hidden; SetParentShown(true) brings it up.
        if (indicator->Parent != nullptr) {
            indicator->Parent->hide();
        }
        return std::make_shared<PdfLoadingIndicator>(*indicator);
    }

private:
    QPointer<QWidget> _view;
};

}  // namespace

void PdfLoadingIndicator::SetParentShown(bool shown) {
    shell::CyclicLoadingIndicator* indicator = _indicator.Get();
    if (indicator == nullptr || indicator->Parent == nullptr) {
        return;
    }
    QWidget& parent = *indicator->Parent;
    if (shown) {
        if (const QWidget* over = parent.parentWidget()) {
            // The size must be settled before the move, which centres by it: 100 wide over a view
            // 800 wide gives x = 350.
            parent.adjustSize();
            parent.move((over->width() - parent.width()) / 2, (over->height() - parent.height()) / 2);
        }
        // Siblings created after this widget would otherwise be stacked above it.
        parent.raise();
    }
    parent.setVisible(shown);
}

bool PdfLoadingIndicator::ParentShown() const {
    const shell::CyclicLoadingIndicator* indicator = _indicator.Get();
    return indicator != nullptr && indicator->Parent != nullptr && indicator->Parent->isVisible();
}

void PdfLoadingIndicator::SetIndicatorActive(bool active) {
    if (shell::CyclicLoadingIndicator* indicator = _indicator.Get()) {
        indicator->IndicatorActive = active;
    }
}

PdfLoadingIndicatorInstallation::PdfLoadingIndicatorInstallation(QWidget& view)
    : _indicators(std::make_shared<Indicators>(view)) {
    core::InstanceLocator::RegisterInstance<IPdfLoadingIndicators>(_indicators, true);
    // The window outlives the models it opens.
    core::InstanceLocator::MarkLongLived<IPdfLoadingIndicators>();
}

PdfLoadingIndicatorInstallation::~PdfLoadingIndicatorInstallation() {
    core::InstanceLocator::UnregisterInstance<IPdfLoadingIndicators>(_indicators.get());
}

std::unique_ptr<PdfLoadingIndicatorInstallation> InstallPdfLoadingIndicator(QWidget& view) {
    return std::make_unique<PdfLoadingIndicatorInstallation>(view);
}

}  // namespace qzr::pid
