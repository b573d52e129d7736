#include "about/system_information.h"

#include "platform/base/failure.h"
#include "platform/window/dir.h"

#include <array>

namespace about {

namespace reg = platform::registry;

namespace {

// Closes the key exactly once, whichever way the read ends; a key never opened is handle 0,
// which the registry answers with an error that nobody needs.
class KeyGuard {
public:
    explicit KeyGuard(reg::Registry& registry) : registry_(registry) {}
    ~KeyGuard() { registry_.RegCloseKey(handle_); }
    KeyGuard(const KeyGuard&) = delete;
    KeyGuard& operator=(const KeyGuard&) = delete;
    reg::Handle* out() { return &handle_; }
    reg::Handle handle() const { return handle_; }

private:
    reg::Registry& registry_;
    reg::Handle handle_ = 0;
};

constexpr std::uint32_t bufferSize = 1024;

QString dwordText(const std::array<unsigned char, bufferSize>& data) {
    const std::uint32_t value = data[0] | (std::uint32_t{data[1]} << 8) |
                                (std::uint32_t{data[2]} << 16) | (std::uint32_t{data[3]} << 24);
    return QString::number(value);
}

} // namespace

bool GetKeyValue(reg::Registry& registry, reg::Handle KeyRoot, const QString& KeyName,
                 const QString& SubKeyRef, QString& KeyVal) {
    KeyGuard key(registry);
    const QByteArray keyName = KeyName.toLocal8Bit();
    const QByteArray valueName = SubKeyRef.toLocal8Bit();
    // Read rights only: the value is never changed, and write rights on HKEY_LOCAL_MACHINE are
    // refused to a standard user.
    if (registry.RegOpenKeyExA(KeyRoot, keyName.constData(), 0, reg::KeyRead, key.out()) !=
        reg::ErrorSuccess) {
        KeyVal.clear();
        return false;
    }
    std::array<unsigned char, bufferSize> data{};
    std::uint32_t size = bufferSize;
    std::uint32_t type = 0;
    if (registry.RegQueryValueExA(key.handle(), valueName.constData(), nullptr, &type, data.data(),
                                  &size) != reg::ErrorSuccess) {
        KeyVal.clear();
        return false;
    }
    if (size == 0) {
        throw platform::Failure(platform::Failure::InvalidArgument,
                                QStringLiteral("レジストリの値「%1」が空です。").arg(SubKeyRef));
    }
    QByteArray kept(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(size));
    if (kept.endsWith('\0')) {
        kept.chop(1);
    }
    switch (type) {
    case reg::RegSz:
        KeyVal = QString::fromLocal8Bit(kept);
        break;
    case reg::RegDword:
        KeyVal = dwordText(data);
        break;
    default:
        break;
    }
    return true;
}

QString systemInformationPath(reg::Registry& registry) {
    QString path;
    if (GetKeyValue(registry, reg::LocalMachine, gREGKEYSYSINFO, gREGVALSYSINFO, path)) {
        // Launched as read: the entry names the program itself.
        return path;
    }
    if (!GetKeyValue(registry, reg::LocalMachine, gREGKEYSYSINFOLOC, gREGVALSYSINFOLOC, path)) {
        return {};
    }
    const QString program = path + QStringLiteral("\\MSINFO32.EXE");
    return platform::dir(program).isEmpty() ? QString() : program;
}

} // namespace about
