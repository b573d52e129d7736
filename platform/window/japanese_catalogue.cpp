/*
 * Registers a translation from the resources with the application, then withdraws it on
 * destruction.
 */
#include "platform/window/japanese_catalogue.h"

#include <QCoreApplication>

namespace platform {

JapaneseCatalogue::JapaneseCatalogue() {
    // Compiled into the window run time (platform/window/CMakeLists.txt).
    installed_ = translator_.load(QStringLiteral(":/i18n/velmora-label_ja.qm")) &&
                 QCoreApplication::installTranslator(&translator_);
}

JapaneseCatalogue::~JapaneseCatalogue() {
    // False if the load failed, since && then skips the install.
    if (installed_) {
        QCoreApplication::removeTranslator(&translator_);
    }
}

} // namespace platform
