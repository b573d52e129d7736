/*
 * Composes the texts the editor can print without a window. Each message is a pair of English and
 * Japanese wordings, from which in() picks one; line() then turns an error text into a complete
 * line with the offending argument put in. The functions only return strings, so the caller
 * chooses the stream.
 */
#include "editor_messages.h"

#include <version.h>

namespace editor {

namespace {

constexpr std::string_view program = "velmora-label-editor";

// Holds views, not copies, so both must refer to text that outlives them; the constants below use
// string literals.
struct Text {
    std::string_view english;
    std::string_view japanese;
};

// English is the fallback for whatever is not Japanese.
std::string_view in(Language language, const Text& text) {
    return language == Language::Japanese ? text.japanese : text.english;
}

// Each help line stays within 80 columns; a Japanese character takes two.
constexpr Text help{
    "Usage: velmora-label-editor [Qt options]\n"
    "\n"
    "Composes Velmora labels in a window (in Japanese), saves them as bitmaps and\n"
    "prints them. It takes no file or text from its command line: velmora-label(1)\n"
    "makes labels from options and CSV files.\n"
    "\n"
    "Options:\n"
    "  -h, --help     Show this help and exit.\n"
    "  -v, --version  Show the version and exit.\n"
    "\n"
    "Qt's own options work as in any Qt program: -display DISPLAY, -platform NAME,\n"
    "-geometry WxH+X+Y, -style NAME, -reverse and the others.\n"
    "\n"
    "Exit status: 0 the window was closed, or the help or version was shown;\n"
    "1 no display was found; 2 usage error (an unknown option or argument).\n",
    "使い方: velmora-label-editor [Qt のオプション]\n"
    "\n"
    "Velmora のラベルをウィンドウ（日本語）で作り、ビットマップに保存したり\n"
    "印刷したりします。コマンド行からファイルや文字は受け取りません。\n"
    "オプションや CSV ファイルからラベルを作るには velmora-label(1) を使います。\n"
    "\n"
    "オプション:\n"
    "  -h, --help     この説明を表示して終わります。\n"
    "  -v, --version  バージョンを表示して終わります。\n"
    "\n"
    "Qt のオプションは、ほかの Qt のプログラムと同じように使えます:\n"
    "-display 画面、-platform 名前、-geometry 幅x高さ+X+Y、-style 名前、\n"
    "-reverse など。\n"
    "\n"
    "終了ステータス: 0 ウィンドウを閉じた、またはこの説明かバージョンを表示した、\n"
    "1 画面が見つからない、2 使い方の誤り（知らないオプションや引数）。\n"};

// The place of % differs between the languages, which is why the argument is filled in rather than
// appended. Each wording has one %, and line() replaces only the first.
constexpr Text unknown{"unknown option %; run velmora-label-editor --help for the options",
                       "% というオプションはありません。velmora-label-editor --help で"
                       "オプションの一覧を表示できます。"};
constexpr Text noValue{"% needs a value; run velmora-label-editor --help for the options",
                       "% には値が要ります。velmora-label-editor --help で"
                       "オプションの一覧を表示できます。"};
constexpr Text unexpected{
    "unexpected argument '%'; the editor opens no file from its command line",
    "引数「%」は使えません。エディターはコマンド行からファイルを開きません。"};

// One line for standard error: the program's name, the text with `%` replaced, a line break.
std::string line(std::string_view text, std::string_view argument) {
    std::string said(program);
    said += ": ";
    // With "% needs a value; ..." and "-display" the mark is 0, and the result is
    // "velmora-label-editor: -display needs a value; ...". Without a mark, substr takes the whole
    // text and the argument is dropped.
    const std::size_t mark = text.find('%');
    said += text.substr(0, mark);
    if (mark != std::string_view::npos) {
        // Appended after the search, so a % inside the argument is printed as typed.
        said += argument;
        said += text.substr(mark + 1);
    }
    said += '\n';
    return said;
}

} // namespace

Language languageOf(const char* lcAll, const char* lcMessages, const char* lang) {
    for (const char* value : {lcAll, lcMessages, lang}) {
        // The first non-empty value settles it even when it names another language: LC_ALL "C"
        // gives English although LANG is "ja_JP.UTF-8". With LC_ALL unset and LC_MESSAGES empty,
        // the same LANG gives Japanese.
        if (value != nullptr && *value != '\0') {
            return std::string_view(value).starts_with("ja") ? Language::Japanese
                                                             : Language::English;
        }
    }
    return Language::English;
}

std::string helpText(Language language) {
    return std::string(in(language, help));
}

// Has no colon after the program's name, unlike the error lines: version 1.2.3 gives
// "velmora-label-editor 1.2.3".
std::string versionLine() {
    return std::string(program) + ' ' + std::to_string(platform::version::major) + '.' +
           std::to_string(platform::version::minor) + '.' +
           std::to_string(platform::version::revision) + '\n';
}

std::string unknownOption(Language language, std::string_view option) {
    return line(in(language, unknown), option);
}

std::string missingValue(Language language, std::string_view option) {
    return line(in(language, noValue), option);
}

std::string unexpectedArgument(Language language, std::string_view argument) {
    return line(in(language, unexpected), argument);
}

} // namespace editor
