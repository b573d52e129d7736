#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The zlib stream of a picture's PNG rows. A label is flat colour around antialiased text;
// ISA-L's stateless level 2 packs it within a few per cent of libdeflate's fastest level in
// well under half the time, so it is used where the build found it, libdeflate elsewhere and
// for whatever ISA-L cannot fit.
namespace platform::png {

// Deflates the bytes into out (which grows as needed and keeps its size for the next
// picture); the stream's length, 0 when compression failed. The compressors' state is kept
// per thread, so a batch allocates it once.
std::size_t deflateRows(const std::vector<std::uint8_t>& rows, std::vector<std::uint8_t>& out);

// The CRC-32 of PNG's chunks, by the library that deflates; only after deflateRows succeeded,
// which is when that library is known to be there.
std::uint32_t crc32(const void* bytes, std::size_t size);

} // namespace platform::png
