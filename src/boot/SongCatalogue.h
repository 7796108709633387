#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gameplay/level/Difficult.h"
#include "gameplay/level/Song.h"

namespace boot {

// The authored songs and difficulties as the start-up component hands them on: the songs in
// menu order, the indices of those available at first start, the tutorial song (one of the
// songs, or none) and the difficulties in the order they were authored.
struct SongCatalogue {
    // A song entry the loader could not use, so that asking for it by name can say why.
    struct Skipped {
        std::string name;
        std::string reason;
    };

    std::vector<std::shared_ptr<gameplay::Song>> songs;
    std::vector<std::int32_t> initialAvailableSongs;
    std::shared_ptr<gameplay::Song> tutorialSong;
    std::vector<std::shared_ptr<gameplay::Difficult>> difficulties;
    std::vector<Skipped> skippedSongs;

    // The song with this _name, or none.
    [[nodiscard]] std::shared_ptr<gameplay::Song> FindSong(const std::string& name) const {
        for (const auto& song : songs) {
            if (song->_name == name) {
                return song;
            }
        }
        return nullptr;
    }
};

}  // namespace boot
