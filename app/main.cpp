/*
 * Takes the editor from its command line to the event loop. Help, version and wrong options are
 * answered as text with an exit status before any toolkit object exists, and a missing display
 * ends the run with status 1. Otherwise the start-up fonts are made while the toolkit starts, the
 * window is built once they are ready, and the system's whole set of fonts follows after it is
 * shown.
 */
#include "app/editor_arguments.h"
#include "app/editor_messages.h"
#include "app/faces_while_starting.h"
#include "app/system_fonts_when_idle.h"

#include "label/form/form1.h"
#include "label/printer/sheet_printer.h"
#include "platform/base/runtime_folder_notice.h"
#include "platform/print/module_loader.h"
#include "platform/window/japanese_catalogue.h"
#include "platform/window/runtime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int usageError = 2;

// Without a display the toolkit would abort with a terse message; say what to do instead.
bool hasDisplay(const editor::Arguments& arguments) {
    const char* platformName = std::getenv("QT_QPA_PLATFORM");
    // An empty QT_QPA_PLATFORM counts as unset and leaves the decision to the display variables.
    return arguments.placeGiven || (platformName != nullptr && *platformName != '\0') ||
           std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
}

void write(std::FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

// Answers what the command line asks for without the window, or nothing when the window opens.
std::optional<int> answered(const editor::Arguments& arguments) {
    const editor::Language language =
        editor::languageOf(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    switch (arguments.request) {
    case editor::Request::OpenWindow:
        return std::nullopt;
    case editor::Request::ShowHelp:
        write(stdout, editor::helpText(language));
        return EXIT_SUCCESS;
    case editor::Request::ShowVersion:
        write(stdout, editor::versionLine());
        return EXIT_SUCCESS;
    case editor::Request::UnknownOption:
        write(stderr, editor::unknownOption(language, arguments.offending));
        return usageError;
    case editor::Request::MissingValue:
        write(stderr, editor::missingValue(language, arguments.offending));
        return usageError;
    case editor::Request::UnexpectedArgument:
        write(stderr, editor::unexpectedArgument(language, arguments.offending));
        return usageError;
    }
    // Reached only by a value outside the enumerators, which would otherwise leave the function
    // without a result.
    return usageError;
}

} // namespace

int main(int argc, char** argv) {
    // std::min skips the program's name yet stays inside argv when argc is 0: with argc 3 the
    // vector holds argv[1] and argv[2], with argc 0 or 1 it is empty.
    const editor::Arguments arguments =
        editor::readArguments(std::vector<std::string_view>(argv + std::min(argc, 1), argv + argc));
    if (const std::optional<int> status = answered(arguments)) {
        return *status;
    }
    if (!hasDisplay(arguments)) {
        std::fputs("velmora-label-editor: 画面（ディスプレイ）が見つかりません。"
                   "デスクトップのセッションで起動するか、DISPLAY を設定してください。\n"
                   "velmora-label-editor: no display found; start it from a desktop session "
                   "or set DISPLAY.\n",
                   stderr);
        return 1;
    }
    platform::dropRuntimeFolderNotice();
    editor::FacesWhileStarting faces;
    // Qt's own options are all that is left on the command line; the toolkit reads them.
    platform::Runtime runtime(argc, argv);
    const platform::JapaneseCatalogue catalogue;
    runtime.setPrinter(std::make_unique<label::SheetPrinter>(platform::installedPrintModulePath()));
    // Form1 needs the finished fonts, so the thread is joined here and no earlier: the steps above
    // can run beside it.
    faces.waitUntilMade();
    label::Form1 form;
    form.Show();
    // Declared after the form and the runtime, so it is destroyed first and waits for its loader
    // thread while both still exist.
    editor::SystemFontsWhenIdle systemFonts;
    systemFonts.start(&form);
    return platform::Runtime::exec();
}
