/*
 * Records analytics events as JSON, one object per line, in a file in the data directory. The
 * event methods start from Stamped, which gives the time and event name, add their own fields and
 * hand the text to Append. Append opens and closes the file for each event, so no handle is held
 * between calls, and Initialize merely writes an event of its own.
 */
#include "platform/JsonLinesAnalytics.h"

#include <chrono>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/PosixFileSystem.h"

namespace platform {

namespace {

const char* StatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "start";
        case ProgressionStatus::Complete:
            return "complete";
        case ProgressionStatus::Fail:
            return "fail";
    }
    return "start";
}

// The ordered type keeps insertion order, so lines begin with the time, in milliseconds since the
// clock's epoch, and then the event.
nlohmann::ordered_json Stamped(const char* event) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    nlohmann::ordered_json j;
    j["time"] = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    j["event"] = event;
    return j;
}

}  // namespace

// The path is built from _directory because the parameter has been moved from; _directory must
// therefore be declared before _path.
JsonLinesAnalytics::JsonLinesAnalytics(std::string dataDirectory)
    : _directory(std::move(dataDirectory)), _path(_directory + "/" + kFileName) {}

void JsonLinesAnalytics::Initialize() {
    Append(Stamped("initialize").dump());
}

void JsonLinesAnalytics::NewProgressionEvent(ProgressionStatus status, std::string_view name) {
    auto j = Stamped("progression");
    j["status"] = StatusName(status);
    j["name"] = name;
    // An indent of -1 keeps the object on one line, and line breaks inside the name are escaped.
    // With replace, invalid UTF-8 becomes a replacement character, where the default handler would
    // throw.
    Append(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void JsonLinesAnalytics::NewBusinessEventGooglePlay(std::string_view currency, std::int32_t amount,
                                                    std::string_view itemType,
                                                    std::string_view itemId,
                                                    std::string_view cartType,
                                                    std::string_view receipt,
                                                    std::string_view signature) {
    auto j = Stamped("business");
    j["store"] = "google-play";
    j["currency"] = currency;
    j["amount"] = amount;
    j["itemType"] = itemType;
    j["itemId"] = itemId;
    j["cartType"] = cartType;
    j["receipt"] = receipt;
    j["signature"] = signature;
    Append(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void JsonLinesAnalytics::Append(const std::string& line) {
    PosixFileSystem files;
    // If the directory cannot be made or the file cannot be opened, the event is dropped without a
    // report to the caller.
    if (!files.CreateDirectories(_directory).Ok()) {
        return;
    }
    if (FILE* f = std::fopen(_path.c_str(), "a")) {
        std::fputs((line + "\n").c_str(), f);
        std::fclose(f);
    }
}

}  // namespace platform
