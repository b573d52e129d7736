#include <form1.h>
#include <runtime.h>
#include <runtime_folder_notice.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Without a display the toolkit would abort with a terse message; say what to do instead.
bool hasDisplay() {
    const char* platformName = std::getenv("QT_QPA_PLATFORM");
    return (platformName != nullptr && *platformName != '\0') ||
           std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

} // namespace

int main(int argc, char** argv) {
    if (!hasDisplay()) {
        std::fputs("velmora-label-editor: 画面（ディスプレイ）が見つかりません。"
                   "デスクトップのセッションで起動するか、DISPLAY を設定してください。\n"
                   "velmora-label-editor: no display found; start it from a desktop session "
                   "or set DISPLAY.\n",
                   stderr);
        return 1;
    }
    platform::dropRuntimeFolderNotice();
    // The editor takes nothing from its command line; argv goes to the toolkit alone.
    platform::Runtime runtime(argc, argv);
    label::Form1 form;
    form.Show();
    return platform::Runtime::exec();
}
