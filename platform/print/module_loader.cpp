/*
 * Locates the print module relative to the program's folder and looks up entry points in it,
 * reporting failure as text.
 */
#include "platform/print/module_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <dlfcn.h>

namespace platform {

QString installedPrintModulePath() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/" VELMORA_PRINT_MODULE_FROM_BINDIR));
}

void* printModuleEntry(const QString& path, const char* symbol, QString& reason) {
    const QByteArray file = QFile::encodeName(path);
    // RTLD_NOW makes unresolved functions fail here instead of at their first call.
    void* module = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    void* entry = module != nullptr ? dlsym(module, symbol) : nullptr;
    if (entry == nullptr) {
        // Read before dlclose, which could replace the message.
        const char* error = dlerror();
        reason = QString::fromLocal8Bit(error != nullptr ? error : "?");
        if (module != nullptr) {
            dlclose(module);
        }
    }
    return entry;
}

} // namespace platform
