#include "platform/draw/png_deflate.h"

#include <libdeflate.h>

#if defined(VELMORA_HAVE_ISAL)
#include <isa-l/igzip_lib.h>
#endif

#include <cstdint>
#include <memory>

namespace platform::png {

namespace {

struct CompressorRelease {
    void operator()(libdeflate_compressor* compressor) const {
        libdeflate_free_compressor(compressor);
    }
};

// What one label's deflate needs, kept for the next label on the same thread: a batch would
// otherwise allocate the compressors' tables anew for every label and hand them back to the
// system each time.
struct Scratch {
    std::unique_ptr<libdeflate_compressor, CompressorRelease> compressor{
        libdeflate_alloc_compressor(1)};
#if defined(VELMORA_HAVE_ISAL)
    // Room for 32 K tokens: a label's rows in one pass, the tables small enough to stay in the
    // cache beside the label (measured faster than the larger default).
    std::vector<std::uint8_t> isalLevel = std::vector<std::uint8_t>(ISAL_DEF_LVL2_MEDIUM);
    // On the heap: the stream holds its hash table, too large for every thread's own storage.
    std::unique_ptr<isal_zstream> isalStream = std::make_unique<isal_zstream>();
#endif
};

Scratch& scratch() {
    thread_local Scratch kept;
    return kept;
}

#if defined(VELMORA_HAVE_ISAL)
std::size_t isalDeflate(Scratch& kept, const std::vector<std::uint8_t>& rows,
                        std::vector<std::uint8_t>& out) {
    isal_zstream& stream = *kept.isalStream;
    isal_deflate_stateless_init(&stream);
    stream.level = 2;
    stream.level_buf = kept.isalLevel.data();
    stream.level_buf_size = static_cast<std::uint32_t>(kept.isalLevel.size());
    stream.gzip_flag = IGZIP_ZLIB;
    // The library reads through a non-const pointer but does not write the input.
    stream.next_in = const_cast<std::uint8_t*>(rows.data());
    stream.avail_in = static_cast<std::uint32_t>(rows.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<std::uint32_t>(out.size());
    stream.end_of_stream = 1;
    if (isal_deflate_stateless(&stream) != COMP_OK || stream.avail_in != 0) {
        return 0;
    }
    return stream.total_out;
}
#endif

} // namespace

std::size_t deflateRows(const std::vector<std::uint8_t>& rows, std::vector<std::uint8_t>& out) {
    Scratch& kept = scratch();
    if (!kept.compressor) {
        return 0;
    }
    out.resize(libdeflate_zlib_compress_bound(kept.compressor.get(), rows.size()));
#if defined(VELMORA_HAVE_ISAL)
    // Rows past 2 GiB are left to libdeflate: ISA-L counts in 32 bits, its output included.
    if (rows.size() <= UINT32_MAX / 2) {
        if (const std::size_t packed = isalDeflate(kept, rows, out); packed > 0) {
            return packed;
        }
    }
#endif
    return libdeflate_zlib_compress(kept.compressor.get(), rows.data(), rows.size(), out.data(),
                                    out.size());
}

} // namespace platform::png
