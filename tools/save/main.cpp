// sprout-save: a save file as JSON and back.
//   sprout-save dump FILE        prints the stream's record graph as JSON
//   sprout-save write JSON FILE  writes a save file from such JSON (atomically)
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "cli/Checks.h"
#include "cli/Tool.h"
#include "data/SaveFileFormat.h"
#include "data/SaveFileJson.h"
#include "data/SaveSystem.h"
#include "data/nrbf/Reader.h"
#include "platform/PosixFileSystem.h"

namespace {

// Shared by Fail, Parse, Run and Usage, so messages and exit codes of both subcommands come from
// one object.
const cli::Tool tool("sprout-save");

int Fail(const std::string& message) {
    return tool.BadInput(message);
}

// True only for the Ok outcome; on any other, callers print the text left in error. Both the save
// file and the JSON file are read through here, so both are held to SaveSystem's size limit.
bool ReadBytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    platform::PosixFileSystem files;
    return files.ReadAll(path, data::SaveSystem::kMaxFileBytes, bytes, error) ==
           platform::FileSystem::ReadOutcome::Ok;
}

int Dump(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!ReadBytes(path, bytes, error)) {
        return Fail(error);
    }
    data::nrbf::ReadResult read = data::nrbf::Reader::Read(bytes);
    if (!read.Ok()) {
        return Fail(path + ": not a save file: " + read.error.Describe());
    }
    // Non-ASCII text is written as it stands. The replace handler puts U+FFFD in place of invalid
    // UTF-8, where the default strict handler would throw.
    std::cout << data::SaveFileJson::FromGraph(*read.graph)
                     .dump(2, ' ', false, nlohmann::json::error_handler_t::replace)
              << "\n";
    return 0;
}

int Write(const std::string& jsonPath, const std::string& path) {
    std::vector<std::uint8_t> text;
    std::string error;
    if (!ReadBytes(jsonPath, text, error)) {
        return Fail(error);
    }
    // With exceptions off, a syntax error gives a discarded value, which must be tested before
    // anything reads it.
    nlohmann::ordered_json json = nlohmann::ordered_json::parse(text.begin(), text.end(), nullptr,
                                                                /*allow_exceptions=*/false);
    if (json.is_discarded()) {
        return Fail(jsonPath + ": not valid JSON");
    }
    data::SaveFileJson::Parsed parsed = data::SaveFileJson::ToUserData(json);
    if (!parsed.userData) {
        return Fail(jsonPath + ": " + parsed.error);
    }
    // Reached only once the JSON has parsed and converted, so bad input leaves an existing file at
    // path untouched.
    platform::PosixFileSystem files;
    platform::IoStatus status =
        files.ReplaceFile(path, data::SaveFileFormat::Encode(*parsed.userData));
    if (!status.Ok()) {
        return Fail(status.error);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return tool.Run([&] {
        CLI::App app{"Reads and writes Sprout save files (MS-NRBF) as JSON."};
        // At most one here, so that an unknown flag is named before a missing subcommand.
        app.require_subcommand(0, 1);
        // Bound to FILE of both subcommands. They can share it because at most one subcommand is
        // accepted per run.
        std::string file;
        std::string json;
        CLI::App* dump = app.add_subcommand("dump", "Print the save file's record graph as JSON");
        dump->add_option("FILE", file, "Save file to read")->required();
        CLI::App* write =
            app.add_subcommand("write", "Write a save file from JSON as dump prints it");
        write->add_option("JSON", json, "JSON file to read")->required();
        write->add_option("FILE", file, "Save file to write")->required()->check(cli::OutputFile());
        // A value here means the run ends now with that exit code; an empty result lets it go on
        // to the subcommands.
        if (const auto exitCode = tool.Parse(app, argc, argv)) {
            return *exitCode;
        }
        if (dump->parsed()) {
            return Dump(file);
        }
        if (write->parsed()) {
            return Write(json, file);
        }
        // Reached when neither subcommand was given, which the minimum of 0 above allows.
        return tool.Usage("give a subcommand: dump FILE or write JSON FILE");
    });
}
