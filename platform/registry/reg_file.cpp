/*
 * Turns a registry export file into a Hive. The bytes are read up to a size limit, decoded and
 * checked for a known header; then each section line selects the current key, and the value lines
 * after it set or remove values there. All steps draw from one line reader, because a hex value
 * may run on over several lines. A malformed value line is passed over, while an unreadable file,
 * an unknown header or a result beyond its budget gives an empty hive.
 */
#include "platform/registry/reg_file.h"

#include "platform/registry/registry.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::registry {

namespace {

constexpr std::string_view version5Header = "Windows Registry Editor Version 5.00";
constexpr std::string_view version4Header = "REGEDIT4";
constexpr std::string_view localMachineName = "HKEY_LOCAL_MACHINE";

using Bytes = std::vector<unsigned char>;

// The lead byte tells the length and each following byte carries six bits: 0x3042 becomes E3 81
// 82.
void appendUtf8(std::string& out, std::uint32_t codePoint) {
    const auto put = [&out](std::uint32_t byte) { out.push_back(static_cast<char>(byte)); };
    if (codePoint < 0x80) {
        put(codePoint);
    } else if (codePoint < 0x800) {
        put(0xC0 | (codePoint >> 6));
        put(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        put(0xE0 | (codePoint >> 12));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    } else {
        put(0xF0 | (codePoint >> 18));
        put(0x80 | ((codePoint >> 12) & 0x3F));
        put(0x80 | ((codePoint >> 6) & 0x3F));
        put(0x80 | (codePoint & 0x3F));
    }
}

// An odd last byte is dropped and an unpaired surrogate becomes U+FFFD, as Windows converts.
std::string utf16LeToUtf8(std::string_view bytes) {
    const auto unitAt = [&bytes](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2 * i])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2 * i + 1])) << 8;
    };
    const std::size_t units = bytes.size() / 2;
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < units; ++i) {
        const std::uint32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units) {
            const std::uint32_t next = unitAt(i + 1);
            if (next >= 0xDC00 && next < 0xE000) {
                // Each half of the pair carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200
                // = 0x1F600. The extra ++i passes over the second half, which would otherwise be
                // read again as an unpaired surrogate.
                appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        appendUtf8(out, unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
    }
    return out;
}

struct Text {
    std::string content;
    bool utf16 = false;
};

// Only the little-endian UTF-16 mark leads to a conversion. Other content keeps its bytes
// unchanged, apart from a leading UTF-8 mark, which would keep the header from matching. The utf16
// flag is kept because it later decides how strings written as hex are read.
Text decode(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE")) {
        return {utf16LeToUtf8(bytes.substr(2)), true};
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    return {std::string(bytes), false};
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimLeft(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) {
        s.remove_prefix(1);
    }
    return s;
}

std::string_view trim(std::string_view s) {
    s = trimLeft(s);
    while (!s.empty() && isBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// What may follow a value or a section on its line: nothing, blanks, or a comment.
bool isLineEnd(std::string_view rest) {
    rest = trimLeft(rest);
    return rest.empty() || rest.front() == ';';
}

std::optional<std::uint32_t> hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return static_cast<std::uint32_t>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<std::uint32_t>(c - 'a' + 10);
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<std::uint32_t>(c - 'A' + 10);
    }
    return std::nullopt;
}

// One to maxDigits hex digits, nothing else.
std::optional<std::uint32_t> parseHex(std::string_view digits, std::size_t maxDigits) {
    // Callers allow at most eight digits, so the number fits in 32 bits and the shift below loses
    // nothing.
    if (digits.empty() || digits.size() > maxDigits) {
        return std::nullopt;
    }
    std::uint32_t number = 0;
    for (const char c : digits) {
        const auto digit = hexDigit(c);
        if (!digit) {
            return std::nullopt;
        }
        number = number << 4 | *digit;
    }
    return number;
}

bool startsWithFolded(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && sameName(s.substr(0, prefix.size()), prefix);
}

// Hands out lines as views into the text, which must outlive both the reader and the lines. Line
// ends may be LF or CR LF. Text that ends in a newline yields one more, empty line before the end
// is reported.
class Lines {
public:
    explicit Lines(std::string_view text) : rest_(text) {}

    std::optional<std::string_view> next() {
        if (done_) {
            return std::nullopt;
        }
        const auto end = rest_.find('\n');
        auto line = rest_.substr(0, end);
        if (end == std::string_view::npos) {
            done_ = true;
        } else {
            rest_.remove_prefix(end + 1);
        }
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        return line;
    }

private:
    std::string_view rest_;
    bool done_ = false;
};

// A quoted string: `\\`, `\"`, `\n` and `\r` are escapes, `\0` cannot be written and any other
// backslash is dropped before the letter it precedes, as the real importer reads them. Consumes
// the string from s.
std::optional<std::string> takeQuoted(std::string_view& s) {
    if (s.empty() || s.front() != '"') {
        return std::nullopt;
    }
    std::string out;
    for (std::size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return out;
        }
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        // A backslash as the last character has nothing to escape, so a quoted string cannot go on
        // in the next line. On failure s is left as it was.
        if (++i == s.size() || s[i] == '0') {
            return std::nullopt;
        }
        out.push_back(s[i] == 'n' ? '\n' : s[i] == 'r' ? '\r' : s[i]);
    }
    return std::nullopt;
}

// An empty list is valid and gives no bytes, and one trailing comma is accepted: "01,02," gives
// two bytes. An empty item between commas, as in "01,,02", fails the whole list.
std::optional<Bytes> parseByteList(std::string_view list) {
    Bytes bytes;
    list = trim(list);
    while (!list.empty()) {
        const auto comma = list.find(',');
        const auto item = trim(list.substr(0, comma));
        const auto byte = parseHex(item, 2);
        if (!byte) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<unsigned char>(*byte));
        if (comma == std::string_view::npos) {
            break;
        }
        list = trimLeft(list.substr(comma + 1));
    }
    return bytes;
}

// Cutting at the first ';' suits hex and dword data only. A quoted string may contain one, so
// string values are checked with isLineEnd after the closing quote instead.
std::string_view withoutComment(std::string_view s) {
    return s.substr(0, s.find(';'));
}

// The byte list of a hex value, with its continuation lines: a line ending in "\" goes on in the
// next line that is not a comment. A blank line or the end of the file breaks the value.
std::optional<Bytes> takeByteList(std::string_view first, Lines& lines) {
    std::string list;
    auto chunk = trim(withoutComment(first));
    // Chunks are joined without a separator, so the comma has to stand before the backslash:
    // "01,02,\" followed by "03" becomes "01,02,03". Comments are cut before the test, so a
    // backslash inside one does not continue the value.
    while (chunk.ends_with('\\')) {
        chunk.remove_suffix(1);
        list.append(chunk);
        std::optional<std::string_view> line;
        do {
            line = lines.next();
        } while (line && trimLeft(*line).starts_with(';'));
        if (!line || trim(*line).empty()) {
            return std::nullopt;
        }
        chunk = trim(withoutComment(*line));
    }
    list.append(chunk);
    return parseByteList(list);
}

bool isStringType(std::uint32_t type) {
    return type == RegSz || type == RegExpandSz || type == RegMultiSz;
}

// Adds a zero only where data exists and lacks one. Empty data stays empty, unlike in textBytes,
// where an empty string still becomes one zero byte.
Bytes terminated(Bytes data) {
    if (!data.empty() && data.back() != 0) {
        data.push_back(0);
    }
    return data;
}

Bytes textBytes(std::string_view text) {
    Bytes data(text.begin(), text.end());
    data.push_back(0);
    return data;
}

struct Format {
    // True when string types written as hex hold UTF-16, which is converted to UTF-8 before it is
    // stored.
    bool wideHexStrings = false;
};

// Skip is the default of an Entry, so an empty Entry tells parseRegFile to pass over the line.
enum class Action { Set, Remove, Skip };

struct Entry {
    Action action = Action::Skip;
    std::string name;
    Value value;
};

// Data after "hex" or "hex(N)", up to and including the ":".
std::optional<std::uint32_t> takeHexType(std::string_view& s) {
    if (s.starts_with(':')) {
        s.remove_prefix(1);
        return RegBinary;
    }
    // For "(2):25,00" the bracket closes at index 2, the type is 2 and "25,00" is left for the
    // byte list.
    const auto close = s.find("):");
    if (!s.starts_with('(') || close == std::string_view::npos) {
        return std::nullopt;
    }
    const auto type = parseHex(s.substr(1, close - 1), 8);
    s.remove_prefix(close + 2);
    return type;
}

std::optional<Value> takeHexValue(std::string_view data, Lines& lines, Format format) {
    // The type must come off first, since the byte list starts right after it. The list is taken
    // even when the type is bad, so that its continuation lines are used up here and not read as
    // value lines of their own.
    const auto type = takeHexType(data);
    auto bytes = takeByteList(data, lines);
    if (!type || !bytes) {
        return std::nullopt;
    }
    if (!isStringType(*type)) {
        return Value{*type, std::move(*bytes)};
    }
    // The bytes 41 00 00 00 become 41 00: the terminating zero is converted along with the text,
    // so terminated has nothing to add.
    if (format.wideHexStrings) {
        const std::string_view wide(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        const std::string narrow = utf16LeToUtf8(wide);
        bytes = Bytes(narrow.begin(), narrow.end());
    }
    return Value{*type, terminated(std::move(*bytes))};
}

std::optional<Value> takeDwordValue(std::string_view data) {
    const auto number = parseHex(trim(withoutComment(data)), 8);
    if (!number) {
        return std::nullopt;
    }
    Bytes bytes;
    // The lowest byte goes first, whatever the byte order of the machine: dword:00000102 is stored
    // as 02 01 00 00.
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<unsigned char>(*number >> shift));
    }
    return Value{RegDword, std::move(bytes)};
}

// One value line, with the continuation lines it takes from lines.
Entry parseValueLine(std::string_view line, Lines& lines, Format format) {
    std::string name;
    // "@" stands for the key's default value, which is kept under the empty name.
    if (line.starts_with('@')) {
        line.remove_prefix(1);
    } else if (auto quoted = takeQuoted(line)) {
        name = std::move(*quoted);
    } else {
        return {};
    }
    line = trimLeft(line);
    if (!line.starts_with('=')) {
        return {};
    }
    auto data = trimLeft(line.substr(1));
    std::optional<Value> value;
    if (data.starts_with('"')) {
        auto text = takeQuoted(data);
        if (text && isLineEnd(data)) {
            value = Value{RegSz, textBytes(*text)};
        }
    } else if (data.starts_with('-')) {
        return isLineEnd(data.substr(1)) ? Entry{Action::Remove, std::move(name), {}} : Entry{};
    } else if (startsWithFolded(data, "dword:")) {
        value = takeDwordValue(data.substr(6));
    } else if (startsWithFolded(data, "hex")) {
        // Only "hex" is matched above, because either ":" or a type in brackets may follow;
        // takeHexType tells them apart.
        value = takeHexValue(data.substr(3), lines, format);
    }
    if (!value || value->data.size() > std::numeric_limits<std::uint32_t>::max()) {
        return {};
    }
    return {Action::Set, std::move(name), std::move(*value)};
}

// What the parsed hive may take, in bytes, against the file it came from: a file of a few
// bytes a key (deep nesting, say) would otherwise cost a hundred times its size.
class Budget {
public:
    // The fixed part leaves room for small files, where eight times the size would be little: 1000
    // bytes of file allow 8000 + 65536 = 73536.
    explicit Budget(std::size_t fileBytes) : left_(fileBytes * 8 + std::size_t{64} * 1024) {}

    bool takeKeys(std::size_t keys) { return take(keys * (sizeof(Hive::Key) + 96)); }
    bool takeValue(std::string_view name, const Value& value) {
        return take(name.size() + value.data.size() + sizeof(Value) + 96);
    }

private:
    bool take(std::size_t bytes) {
        if (bytes > left_) {
            // Once a charge has failed, nothing is left for a smaller one to succeed with.
            left_ = 0;
            return false;
        }
        left_ -= bytes;
        return true;
    }

    std::size_t left_;
};

// Counts the starts of non-empty names, so it agrees with the keys createPath would walk through:
// "\A\\B" counts two.
std::size_t componentCount(std::string_view path) {
    std::size_t count = 0;
    bool inName = false;
    for (const char c : path) {
        count += c != '\\' && !inName ? 1 : 0;
        inName = c != '\\';
    }
    return count;
}

struct Section {
    std::optional<Hive::KeyId> key; // nothing when its values are to be passed over
    // Set when the new keys would cost too much; parseRegFile then gives up the whole hive, not
    // just this section.
    bool overBudget = false;
};

// The key a section line opens, or nothing when its values are to be passed over.
Section parseSection(std::string_view line, Hive& hive, Budget& budget) {
    // The last bracket closes the section, so a key name may itself contain ']'.
    const auto close = line.rfind(']');
    if (close == std::string_view::npos || !isLineEnd(line.substr(close + 1))) {
        return {};
    }
    const auto path = line.substr(1, close - 1);
    const auto rootEnd = std::min(path.find('\\'), path.size());
    // Only the local machine root is kept. A section under another root returns no key, and the
    // values below it are passed over.
    if (!sameName(path.substr(0, rootEnd), localMachineName)) {
        return {};
    }
    // Counted as if every key were new, before any is made.
    const auto subPath = path.substr(rootEnd);
    // Opening a key that exists costs nothing, so a file may return to the same section many
    // times. A section that names just the root has an empty subPath and finds the root here.
    if (const auto existing = hive.findPath(Hive::root, subPath)) {
        return {existing, false};
    }
    if (!budget.takeKeys(componentCount(subPath))) {
        return {std::nullopt, true};
    }
    return {hive.createPath(Hive::root, subPath), false};
}

// Blank lines may come before the header, but its spelling and case must match exactly. Under the
// version 5 header, hex strings follow the encoding of the file; under REGEDIT4 they are single
// bytes even when the file itself is UTF-16.
std::optional<Format> parseHeader(Lines& lines, bool utf16) {
    std::optional<std::string_view> line;
    do {
        line = lines.next();
    } while (line && trim(*line).empty());
    if (line && trim(*line) == version5Header) {
        return Format{utf16};
    }
    if (line && trim(*line) == version4Header) {
        return Format{false};
    }
    return std::nullopt;
}

} // namespace

Hive parseRegFile(std::string_view bytes) {
    const Text text = decode(bytes);
    Hive hive;
    Lines lines(text.content);
    const auto format = parseHeader(lines, text.utf16);
    if (!format) {
        return hive;
    }
    Budget budget(bytes.size());
    // Empty until a section opens a key, so values before the first section are passed over.
    std::optional<Hive::KeyId> key;
    while (const auto physical = lines.next()) {
        const auto line = trimLeft(*physical);
        if (line.starts_with('[')) {
            const Section section = parseSection(line, hive, budget);
            if (section.overBudget) {
                // A fresh hive is returned so that the caller never gets part of a file.
                return Hive{};
            }
            key = section.key;
            continue;
        }
        // The continuation lines of a hex value in a passed-over section end here too, one at a
        // time.
        if (!key || line.empty() || line.starts_with(';')) {
            continue;
        }
        auto entry = parseValueLine(line, lines, *format);
        if (entry.action == Action::Set) {
            // Charged for each value written, before it is stored. Overwriting or removing a value
            // gives nothing back, so the budget bounds the total written and not just what
            // remains.
            if (!budget.takeValue(entry.name, entry.value)) {
                return Hive{};
            }
            hive.setValue(*key, entry.name, std::move(entry.value));
        } else if (entry.action == Action::Remove) {
            hive.removeValue(*key, entry.name);
        }
    }
    return hive;
}

// Reports no errors: a file that is missing, unreadable, too large or not a regular file looks to
// the caller like one without any keys.
Hive loadRegFile(const std::filesystem::path& file) {
    // Without blocking: a FIFO or a device under the name would otherwise hold the caller,
    // the window, until something writes to it.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return Hive{};
    }
    // Closes the descriptor on every return below. The int lives on the heap because unique_ptr
    // needs a pointer to own.
    const std::unique_ptr<int, void (*)(int*)> closing(new int(fd), [](int* owned) {
        ::close(*owned);
        delete owned;
    });
    struct stat status {};
    // Asked of the open descriptor and not of the path, so the answer is about the very file that
    // is read below, even if the name is given to another in between.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0 ||
        static_cast<std::uint64_t>(status.st_size) > maxRegFileBytes) {
        return Hive{};
    }
    // The file may grow while it is read: never past the limit.
    std::string bytes(static_cast<std::size_t>(status.st_size) + 1, '\0');
    // The buffer has one byte more than the reported size, so an unchanged file never fills it:
    // 100 bytes are read into 101, the next read returns 0 and the loop ends without growing the
    // buffer.
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        // A signal interrupted the read before any data came; trying again loses nothing.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return Hive{};
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
        if (filled > maxRegFileBytes) {
            return Hive{};
        }
        if (filled == bytes.size()) {
            // Doubles the buffer up to one byte past the limit. That extra byte is what lets the
            // check above notice a file that has outgrown the limit. As filled is within the limit
            // here, the buffer always gets larger and the next read has room.
            bytes.resize(std::min(bytes.size() * 2, maxRegFileBytes + 1));
        }
    }
    // Cuts off the unused zero bytes, which would otherwise be parsed as part of the last line.
    bytes.resize(filled);
    return parseRegFile(bytes);
}

} // namespace platform::registry
