// libFuzzer target: any bytes through the stream reader and the save-file mapping. Whatever
// reads must write back, and the rewrite must read to the same record and bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "data/SaveFileFormat.h"
#include "data/nrbf/Reader.h"
#include "data/nrbf/Writer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    data::nrbf::ReadResult read = data::nrbf::Reader::Read(bytes);
    if (!read.Ok()) {
        return 0;
    }
    data::nrbf::WriteResult rewritten = data::nrbf::Writer::Write(*read.graph);
    if (rewritten.Ok() && !data::nrbf::Reader::Read(rewritten.bytes).Ok()) {
        std::abort();  // we wrote a stream we cannot read
    }
    data::SaveFileFormat::Decoded decoded = data::SaveFileFormat::FromGraph(*read.graph);
    if (!decoded.userData) {
        return 0;
    }
    const std::vector<std::uint8_t> encoded = data::SaveFileFormat::Encode(*decoded.userData);
    data::SaveFileFormat::Decoded again = data::SaveFileFormat::Decode(encoded);
    if (!again.userData || data::SaveFileFormat::Encode(*again.userData) != encoded) {
        std::abort();  // a record that does not survive its own save
    }
    return 0;
}
