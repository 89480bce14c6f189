/*
 * Lets the sketch element storage talk to an open sketch through a narrow interface: the name is
 * read from the view on each call, and requests to open and select are passed straight on to it.
 */
#include "sketches/ui/SketchViewElement.h"

#include "core/messages/Lifetime.h"
#include "sketches/ui/SketchView.h"

namespace qzr::sketches {

namespace {

class SketchViewElement final : public model::elements::ISketchViewElement {
public:
    explicit SketchViewElement(SketchView& view) : _view(view) {}
    core::OwnerToken LifetimeToken() const override { return _lifetime.Token(); }
    std::string DisplayName() const override { return _view.DisplayName; }
    void OpenAndSelect(const std::vector<model::elements::ElementIdentifier>& hits, bool fit) override {
        _view.OpenAndSelect(hits, fit);
    }

private:
    // Not owned: the view has to outlive this element.
    SketchView& _view;
    core::Lifetime _lifetime;
};

}  // namespace

std::unique_ptr<model::elements::ISketchViewElement> MakeSketchViewElement(SketchView& view) {
    return std::make_unique<SketchViewElement>(view);
}

}  // namespace qzr::sketches
