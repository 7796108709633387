#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/AppOptions.h"
#include "boot/SongCatalogue.h"
#include "gameplay/level/Difficult.h"
#include "gameplay/level/Song.h"

namespace app {

// The song and difficulty a quick-play level is played with.
struct QuickPlayLevel {
    std::shared_ptr<gameplay::Song> song;
    gameplay::Difficult difficult;
};

// Reads the catalogue in contentDir through boot's loader (a bad entry is warned about and
// skipped; every song's audio is opened with libsndfile to learn its real length) and picks
// the song named by --quick-play (none: the tutorial song, else the first) and the difficulty named
// by --difficulty (default: id 1, the one the menu starts levels with); --speed replaces the
// difficulty's speed multiplier. Names match exactly or, failing that, ignoring case. Nothing, with
// a one-line reason that lists what there is, when either is not in the catalogue.
// The catalogue in contentDir with the player's library of the data directory after it, the
// songs' audio probed with libsndfile (an undecodable file is a skipped entry).
boot::SongCatalogue LoadPlayableCatalogue(const std::string& contentDir, const AppOptions& options);

std::optional<QuickPlayLevel> ChooseQuickPlayLevel(const std::string& contentDir,
                                                   const AppOptions& options, std::string& error);

}  // namespace app
