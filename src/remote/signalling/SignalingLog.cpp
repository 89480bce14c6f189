#include "remote/signalling/SignalingLog.h"

#include <time.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

#include "core/logging/IDebugLogger.h"

namespace qzr::remote::signalling {

std::string FormatLogLine(std::string_view message, std::chrono::system_clock::time_point now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    std::string line(clock);
    line += ' ';
    line += message;
    return line;
}

std::string FormatLogLine(std::string_view message) {
    return FormatLogLine(message, std::chrono::system_clock::now());
}

void SignalingLog::AddInstance(std::shared_ptr<ISignalingLogger> logger) {
    if (logger) {
        _loggers.push_back(std::move(logger));
    }
}

void SignalingLog::Debug(const std::string& message) const {
    for (const auto& logger : _loggers) {
        logger->Debug(message);
    }
}

void SignalingLog::Warning(const std::string& message) const {
    for (const auto& logger : _loggers) {
        logger->Warning(message);
    }
}

void SignalingLog::Error(const std::string& message) const {
    for (const auto& logger : _loggers) {
        logger->Error(message);
    }
}

namespace {

void WriteConsole(std::string_view prefix, const std::string& message) {
    std::string line(prefix);
    line += FormatLogLine(message);
    line += '\n';
    std::cout << line << std::flush;
}

}  // namespace

void SignalingConsoleLogger::Debug(const std::string& message) {
    WriteConsole(DebugPrefix, message);
}
void SignalingConsoleLogger::Warning(const std::string& message) {
    WriteConsole(WarningPrefix, message);
}
void SignalingConsoleLogger::Error(const std::string& message) {
    WriteConsole(ErrorPrefix, message);
}

std::string SignalingFileLogger::PreviousPath(const std::string& path) {
    const std::filesystem::path file(path);
    return (file.parent_path() / ("previous." + file.filename().string())).string();
}

std::shared_ptr<SignalingFileLogger> SignalingFileLogger::Create(const std::string& path,
                                                                 const SignalingLog& log) {
    auto logger = std::make_shared<SignalingFileLogger>(path);
    if (std::filesystem::exists(path)) {
        const std::string previous = PreviousPath(path);
        std::filesystem::remove(previous);
        std::filesystem::rename(path, previous);
    }
    try {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << FormatLogLine("Starting file logger") << '\n';
        file.flush();
        if (!file) {
            throw std::runtime_error("the file cannot be written");
        }
    } catch (const std::exception& error) {
        log.Error("Cannot write to file " + path + " " + error.what());
        return nullptr;
    }
    return logger;
}

void SignalingFileLogger::WriteLine(const std::string& line) {
    std::unique_lock lock(_lock, std::defer_lock);
    if (!lock.try_lock_for(std::chrono::milliseconds(2000))) {
        return;
    }
    std::ofstream file(_path, std::ios::binary | std::ios::app);
    file << line << '\n';
    file.flush();
    if (!file) {
        throw std::runtime_error("Cannot write to the signalling log file " + _path);
    }
}

void SignalingFileLogger::Debug(const std::string& message) {
    WriteLine(std::string(DebugPrefix) + FormatLogLine(message));
}
void SignalingFileLogger::Warning(const std::string& message) {
    WriteLine(std::string(WarningPrefix) + FormatLogLine(message));
}
void SignalingFileLogger::Error(const std::string& message) {
    WriteLine(std::string(ErrorPrefix) + FormatLogLine(message));
}

void ApplicationSignalingLogger::Debug(const std::string& message) {
    core::Logger().Log(message);
}
void ApplicationSignalingLogger::Warning(const std::string& message) {
    core::Logger().LogWarning(message);
}
void ApplicationSignalingLogger::Error(const std::string& message) {
    core::Logger().LogError(message);
}

}  // namespace qzr::remote::signalling
