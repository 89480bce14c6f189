#pragma once

// The signalling side's log: a fan-out to the loggers registered with it, in registration order, and the
// two kinds of logger it has (the console and a file that keeps its previous content aside). Texts given
// here never hold a token or a secret.

#include <chrono>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

namespace qzr::remote::signalling {

class ISignalingLogger {
public:
    virtual ~ISignalingLogger() = default;
    virtual void Debug(const std::string& message) = 0;
    virtual void Warning(const std::string& message) = 0;
    virtual void Error(const std::string& message) = 0;
};

// "HH:mm:ss message" in local time.
std::string FormatLogLine(std::string_view message);
std::string FormatLogLine(std::string_view message, std::chrono::system_clock::time_point now);

// The prefixes of the three levels: two blanks, " ! ", "!! ".
inline constexpr std::string_view DebugPrefix = "  ";
inline constexpr std::string_view WarningPrefix = " ! ";
inline constexpr std::string_view ErrorPrefix = "!! ";

// Calls every registered logger in turn. The list is filled at start-up, before logging begins; without a
// logger a message goes nowhere. A logger that fails passes its error on, and those after it miss that line.
class SignalingLog {
public:
    void AddInstance(std::shared_ptr<ISignalingLogger> logger);
    void Debug(const std::string& message) const;
    void Warning(const std::string& message) const;
    void Error(const std::string& message) const;

private:
    std::vector<std::shared_ptr<ISignalingLogger>> _loggers;
};

// Writes "<prefix>HH:mm:ss message" lines to the standard output.
class SignalingConsoleLogger final : public ISignalingLogger {
public:
    void Debug(const std::string& message) override;
    void Warning(const std::string& message) override;
    void Error(const std::string& message) override;
};

// Appends "<prefix>HH:mm:ss message" lines to a file, opened and closed for each line; one writer at a
// time, and a line that waits longer than 2 s for its turn is dropped.
class SignalingFileLogger final : public ISignalingLogger {
public:
    // Moves an existing file at `path` aside to "previous." + its file name in the same folder (replacing
    // an older one), then starts the file anew with the line "HH:mm:ss Starting file logger". Null when
    // that line cannot be written (logged through `log` as "Cannot write to file <path> <cause>"); a file
    // that cannot be moved aside raises the file system's error.
    static std::shared_ptr<SignalingFileLogger> Create(const std::string& path, const SignalingLog& log);
    // The name the previous file gets: "previous." before the file name, in the same folder.
    static std::string PreviousPath(const std::string& path);

    void Debug(const std::string& message) override;
    void Warning(const std::string& message) override;
    void Error(const std::string& message) override;
    // Appends one line; raises std::runtime_error naming the file when it cannot be written.
    void WriteLine(const std::string& line);

    explicit SignalingFileLogger(std::string path) : _path(std::move(path)) {}

private:
    std::string _path;
    std::shared_timed_mutex _lock;
};

// Hands messages on to the program's log: debug as information, warnings and errors as such.
class ApplicationSignalingLogger final : public ISignalingLogger {
public:
    void Debug(const std::string& message) override;
    void Warning(const std::string& message) override;
    void Error(const std::string& message) override;
};

}  // namespace qzr::remote::signalling
