/*
 * Replaces a file's contents with a byte buffer and checks for failure once, at the end.
 */
#include "tools/artwork/file_output.h"

#include <fstream>
#include <stdexcept>

namespace velmora::artwork {

void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so an error that appears only then, such as a full
    // disk, is caught by the test below.
    file.close();
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace velmora::artwork
