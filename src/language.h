// The language the host writes answers in: a Wikipedia language code
// ("nl", "de", "zh-yue"), chosen with the word lang=CODE or read from the
// system's own setting, with its name for the console. English is the
// language the search has always spoken; any other sends answers through
// Wikidata first.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vg {

inline constexpr std::string_view english = "en";

// The code `text` names, in lower case: two or three ASCII letters,
// optionally followed by a hyphen and more letters ("zh-yue"); nothing for
// anything else (digits, a region such as "nl_BE", an empty text).
std::optional<std::string> languageCode(std::string_view text);

// The language of a system locale as the platform writes it ("nl_BE.UTF-8",
// "de-DE", "sv"): its language part; English for "C", "POSIX", an empty
// text and anything else that names no language.
std::string languageOfLocale(std::string_view locale);

// The language the system is set to (see systemLocaleName), as a code.
std::string systemLanguage();

// "Dutch (nl)" for the languages a quiz host most likely writes in, the
// code alone for the others.
std::string languageName(std::string_view code);

// The address of the Wikipedia of `code`, from `pattern`, whose "{lang}"
// stands for the wiki's own name of the language (Norwegian Bokmål's is
// "no").
std::string wikipediaOf(std::string_view pattern, std::string_view code);

}  // namespace vg
