#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning };

// Where log lines go. The default sink prints warnings to standard error (see SetPrintedLevel).
// Log hands a sink one line at a time, from whichever thread logs.
class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view line) = 0;
};

// The debug log: plain lines at two levels. Nothing in the game reads it back.
class Log {
public:
    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    // printf-style formatting into a fixed buffer, for lines logged while a level plays.
    static void InfoFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void WarningFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Installs a sink (nullptr restores the default) and returns the previous one.
    static LogSink* SetSink(LogSink* sink);
    // The least level the default sink prints: warnings unless asked for more. Info lines are
    // diagnostics, not messages for a player.
    static void SetPrintedLevel(LogLevel least);
};

// Prints lines of at least a level to a stream, a warning marked as one.
class StreamLogSink final : public LogSink {
public:
    explicit StreamLogSink(std::FILE* out, LogLevel least = LogLevel::Warning)
        : _out(out), _least(least) {}
    void Write(LogLevel level, std::string_view line) override;
    void SetLeast(LogLevel least) { _least = least; }

private:
    std::FILE* _out;
    LogLevel _least;
};

// Captures every line while it lives, from any thread; for tests.
class LogCapture final : public LogSink {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void Write(LogLevel level, std::string_view line) override;

    // A copy: another thread may be adding to it.
    [[nodiscard]] std::vector<Line> Lines() const;
    [[nodiscard]] bool Contains(std::string_view text) const;
    [[nodiscard]] bool ContainsWarning(std::string_view text) const;
    [[nodiscard]] int Count(std::string_view text) const;
    // Warnings whose text holds `words` anywhere.
    [[nodiscard]] int WarningsSaying(std::string_view words) const;
    void Clear();

private:
    mutable std::mutex _mutex;
    std::vector<Line> _lines;
    LogSink* _previous = nullptr;
};

// Drops every line; for benchmarks and the simulator.
class NullLogSink final : public LogSink {
public:
    void Write(LogLevel, std::string_view) override {}
};

}  // namespace engine
