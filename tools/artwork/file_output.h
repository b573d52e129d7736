#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace velmora::artwork {

// Creates missing parent folders; throws std::runtime_error if the file cannot be written whole.
void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

} // namespace velmora::artwork
