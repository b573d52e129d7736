#include "platform/draw/png_deflate.h"

#include <libdeflate.h>

#if defined(VELMORA_HAVE_ISAL)
#include <isa-l/igzip_lib.h>
#endif

#include <cstdint>
#include <memory>

#include <dlfcn.h>

namespace platform::png {

namespace {

// The compression libraries are opened on the first PNG, not linked: most runs write bitmaps
// or nothing, and every library mapped and relocated at start is paid by every run, one label
// a process included. Opened once for the process and never closed.
template <typename Function> Function* symbolOf(void* library, const char* name) {
    return library != nullptr ? reinterpret_cast<Function*>(dlsym(library, name)) : nullptr;
}

struct Deflate {
    void* library = dlopen(VELMORA_LIBDEFLATE_SONAME, RTLD_NOW | RTLD_LOCAL);
    decltype(&libdeflate_alloc_compressor) alloc =
        symbolOf<decltype(libdeflate_alloc_compressor)>(library, "libdeflate_alloc_compressor");
    decltype(&libdeflate_free_compressor) free =
        symbolOf<decltype(libdeflate_free_compressor)>(library, "libdeflate_free_compressor");
    decltype(&libdeflate_zlib_compress_bound) bound =
        symbolOf<decltype(libdeflate_zlib_compress_bound)>(library,
                                                           "libdeflate_zlib_compress_bound");
    decltype(&libdeflate_zlib_compress) compress =
        symbolOf<decltype(libdeflate_zlib_compress)>(library, "libdeflate_zlib_compress");
    decltype(&libdeflate_crc32) crc32 =
        symbolOf<decltype(libdeflate_crc32)>(library, "libdeflate_crc32");

    bool usable() const {
        return alloc != nullptr && free != nullptr && bound != nullptr && compress != nullptr &&
               crc32 != nullptr;
    }
};

const Deflate& deflate() {
    static const Deflate opened;
    return opened;
}

#if defined(VELMORA_HAVE_ISAL)
// Without it libdeflate does the work alone, as in a build that found no ISA-L.
struct Isal {
    void* library = dlopen(VELMORA_ISAL_SONAME, RTLD_NOW | RTLD_LOCAL);
    decltype(&isal_deflate_stateless_init) init =
        symbolOf<decltype(isal_deflate_stateless_init)>(library, "isal_deflate_stateless_init");
    decltype(&isal_deflate_stateless) stateless =
        symbolOf<decltype(isal_deflate_stateless)>(library, "isal_deflate_stateless");

    bool usable() const { return init != nullptr && stateless != nullptr; }
};

const Isal& isal() {
    static const Isal opened;
    return opened;
}
#endif

struct CompressorRelease {
    void operator()(libdeflate_compressor* compressor) const { deflate().free(compressor); }
};

std::unique_ptr<libdeflate_compressor, CompressorRelease> newCompressor() {
    const Deflate& library = deflate();
    return std::unique_ptr<libdeflate_compressor, CompressorRelease>(
        library.usable() ? library.alloc(1) : nullptr);
}

// What one label's deflate needs, kept for the next label on the same thread: a batch would
// otherwise allocate the compressors' tables anew for every label and hand them back to the
// system each time.
struct Scratch {
    std::unique_ptr<libdeflate_compressor, CompressorRelease> compressor = newCompressor();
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
    const Isal& library = isal();
    if (!library.usable()) {
        return 0;
    }
    isal_zstream& stream = *kept.isalStream;
    library.init(&stream);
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
    if (library.stateless(&stream) != COMP_OK || stream.avail_in != 0) {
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
    out.resize(deflate().bound(kept.compressor.get(), rows.size()));
#if defined(VELMORA_HAVE_ISAL)
    // Rows past 2 GiB are left to libdeflate: ISA-L counts in 32 bits, its output included.
    if (rows.size() <= UINT32_MAX / 2) {
        if (const std::size_t packed = isalDeflate(kept, rows, out); packed > 0) {
            return packed;
        }
    }
#endif
    return deflate().compress(kept.compressor.get(), rows.data(), rows.size(), out.data(),
                              out.size());
}

std::uint32_t crc32(const void* bytes, std::size_t size) {
    return deflate().crc32(0, bytes, size);
}

} // namespace platform::png
