/*
 * Sends log lines to one current sink under a single lock. The static Log calls, formatted or
 * plain, end in the file-local Write, which holds gSinkMutex while the sink runs. SetSink takes
 * the same mutex, so a swap waits for a line in progress. LogCapture installs itself on
 * construction and puts the earlier sink back on destruction, so captures must end in the reverse
 * of the order they began.
 */
#include "engine/core/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {

StreamLogSink gDefaultSink(stderr);
// Any thread may log; lines reach the sink one at a time, and a sink being replaced is not
// written to once SetSink returns.
std::mutex gSinkMutex;
LogSink* gSink = &gDefaultSink;

void Write(LogLevel level, std::string_view line) {
    // The mutex is not recursive and stays held during the sink's Write, so a sink must not log or
    // call SetSink from there.
    std::lock_guard lock(gSinkMutex);
    gSink->Write(level, line);
}

void WriteFormatted(LogLevel level, const char* format, va_list args) {
    char buffer[512];
    int n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    if (n < 0) {
        return;
    }
    // vsnprintf returns the full length even when it cuts the text: a 600-character line gives n =
    // 600, and 511 characters are passed on.
    std::size_t length = static_cast<std::size_t>(n) < sizeof(buffer) ? static_cast<std::size_t>(n)
                                                                      : sizeof(buffer) - 1;
    Write(level, std::string_view(buffer, length));
}

}  // namespace

void Log::Info(std::string_view line) {
    Write(LogLevel::Info, line);
}
void Log::Warning(std::string_view line) {
    Write(LogLevel::Warning, line);
}

void Log::InfoFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteFormatted(LogLevel::Info, format, args);
    va_end(args);
}

void Log::WarningFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteFormatted(LogLevel::Warning, format, args);
    va_end(args);
}

LogSink* Log::SetSink(LogSink* sink) {
    std::lock_guard lock(gSinkMutex);
    LogSink* previous = gSink;
    gSink = sink != nullptr ? sink : &gDefaultSink;
    return previous;
}

void Log::SetPrintedLevel(LogLevel least) {
    std::lock_guard lock(gSinkMutex);
    // Changes the default sink even while another is installed; the lock keeps the level from
    // changing under a line being printed.
    gDefaultSink.SetLeast(least);
}

void StreamLogSink::Write(LogLevel level, std::string_view line) {
    if (static_cast<int>(level) < static_cast<int>(_least)) {
        return;
    }
    if (level == LogLevel::Warning) {
        std::fputs("warning: ", _out);
    }
    std::fwrite(line.data(), 1, line.size(), _out);
    std::fputc('\n', _out);
}

// _previous is declared last, so _mutex and _lines already exist when other threads can first
// reach this sink.
LogCapture::LogCapture() : _previous(Log::SetSink(this)) {}
LogCapture::~LogCapture() {
    Log::SetSink(_previous);
}

void LogCapture::Write(LogLevel level, std::string_view line) {
    std::lock_guard lock(_mutex);
    _lines.push_back({level, std::string(line)});
}

std::vector<LogCapture::Line> LogCapture::Lines() const {
    std::lock_guard lock(_mutex);
    return _lines;
}

void LogCapture::Clear() {
    std::lock_guard lock(_mutex);
    _lines.clear();
}

bool LogCapture::Contains(std::string_view text) const {
    // Takes no lock itself, because Count locks the same non-recursive mutex.
    return Count(text) > 0;
}

bool LogCapture::ContainsWarning(std::string_view text) const {
    std::lock_guard lock(_mutex);
    for (const Line& l : _lines) {
        if (l.level == LogLevel::Warning && l.text == text) {
            return true;
        }
    }
    return false;
}

// Compares whole lines, unlike WarningsSaying, which searches inside them.
int LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(_mutex);
    int n = 0;
    for (const Line& l : _lines) {
        n += l.text == text ? 1 : 0;
    }
    return n;
}

int LogCapture::WarningsSaying(std::string_view words) const {
    std::lock_guard lock(_mutex);
    int n = 0;
    for (const Line& l : _lines) {
        n += l.level == LogLevel::Warning && l.text.find(words) != std::string::npos ? 1 : 0;
    }
    return n;
}

}  // namespace engine
