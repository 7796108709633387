#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "data/UserData.h"
#include "data/nrbf/Graph.h"

namespace data {

// The save file's content: the UserData graph as one MS-NRBF stream of the classes "UserData",
// "SongData" and "LasSongPlayedData" (no namespace), in the form the .NET BinaryFormatter gives.
// Decoding accepts any valid stream of that shape and any library name; anything else is an error.
class SaveFileFormat {
public:
    static constexpr std::string_view kLibrary =
        "Sprout, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

    struct Decoded {
        std::shared_ptr<UserData> userData;  // nullptr when the input is not a save
        std::string error;
    };

    // Equal names become one string object, as a shared string does in the original runtime.
    [[nodiscard]] static nrbf::Graph ToGraph(const UserData& userData,
                                             std::string_view library = kLibrary);
    [[nodiscard]] static std::vector<std::uint8_t> Encode(const UserData& userData);

    [[nodiscard]] static Decoded FromGraph(const nrbf::Graph& graph);
    [[nodiscard]] static Decoded Decode(std::span<const std::uint8_t> bytes);
};

}  // namespace data
