#pragma once

#include <QTranslator>

namespace platform {

// The project's Japanese catalogue, installed for as long as this lives, so that the
// libraries' messages (why a save failed, say) reach the window in Japanese. The editor holds
// one whatever the locale, its interface being Japanese; the renderer installs the same
// catalogue in a Japanese locale only, so a library's own words stay English elsewhere.
class JapaneseCatalogue {
public:
    JapaneseCatalogue();
    ~JapaneseCatalogue();
    JapaneseCatalogue(const JapaneseCatalogue&) = delete;
    JapaneseCatalogue& operator=(const JapaneseCatalogue&) = delete;

private:
    QTranslator translator_;
    bool installed_ = false;
};

} // namespace platform
