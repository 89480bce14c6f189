#pragma once

// The attributes' installer: the attribute services of the loaded model per source (changeable values,
// custom attributes, the keys), the model hierarchy tree's values, the selection as the queries read it,
// then, once the octree is read, the stores every attribute file is resolved with, and at last the
// searches of the 3D model and of the P&ID sheets.

#include <functional>
#include <memory>
#include <stdexcept>

#include "attributes/search/QueryServices.h"
#include "core/jobs/Routine.h"
#include "core/services/Registrations.h"

namespace qzr::core {
class ExecutionController;
}
namespace qzr::interaction {
class CameraFittingController;
class Selection;
}  // namespace qzr::interaction
namespace qzr::model {
class ILinkConditionSearch;
class ModelFilePathProvider;
namespace SerializationModel {
struct AttributeStringStore;
struct ObjectGuidStore;
}  // namespace SerializationModel
}  // namespace qzr::model

namespace qzr::attributes {

class AttributeEventManager;
class AttributeKeyManager;
class AttributeTreeRepository;
class ChangeableAttributeMasterRepositoryManager;
class CustomAttributeRepositoryManager;
class DefaultSearchManager;
class ISelectedObjects;
class SearchManagerFactory;
class SorviPidSearchManager;
struct SearchServices;

// The 3D model's attribute keys could not be read; the start-up stops with this.
class AttributeKeysError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct AttributeInstallation {
    // The job executor the services run their reads on; it outlives the installation.
    core::ExecutionController* Executor = nullptr;
    // The 3D view's selection the services were handed.
    interaction::Selection* Selection = nullptr;
    // The 3D view's camera fitting the services were handed (none: they leave the camera where it is).
    interaction::CameraFittingController* Fitting = nullptr;
    std::shared_ptr<ChangeableAttributeMasterRepositoryManager> ChangeableAttributes;
    std::shared_ptr<CustomAttributeRepositoryManager> CustomAttributes;
    std::shared_ptr<AttributeKeyManager> Keys;
    // The value and set events of every source.
    std::shared_ptr<AttributeEventManager> Events;
    std::shared_ptr<ISelectedObjects> SelectedObjects;
    std::shared_ptr<AttributeTreeRepository> Tree;
    // What the multi-search queries read: the keys and selection above, the elements once they are read.
    std::function<QueryServices()> Queries;
    // Once read (LoadAttributeStores).
    std::shared_ptr<model::SerializationModel::ObjectGuidStore> GuidStore;
    std::shared_ptr<model::SerializationModel::AttributeStringStore> StringStore;
    // Once the attributes can be read (InstallSearches).
    std::shared_ptr<model::ILinkConditionSearch> LinkConditions;
    std::shared_ptr<DefaultSearchManager> ModelSearch;
    std::shared_ptr<SorviPidSearchManager> SheetSearch;
    // Makes the search panel's managers, one per result group and search.
    std::shared_ptr<SearchManagerFactory> SearchManagers;
    // Every registration of the steps below, withdrawn newest first; last, so that it goes before the
    // services.
    core::Registrations Registered;

    AttributeInstallation();
    AttributeInstallation(AttributeInstallation&&) noexcept;
    AttributeInstallation& operator=(AttributeInstallation&&) noexcept;
    ~AttributeInstallation();

    // Withdraws every registration; the services go with this object.
    void Uninstall();
};

// Registers the changeable attributes, the custom attributes and the keys (each key repository with the
// custom attributes of its source), the model hierarchy tree's values (it takes the elements when their
// registry comes), the attribute events of every source and the 3D view's `selection` as
// `ISelectedObjects`. The executor and the selection outlive the installation; the services run their
// reads on `executor`, and the searches select their hits in the selection and fit the camera with
// `fitting`.
AttributeInstallation InstallAttributes(core::ExecutionController& executor,
                                        interaction::Selection& selection,
                                        interaction::CameraFittingController* fitting);

// Reads and registers the GUID and string stores that resolve the numbers of every attribute file, sets
// the mappings that find the set or lookup group of a name or an element into `paths`, and gives the
// key repositories of the 3D model and of the P&ID sheets the keys the attribute lists and searches
// offer, sorted as they show them. The attribute files themselves are read when asked for. A store or
// mapping file that cannot be read throws base::IOError naming it; keys of the 3D model that cannot be
// read throw AttributeKeysError (the model cannot be opened without them); the P&ID sheets' keys are
// optional and a package without them keeps an empty list.
core::Routine LoadAttributeStores(AttributeInstallation& attributes, model::ModelFilePathProvider& paths);

// Reads the package's default levels of the model hierarchy tree into the default source's keys.
core::Routine LoadDefaultTreeLevels(AttributeInstallation& attributes);

// What the search managers reach of the open model and the window, found when a search needs it; they
// run their jobs on `executor`, which outlives them.
SearchServices OpenModelSearchServices(core::ExecutionController& executor);

// Registers the document link conditions (run as multi-search queries) and the searches of the 3D model
// and of the P&ID sheets.
void InstallSearches(AttributeInstallation& attributes);

}  // namespace qzr::attributes
