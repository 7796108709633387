#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace songgen {

// A developer's look at a rendered song as a player hears it (decoded from the file): loudness
// (LUFS, ungated), peak and RMS level, clipped samples, DC offset, the jump across the loop point,
// stereo correlation and how the energy spreads over five frequency bands. One line per file on
// `out`; returns an empty string or why the file could not be read.
[[nodiscard]] std::string ReportAudio(const std::filesystem::path& path, std::FILE* out);
void PrintReportHeader(std::FILE* out);

}  // namespace songgen
