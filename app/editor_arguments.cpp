/*
 * Sorts the command line into a single request, using nothing of Qt. readArguments walks from left
 * to right, strips the dashes from each argument and checks the name against fixed tables. The
 * first argument that asks for help or the version, or that cannot be accepted, ends the walk;
 * reaching the end leaves the default request, OpenWindow.
 */
#include "editor_arguments.h"

#include <algorithm>
#include <array>

namespace editor {

namespace {

// The options QGuiApplication, QApplication and the X11 platform take from the command line,
// named without their leading dash; Qt accepts them with one dash or two.
constexpr std::array qtOptionsWithValue{
    std::string_view("platform"),
    std::string_view("platformpluginpath"),
    std::string_view("platformtheme"),
    std::string_view("plugin"),
    std::string_view("qwindowgeometry"),
    std::string_view("geometry"),
    std::string_view("qwindowtitle"),
    std::string_view("title"),
    std::string_view("qwindowicon"),
    std::string_view("icon"),
    std::string_view("session"),
    std::string_view("display"),
    std::string_view("name"),
    std::string_view("visual"),
    std::string_view("style"),
    std::string_view("stylesheet"),
    std::string_view("qmljsdebugger"),
};
constexpr std::array qtFlags{
    std::string_view("reverse"), std::string_view("widgetcount"), std::string_view("testability"),
    std::string_view("sync"),    std::string_view("nograb"),      std::string_view("dograb"),
};
// Those Qt also reads as -name=value.
constexpr std::array qtOptionsWithJoinedValue{
    std::string_view("style"), std::string_view("stylesheet"), std::string_view("qmljsdebugger")};

template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// "-display", "--display" → "display"; anything not an option → empty.
std::string_view optionName(std::string_view argument) {
    // An empty argument and a lone "-" stop here; "--" passes but loses both characters, so it
    // yields an empty name as well.
    if (argument.size() < 2 || argument.front() != '-') {
        return {};
    }
    argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
    return argument;
}

Arguments answer(Request request, std::string_view offending = {}) {
    return Arguments{request, std::string(offending), false};
}

} // namespace

Arguments readArguments(const std::vector<std::string_view>& arguments) {
    Arguments read;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        const std::string_view name = optionName(argument);
        if (name.empty()) {
            return answer(Request::UnexpectedArgument, argument);
        }
        // Compared with the dashes on, so "-help" and "--h" do not match and end as unknown
        // options.
        if (argument == "-h" || argument == "--help") {
            return answer(Request::ShowHelp);
        }
        if (argument == "-v" || argument == "--version") {
            return answer(Request::ShowVersion);
        }
        if (among(qtFlags, name)) {
            continue;
        }
        // "-style=fusion" has its '=' at 5, and "style" is in the joined table, so no further
        // argument is consumed. "-display=:0" is in neither table and is reported as unknown.
        const std::size_t equals = name.find('=');
        if (equals != std::string_view::npos &&
            among(qtOptionsWithJoinedValue, name.substr(0, equals))) {
            continue;
        }
        if (!among(qtOptionsWithValue, name)) {
            return answer(Request::UnknownOption, argument);
        }
        if (i + 1 == arguments.size()) {
            return answer(Request::MissingValue, argument);
        }
        // Once true it stays true, whatever options follow.
        read.placeGiven = read.placeGiven || name == "platform" || name == "display";
        // Steps over the value without looking at it: in "-title --help" the second word is the
        // title, not a call for help.
        ++i;
    }
    return read;
}

} // namespace editor
