#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/nrbf/Graph.h"

namespace data::nrbf {

struct WriteResult {
    std::vector<std::uint8_t> bytes;
    std::string error;  // empty on success

    [[nodiscard]] bool Ok() const { return error.empty(); }
};

// Writes the part of a Graph reachable from its root as one MS-NRBF stream, record for record
// as the .NET BinaryFormatter does: its ids (handed out as it looks objects up), a library record
// before the first class that needs it, full class records once per class and ClassWithId after,
// strings inline where first met, other objects referenced and written after their holder,
// and a node met twice written once.
class Writer {
public:
    [[nodiscard]] static WriteResult Write(const Graph& graph);
};

}  // namespace data::nrbf
