#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace qzr::core {

enum class LogLevel { Debug, Info, Warning, Error };

// The debug logger service: every component writes its log lines through it.
class IDebugLogger {
public:
    virtual ~IDebugLogger() = default;
    virtual void Write(LogLevel level, std::string_view text) = 0;

    void Log(std::string_view text) { Write(LogLevel::Info, text); }
    void LogDebug(std::string_view text) { Write(LogLevel::Debug, text); }
    void LogWarning(std::string_view text) { Write(LogLevel::Warning, text); }
    void LogError(std::string_view text) { Write(LogLevel::Error, text); }
};

// Writes to standard error and, when a file is given, to that file (spdlog underneath).
class SpdlogDebugLogger final : public IDebugLogger {
public:
    explicit SpdlogDebugLogger(const std::string& logFile = {});
    ~SpdlogDebugLogger() override;
    void Write(LogLevel level, std::string_view text) override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

// The process-wide logger that code without a service locator at hand writes through.
// It is never null: before anything is installed it is a SpdlogDebugLogger on standard error.
IDebugLogger& Logger();

// Installs a logger and returns the previous one (tests install capturing loggers).
std::shared_ptr<IDebugLogger> SetLogger(std::shared_ptr<IDebugLogger> logger);

}  // namespace qzr::core
