#include "app/window_faces.h"

#include "label/render/label_layout.h"
#include "platform/draw/fonts.h"
#include "platform/draw/private_font_config.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace editor {

// Every printable ASCII character, so that a caption changed a little still finds its face at
// start. A character missing here is still drawn right: only from the first idle moment on.
QString windowStartText() {
    QString text = QStringLiteral("Form1 Velmora Label Editor バージョン 印刷 デフォルト 終了 "
                                  "出力 更新 出来上がり 3行目 2行目 1行目 数字 背景");
    for (char16_t character = 0x20; character < 0x7F; ++character) {
        text += QChar(character);
    }
    for (const QString& line : label::startupTexts()) {
        text += line;
    }
    return text;
}

void useOnlyTheWindowsFaces() {
    // The user interface's font (platform/window/runtime.cpp) and the label's two.
    std::vector<QStringList> requests = platform::fonts::labelFontRequests();
    requests.push_back(platform::fonts::japaneseGothic());
    platform::fonts::useOnlyFacesFor(requests, windowStartText());
}

} // namespace editor
