#pragma once

// The jobs that evaluate the packages of the packages tree and act on the objects they find, one
// evaluation step per frame.

#include <cstdint>
#include <memory>

#include "core/jobs/IExecutable.h"
#include "packages/PackageServices.h"
#include "packages/PackagesTree.h"

namespace qzr::model::elements {
class ElementStorage;
}

namespace qzr::packages {

class AbstractPackageExecutor : public core::IExecutable {
public:
    // It evaluates the packages over the model of `services`.
    AbstractPackageExecutor(std::shared_ptr<PackagesTree> parent, PackageServices services);

    bool IsRunning() const override { return _isRunning; }
    void SetIsRunning(bool value) override { _isRunning = value; }
    bool IsFinished() const override { return _isFinished; }
    void SetIsFinished(bool value) override { _isFinished = value; }
    bool Abort() const override { return _abort; }
    void SetAbort(bool value) override { _abort = value; }
    bool HandlesAbort() const override { return true; }

protected:
    // Evaluates one item: none for every intermediate step, the result last; nothing for a folder.
    base::Generator<std::shared_ptr<PackageDefinitionResult>> Fetch(const BasePackageItem& item) const;
    // The 3D elements of a result's GUIDs; GUIDs of no element are dropped.
    IdSet ToIds(const PackageDefinitionResult* result) const;

    std::shared_ptr<PackagesTree> _parent;
    PackageServices _services;
    model::elements::ElementStorage* _elementStorage = nullptr;

private:
    bool _isRunning = false;
    bool _isFinished = false;
    bool _abort = false;
};

class PackageExecutor final : public AbstractPackageExecutor {
public:
    enum class Mode : std::int32_t { RefreshOnly = 0, Select = 1, Show = 2, Hide = 3, ShowOnly = 4 };

    PackageExecutor(std::shared_ptr<PackagesTree> parent, std::shared_ptr<BasePackageItem> item, Mode mode,
                    PackageServices services);
    core::Routine Execute() override;

private:
    // Each element is a pause: the job's step ends there.
    base::Generator<int> RunPackages();
    base::Generator<int> RunUnassigned();
    base::Generator<int> Recount(IdSet assigned);
    void ApplyOptions(const IdSet& ids) const;
    // Runs one package's conditions to their end (each pause a step of the job), records what it found and
    // adds that to `assigned`, which the caller keeps while it steps through; an abortable count stops as
    // soon as a newer run takes over and then records nothing.
    base::Generator<int> CountPackage(BasePackageItem& item, IdSet& assigned, bool abortable);
    // Gives the "Unassigned" package every element that no other package found.
    void AssignTheRest(BasePackageItem& unassigned, const IdSet& assigned);

    Mode _mode;
    std::shared_ptr<BasePackageItem> _package;
    IdSet _activeIds;
};

class PackageTestingFilter final : public AbstractPackageExecutor {
public:
    enum class Mode : std::int32_t { HighLight = 1, ShowOnly = 2, ShowOnlyWithBackup = 3 };

    PackageTestingFilter(std::shared_ptr<PackagesTree> parent, std::shared_ptr<BasePackageItem> item,
                         Mode mode, PackageServices services);
    core::Routine Execute() override;

private:
    Mode _mode;
    std::shared_ptr<BasePackageItem> _package;
};

}  // namespace qzr::packages
