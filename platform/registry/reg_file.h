#pragma once

#include "platform/registry/hive.h"

#include <cstddef>
#include <filesystem>
#include <string_view>

// Reads registry export files (".reg") into the HKEY_LOCAL_MACHINE hive of the stand-in.
//
// Formats: "Windows Registry Editor Version 5.00", normally UTF-16LE with a byte order mark (UTF-8
// is accepted too), and "REGEDIT4", whose bytes are ANSI. Only [HKEY_LOCAL_MACHINE\...] sections
// are kept; other roots and [-...] deletion sections are passed over with their values.
//
// Values are stored as the A-functions answer them. The ANSI code page is taken to be UTF-8, the
// locale's character set on the systems the stand-in serves, so text from a UTF-16 file becomes
// UTF-8 and bytes from an 8-bit file are kept as they are. hex(1), hex(2) and hex(7) data is
// UTF-16LE only in a UTF-16 file with the version 5 header: a version 5 header on an 8-bit file
// makes those bytes ANSI, as the real importer reads them (and stores a mangled value when they
// were meant as UTF-16). String data always ends with a zero byte, added when the file left it out,
// as the A-functions answer such data.
//
// What cannot be read is absent: a file without a known header is an empty hive, a line that
// does not parse is passed over, and so is a value cut short at the end of the file.
namespace platform::registry {

// A file whose hive would take more than a small multiple of its size is an empty hive.
Hive parseRegFile(std::string_view bytes);

// Far more than an export of the keys the program reads (a few kilobytes).
constexpr std::size_t maxRegFileBytes = std::size_t{16} << 20;

// A missing or unreadable file is an empty hive, and so is anything that is not a regular file
// (it is never waited on), a file over maxRegFileBytes, and one whose hive would take more
// than a small multiple of its size. The hive of a file read in full is parseRegFile's.
Hive loadRegFile(const std::filesystem::path& file);

} // namespace platform::registry
