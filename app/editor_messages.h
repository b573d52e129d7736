#pragma once

#include <string>
#include <string_view>

// The few things the editor says before its window exists, in Japanese for a Japanese locale and
// in English otherwise. They are written before Qt starts, so they are a catalogue of their own
// rather than the toolkit's translations.
namespace editor {

enum class Language { English, Japanese };

// The first of LC_ALL, LC_MESSAGES and LANG that is set and not empty decides, as for the
// renderer; a null pointer stands for an unset variable.
Language languageOf(const char* lcAll, const char* lcMessages, const char* lang);

std::string helpText(Language language);
std::string versionLine(); // the same in every language
std::string unknownOption(Language language, std::string_view option);
std::string missingValue(Language language, std::string_view option);
std::string unexpectedArgument(Language language, std::string_view argument);

} // namespace editor
