/*
 * Implements the spdlog-backed logger and the process-wide logger slot. Logger and SetLogger share
 * one pointer behind a mutex, and that pointer starts as a default logger built on first use.
 */
#include "core/logging/IDebugLogger.h"

#include <atomic>
#include <mutex>
#include <vector>

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace qzr::core {

struct SpdlogDebugLogger::Impl {
    std::shared_ptr<spdlog::logger> logger;
};

SpdlogDebugLogger::SpdlogDebugLogger(const std::string& logFile) : _impl(std::make_unique<Impl>()) {
    std::vector<spdlog::sink_ptr> sinks;
    sinks.push_back(std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    if (!logFile.empty()) {
        // The true flag truncates, so each construction with this path starts the file empty.
        sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(logFile, true));
    }
    _impl->logger = std::make_shared<spdlog::logger>("qzr", sinks.begin(), sinks.end());
    // spdlog's default level is info, which would drop debug lines.
    _impl->logger->set_level(spdlog::level::debug);
    // Less severe lines may stay buffered until a warning, an error or the destructor flushes
    // them.
    _impl->logger->flush_on(spdlog::level::warn);
    _impl->logger->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
}

SpdlogDebugLogger::~SpdlogDebugLogger() {
    if (_impl && _impl->logger) {
        _impl->logger->flush();
    }
}

void SpdlogDebugLogger::Write(LogLevel level, std::string_view text) {
    switch (level) {
        // The text is passed as an argument, so braces inside it are not read as format fields.
        case LogLevel::Debug: _impl->logger->debug("{}", text); break;
        case LogLevel::Info: _impl->logger->info("{}", text); break;
        case LogLevel::Warning: _impl->logger->warn("{}", text); break;
        case LogLevel::Error: _impl->logger->error("{}", text); break;
    }
}

namespace {
std::mutex gLoggerMutex;
std::shared_ptr<IDebugLogger>& Current() {
    static std::shared_ptr<IDebugLogger> logger = std::make_shared<SpdlogDebugLogger>();
    return logger;
}
}  // namespace

// The lock covers only the lookup; the reference is good while somebody still owns that logger.
IDebugLogger& Logger() {
    std::lock_guard lock(gLoggerMutex);
    return *Current();
}

std::shared_ptr<IDebugLogger> SetLogger(std::shared_ptr<IDebugLogger> logger) {
    std::lock_guard lock(gLoggerMutex);
    // Null installs a fresh default, which keeps Logger able to dereference.
    if (!logger) {
        logger = std::make_shared<SpdlogDebugLogger>();
    }
    return std::exchange(Current(), std::move(logger));
}

}  // namespace qzr::core
