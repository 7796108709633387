#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "data/nrbf/Graph.h"

namespace data::nrbf {

struct ReadError {
    std::string message;
    std::size_t offset = 0;  // byte offset in the stream where the fault was found

    [[nodiscard]] std::string Describe() const;
};

struct ReadResult {
    std::optional<Graph> graph;
    ReadError error;  // meaningful only when graph is empty

    [[nodiscard]] bool Ok() const { return graph.has_value(); }
};

// Reads one MS-NRBF stream (header to MessageEnd, nothing after it) into a Graph.
// Accepts every record a conforming writer may use for a plain object graph and reports any
// other input as a ReadError: each length and count is checked against the bytes left, nesting
// is bounded, ids must be unique and every reference must name a node of the stream.
class Reader {
public:
    static constexpr int kMaxDepth = 64;
    // Members and array elements in one stream; null runs make this larger than the byte count.
    static constexpr std::size_t kMaxValues = std::size_t{1} << 20;

    [[nodiscard]] static ReadResult Read(std::span<const std::uint8_t> bytes);
};

}  // namespace data::nrbf
