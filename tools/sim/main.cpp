// sprout-sim: plays one level headless on the real game classes with a bot and prints one JSON
// object of what happened and how the frame loop behaved.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

#include "OnsetFile.h"
#include "Simulation.h"
#include "cli/Checks.h"
#include "cli/Tool.h"

namespace {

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
    return out;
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
        onsetsOpt->excludes(bpmOpt);
        if (const auto exitCode = tool.Parse(app, argc, argv)) {
            return *exitCode;
        }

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
            if (lengthOpt->count() > 0) {
                options.lengthSeconds = length;
            } else if (file->lengthSeconds) {
                options.lengthSeconds = *file->lengthSeconds;
            } else {
                float last = 0.0f;
                for (const auto& onset : options.onsets) {
                    last = std::max(last, onset.timestamp);
                }
                options.lengthSeconds = last + 1.0f;
            }
        } else if (bpmOpt->count() > 0) {
            if (lengthOpt->count() == 0) {
                return tool.Usage("--bpm needs --length S");
            }
            options.lengthSeconds = length;
            options.onsets = sim::MetronomeOnsets(bpm, length);
        } else {
            return tool.Usage(
                "give the onsets with --onsets FILE or a metronome with --bpm N --length S");
        }

        options.seconds = seconds;
        options.seed = seed;
        const sim::SimResult result = sim::RunSimulation(options);
        if (cli::StopRequested()) {
            return cli::kOk;  // Run reports the stop; half a run is no result
        }
        std::cout << ToJson(result).dump() << "\n";
        return cli::kOk;
    });
}
