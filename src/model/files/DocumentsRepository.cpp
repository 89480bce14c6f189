/*
 * Runs one coroutine per attribute source that downloads files, yields until each is done and
 * passes the contents to that source's link cache. A file that is not available is logged and
 * passed over, while one that arrives but cannot be read ends the load with its exception. The
 * loads reach the members through this, so the destructor stops them first, and _stopping keeps
 * them from announcing a repository that is going away.
 */
#include "model/files/DocumentsRepository.h"

#include <exception>

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/jobs/WorkerRoutine.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "core/text/Format.h"
#include "model/files/ZipUtils.h"
#include "platform/access/RequestPath.h"
#include "shared/spreadsheet/ExcelElement.h"
#include "shared/spreadsheet/ExcelWrapper.h"

namespace qzr::model {

namespace {

// Both signs must be good: status 404 without a message is not available, nor is status 200 with
// one.
bool Available(const platform::IFileDownloader& downloader) {
    const auto error = downloader.ErrorMessage();
    return (!error || error->empty()) && downloader.ResponseCode() < 400;
}

void LogNotAvailable(std::string_view what, const platform::IFileDownloader& downloader) {
    core::Logger().Log(core::Format("DocumentRepository: {0} not available - Status: {1} - {2}", what,
                                    downloader.ResponseCode(), downloader.ErrorMessage().value_or("")));
}

// A missing buffer becomes an empty vector, so the readers need no null test.
std::vector<std::uint8_t> Bytes(const platform::IFileDownloader& downloader) {
    const auto buffer = downloader.Buffer();
    return buffer ? buffer->ToArray() : std::vector<std::uint8_t>();
}

// Logs a file that downloaded but could not be read, and passes the failure on.
[[noreturn]] void FailReading(std::string_view line) {
    core::Logger().LogError(line);
    try {
        // Rethrows the exception being handled to get at its text, so this may only be called from
        // a catch block; elsewhere it would terminate the program. An exception not derived from
        // std::exception leaves from here, without the second log line.
        throw;
    } catch (const std::exception& error) {
        core::Logger().LogError(core::Format("DocumentsRepository: {0}", error.what()));
    }
    throw;
}

}  // namespace

DocumentsRepository::DocumentsRepository(std::shared_ptr<platform::IFileDownloaderFactory> downloaders,
                                         std::shared_ptr<const ModelFilePathProvider> paths,
                                         std::shared_ptr<DocumentLinkCacheManager> caches)
    : _downloaders(std::move(downloaders)), _paths(std::move(paths)), _caches(std::move(caches)) {}

DocumentsRepository::~DocumentsRepository() {
    // Set before the loads are stopped, because destroying a load's frame runs the destructor of
    // its Announce.
    _stopping = true;
    // Handles are not removed when a load ends, so StopRoutine also gets those of finished loads.
    for (const auto handle : _loads) {
        core::ExecutionController::StopRoutine(handle);
    }
    core::InstanceLocator::UnregisterInstance<DocumentsRepository>(this);
}

void DocumentsRepository::Start() {
    // Registered before the loads start, so that the repository can be located by the time either
    // one announces it.
    core::InstanceLocator::RegisterInstance<DocumentsRepository>(this, false);
    _loads.push_back(core::ExecutionController::StartRoutine(Load(AttributeSource::Default)));
    _loads.push_back(core::ExecutionController::StartRoutine(Load(AttributeSource::SorviPid)));
}

void DocumentsRepository::LogFileStatus(const platform::IFileDownloader& downloader) {
    const auto path = downloader.Path();
    core::Logger().Log(core::Format("DocumentRepository: Parsing {0} - Status: {1}",
                                    path ? path->Url : downloader.Url(), downloader.ResponseCode()));
}

std::shared_ptr<platform::IFileDownloader> DocumentsRepository::Download(const platform::RequestPath& path) {
    auto downloader = _downloaders->Create();
    downloader->Init(std::make_shared<platform::RequestPath>(path));
    return downloader;
}

core::Routine DocumentsRepository::Load(AttributeSource source) {
    // Comes before Announce is constructed, so a refused source notifies nobody.
    if (source != AttributeSource::Default && source != AttributeSource::SorviPid) {
        throw base::ArgumentOutOfRangeError("source");
    }
    // The observer hears of the repository however the load ends.
    struct Announce {
        DocumentsRepository* Repository;
        ~Announce() {
            // Runs on a normal end and on an exception alike. The two loads of Start each notify,
            // so observers can hear of the same repository twice.
            if (!Repository->_stopping) {
                core::InitializationObserver::Notify<DocumentsRepository>(Repository);
            }
        }
    } announce{this};

    auto& cache = (*_caches)[source];
    // Captures nothing, so the cache may call it after this load has ended.
    const auto loaded = [](LinkLoaderResult result) { core::Logger().Log(result.ToString()); };
    const bool pid = source == AttributeSource::SorviPid;

    if (!pid) {
        auto downloader = Download(_paths->GetDefaultLinksMappingFile());
        while (!downloader->IsDone()) {
            // The raw pointer stays good while the routine is suspended, because the downloader's
            // owner is a local of the coroutine frame. The loop tests again after each resumption.
            co_yield core::WaitUntil{[w = downloader.get()] { return w->IsDone(); }};
        }
        if (Available(*downloader)) {
            LogFileStatus(*downloader);
            // A large plant's mapping is read on a worker and laid onto the elements a slice a frame.
            try {
                const auto bytes = Bytes(*downloader);
                LinkMapping mapping;
                // The worker uses bytes and mapping by reference; both live in the suspended frame
                // and must stay there until the worker is done.
                co_yield core::OnWorker([&] { mapping = ZipUtils::Extract<LinkMapping>(bytes); });
                // The whole mapping is laid before the first sheet is requested.
                co_yield cache.AddLinksInSteps(std::move(mapping));
            } catch (...) {
                // Does not return, so an unreadable mapping also keeps the sheets from being
                // loaded; a mapping that is merely not available does not.
                FailReading("Error while loading document mapping file");
            }
        } else {
            core::Logger().Log(
                core::Format("DocumentRepository: Document mapping file not available - Status: {0} - {1}",
                             downloader->ResponseCode(), downloader->ErrorMessage().value_or("")));
        }
    }

    struct Sheet {
        platform::RequestPath Path;
        const char* Kind;
    };
    // The order is the preference: if XLS answers 404 and XLSX answers 200, the XLSX sheet is used
    // and the text file is not requested.
    const Sheet sheets[] = {
        {pid ? _paths->GetSorviPidDefaultLinksExcelFile() : _paths->GetDefaultLinksExcelFile(), "XLS"},
        {pid ? _paths->GetSorviPidDefaultLinksExcelFileXlsx() : _paths->GetDefaultLinksExcelFileXlsx(),
         "XLSX"},
        {pid ? _paths->GetSorviPidDefaultLinksFile() : _paths->GetDefaultLinksFile(), "TXT"},
    };
    for (const auto& sheet : sheets) {
        auto downloader = Download(sheet.Path);
        while (!downloader->IsDone()) {
            co_yield core::WaitUntil{[w = downloader.get()] { return w->IsDone(); }};
        }
        const std::string kind = sheet.Kind;
        if (!Available(*downloader)) {
            LogNotAvailable(kind + "-File", *downloader);
            continue;
        }
        LogFileStatus(*downloader);
        try {
            if (kind == "TXT") {
                // Passes false for clear, since the cache may already hold the links of the
                // mapping file.
                cache.ParseFileContent(downloader->Text(), false, LinkSource::ModelLinks, loaded);
            } else {
                const auto bytes = Bytes(*downloader);
                const auto workbook = kind == "XLS" ? shared::ExcelWrapper::OpenXls(bytes)
                                                    : shared::ExcelWrapper::OpenXlsx(bytes);
                // The sheet is parsed during the call, so the workbook can go at the end of this
                // block while the conditions are still being evaluated.
                cache.ParseFileContent(*workbook, false, LinkSource::ModelLinks, loaded);
            }
        } catch (...) {
            // An unreadable sheet ends the load; the next format is tried only when a sheet is not
            // available.
            FailReading("Error while loading Document " + kind + "-File");
        }
        break;
    }
}

}  // namespace qzr::model
