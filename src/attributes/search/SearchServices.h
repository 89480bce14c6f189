#pragma once

// What the search managers reach of the open model and the window: the elements, the executor of the
// searches, the package's files and the views that show the hits (the 3D view, the sheets, the PDF
// viewer), and where the user is told why a search text was refused. Each getter gives the service present
// when it is called, none until it is set.

#include <functional>

namespace qzr::core {
class ExecutionController;
}
namespace qzr::model {
class ModelFilePathProvider;
namespace elements {
class MasterElementStorage;
}
}  // namespace qzr::model
namespace qzr::platform {
class IMessageBoxService;
}

namespace qzr::attributes {

class AttributeKeyManager;
class ChangeableAttributeMasterRepositoryManager;
class IDocumentPdfViewer;
class ISorviPidSearchViews;
class IThreeDTabSwitcher;

struct SearchServices {
    template <typename T>
    using Getter = std::function<T*()>;
    template <typename T>
    static Getter<T> None() {
        return [] { return static_cast<T*>(nullptr); };
    }

    Getter<model::elements::MasterElementStorage> Elements = None<model::elements::MasterElementStorage>();
    // The attribute keys and the changeable values of every source, which the searches match.
    Getter<AttributeKeyManager> Keys = None<AttributeKeyManager>();
    Getter<ChangeableAttributeMasterRepositoryManager> ChangeableAttributes =
        None<ChangeableAttributeMasterRepositoryManager>();
    Getter<core::ExecutionController> Executor = None<core::ExecutionController>();
    // Where the package's search indexes are.
    Getter<const model::ModelFilePathProvider> Paths = None<const model::ModelFilePathProvider>();
    // Shows the 3D view for the model's hits.
    Getter<IThreeDTabSwitcher> ThreeDTabs = None<IThreeDTabSwitcher>();
    // Opens the sheets of the P&ID hits and selects them there.
    Getter<ISorviPidSearchViews> SheetViews = None<ISorviPidSearchViews>();
    // Opens the documents and drawings a document search found and searches their text.
    Getter<IDocumentPdfViewer> PdfViewer = None<IDocumentPdfViewer>();
    // Shows why a search text was refused (none: the log does).
    Getter<platform::IMessageBoxService> Boxes = None<platform::IMessageBoxService>();
};

// Shows the user the localised text of `term`, which says why a search text was refused: in a message
// box of `services`, or in the log when there is none.
void ShowSearchRefusal(const SearchServices& services, const char* term);

}  // namespace qzr::attributes
