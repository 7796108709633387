#pragma once

#include <filesystem>
#include <string>

#include "Score.h"
#include "SongRecipe.h"
#include "Synth.h"

namespace songgen {

enum class AudioFormat { Ogg, Wav, Flac };

// Writes the audio (OGG Vorbis by default) and the truth file: every event the composer placed
// and the distinct onset times. Each file is written beside its target and renamed into place,
// so an interrupted run leaves no half-written file. Returns an empty string or the reason.
[[nodiscard]] std::string WriteAudio(const std::filesystem::path& path, const StereoBuffer& audio,
                                     AudioFormat format);
[[nodiscard]] std::string WriteTruth(const std::filesystem::path& path, const SongRecipe& recipe,
                                     const Score& score, const std::string& audioFile);

}  // namespace songgen
