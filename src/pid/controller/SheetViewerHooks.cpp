/*
 * Connects the sheet viewer to the sketch, legend, attribute and message code, partly through
 * small adapter classes and partly through callbacks that are built here and run later. Callbacks
 * that depend on the sketches, the colouring or the view loader hold a weak pointer or a lifetime
 * token and test it on each run, so they can outlast those objects. Attribute reads are queued as
 * jobs on the executor and hand their result to a callback. The Follow functions subscribe
 * handlers instead, and FollowAutomaticLabels remembers in static variables what it has already
 * subscribed to.
 */
#include "pid/controller/SheetViewerHooks.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "attributes/keys_and_sets/AttributeLookupGroupLoader.h"
#include "attributes/keys_and_sets/FilteredAttributeLoader.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/state/ModeType.h"
#include "core/text/Utf8.h"
#include "engine/render/Camera.h"
#include "model/files/ModelFilePathProvider.h"
#include "pid/annotate/AutomaticLabeling.h"
#include "pid/controller/SorviPidController.h"
#include "pid/controller/SorviPidTabController.h"
#include "pid/controller/ViewLoadManager.h"
#include "pid/sketch/SketchConfiguration.h"
#include "pid/sketch/SketchEditing.h"
#include "pid/sketch/SorviPidLeaderLine.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidColorController.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidView.h"
#include "trees/TreeManager.h"

namespace qzr::pid {

using model::elements::ElementIdentifier;

SheetEditHighlight::SheetEditHighlight(SorviPidController* controller) : _controller(controller) {}

// A null set and an empty set differ: null means that editing has ended and takes the grey off,
// while an empty set concerns no element and so greys every part of the sheet.
void SheetEditHighlight::Highlight(const std::unordered_set<ElementIdentifier>* associated) {
    SorviPidController* controller = _controller.Get();
    SorviPidView* view = controller != nullptr ? controller->CurrentView() : nullptr;
    // The highlight of linked objects is switched off even when no sheet is in front, which is why
    // this comes before the view is tested.
    if (controller != nullptr) {
        controller->DeactivateHighlightLinkedObjects();
    }
    if (view == nullptr || view->ElementContainer == nullptr) {
        return;
    }
    for (SorviPidHighlighter* part : view->ElementContainer->GetSorviPidHighlighters()) {
        // The flag is set on each part, not only on those to grey, so the grey left from a
        // previously edited row is cleared too. With a set holding only A, part A gets false and
        // part B true; with null both get false.
        part->SetGreyedOut(associated != nullptr && !associated->contains(part->Id()));
    }
    // Colours are applied again only at the end of editing, after the loop has taken the grey off
    // the parts.
    if (associated == nullptr) {
        view->State().ApplyColors();
    }
}

SheetAttributeComments::SheetAttributeComments(SorviPidController* controller, trees::TreeManager* tree)
    : _controller(controller), _tree(tree) {}

void SheetAttributeComments::UpdateComments(const std::unordered_set<ElementIdentifier>& elements,
                                            const std::string& attributeName,
                                            const std::string& attributeValue) {
    auto* controller = _controller.Get();
    auto* tree = _tree;
    // The document root is tested on each call because it is dereferenced below and a tree can be
    // without one.
    if (controller == nullptr || tree == nullptr || tree->DocumentRoot() == nullptr) {
        return;
    }
    for (const auto& element : elements) {
        controller->UpdateComment(*tree->DocumentRoot(), element, attributeName, attributeValue);
    }
}

// The sheet in front is looked up when an item is created, not when this callback is built, so one
// callback serves whichever sheet is shown at that time.
decltype(sketch::SketchItemServices::DescriptorCreated) SketchInEditingAdder(
    std::weak_ptr<sketch::SorviPidSketchController> sketches) {
    return [sketches = std::move(sketches)](const std::shared_ptr<sketch::BaseDescriptor>& descriptor) {
        const auto configs = sketches.lock();
        SorviPidView* view = sketch::SketchItemFactory::CurrentView();
        if (configs == nullptr || view == nullptr) {
            return;
        }
        for (const auto& config : configs->GetSketchConfigs(view->Drawing())) {
            // Returning at the first sketch in editing keeps the item from joining two sketches.
            // When none is being edited, the item is added to no sketch here.
            if (config->IsCurrentlyInEditMode) {
                config->AddDescriptor(descriptor);
                return;
            }
        }
    };
}

void ClearSketchUndoHistory(SorviPidView& view) {
    // A view without a sketch controller has no history to clear and is left as it is.
    if (auto* controller = sketch::SketchController::GetController(&view)) {
        controller->UnReDoManager()->ClearAllChangeset();
    }
}

std::optional<math::types::Vector2> LeaderLineHoverPoint() {
    // The stored position counts only while the preview is in use; without this test a position
    // from an earlier placement could be taken for a current one.
    if (!sketch::SorviPidLeaderLine::IsUsePreviewSketchLeaderLinePosition()) {
        return std::nullopt;
    }
    return sketch::SorviPidLeaderLine::PreviewSketchLeaderLinePosition();
}

decltype(sketch::SketchItemServices::LoadCustomSymbol) SymbolCatalogueReader(
    ViewLoadManager& views, std::shared_ptr<const model::ModelFilePathProvider> paths) {
    // The callback shares ownership of `paths`, which must not be null, but not of the loader: for
    // that it holds a plain pointer and the token that tells whether the loader still lives.
    return [views = &views, alive = views.lifetimeToken(), paths = std::move(paths)](
               const std::string& path, std::shared_ptr<CustomSymbolItem> target,
               std::function<void()> loaded) {
        // With the loader gone the request is dropped, and `loaded` is not called from here.
        if (!alive.expired()) {
            views->OpenPidForCustomSymbol(paths->GetAbsolutePath(path), std::move(loaded), std::move(target));
        }
    };
}

namespace {

// Runs `done` once: with the result, or with none when the job goes without one.
struct Once {
    sketch::SketchItemServices::AttributesFound Done;
    void operator()(std::optional<attributes::AttributeValues> values) {
        if (auto done = std::exchange(Done, nullptr)) {
            done(std::move(values));
        }
    }
    ~Once() { (*this)(std::nullopt); }
};

void LookUpSheetElementAttributes(core::ExecutionController* executor, const ElementIdentifier& element,
                                  bool customAttributes, bool changeableAttributes,
                                  sketch::SketchItemServices::AttributesFound done) {
    auto once = std::make_shared<Once>(Once{std::move(done)});
    if (executor == nullptr) {
        (*once)(std::nullopt);
        return;
    }
    // A job that cannot be queued is logged and answered with none, so the sketch item that asked
    // does not have to handle the exception.
    try {
        executor->EnqueueJob(std::make_shared<attributes::AttributeLookupGroupLoader>(
            [once](attributes::LookupResult result) {
                // Only one element is asked for, so the first entry of the result is that
                // element's. An empty result means that nothing was found for it.
                if (result.empty()) {
                    (*once)(std::nullopt);
                } else {
                    (*once)(std::move(result.begin()->second));
                }
            },
            std::vector<ElementIdentifier>{element}, model::AttributeSource::SorviPid, customAttributes,
            changeableAttributes));
    } catch (const std::exception& e) {
        core::Logger().LogWarning(std::string("The attributes of a sheet element are not read: ") + e.what());
        (*once)(std::nullopt);
    }
}

// Collects the distinct values of one attribute over the elements of the sheet. The identifiers
// are read from the view now, the values later in the job's callback.
void LoadActiveLegendValues(core::ExecutionController* executor, SorviPidView& view, const std::string& name,
                            std::function<void(std::vector<std::string>)> done) {
    // Without an executor or a loaded element container nothing is queued and `done` is not
    // called, so a caller must not count on an answer.
    if (executor == nullptr || view.ElementContainer == nullptr) {
        return;
    }
    // Copied before the job is queued: the callback then works on its own list and does not touch
    // the view, which may be closed by the time the values arrive.
    const auto ids = view.ElementContainer->AllElementIdentifiers();
    executor->EnqueueJob(std::make_shared<attributes::FilteredAttributeLoader>(
        std::vector<std::string>{name}, model::AttributeSource::SorviPid,
        [ids, name, done = std::move(done)](attributes::FilteredAttributes result) {
            std::vector<std::string> active;
            // Walking the identifiers and not the result makes the values come in the order of the
            // sheet's elements. Elements the loader found nothing for are skipped.
            for (const auto& id : ids) {
                const auto element = result.find(id);
                if (element == result.end()) {
                    continue;
                }
                const auto value = element->second.find(name);
                // Missing values and repeats are left out: elements with the values A, B, none and
                // A give A, B. Each value is compared with the whole list so far, which suits
                // attributes with few distinct values.
                if (value != element->second.end() && value->second &&
                    std::find(active.begin(), active.end(), *value->second) == active.end()) {
                    active.push_back(*value->second);
                }
            }
            done(std::move(active));
        },
        true));
}

}  // namespace

// The executor is captured as a plain pointer and has to outlive the returned callback. Null is
// accepted, and the lookups then answer none.
decltype(sketch::SketchItemServices::LookupAttributes) SheetElementAttributeLookup(
    core::ExecutionController* executor) {
    return [executor](const ElementIdentifier& element, bool customAttributes, bool changeableAttributes,
                      sketch::SketchItemServices::AttributesFound done) {
        LookUpSheetElementAttributes(executor, element, customAttributes, changeableAttributes,
                                     std::move(done));
    };
}

// As with the attribute lookup, the executor must outlive the callback. The view is used only
// during the call itself and need not live until the values arrive.
annotate::SorviPidLegendHandlers::ActiveValuesLoader ActiveLegendValuesReader(
    core::ExecutionController* executor) {
    return [executor](SorviPidView& view, const std::string& name,
                      std::function<void(std::vector<std::string>)> done) {
        LoadActiveLegendValues(executor, view, name, std::move(done));
    };
}

// The legend is built anew on each call from the colouring of that moment, so a change of
// attribute shows the next time the legend is asked for.
annotate::SorviPidLegendHandlers::CustomAttributeProvider ColouringLegend(
    std::weak_ptr<SorviPidColorController> colors) {
    return [colors = std::move(colors)]() -> std::optional<annotate::CustomAttributeLegend> {
        const auto colouring = colors.lock();
        // Having no legend is the answer for three cases: the colouring is gone, it is switched
        // off, or no attribute is chosen.
        if (colouring == nullptr || !colouring->IsEnabled() || !colouring->CurrentAttribute()) {
            return std::nullopt;
        }
        const attributes::CustomAttributeDefinition& definition = colouring->CurrentAttribute()->Definition();
        // An attribute without a code list gives no legend at all, while one with an empty list
        // gives a legend with a name and no entries.
        if (!definition.CodeList) {
            return std::nullopt;
        }
        annotate::CustomAttributeLegend legend{core::Utf8::Trim(definition.Name), {}};
        for (const auto& entry : definition.CodeList->Entries) {
            // Empty slots of the code list are skipped and the others keep their order, so three
            // slots with one null give two legend entries.
            if (entry != nullptr) {
                legend.Entries.push_back({entry->Value, entry->Color, true});
            }
        }
        return legend;
    };
}

// May be called repeatedly: a manager that is null or the same as at the last call adds no further
// subscription, so one edit does not update the labels twice. `labels` is captured by reference
// and must outlive both handlers.
void FollowAutomaticLabels(attributes::ChangeableAttributeMasterRepositoryManager* changeable,
                           annotate::SorviPidAutomaticLabelingController& labels) {
    // The attribute services are made anew with every package; the handler goes with them.
    static const void* editedValuesOf = nullptr;
    if (changeable != nullptr && changeable != editedValuesOf) {
        editedValuesOf = changeable;
        (*changeable)[attributes::AttributeSource::SorviPid].AttributeValueChanged.Subscribe(
            [&labels](const std::string& name, const std::optional<std::string>&) {
                // Only the attribute's name is passed on; the edited value that comes with the
                // event is not used here.
                labels.UpdateAutomaticLabel(name);
            });
    }
    // The tab event belongs to the class and not to a package, so it is subscribed to once per
    // program run. The `labels` of the first call therefore stay bound to it.
    static bool subscribed = false;
    if (!subscribed) {
        subscribed = true;
        SorviPidTabController::OnPidChanged().Subscribe([&labels](const PidTab&, const PidTab& requested) {
            // Only a tab that shows a sheet with a drawing updates the status; changing to another
            // kind of tab leaves it as it was.
            if (requested.IsSorviPid && requested.Drawing != nullptr) {
                labels.CheckViewToggleStatus(*requested.Drawing);
            }
        });
    }
}

void FollowSorviPidMode(core::MessageManager& messages, engine::Camera& sheetCamera,
                        core::GuiStateHandler* state) {
    // The handler is registered under the sheet camera's lifetime token because it uses the camera
    // through a plain pointer. The token does not cover `state`, which has to live as long as the
    // handler can run.
    messages.Register<bool>(core::MessageType::SorviPidMode, sheetCamera.lifetimeToken(),
                            [camera = &sheetCamera, state](const bool& on, const core::MessageInfo&) {
                                camera->setEnabled(on);
                                // The camera follows the mode even without a state to record it
                                // in.
                                if (state != nullptr) {
                                    // Switching off sets the default 3D mode, whatever mode was
                                    // set before the sheet was shown; the earlier one is not
                                    // remembered.
                                    state->Set(core::ConfigKey::Mode, on ? core::ModeType::SorviPidMode
                                                                         : core::ModeType::Default3DViewer);
                                }
                            });
}

}  // namespace qzr::pid
