#include "model/files/OctreeTableReader.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <typeinfo>

#include "base/Errors.h"
#include "model/files/ModelObjectReader.h"

namespace qzr::model {

namespace SM = SerializationModel;
using streaming::NodeType;

namespace {

// A run ends after this many objects or bytes, whichever comes first.
constexpr std::size_t RunObjects = ModelInfoDeserializer::SizingObjects;
constexpr std::size_t RunBytes = 1u << 20;
// The object bytes on their way at once, beyond the run being filled: a file of a few very large objects
// (one may take up to ModelInfoDeserializer::MaxFieldLength) holds no more than a single pass would.
constexpr std::size_t BytesOnTheirWay = 8 * RunBytes;

[[noreturn]] void Corrupt(const std::string& message) {
    throw base::FormatError("Octree file: " + message);
}

void AddChecked(std::int64_t& total, std::int64_t amount, std::int64_t limit, const char* what) {
    total += amount;
    if (total > limit) {
        Corrupt("more than " + std::to_string(limit) + " " + what);
    }
}

// The file's bounds are scene coordinates already: only the precision changes.
math::types::Bounds ToSceneBounds(const SM::BoundsD& bounds) {
    return math::types::Bounds(
        math::types::Vector3(static_cast<float>(bounds.Min.X + bounds.Size.X / 2),
                             static_cast<float>(bounds.Min.Y + bounds.Size.Y / 2),
                             static_cast<float>(bounds.Min.Z + bounds.Size.Z / 2)),
        math::types::Vector3(static_cast<float>(bounds.Size.X), static_cast<float>(bounds.Size.Y),
                             static_cast<float>(bounds.Size.Z)));
}

// The error being handled, said where in the content it arose.
std::exception_ptr Located(std::uint64_t position) {
    try {
        ModelInfoDeserializer::RethrowLocated(position);
    } catch (...) {
        return std::current_exception();
    }
}

// The rows of a run of objects, counted from the run's start: an element's first part is a row of the
// run's parts, a part's first level a row of the run's levels.
struct RunRows {
    std::vector<elements::ElementData> Elements;
    std::vector<streaming::PartInfoData> Parts;
    std::vector<streaming::PartLodInfo> Levels;
    std::int64_t Lod0Triangles = 0;
    std::int32_t MaxProceduralLevels = 0;

    void Clear() {
        Elements.clear();
        Parts.clear();
        Levels.clear();
        Lod0Triangles = 0;
        MaxProceduralLevels = 0;
    }
};

// Makes an object's rows, with the checks the tables need of it.
class RowMaker {
public:
    RowMaker(const SM::ProjectInfo* projectInfo, const OctreeTableReader::Limits& limits)
        : _projectInfo(projectInfo), _limits(limits) {}

    void Add(const SM::ObjectInfo& object, std::int64_t index, RunRows& rows) {
        if (index >= _limits.Objects) {
            Corrupt("more than " + std::to_string(_limits.Objects) + " objects");
        }
        if (static_cast<std::int64_t>(object.Parts.size()) > _limits.Parts) {
            Corrupt("more than " + std::to_string(_limits.Parts) + " parts");
        }
        const auto objectIndex = static_cast<std::int32_t>(index);
        const elements::ElementIdentifier element(objectIndex, elements::ElementSource::ThreeD);
        const auto count = static_cast<std::int32_t>(object.Parts.size());
        const auto firstPart = static_cast<std::int32_t>(rows.Parts.size());
        rows.Parts.resize(static_cast<std::size_t>(firstPart + count));
        if (count > 1) {
            _seen.assign(static_cast<std::size_t>(count), false);
        }
        for (const auto& part : object.Parts) {
            if (part->Id < 0 || part->Id >= count) {
                Corrupt("object " + std::to_string(objectIndex) + " has a part " + std::to_string(part->Id) +
                        " outside 0 to " + std::to_string(count - 1));
            }
            if (count > 1) {
                if (_seen[static_cast<std::size_t>(part->Id)]) {
                    Corrupt("object " + std::to_string(objectIndex) + " has part " +
                            std::to_string(part->Id) + " twice");
                }
                _seen[static_cast<std::size_t>(part->Id)] = true;
            }
            const SM::BasePartInfo& record = *part;
            const bool isMesh = typeid(record) == typeid(SM::MeshPartInfo);
            const auto levelsOfPart = static_cast<std::int32_t>(
                isMesh ? static_cast<const SM::MeshPartInfo&>(record).LodInfos.size()
                       : static_cast<const SM::ProceduralPartInfo&>(record).LodInfos.size());
            if (levelsOfPart > _limits.LevelsPerPart) {
                Corrupt("a part has " + std::to_string(levelsOfPart) + " levels of detail, at most " +
                        std::to_string(_limits.LevelsPerPart) + " are supported");
            }
            const auto& color = part->DefaultColor;
            streaming::PartInfoData row;
            row.PartIdentifier = streaming::PartIdentifier(element, part->Id);
            row.Bounds = ToSceneBounds(part->Bounds);
            row.Aspect = part->Aspect;
            row.DefaultColor = math::types::Color32(color.R, color.G, color.B, color.Alpha);
            row.LodInfoStartIndex = static_cast<std::int32_t>(rows.Levels.size());
            if (isMesh) {
                const auto& mesh = static_cast<const SM::MeshPartInfo&>(record);
                row.NodeType = NodeType::Mesh;
                if (!mesh.LodInfos.empty()) {
                    rows.Lod0Triangles += mesh.LodInfos.front().TrianglesCount;
                }
                for (const auto& level : mesh.LodInfos) {
                    rows.Levels.emplace_back(level.TrianglesCount, level.NodeId);
                }
                row.MaxLod = static_cast<std::int8_t>(mesh.LodInfos.size() - 1);
            } else {
                const auto& procedural = static_cast<const SM::ProceduralPartInfo&>(record);
                row.NodeType = NodeType::Procedural;
                if (!procedural.LodInfos.empty()) {
                    rows.Lod0Triangles += procedural.LodInfos.front().TrianglesCount;
                }
                for (const auto& level : procedural.LodInfos) {
                    rows.Levels.emplace_back(level.TrianglesCount, procedural.NodeId);
                }
                row.MaxLod = static_cast<std::int8_t>(procedural.LodInfos.size() - 1);
                rows.MaxProceduralLevels = std::max(rows.MaxProceduralLevels, levelsOfPart);
            }
            rows.Parts[static_cast<std::size_t>(firstPart + part->Id)] = row;
        }
        rows.Elements.emplace_back(object.Uid, firstPart, count, Separator(object, objectIndex));
    }

private:
    char16_t Separator(const SM::ObjectInfo& object, std::int32_t objectIndex) const {
        if (_projectInfo == nullptr) {
            return u'/';
        }
        const auto& sessions = _projectInfo->Sessions;
        if (object.SessionIndex >= 0 && object.SessionIndex < static_cast<std::int32_t>(sessions.size())) {
            return sessions[static_cast<std::size_t>(object.SessionIndex)].PathSeparator;
        }
        // A package without sessions leaves every object at session 0.
        if (!(sessions.empty() && object.SessionIndex == 0)) {
            Corrupt("object " + std::to_string(objectIndex) + " names session " +
                    std::to_string(object.SessionIndex) + " of " + std::to_string(sessions.size()));
        }
        return u'/';
    }

    const SM::ProjectInfo* _projectInfo;
    OctreeTableReader::Limits _limits;
    std::vector<bool> _seen;  // the part ids of the object being read
};

// A run of objects on its way from the file to the tables: their bytes, then their rows.
struct Run {
    std::int64_t FirstObject = 0;
    std::vector<char> Bytes;
    std::vector<std::uint32_t> Ends;       // where each object's bytes end
    std::vector<std::uint64_t> Positions;  // where each object ends in the content, for errors
    // The share of the content that the first objects took, told at the end of this run.
    std::optional<double> Share;
    RunRows Rows;
    std::exception_ptr Error;
    bool Read = false;

    void Reset(std::int64_t firstObject) {
        FirstObject = firstObject;
        // A run that held a very large object gives its room back.
        if (Bytes.capacity() > 2 * RunBytes) {
            std::vector<char>().swap(Bytes);
        }
        Bytes.clear();
        Ends.clear();
        Positions.clear();
        // Once made, a run's lists take an object without allocating.
        Ends.reserve(RunObjects);
        Positions.reserve(RunObjects);
        Share.reset();
        Rows.Clear();
        Error = nullptr;
        Read = false;
    }
};

// What a reading thread keeps from one run to the next.
struct ReaderState {
    ReaderState(const SM::ProjectInfo* projectInfo, const OctreeTableReader::Limits& limits)
        : Maker(projectInfo, limits) {}

    ModelObjectReader Objects;
    RowMaker Maker;
};

// Thrown through the file's walk when a run has failed: the walk stops, nothing after the fault counts.
struct Stopped {};

class Pipeline {
public:
    Pipeline(const SM::ProjectInfo* projectInfo, const OctreeTableReader::Limits& limits, unsigned readers,
             OctreeTables& tables)
        : _projectInfo(projectInfo), _limits(limits), _readers(readers), _tables(tables) {
        // Enough runs that the readers never wait for a free one while the walk cuts the next.
        _runs.resize(readers == 0 ? 1 : 2 * static_cast<std::size_t>(readers) + 2);
        for (auto& run : _runs) {
            run = std::make_unique<Run>();
        }
    }

    void Go(shared::Stream& stream) {
        std::exception_ptr walkFailed;
        {
            // Joined at the end of this block, before the runs they read go; a reader that cannot be
            // started leaves its share to the others and, without any, to this thread.
            std::vector<std::jthread> threads;
            try {
                for (unsigned i = 0; i < _readers; ++i) {
                    threads.emplace_back([this] { ReadOnThread(); });
                }
            } catch (const std::system_error&) {
            }
            _threads = threads.size();
            _callerState = std::make_unique<ReaderState>(_projectInfo, _limits);
            try {
                Walk(stream);
            } catch (const Stopped&) {
            } catch (...) {
                walkFailed = std::current_exception();
            }
            {
                const std::scoped_lock lock(_lock);
                _walked = true;
            }
            _work.notify_all();
            ReadRuns(*_callerState, false);
        }
        if (_failure) {
            std::rethrow_exception(_failure);
        }
        if (walkFailed) {
            std::rethrow_exception(walkFailed);
        }
    }

private:
    Run& RunAt(std::size_t sequence) { return *_runs[sequence % _runs.size()]; }

    void Walk(shared::Stream& stream) {
        std::int64_t objects = 0;
        Run* current = nullptr;
        try {
            ModelInfoDeserializer::DeserializeRecords(
                stream,
                [&](std::string_view bytes, std::uint64_t end) {
                    if (current == nullptr) {
                        current = &Free(objects);
                    }
                    current->Bytes.insert(current->Bytes.end(), bytes.begin(), bytes.end());
                    current->Ends.push_back(static_cast<std::uint32_t>(current->Bytes.size()));
                    current->Positions.push_back(end);
                    ++objects;
                    // The run that ends with the first objects waits for their share (told next).
                    if ((current->Ends.size() >= RunObjects || current->Bytes.size() >= RunBytes) &&
                        objects != static_cast<std::int64_t>(ModelInfoDeserializer::SizingObjects)) {
                        Submit(*current);
                        current = nullptr;
                    }
                },
                _tables.Translation, _tables.ViewBounds, _tables.Aspects, _tables.RasterSizes,
                [&](double share) {
                    if (current != nullptr) {
                        current->Share = share;
                        Submit(*current);
                        current = nullptr;
                    }
                });
        } catch (const Stopped&) {
            throw;
        } catch (...) {
            // The objects before the fault come first, as they stand in the file.
            if (current != nullptr) {
                Submit(*current);
            }
            throw;
        }
        if (current != nullptr) {
            Submit(*current);
        }
    }

    // The run to fill next, once the tables have taken the one that was there.
    Run& Free(std::int64_t firstObject) {
        std::unique_lock lock(_lock);
        _free.wait(lock, [this] {
            return _stopped || (_submitted - _merged < _runs.size() &&
                                (_bytesOnTheirWay < BytesOnTheirWay || _submitted == _merged));
        });
        if (_stopped) {
            throw Stopped{};
        }
        Run& run = RunAt(_submitted);
        lock.unlock();
        run.Reset(firstObject);
        return run;
    }

    void Submit(Run& run) {
        {
            const std::scoped_lock lock(_lock);
            _bytesOnTheirWay += run.Bytes.size();
            ++_submitted;
        }
        _work.notify_one();
        if (_threads == 0) {
            ReadRuns(*_callerState, false);
        }
    }

    void ReadOnThread() {
        try {
            ReaderState state(_projectInfo, _limits);
            ReadRuns(state, true);
        } catch (...) {
            // Only memory can fail here: the load fails with it.
            const std::scoped_lock lock(_lock);
            if (!_failure) {
                _failure = std::current_exception();
            }
            _stopped = true;
            _work.notify_all();
            _free.notify_all();
        }
    }

    // Reads the runs there are to read; until the walk's end, waiting for the next, when told to.
    void ReadRuns(ReaderState& state, bool untilWalked) {
        std::unique_lock lock(_lock);
        for (;;) {
            if (untilWalked) {
                _work.wait(lock, [this] { return _stopped || _walked || _taken < _submitted; });
            }
            if (_stopped || _taken == _submitted) {
                return;
            }
            Run& run = RunAt(_taken++);
            lock.unlock();
            Read(run, state);
            lock.lock();
            run.Read = true;
            Merge(lock);
        }
    }

    static void Read(Run& run, ReaderState& state) {
        std::size_t begin = 0;
        for (std::size_t i = 0; i < run.Ends.size(); ++i) {
            try {
                const std::string_view bytes(run.Bytes.data() + begin, run.Ends[i] - begin);
                state.Maker.Add(state.Objects.Read(bytes), run.FirstObject + static_cast<std::int64_t>(i),
                                run.Rows);
            } catch (...) {
                run.Error = Located(run.Positions[i]);
                return;
            }
            begin = run.Ends[i];
        }
    }

    // Adds the runs that are read to the tables, in their order; one thread at a time does so, and
    // hands it over to whichever reads the next run the tables wait for.
    void Merge(std::unique_lock<std::mutex>& lock) {
        if (_merging) {
            return;
        }
        _merging = true;
        while (!_stopped && _merged < _submitted && RunAt(_merged).Read) {
            Run& run = RunAt(_merged);
            lock.unlock();
            std::exception_ptr failure = run.Error;
            if (!failure) {
                try {
                    Join(run);
                } catch (...) {
                    failure = Located(run.Positions.empty() ? 0 : run.Positions.back());
                }
            }
            lock.lock();
            if (failure) {
                _failure = failure;
                _stopped = true;
                _work.notify_all();
                _free.notify_all();
                break;
            }
            run.Read = false;
            _bytesOnTheirWay -= run.Bytes.size();
            ++_merged;
            _free.notify_one();
        }
        _merging = false;
    }

    void Join(Run& run) {
        RunRows& rows = run.Rows;
        AddChecked(_partCount, static_cast<std::int64_t>(rows.Parts.size()), _limits.Parts, "parts");
        AddChecked(_levelCount, static_cast<std::int64_t>(rows.Levels.size()),
                   _limits.Parts * _limits.LevelsPerPart, "levels of detail");
        const auto partsBase = static_cast<std::int32_t>(_tables.Parts.size());
        const auto levelsBase = static_cast<std::int32_t>(_tables.Levels.size());
        for (auto element : rows.Elements) {
            element.PartsStartIndex += partsBase;
            _tables.Elements.push_back(element);
        }
        for (auto part : rows.Parts) {
            part.LodInfoStartIndex += levelsBase;
            _tables.Parts.push_back(part);
        }
        for (const auto& level : rows.Levels) {
            _tables.Levels.Add(level);
        }
        _tables.Lod0Triangles += rows.Lod0Triangles;
        _tables.MaxProceduralLevels = std::max(_tables.MaxProceduralLevels, rows.MaxProceduralLevels);
        if (run.Share) {
            Reserve(*run.Share);
        }
    }

    // A sixteenth more than the first objects promise, within the limits of the tables; a file whose
    // later objects are smaller lets them grow from there.
    void Reserve(double shareRead) {
        if (!(shareRead > 0.0 && shareRead <= 1.0)) {
            return;
        }
        const auto expected = [shareRead](std::size_t sofar, std::int64_t limit) {
            const double rows = static_cast<double>(sofar) / shareRead * 1.0625 + 1024.0;
            return static_cast<std::size_t>(std::min(rows, static_cast<double>(limit)));
        };
        try {
            _tables.Elements.reserve(expected(_tables.Elements.size(), _limits.Objects));
            _tables.Parts.reserve(expected(_tables.Parts.size(), _limits.Parts));
            _tables.Levels.Reserve(expected(_tables.Levels.size(), _limits.Parts * _limits.LevelsPerPart));
        } catch (const std::bad_alloc&) {
            // The tables grow as they are filled instead.
        }
    }

    const SM::ProjectInfo* _projectInfo;
    OctreeTableReader::Limits _limits;
    unsigned _readers;
    OctreeTables& _tables;
    std::vector<std::unique_ptr<Run>> _runs;
    // The reading threads there are, set before the walk; the calling thread's own reader.
    std::size_t _threads = 0;
    std::unique_ptr<ReaderState> _callerState;

    std::mutex _lock;
    std::condition_variable _work;  // a run to read, the walk's end or a failure
    std::condition_variable _free;  // a run the tables took, or a failure
    std::size_t _submitted = 0;
    std::size_t _taken = 0;
    std::size_t _merged = 0;
    std::size_t _bytesOnTheirWay = 0;  // of the runs submitted and not merged
    bool _walked = false;
    bool _merging = false;
    bool _stopped = false;
    std::exception_ptr _failure;

    // Only the thread that merges touches these.
    std::int64_t _partCount = 0;
    std::int64_t _levelCount = 0;
};

}  // namespace

OctreeTables OctreeTableReader::Read(shared::Stream& stream, const SM::ProjectInfo* projectInfo,
                                     const Limits& limits, unsigned readers) {
    OctreeTables tables;
    Pipeline(projectInfo, limits, readers, tables).Go(stream);
    return tables;
}

}  // namespace qzr::model
