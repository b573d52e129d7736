#pragma once

#include <string>
#include <string_view>
#include <vector>

// What the editor's command line asks for, read before the application object exists, so that
// --help, --version and a wrong option are answered without a display.
namespace editor {

enum class Request {
    OpenWindow,
    ShowHelp,
    ShowVersion,
    UnknownOption, // `offending` names it
    MissingValue,  // a Qt option at the end of the line, without its value
    UnexpectedArgument,
};

struct Arguments {
    Request request = Request::OpenWindow;
    std::string offending;
    // -platform or -display picks where the window goes, as DISPLAY would.
    bool placeGiven = false;
};

// `arguments` without the program's name. Qt's own options (-display, -platform, -style, …)
// are let through with their values, for the toolkit to read when it starts.
Arguments readArguments(const std::vector<std::string_view>& arguments);

} // namespace editor
