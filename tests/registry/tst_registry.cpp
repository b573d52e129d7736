#include "platform/registry/default_registry.h"
#include "platform/registry/reg_file.h"
#include "platform/registry/stand_in_registry.h"
#include "tests/registry/registry_cases.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include <sys/stat.h>

using namespace platform::registry;

namespace {

constexpr const char* valuesKey = "SOFTWARE\\VelmoraTest\\Values";

// Copies by length, not up to a terminator, so that zeros inside UTF-16 or binary input reach the
// parser.
std::string bytesOf(const QByteArray& bytes) {
    return {bytes.constData(), std::size_t(bytes.size())};
}

// The input must be UTF-8, so the bytes C3 A9 become the single unit E9 00. The units are copied
// in the host's byte order, which matches the FF FE mark on a little-endian machine.
QByteArray utf16WithBom(const QByteArray& utf8) {
    const QString text = QString::fromUtf8(utf8);
    return QByteArray("\xFF\xFE") +
           QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// The committed fixture as the tests and the real importer read it: UTF-16LE with a BOM.
QByteArray fixtureBytes() {
    QFile source(QStringLiteral(VELMORA_REGISTRY_FIXTURE));
    if (!source.open(QIODevice::ReadOnly)) {
        // Ends the whole run, as nearly every test would otherwise fail for the same reason.
        qFatal("cannot read the fixture %s", VELMORA_REGISTRY_FIXTURE);
    }
    return utf16WithBom(source.readAll());
}

// True only if the open, the full write and the change of permissions all succeed. The permissions
// are set last, so a file can be made read-only after it has been filled.
bool writeFile(const QString& path, const QByteArray& bytes,
               QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
           file.setPermissions(permissions);
}

QString hexOf(const std::vector<unsigned char>& data) {
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size())).toHex());
}

// The whole hive as text, a key a line in brackets followed by its values, so that a test sees
// what was kept and also that nothing else was.
QString dump(const Hive& hive) {
    QString out;
    // A std::function, because the lambda has to call itself by name. Each child is printed after
    // the values of its parent, with the full path in its heading.
    const std::function<void(Hive::KeyId, const QString&)> visit = [&](Hive::KeyId id,
                                                                       const QString& path) {
        const auto& key = hive.key(id);
        // The root gets a heading, "[]", only when it holds values itself. An empty hive therefore
        // dumps as an empty string, which the rows for rejected files rely on.
        if (id != Hive::root || !key.values.empty()) {
            out += "[" + path + "]\n";
        }
        for (const auto& [name, value] : key.values) {
            // The default value has an empty name and prints as a bare @, while a value really
            // named "@" prints in quotes. The type is decimal and the data hex, so dword 42 prints
            // as 4:2a000000.
            out +=
                (name.empty() ? QStringLiteral("@") : "\"" + QString::fromStdString(name) + "\"") +
                "=" + QString::number(value.type) + ":" + hexOf(value.data) + "\n";
        }
        for (const auto& [name, child] : key.subKeys) {
            visit(child, (path.isEmpty() ? "" : path + "\\") + QString::fromStdString(name));
        }
    };
    visit(Hive::root, QString());
    return out;
}

// The result -1 means that the key could not be opened. It differs from the answer for a missing
// value, 2, so a test can tell an absent key from an absent value.
struct Query {
    long result = -1;
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    std::vector<unsigned char> data;
};

// Opens the key for reading, reads one value into a buffer of bufferSize, closes the key.
Query query(Registry& registry, const char* subKey, const char* valueName,
            std::uint32_t bufferSize = 1024) {
    Query answer;
    Handle key = 0;
    if (registry.RegOpenKeyExA(LocalMachine, subKey, 0, KeyRead, &key) != ErrorSuccess) {
        return answer;
    }
    answer.data.assign(bufferSize, 0);
    answer.size = bufferSize;
    answer.result = registry.RegQueryValueExA(key, valueName, nullptr, &answer.type,
                                              answer.data.data(), &answer.size);
    // Size is an input (room in the buffer) and then an output (bytes in the value). On failure it
    // may exceed the buffer, as in 1025 against 1024, so it is used as a length only after
    // success.
    answer.data.resize(answer.result == ErrorSuccess ? answer.size : 0);
    registry.RegCloseKey(key);
    return answer;
}

// Bytes of a literal with the zeros inside it.
template <std::size_t N> QByteArray raw(const char (&bytes)[N]) {
    // N counts the terminator that the compiler adds, so one byte is dropped; zeros written in the
    // literal stay.
    return QByteArray(bytes, N - 1);
}

// Keeps the stored terminator, so a comparison must add a '\0' to the expected text.
std::string text(const Query& answer) {
    return {answer.data.begin(), answer.data.end()};
}

// Builds what a case should have seen, in the same form that the case runner records. Data must
// fit in bufferSize, because it is copied without a check.
registry_cases::Outcome expected(const char* name, std::optional<long> open, const char* handle,
                                 std::optional<long> result, std::optional<std::uint32_t> type,
                                 std::optional<std::uint32_t> size, const std::string& data,
                                 std::vector<long> close) {
    registry_cases::Outcome outcome{name, open, handle, result, type, size, {}, std::move(close)};
    // A case that queried has a buffer even when the query failed, so the expected one is
    // zero-filled to full size as well. This also supplies the terminator for the 1023-character
    // row, whose text is passed without one.
    if (result) {
        outcome.buffer.assign(registry_cases::bufferSize, 0);
        std::copy(data.begin(), data.end(), outcome.buffer.begin());
    }
    return outcome;
}

// Appends 16 characters at a time and then trims: a length of 1023 grows to 1024 and loses the
// last character.
std::string repeated(std::size_t length) {
    std::string s;
    while (s.size() < length) {
        s += "0123456789abcdef";
    }
    s.resize(length);
    return s;
}

using std::string_literals::operator""s;

} // namespace

// Qt Test runs initTestCase first and then the private slots in the order they are declared. A
// slot ending in _data fills the table for the slot whose name it extends.
class TestRegistry : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void caseTable_data();
    void caseTable();
    void accessRights_data();
    void accessRights();
    void invalidHandles_data();
    void invalidHandles();
    void handlesAreDistinctAndReleased();
    void openPaths_data();
    void openPaths();
    void queryProtocol_data();
    void queryProtocol();

    void parser_data();
    void parser();
    void missingFileIsEmpty();
    void hostileFilesAreNoEntry_data();
    void hostileFilesAreNoEntry();

    void hiveSelection_data();
    void hiveSelection();
    void sourcesFromEnvironment();

private:
    // Built once from the fixture file and shared, so a handle leaked by one test makes the count
    // checks of later ones fail.
    std::unique_ptr<StandInRegistry> registry_;
    // Removed with its contents when the test object goes. No test may create absent.reg in it,
    // because its absence is tested.
    QTemporaryDir temp_;
    // Set in initTestCase; also handed to the environment test as the override file.
    QString fixtureFile_;
};

// Goes through a real file rather than parsed bytes, so the shared registry also covers loading
// from a path.
void TestRegistry::initTestCase() {
    QVERIFY(temp_.isValid());
    fixtureFile_ = temp_.filePath("fixture.reg");
    QVERIFY(writeFile(fixtureFile_, fixtureBytes()));
    registry_ =
        std::make_unique<StandInRegistry>(std::filesystem::path(fixtureFile_.toStdString()));
}

// The answers of the real API under Wine, the same table that wine_compare.sh runs there.
void TestRegistry::caseTable_data() {
    QTest::addColumn<QString>("line");
    // The s suffix keeps the zero in the string, giving 12 bytes: 11 characters and the
    // terminator. A plain literal would stop at the zero.
    const std::string hello = "hello world\0"s;
    const std::string none;
    // The columns are name, open result, handle state, query result, type, size, data and close
    // results. In sz_1024_chars the answer 234 comes with the needed size, 1025, and an untouched
    // buffer. In value_missing the type is set to 0 while the size keeps the 1024 passed in. Empty
    // braces mean that the step was not taken.
    const registry_cases::Outcome rows[] = {
        expected("sz_hello", 0, "new", 0, 1, 12, hello, {0}),
        expected("sz_1023_chars", 0, "new", 0, 1, 1024, repeated(1023), {0}),
        expected("sz_1024_chars", 0, "new", 234, 1, 1025, none, {0}),
        expected("sz_empty", 0, "new", 0, 1, 1, none, {0}),
        expected("dword_42", 0, "new", 0, 4, 4, "\x2a\0\0\0"s, {0}),
        expected("expand_sz", 0, "new", 0, 2, 22, "%SystemRoot%\\system32\0"s, {0}),
        expected("binary_empty", 0, "new", 0, 3, 0, none, {0}),
        expected("default_value", 0, "new", 0, 1, 12, "the default\0"s, {0}),
        expected("value_missing", 0, "new", 2, 0, 1024, none, {0}),
        expected("key_missing", 2, "zero", {}, {}, {}, none, {}),
        expected("key_leading_separator", 161, "zero", {}, {}, {}, none, {}),
        expected("names_mixed_case", 0, "new", 0, 1, 12, hello, {0}),
        expected("close_null", {}, "", {}, {}, {}, none, {6}),
        expected("close_root", {}, "", {}, {}, {}, none, {0}),
        expected("close_twice", 0, "new", {}, {}, {}, none, {0, 6}),
    };
    for (const auto& row : rows) {
        // Rows are stored as formatted lines, so a mismatch shows both full lines in the test
        // output.
        QTest::newRow(row.name.c_str()) << QString::fromStdString(registry_cases::format(row));
    }
}

void TestRegistry::caseTable() {
    QFETCH(QString, line);
    const auto outcomes = registry_cases::run(*registry_);
    // The case name is the text before the first space, so names in the table must not contain
    // one.
    const auto name = line.section(' ', 0, 0).toStdString();
    const auto it = std::find_if(outcomes.begin(), outcomes.end(),
                                 [&](const auto& outcome) { return outcome.name == name; });
    // Catches a row whose name has no case. The reverse is not looked for: a case without a row
    // here is run but its answer is not compared.
    QVERIFY(it != outcomes.end());
    QCOMPARE(QString::fromStdString(registry_cases::format(*it)), line);
    QCOMPARE(registry_->openHandleCount(), std::size_t(0));
}

void TestRegistry::accessRights_data() {
    QTest::addColumn<std::uint32_t>("desired");
    QTest::addColumn<long>("answer");
    QTest::newRow("KEY_READ") << KeyRead << ErrorSuccess;
    QTest::newRow("KEY_QUERY_VALUE") << KeyQueryValue << ErrorSuccess;
    QTest::newRow("GENERIC_READ") << std::uint32_t(0x80000000) << ErrorSuccess;
    QTest::newRow("MAXIMUM_ALLOWED") << std::uint32_t(0x02000000) << ErrorSuccess;
    QTest::newRow("read and write rights") << std::uint32_t(0x2003F) << ErrorAccessDenied;
    QTest::newRow("KEY_SET_VALUE") << (KeyRead | KeySetValue) << ErrorAccessDenied;
    QTest::newRow("KEY_CREATE_SUB_KEY") << KeyCreateSubKey << ErrorAccessDenied;
    QTest::newRow("KEY_CREATE_LINK") << KeyCreateLink << ErrorAccessDenied;
    QTest::newRow("KEY_WRITE") << std::uint32_t(0x20006) << ErrorAccessDenied;
    QTest::newRow("KEY_ALL_ACCESS") << std::uint32_t(0xF003F) << ErrorAccessDenied;
    QTest::newRow("DELETE") << (KeyRead | 0x10000) << ErrorAccessDenied;
    QTest::newRow("GENERIC_WRITE") << std::uint32_t(0x40000000) << ErrorAccessDenied;
}

void TestRegistry::accessRights() {
    QFETCH(std::uint32_t, desired);
    QFETCH(long, answer);
    // The empty path opens the root itself, so the rights must be checked there too and not only
    // when a key is looked up.
    for (const char* subKey : {valuesKey, ""}) {
        // Starts as neither 0 nor a real handle, so the check below proves that a refusal writes 0
        // instead of leaving the variable alone.
        Handle key = 0x77;
        QCOMPARE(registry_->RegOpenKeyExA(LocalMachine, subKey, 0, desired, &key), answer);
        QCOMPARE(key != 0, answer == ErrorSuccess);
        // After a refusal the key is 0, and closing 0 answers with an invalid handle.
        QCOMPARE(registry_->RegCloseKey(key),
                 answer == ErrorSuccess ? ErrorSuccess : ErrorInvalidHandle);
    }
    QCOMPARE(registry_->openHandleCount(), std::size_t(0));
}

void TestRegistry::invalidHandles_data() {
    QTest::addColumn<Handle>("handle");
    QTest::addColumn<long>("close");
    QTest::newRow("null") << Handle(0) << ErrorInvalidHandle;
    QTest::newRow("never opened") << Handle(12345) << ErrorInvalidHandle;
    QTest::newRow("negative") << Handle(-7) << ErrorInvalidHandle;
    // Root handles are 32-bit constants sign-extended to the width of Handle. The positive
    // 0x80000002 is another number and must not be taken for the local machine root.
    QTest::newRow("HKLM without sign extension") << Handle(0x80000002LL) << ErrorInvalidHandle;
    // Roots the stand-in does not hold: unknown to open from, but closing one is a no-op.
    QTest::newRow("HKEY_CURRENT_USER") << Handle(std::int32_t(0x80000001)) << ErrorSuccess;
    QTest::newRow("HKEY_CLASSES_ROOT") << Handle(std::int32_t(0x80000000)) << ErrorSuccess;
}

void TestRegistry::invalidHandles() {
    QFETCH(Handle, handle);
    QFETCH(long, close);
    Handle key = 0x77;
    QCOMPARE(registry_->RegOpenKeyExA(handle, "SOFTWARE", 0, KeyRead, &key), ErrorInvalidHandle);
    // A null parent is turned down before the output is touched, so 0x77 survives; every other bad
    // parent in the table sets the output to 0.
    QCOMPARE(key, handle == 0 ? Handle(0x77) : Handle(0));
    std::uint32_t size = 0;
    QCOMPARE(registry_->RegQueryValueExA(handle, "Hello", nullptr, nullptr, nullptr, &size),
             ErrorInvalidHandle);
    QCOMPARE(registry_->RegCloseKey(handle), close);
}

void TestRegistry::handlesAreDistinctAndReleased() {
    // A registry of its own, so that the handle counts below start from zero.
    StandInRegistry registry(parseRegFile(bytesOf(fixtureBytes())));
    Handle handles[3] = {};
    for (Handle& handle : handles) {
        QCOMPARE(registry.RegOpenKeyExA(LocalMachine, "SOFTWARE\\VelmoraTest", 0, KeyRead, &handle),
                 ErrorSuccess);
        QVERIFY(handle > 0);
    }
    // The same key opened three times gives three separate handles, each of which needs its own
    // close.
    QVERIFY(handles[0] != handles[1] && handles[1] != handles[2] && handles[0] != handles[2]);
    QCOMPARE(registry.openHandleCount(), std::size_t(3));

    // A key opens relative to an open handle, and an empty sub-key is a new handle to the same key.
    Handle values = 0;
    // Opened through handles[1], which is closed further down while this handle must keep working.
    QCOMPARE(registry.RegOpenKeyExA(handles[1], "Values", 0, KeyRead, &values), ErrorSuccess);
    Handle again = 0;
    // A null sub-key acts as an empty one here: it yields a second handle to the Values key, as
    // the size query through it confirms.
    QCOMPARE(registry.RegOpenKeyExA(values, nullptr, 0, KeyRead, &again), ErrorSuccess);
    QVERIFY(again != values);
    std::uint32_t size = 0;
    QCOMPARE(registry.RegQueryValueExA(again, "Hello", nullptr, nullptr, nullptr, &size),
             ErrorSuccess);
    // A query without a buffer reports the size alone: 11 characters of "hello world" and the
    // terminator.
    QCOMPARE(size, 12u);

    // A closed handle is dead and its number is not handed out again.
    QCOMPARE(registry.RegCloseKey(handles[1]), ErrorSuccess);
    QCOMPARE(registry.RegQueryValueExA(handles[1], "Hello", nullptr, nullptr, nullptr, &size),
             ErrorInvalidHandle);
    Handle next = 0;
    QCOMPARE(registry.RegOpenKeyExA(LocalMachine, "SOFTWARE", 0, KeyRead, &next), ErrorSuccess);
    // A number given out again would let a stale copy of the closed handle reach an unrelated key.
    QVERIFY(next != handles[1]);
    // Closing a parent leaves the keys opened through it open.
    QCOMPARE(registry.RegQueryValueExA(values, "Hello", nullptr, nullptr, nullptr, &size),
             ErrorSuccess);

    // The root with an empty sub-key is the root itself, not a new handle.
    Handle root = 0;
    QCOMPARE(registry.RegOpenKeyExA(LocalMachine, "", 0, KeyRead, &root), ErrorSuccess);
    QCOMPARE(root, LocalMachine);

    // handles[1] is left out because it is already closed, and root because it is the predefined
    // handle and adds nothing to the count.
    for (const Handle handle : {handles[0], handles[2], values, again, next}) {
        QCOMPARE(registry.RegCloseKey(handle), ErrorSuccess);
    }
    QCOMPARE(registry.openHandleCount(), std::size_t(0));
}

// Empty parts are tolerated in the middle and at the end of a path but not at its start. Each part
// has to match a whole key name, so "Velmora" does not find a longer name that begins with it.
void TestRegistry::openPaths_data() {
    QTest::addColumn<QByteArray>("subKey");
    QTest::addColumn<long>("answer");
    QTest::newRow("trailing separator")
        << QByteArray("SOFTWARE\\VelmoraTest\\Values\\") << ErrorSuccess;
    QTest::newRow("doubled separator") << QByteArray("SOFTWARE\\\\VelmoraTest") << ErrorSuccess;
    QTest::newRow("leading separator") << QByteArray("\\SOFTWARE") << ErrorBadPathname;
    QTest::newRow("prefix of a name") << QByteArray("SOFTWARE\\Velmora") << ErrorFileNotFound;
    QTest::newRow("name with more") << QByteArray("SOFTWARE\\VelmoraTestX") << ErrorFileNotFound;
    QTest::newRow("a value is no key")
        << QByteArray("SOFTWARE\\VelmoraTest\\Values\\Hello") << ErrorFileNotFound;
    QTest::newRow("forward slash is no separator")
        << QByteArray("SOFTWARE/VelmoraTest") << ErrorFileNotFound;
}

void TestRegistry::openPaths() {
    QFETCH(QByteArray, subKey);
    QFETCH(long, answer);
    Handle key = 0x77;
    QCOMPARE(registry_->RegOpenKeyExA(LocalMachine, subKey.constData(), 0, KeyRead, &key), answer);
    QCOMPARE(key != 0, answer == ErrorSuccess);
    // On the failing rows the key is 0, so this only answers with an invalid handle and its result
    // is not checked.
    registry_->RegCloseKey(key);
    QCOMPARE(registry_->openHandleCount(), std::size_t(0));
}

// The value read is "hello world" with its terminator, 12 bytes. A buffer of 12 is enough; with 11
// nothing is copied but the size still becomes 12, so a caller can allocate and ask again.
void TestRegistry::queryProtocol_data() {
    QTest::addColumn<bool>("withData");
    QTest::addColumn<bool>("withSize");
    QTest::addColumn<bool>("withReserved");
    QTest::addColumn<std::uint32_t>("size");
    QTest::addColumn<long>("answer");
    QTest::addColumn<std::uint32_t>("sizeAfter");
    QTest::addColumn<bool>("copied");
    QTest::newRow("fits exactly") << true << true << false << 12u << ErrorSuccess << 12u << true;
    QTest::newRow("one byte short")
        << true << true << false << 11u << ErrorMoreData << 12u << false;
    QTest::newRow("size only") << false << true << false << 0u << ErrorSuccess << 12u << false;
    QTest::newRow("neither data nor size")
        << false << false << false << 0u << ErrorSuccess << 0u << false;
    // There is no way to tell how much room the buffer has, so the call is refused instead of
    // writing to it.
    QTest::newRow("data without size")
        << true << false << false << 0u << ErrorInvalidParameter << 0u << false;
    QTest::newRow("reserved given")
        << true << true << true << 64u << ErrorInvalidParameter << 64u << false;
}

void TestRegistry::queryProtocol() {
    QFETCH(bool, withData);
    QFETCH(bool, withSize);
    QFETCH(bool, withReserved);
    QFETCH(std::uint32_t, size);
    QFETCH(long, answer);
    QFETCH(std::uint32_t, sizeAfter);
    QFETCH(bool, copied);
    Handle key = 0;
    QCOMPARE(registry_->RegOpenKeyExA(LocalMachine, valuesKey, 0, KeyRead, &key), ErrorSuccess);
    // Larger than any row needs and filled with 0xCC, so that bytes the call wrote can be told
    // from bytes it left.
    std::vector<unsigned char> buffer(64, 0xCC);
    std::uint32_t reserved = 0;
    std::uint32_t type = 0xFF;
    QCOMPARE(registry_->RegQueryValueExA(key, "Hello", withReserved ? &reserved : nullptr, &type,
                                         withData ? buffer.data() : nullptr,
                                         withSize ? &size : nullptr),
             answer);
    // The rows without a size pointer carry a sizeAfter only to fill the column.
    if (withSize) {
        QCOMPARE(size, sizeAfter);
    }
    // Bad parameters leave the type as it was, whereas a buffer that is too small still reports
    // it.
    QCOMPARE(type, answer == ErrorInvalidParameter ? 0xFFu : RegSz);
    // Where nothing should be copied, the first 12 bytes must all still be 0xCC, which rules out a
    // partial copy.
    QCOMPARE(std::string(buffer.begin(), buffer.begin() + 12),
             copied ? "hello world\0"s : std::string(12, '\xCC'));
    QCOMPARE(registry_->RegCloseKey(key), ErrorSuccess);
}

// Each row pairs file bytes with the expected dump. Values appear there sorted by name, not in
// file order, so the first row lists "d" before "s".
void TestRegistry::parser_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("hive");
    // Both headers leave the key K open, so a row can simply append value lines.
    const QByteArray v4 = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\K]\r\n";
    const QByteArray v5 = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\K]\r\n";

    // The dword 0000002a is stored low byte first as 2a000000, and the string "hi" gains a
    // terminator: 686900.
    QTest::newRow("regedit4 string and dword") << v4 + "\"s\"=\"hi\"\r\n\"d\"=dword:0000002a\r\n"
                                               << "[K]\n\"d\"=4:2a000000\n\"s\"=1:686900\n";
    QTest::newRow("lf line ends, blanks around =")
        << QByteArray("REGEDIT4\n[HKEY_LOCAL_MACHINE\\K]\n  \"s\" = \"x\"  ; note\n")
        << "[K]\n\"s\"=1:7800\n";
    // \n and \r become 0a and 0d, but \t is not a tab: the backslash is dropped and the letter t
    // (74) stays. Escapes work in value names too, so the second name is n"q.
    QTest::newRow("escapes") << v4 + R"("e"="a\\b\"c\nd\re\tf")" + "\r\n" + R"("n\"q"="")" + "\r\n"
                             << "[K]\n\"e\"=1:615c6222630a640d65746600\n\"n\"q\"=1:00\n";
    // In the second value \" is an escaped quote, so the string never closes and the whole line is
    // dropped.
    QTest::newRow("unwritable escape and unterminated strings skipped")
        << v4 + R"("z"="a\0b")" + "\r\n" + R"("u"="a\")" + "\r\n" + R"("v"="open)" + "\r\n"
        << "[K]\n";
    QTest::newRow("default value") << v4 + "@=\"d\"\r\n\"@\"=\"at\"\r\n"
                                   << "[K]\n@=1:6400\n\"@\"=1:617400\n";
    // Up to eight hex digits are accepted, in either case and without padding. Nine digits, none
    // at all or a character that is not hex drop the value.
    QTest::newRow("dword digits")
        << v4 + "\"a\"=dword:2a\r\n\"b\"=DWORD:FFFFFFFF\r\n\"c\"=dword:000000001\r\n"
                "\"d\"=dword:\r\n\"e\"=dword:12g4\r\n"
        << "[K]\n\"a\"=4:2a000000\n\"b\"=4:ffffffff\n";
    // A backslash joins the next line, and a comment line between the parts is skipped. An empty
    // list and a trailing comma are accepted. An empty item, a number above ff such as 100, or a
    // continuation that runs into a blank line drops the value, and the lines after it are still
    // read.
    QTest::newRow("hex lists and continuation lines")
        << v4 + "\"a\"=hex:01, 0A,Fb,\\\r\n    02,\\\r\n; inside\r\n  03\r\n"
                "\"b\"=hex:\r\n\"c\"=hex:01,02,\r\n\"d\"=hex:1,,2\r\n\"e\"=hex:100\r\n"
                "\"f\"=hex:01,\\\r\n\r\n\"g\"=hex:05 ; note\r\n"
        << "[K]\n\"a\"=3:010afb0203\n\"b\"=3:\n\"c\"=3:0102\n\"g\"=3:05\n";
    // The number in brackets is hex, so b is type 11 and 100 is type 256. String types that lack a
    // final zero get one: 41,42,43 becomes 41424300, while the list 61,00,62,00,00 already ends in
    // zero and is unchanged.
    QTest::newRow("hex(N) types in regedit4")
        << v4 + "\"n\"=hex(0):\r\n\"q\"=hex(b):01,02,03,04,05,06,07,08\r\n"
                "\"big\"=hex(100):01\r\n\"x\"=hex(2):41,42,43\r\n\"m\"=hex(7):61,00,62,00,00\r\n"
                "\"s\"=hex(1):41,42\r\n\"bad\"=hex(zz):01\r\n\"bad2\"=hex(2:01\r\n"
        << "[K]\n\"big\"=256:01\n\"m\"=7:6100620000\n\"n\"=0:\n\"q\"=11:0102030405060708\n"
           "\"s\"=1:414200\n\"x\"=2:41424300\n";
    // The second [soft] section reopens the first key instead of adding another. The spelling seen
    // first is kept, "Soft" and "Name", while the value written last wins: "2", stored as 3200.
    QTest::newRow("names ignore case")
        << QByteArray(
               "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Soft]\n\"Name\"=\"1\"\n"
               "[hkey_local_machine\\SOFT\\Sub]\n[HKEY_LOCAL_MACHINE\\soft]\n\"NAME\"=\"2\"\n")
        << "[Soft]\n\"Name\"=1:3200\n[Soft\\Sub]\n";
    // Here string types written as hex hold UTF-16 and are stored as UTF-8. In x, 25 00 becomes
    // 25, e9 00 becomes c3a9 and the pair 3d d8 00 de becomes f09f9880. In o the odd last byte is
    // dropped and a terminator added. In s the lone surrogate d800 becomes efbfbd, the replacement
    // character. Plain hex, as in b, is binary and stays as written.
    QTest::newRow("utf-16 version 5")
        << utf16WithBom(v5 + "\"t\"=\"caf\xC3\xA9\"\r\n"
                             "\"x\"=hex(2):25,00,e9,00,3d,d8,00,de,00,00\r\n"
                             "\"m\"=hex(7):61,00,00,00,62,00\r\n\"o\"=hex(1):41,00,42\r\n"
                             "\"s\"=hex(1):00,d8,41,00\r\n\"b\"=hex:41,00\r\n")
        << "[K]\n\"b\"=3:4100\n\"m\"=7:61006200\n\"o\"=1:4100\n\"s\"=1:efbfbd4100\n"
           "\"t\"=1:636166c3a900\n\"x\"=2:25c3a9f09f988000\n";
    // The version 5 header alone does not make hex strings UTF-16; the file itself has to be
    // UTF-16 as well. Here 41,00,42,00 is therefore kept byte for byte.
    QTest::newRow("version 5 header on an 8-bit file keeps hex bytes")
        << v5 + "\"x\"=hex(2):41,00,42,00\r\n\"t\"=\"caf\xC3\xA9\"\r\n"
        << "[K]\n\"t\"=1:636166c3a900\n\"x\"=2:41004200\n";
    QTest::newRow("utf-8 byte order mark") << "\xEF\xBB\xBF" + v5 + "\"a\"=\"b\"\r\n"
                                           << "[K]\n\"a\"=1:6200\n";
    // The other half of the rule: a UTF-16 file with the older header also keeps its hex bytes.
    QTest::newRow("utf-16 regedit4 keeps hex bytes")
        << utf16WithBom(v4 + "\"x\"=hex(2):41,00\r\n") << "[K]\n\"x\"=2:4100\n";
    // Naming A\B creates A on the way, so the dump shows both keys although the file has no
    // section for A.
    QTest::newRow("root key and deeper path")
        << QByteArray("REGEDIT4\n[HKEY_LOCAL_MACHINE]\n\"r\"=\"1\"\n[HKEY_LOCAL_MACHINE\\A\\B]\n")
        << "[]\n\"r\"=1:3100\n[A]\n[A\\B]\n";
    // Values under another root, a deletion line or the short root name HKLM are dropped, so b, c
    // and d are missing. "a"=- removes the value a, and deleting the absent zz does nothing.
    QTest::newRow("other roots and deletions passed over")
        << v4 + "\"a\"=\"1\"\r\n[HKEY_CURRENT_USER\\K]\r\n\"b\"=\"2\"\r\n"
                "[-HKEY_LOCAL_MACHINE\\K]\r\n\"c\"=\"3\"\r\n[HKLM\\K]\r\n\"d\"=\"4\"\r\n"
                "[HKEY_LOCAL_MACHINE\\K]\r\n\"a\"=-\r\n\"e\"=\"5\"\r\n\"zz\"=-\r\n"
        << "[K]\n\"e\"=1:3500\n";
    // A bad section line must also end the section before it; otherwise "lost" and "lost2" would
    // land in K. Text after a closing quote or bracket spoils the line, unlike a comment after a
    // semicolon.
    QTest::newRow("malformed lines passed over")
        << QByteArray("REGEDIT4\n\"before\"=\"section\"\n[HKEY_LOCAL_MACHINE\\K]\n\"x\"\n"
                      "\"y\"=\n\"z\"=text:1\njunk\n\"w\"=\"v\" trailing\n\"ok\"=\"yes\"\n"
                      "[HKEY_LOCAL_MACHINE\\Unclosed\n\"lost\"=\"1\"\n"
                      "[HKEY_LOCAL_MACHINE\\L] junk\n\"lost2\"=\"1\"\n")
        << "[K]\n\"ok\"=1:79657300\n";
    QTest::newRow("no header") << QByteArray("[HKEY_LOCAL_MACHINE\\K]\n\"a\"=\"b\"\n") << "";
    // The header has to be the first line; otherwise the rest is ignored, however well formed.
    QTest::newRow("header not first")
        << QByteArray("junk\nREGEDIT4\n[HKEY_LOCAL_MACHINE\\K]\n") << "";
    QTest::newRow("empty file") << QByteArray() << "";
    // A value cut off in the middle is dropped whole, not kept with the bytes read so far, and the
    // values before it stay.
    QTest::newRow("truncated in a continuation") << v4 + "\"a\"=\"x\"\r\n\"b\"=hex:01,\\\r\n  02,\\"
                                                 << "[K]\n\"a\"=1:7800\n";
    // Cutting one byte leaves half a UTF-16 unit at the end, which must not disturb the complete
    // lines before it.
    QTest::newRow("truncated utf-16")
        << utf16WithBom(v5 + "\"a\"=\"x\"\r\n\"b\"=\"y").chopped(1) << "[K]\n\"a\"=1:7800\n";
    // Built with raw() because the zeros inside the literal would otherwise cut it short.
    QTest::newRow("binary garbage around good lines")
        << raw("REGEDIT4\n\x01\xFF\x00\x80[\n\xFE\"\\\n[HKEY_LOCAL_MACHINE\\K]\n"
               "\x00\x00\"\xC3(\n\"v\"=dword:00000001\n\xFF\xFE\xFF\n")
        << "[K]\n\"v\"=4:01000000\n";
}

void TestRegistry::parser() {
    QFETCH(QByteArray, file);
    QFETCH(QString, hive);
    QCOMPARE(dump(parseRegFile(bytesOf(file))), hive);
}

void TestRegistry::missingFileIsEmpty() {
    QVERIFY(loadRegFile(temp_.filePath("absent.reg").toStdString()).empty());
    // A directory can be named but not read as a file, and counts as absent too.
    QVERIFY(loadRegFile(temp_.path().toStdString()).empty());
}

// Nothing that is not a small regular file is read: it is no entry, as a missing file is, and
// the caller (the window) is never held waiting on it.
void TestRegistry::hostileFilesAreNoEntry_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("read");
    QTest::newRow("the fixture, as a control") << "fixture" << true;
    QTest::newRow("FIFO") << "fifo" << false;
    QTest::newRow("link to a FIFO") << "link to fifo" << false;
    QTest::newRow("character device") << "device" << false;
    QTest::newRow("over the size limit") << "large" << false;
    QTest::newRow("deep nesting, a key every two bytes") << "deep" << false;
}

void TestRegistry::hostileFilesAreNoEntry() {
    QFETCH(QString, kind);
    QFETCH(bool, read);
    // A fresh folder for each row, so the FIFO can be created under the same name every time.
    const QTemporaryDir dir;
    QString path = dir.filePath("file.reg");
    const QString fifo = dir.filePath("fifo");
    QVERIFY(::mkfifo(fifo.toLocal8Bit().constData(), 0600) == 0);
    if (kind == "fixture") {
        QVERIFY(writeFile(path, fixtureBytes()));
    } else if (kind == "fifo") {
        path = fifo;
    } else if (kind == "link to fifo") {
        QVERIFY(QFile::link(fifo, path));
    } else if (kind == "device") {
        path = "/dev/zero";
    } else if (kind == "large") {
        // A real export in every other way: only its size is refused.
        QVERIFY(
            writeFile(path, fixtureBytes() + utf16WithBom(";" + QByteArray(16 << 20, 'x')).mid(2)));
    } else if (kind == "deep") {
        // About a million bytes that name a path of 500,000 nested keys, so this row is refused
        // for its depth while being far smaller than the large one.
        QByteArray deep = "REGEDIT4\n[HKEY_LOCAL_MACHINE";
        for (int i = 0; i < 500'000; ++i) {
            deep += "\\a";
        }
        QVERIFY(writeFile(path, deep + "]\n\"v\"=\"1\"\n"));
    }
    // Loading runs on its own thread, so a read that blocks can be noticed here. The future
    // returned by std::async waits for that thread when it is destroyed, so leaving the test with
    // the thread still blocked would hang.
    auto loading =
        std::async(std::launch::async, [&path] { return loadRegFile(path.toStdString()).empty(); });
    if (loading.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        QFile writer(fifo); // lets the reader go, so the suite can end
        QVERIFY(writer.open(QIODevice::WriteOnly));
        writer.close();
        QFAIL("reading waited on the file");
    }
    // The future holds whether the hive came out empty, hence the negation: only the control row
    // should have entries.
    QCOMPARE(!loading.get(), read);
}

// Each row lays out files in a fresh folder: "name" is a .reg file made from the fixture,
// "bin/name" an executable, "bin/name-" a file without execute permission.
void TestRegistry::hiveSelection_data() {
    // The columns are the files to create, the override (empty for none), the search path and what
    // should be found: "fixture", the path of a program, or nothing.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("overrideFile");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("found");
    QTest::newRow("override file")
        << QStringList{"given.reg", "system.reg", "a/hardinfo"} << "given.reg"
        << "a"
        << "fixture";
    // Naming an override settles the choice even if the file does not exist: neither the system
    // file nor a program on the path is used in its place.
    QTest::newRow("missing override file is empty")
        << QStringList{"system.reg", "a/hardinfo"} << "absent.reg"
        << "a"
        << "";
    QTest::newRow("system file") << QStringList{"system.reg", "a/hardinfo"} << ""
                                 << "a"
                                 << "fixture";
    QTest::newRow("built in from PATH") << QStringList{"a/hardinfo"} << ""
                                        << "/usr/no-such:a"
                                        << "a/hardinfo";
    // The programs are tried in a fixed order and each is looked for in every directory before the
    // next one. kinfocenter in b therefore beats gnome-system-monitor in a, although a comes first
    // in the path.
    QTest::newRow("earlier program wins over earlier directory")
        << QStringList{"a/gnome-system-monitor", "b/kinfocenter"} << ""
        << "a:b"
        << "b/kinfocenter";
    QTest::newRow("last program") << QStringList{"b/gnome-system-monitor"} << ""
                                  << "a:b"
                                  << "b/gnome-system-monitor";
    // A file without execute permission is passed over and the search goes on to the next
    // candidate.
    QTest::newRow("not executable") << QStringList{"a/hardinfo-", "b/kinfocenter"} << ""
                                    << "a:b"
                                    << "b/kinfocenter";
    QTest::newRow("relative directory") << QStringList{"a/hardinfo"} << ""
                                        << "rel"
                                        << "";
    QTest::newRow("empty PATH") << QStringList{"a/hardinfo"} << ""
                                << ""
                                << "";
}

void TestRegistry::hiveSelection() {
    QFETCH(QStringList, files);
    QFETCH(QString, overrideFile);
    QFETCH(QString, path);
    QFETCH(QString, found);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath("a") && QDir(dir.path()).mkpath("b") &&
            QDir(dir.path()).mkpath("rel"));
    for (const QString& file : files) {
        // The trailing "-" is only a mark in the table and is cut from the name on disk.
        const bool executable = !file.endsWith('-');
        const QString name = dir.filePath(executable ? file : file.chopped(1));
        QVERIFY(name.endsWith(".reg") ? writeFile(name, fixtureBytes())
                                      : writeFile(name, "#!/bin/sh\n",
                                                  executable ? QFile::ReadOwner | QFile::ExeOwner
                                                             : QFile::ReadOwner));
    }
    // "rel" stands for itself, relative to a working directory the test does not control.
    QStringList directories;
    for (const QString& entry : path.split(':', Qt::SkipEmptyParts)) {
        // Entries such as "a" become absolute paths in the temporary folder; those that begin with
        // a slash are used as they are.
        directories << (entry.startsWith('/') || entry == "rel" ? entry : dir.filePath(entry));
    }
    HiveSources sources;
    // Left unset when the row names none, because a set override takes precedence over the other
    // sources.
    if (!overrideFile.isEmpty()) {
        sources.overrideFile = dir.filePath(overrideFile).toStdString();
    }
    // Always set, so whether a system file is found depends on the row having created one.
    sources.systemFile = dir.filePath("system.reg").toStdString();
    sources.searchPath = directories.join(':').toStdString();

    StandInRegistry registry(selectHive(sources));
    const Query hello = query(registry, valuesKey, "Hello");
    const Query program = query(registry, systemInformationKey.data(), "PATH");
    QCOMPARE(hello.result == ErrorSuccess, found == "fixture");
    if (found.isEmpty() || found == "fixture") {
        // -1 shows that the key itself could not be opened: with the fixture loaded, or nothing
        // found, the built-in program entry must not be there.
        QCOMPARE(program.result, -1L);
        return;
    }
    QCOMPARE(program.result, ErrorSuccess);
    QCOMPARE(program.type, RegSz);
    // The stored string includes its terminator, so one is added to the expected path.
    QCOMPARE(text(program), dir.filePath(found).toStdString() + '\0');
}

// Changes variables of the whole process, so the original PATH is saved here and put back at the
// end.
void TestRegistry::sourcesFromEnvironment() {
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", "/opt/x:/usr/bin");
    qputenv("VELMORA_REGISTRY", fixtureFile_.toLocal8Bit());
    HiveSources sources = hiveSourcesFromEnvironment();
    QCOMPARE(sources.overrideFile,
             std::optional<std::filesystem::path>(fixtureFile_.toStdString()));
    QCOMPARE(sources.searchPath, std::string("/opt/x:/usr/bin"));
    QVERIFY(sources.systemFile.is_absolute());
    QVERIFY(sources.systemFile.string().ends_with("/velmora-label-editor/registry.reg"));
    // Has to run while the override still names the fixture, since the default registry takes its
    // sources from the environment.
    QCOMPARE(query(*makeDefaultRegistry(), valuesKey, "Hello").result, ErrorSuccess);

    // A variable that is set but empty counts as no override, the same as one that is not set.
    qputenv("VELMORA_REGISTRY", "");
    QVERIFY(!hiveSourcesFromEnvironment().overrideFile);
    qunsetenv("VELMORA_REGISTRY");
    QVERIFY(!hiveSourcesFromEnvironment().overrideFile);
    qputenv("PATH", savedPath);
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
