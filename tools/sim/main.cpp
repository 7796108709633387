// sprout-sim: plays one level headless on the real game classes with a bot and prints one JSON
// object of what happened and how the frame loop behaved.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "OnsetFile.h"
#include "Simulation.h"
#include "cli/Checks.h"
#include "cli/Tool.h"

namespace {

// Keys are printed in the order they are assigned here. A median appears only for tap errors and
// CPU times, the two distributions for which RunSimulation asks Summarize to compute one; in the
// others the field is just its default 0.
nlohmann::ordered_json ToJson(const sim::SimResult& r) {
    nlohmann::ordered_json out;
    out["onsets"] = r.onsets;
    out["onsets_reported"] = r.onsetsReported;
    out["notes_spawned"] = r.notesSpawned;
    out["hits"] = r.hits;
    out["failed_hits"] = r.failedHits;
    out["misses"] = r.misses;
    out["gems_spawned"] = r.gemsSpawned;
    out["gems_hit"] = r.gemsHit;
    out["loops"] = r.loops;
    out["band_moves"] = r.bandMoves;
    out["score"] = r.score;
    out["max_combo"] = r.maxCombo;
    // Null tells a level that was not lost from one lost at 0 s, and keeps the key present either
    // way.
    out["lost_at_s"] = r.lostAtSeconds ? nlohmann::ordered_json(*r.lostAtSeconds)
                                       : nlohmann::ordered_json(nullptr);
    out["plant_grown_at_s"] = r.plantGrownAtSeconds ? nlohmann::ordered_json(*r.plantGrownAtSeconds)
                                                    : nlohmann::ordered_json(nullptr);
    out["arrival_error_ms"] = {{"mean", r.arrivalErrorMs.mean},
                               {"p99", r.arrivalErrorMs.p99},
                               {"max", r.arrivalErrorMs.max}};
    out["tap_error_ms"] = {{"median", r.tapErrorMs.median}, {"p99", r.tapErrorMs.p99}};
    out["arrival_error_after_band_move_ms"] = {{"mean", r.arrivalErrorAfterBandMoveMs.mean},
                                               {"p99", r.arrivalErrorAfterBandMoveMs.p99},
                                               {"max", r.arrivalErrorAfterBandMoveMs.max}};
    out["heap_allocs_per_frame"] = {{"mean", r.heapAllocsPerFrame.mean},
                                    {"max", r.heapAllocsPerFrame.max}};
    out["frame_cpu_us"] = {{"median", r.frameCpuUs.median}, {"p99", r.frameCpuUs.p99}};
    out["lay_outs"] = r.layOuts;
    out["resize_frame_heap_allocs_max"] = r.resizeFrameHeapAllocsMax;
    return out;
}

// WxH, each side from 64 to 8192 pixels.
bool ParseSize(const std::string& text, int& width, int& height) {
    // The whole text must match. The limit of five digits keeps stoi from overflowing, as 99999
    // fits an int. The pattern alone would pass 10x10, which the range test below then refuses.
    // Being static, it is compiled once and reused for each size.
    static const std::regex size(R"((\d{2,5})x(\d{2,5}))");
    std::smatch m;
    if (!std::regex_match(text, m, size)) {
        return false;
    }
    const int w = std::stoi(m[1]);
    const int h = std::stoi(m[2]);
    if (w < 64 || h < 64 || w > 8192 || h > 8192) {
        return false;
    }
    // Written only after both sides have passed, so a refused text leaves the caller's values as
    // they were.
    width = w;
    height = h;
    return true;
}

// A finite, non-negative number of seconds.
bool ParseSeconds(const std::string& text, float& seconds) {
    char* end = nullptr;
    // strtof stops at the first character it cannot use, so end must land on the end of the text:
    // 2.5 passes and 10s does not. Empty text needs its own test, because there end already equals
    // the end and the value is 0. A number too large for a float becomes infinity and is refused
    // as not finite.
    const float value = std::strtof(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value) ||
        value < 0.0f) {
        return false;
    }
    seconds = value;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const cli::Tool tool("sprout-sim");
    return tool.Run([&] {
        CLI::App app{
            "Plays one level headless with a bot and prints one JSON object.\n"
            "Give the song's onsets with --onsets FILE, or a metronome with --bpm N --length S."};
        std::string onsetsPath;
        float bpm = 0.0f;
        float length = 0.0f;
        float seconds = 60.0f;
        std::string bot = "perfect";
        std::uint32_t seed = 1;
        // Flags that need no conversion are bound straight to its fields, whose initial values
        // therefore serve as the defaults. The rest go through locals and are copied or converted
        // after parsing.
        sim::SimOptions options;

        auto* onsetsOpt = app.add_option("--onsets", onsetsPath, "onset track file (JSON)");
        auto* bpmOpt = app.add_option("--bpm", bpm, "metronome tempo, beats per minute")
                           ->check(cli::AboveZero(2000.0));
        auto* lengthOpt = app.add_option("--length", length, "song length in seconds")
                              ->check(cli::AboveZero(86400.0));
        app.add_option("--speed", options.speed, "the difficulty's speed multiplier (default 1)")
            ->check(cli::AboveZero(10.0));
        app.add_option("--fps", options.fps, "frames per second (default 60)")
            ->check(cli::AboveZero(2000.0));
        app.add_option("--jitter-ms", options.jitterMs,
                       "each frame lasts 1/fps plus a uniform variation of up to this many ms")
            ->check(cli::Finite(0.0, 1000.0));
        app.add_option("--seconds", seconds, "game seconds to play unless lost first (default 60)")
            ->check(cli::AboveZero(86400.0));
        app.add_option("--bot", bot,
                       "perfect, human, exact (each tap at its note's very moment, between "
                       "frames) or none (default perfect)")
            ->check(CLI::IsMember({"perfect", "human", "exact", "none"}));
        std::string tapTiming = "event";
        app.add_option("--tap-timing", tapTiming,
                       "judge each tap at its touch's time (event) or at the frame's (frame); "
                       "default event")
            ->check(CLI::IsMember({"event", "frame"}));
        std::string hitErrorBar = "off";
        app.add_option("--hit-error-bar", hitErrorBar,
                       "show the HUD's hit-error bar (on) or not (off, the game's default)")
            ->check(CLI::IsMember({"on", "off"}));
        app.add_option("--bot-sigma-ms", options.botSigmaMs,
                       "timing error of the human bot, standard deviation in ms (default 30)")
            ->check(cli::Finite(0.0, 1000.0));
        app.add_option("--seed", seed, "random seed (default 1)");
        std::string windowSize;
        app.add_option("--window-size", windowSize,
                       "the screen's size in pixels, WxH (default "
                       "1080x1920)");
        std::vector<std::string> resizes;
        app.add_option("--resize-at", resizes,
                       "SECONDS:WxH: the screen takes that size at that game time (repeatable)");
        // Parse refuses the two sources together, so the branches below do not have to choose
        // between them. Giving neither is caught there by the last branch.
        onsetsOpt->excludes(bpmOpt);
        if (const auto exitCode = tool.Parse(app, argc, argv)) {
            return *exitCode;
        }

        // IsMember has already refused other words during parsing, so the final branch stands for
        // perfect alone.
        options.bot = bot == "human"   ? boot::LevelBot::Mode::Human
                      : bot == "exact" ? boot::LevelBot::Mode::Exact
                      : bot == "none"  ? boot::LevelBot::Mode::None
                                       : boot::LevelBot::Mode::Perfect;
        options.judgeAtTapTime = tapTiming == "event";
        options.hitErrorBar = hitErrorBar == "on";
        if (onsetsOpt->count() > 0) {
            std::string error;
            auto file = sim::ReadOnsetFile(onsetsPath, error);
            if (!file) {
                return tool.BadInput(error);
            }
            options.onsets = std::move(file->onsets);
            // The flag wins over the length in the file, and the file's over one worked out from
            // the onsets.
            if (lengthOpt->count() > 0) {
                options.lengthSeconds = length;
            } else if (file->lengthSeconds) {
                options.lengthSeconds = *file->lengthSeconds;
            } else {
                // Ends the clip one second after the latest onset. The maximum is searched for
                // because the list need not be sorted: onsets at 1, 7.5 and 3 give 8.5 s, and an
                // empty list gives 1 s.
                float last = 0.0f;
                for (const auto& onset : options.onsets) {
                    last = std::max(last, onset.timestamp);
                }
                options.lengthSeconds = last + 1.0f;
            }
        } else if (bpmOpt->count() > 0) {
            // A metronome has no last onset to work a length out from, so the flag is required
            // with this source.
            if (lengthOpt->count() == 0) {
                return tool.Usage("--bpm needs --length S");
            }
            options.lengthSeconds = length;
            // The check on --bpm keeps the tempo above zero, which MetronomeOnsets needs in order
            // to end.
            options.onsets = sim::MetronomeOnsets(bpm, length);
        } else {
            return tool.Usage(
                "give the onsets with --onsets FILE or a metronome with --bpm N --length S");
        }

        // Without the flag the text is empty, parsing is skipped and the size in SimOptions
        // stands.
        if (!windowSize.empty() &&
            !ParseSize(windowSize, options.screenWidth, options.screenHeight)) {
            return tool.Usage(
                "--window-size wants WxH from 64 to 8192 on each side, like "
                "1000x600, not " +
                windowSize);
        }
        for (const std::string& text : resizes) {
            // Split at the first colon, so 10:1000x600 gives 10 and 1000x600. The test for a
            // missing colon has to come first: npos + 1 wraps to 0, and the whole text would be
            // taken as the size.
            const std::size_t colon = text.find(':');
            sim::ScreenResize r;
            float at = 0.0f;
            if (colon == std::string::npos || !ParseSeconds(text.substr(0, colon), at) ||
                !ParseSize(text.substr(colon + 1), r.width, r.height)) {
                return tool.Usage("--resize-at wants SECONDS:WxH, like 10:1000x600, not " + text);
            }
            r.atSeconds = at;
            options.resizes.push_back(r);
        }
        // RunSimulation looks only at the next resize in the list, so one at 20 s placed before
        // one at 10 s would hold the earlier one back. The stable sort keeps resizes with equal
        // times in the order they were given.
        std::stable_sort(options.resizes.begin(), options.resizes.end(),
                         [](const sim::ScreenResize& a, const sim::ScreenResize& b) {
                             return a.atSeconds < b.atSeconds;
                         });
        options.seconds = seconds;
        options.seed = seed;
        // Blocks until the level has been played. The options are complete and checked by now, so
        // usage and input errors are reported before any of the scene is built.
        const sim::SimResult result = sim::RunSimulation(options);
        // The frame loop ends on this same request, so the result may cover just part of the time
        // asked for.
        if (cli::StopRequested()) {
            return cli::kOk;  // Run reports the stop; half a run is no result
        }
        // Without an indent argument, dump puts the whole object on a single line.
        std::cout << ToJson(result).dump() << "\n";
        return cli::kOk;
    });
}
