#include "cli/prepare_start.h"

#include "label/render/label_layout.h"

#include "platform/draw/fonts.h"
#include "platform/draw/private_font_config.h"

#include <QString>

#include <cstring>

namespace cli {

namespace {

bool drawsOneLabel(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        for (const char* other : {"--batch", "--help", "-h", "--version", "-v", "-?"}) {
            const std::size_t length = std::strlen(other);
            if (std::strncmp(argument, other, length) == 0 &&
                (argument[length] == '\0' || argument[length] == '=')) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

void prepareStart(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Draws on images as the offscreen platform does, with fontconfig's fonts, and loads less.
        qputenv("QT_QPA_PLATFORM", "minimal:enable_fonts");
    }
    if (!drawsOneLabel(argc, argv)) {
        return;
    }
    // Every argument, not only the texts: a few characters more cost nothing, and the texts need
    // no parsing of options before the toolkit's translations are there.
    QString text;
    for (const QString& line : label::defaultTexts()) {
        text += line;
    }
    for (int i = 1; i < argc; ++i) {
        text += QString::fromLocal8Bit(argv[i]);
    }
    platform::fonts::useOnlyFacesFor(platform::fonts::labelFontRequests(), text);
}

} // namespace cli
