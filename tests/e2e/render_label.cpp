// Renders a label through the editor's own renderer and font substitutions, for the end-to-end
// checks to compare a screenshot with: render_label OUT.png BACKGROUND [NUMBER LINE1 LINE2 LINE3]
#include "label/render/label_layout.h"
#include "label/render/label_renderer.h"
#include "platform/draw/fonts.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    const QGuiApplication app(argc, argv);
    platform::fonts::installSubstitutions();
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3 && args.size() != 7) {
        std::fputs("usage: render_label OUT.png BACKGROUND [NUMBER LINE1 LINE2 LINE3]\n", stderr);
        return 2;
    }
    label::LabelTexts texts = label::startupTexts();
    if (args.size() == 7) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            texts[i] = args[static_cast<int>(i) + 3];
        }
    }
    platform::Canvas canvas;
    label::drawLabel(canvas, label::backgroundPicture(args[2].toInt()), texts);
    return canvas.image().save(args[1]) ? 0 : 1;
}
