// Answer languages.
#include "language.h"

#include <array>
#include <utility>

#include "platform.h"
#include "text.h"

namespace vg {

namespace {

bool isASCIILetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The length of the run of ASCII letters at the start of `text`.
std::size_t lettersAtStart(std::string_view text) {
  std::size_t count = 0;
  while (count < text.size() && isASCIILetter(text[count])) ++count;
  return count;
}

// The longest code taken: a language and a variant ("be-tarask",
// "zh-classical") stay well under it.
constexpr std::size_t longestCode = 16;

constexpr std::array<std::pair<std::string_view, std::string_view>, 45> languageNames{{
    {"af", "Afrikaans"},     {"ar", "Arabic"},
    {"bg", "Bulgarian"},     {"ca", "Catalan"},
    {"cs", "Czech"},         {"cy", "Welsh"},
    {"da", "Danish"},        {"de", "German"},
    {"el", "Greek"},         {"en", "English"},
    {"eo", "Esperanto"},     {"es", "Spanish"},
    {"et", "Estonian"},      {"eu", "Basque"},
    {"fi", "Finnish"},       {"fr", "French"},
    {"fy", "Frisian"},       {"ga", "Irish"},
    {"gl", "Galician"},      {"he", "Hebrew"},
    {"hi", "Hindi"},         {"hr", "Croatian"},
    {"hu", "Hungarian"},     {"id", "Indonesian"},
    {"is", "Icelandic"},     {"it", "Italian"},
    {"ja", "Japanese"},      {"ko", "Korean"},
    {"lb", "Luxembourgish"}, {"lt", "Lithuanian"},
    {"lv", "Latvian"},       {"nb", "Norwegian"},
    {"nl", "Dutch"},         {"nn", "Norwegian Nynorsk"},
    {"no", "Norwegian"},     {"pl", "Polish"},
    {"pt", "Portuguese"},    {"ro", "Romanian"},
    {"ru", "Russian"},       {"sk", "Slovak"},
    {"sl", "Slovenian"},     {"sr", "Serbian"},
    {"sv", "Swedish"},       {"tr", "Turkish"},
    {"uk", "Ukrainian"},
}};

}  // namespace

std::optional<std::string> languageCode(std::string_view text) {
  if (text.size() > longestCode) return std::nullopt;
  const std::size_t first = lettersAtStart(text);
  if (first < 2 || first > 3) return std::nullopt;
  if (first < text.size()) {
    if (text[first] != '-') return std::nullopt;
    const std::string_view rest = text.substr(first + 1);
    if (rest.empty() || lettersAtStart(rest) != rest.size()) return std::nullopt;
  }
  return lower(text);
}

std::string languageOfLocale(std::string_view locale) {
  const std::string_view language = locale.substr(0, lettersAtStart(locale));
  const bool ends = language.size() == locale.size() ||
                    std::string_view("_-.@").find(locale[language.size()]) != std::string_view::npos;
  if (!ends) return std::string(english);
  return languageCode(language).value_or(std::string(english));
}

std::string systemLanguage() { return languageOfLocale(systemLocaleName()); }

std::string languageName(std::string_view code) {
  for (const auto& [known, name] : languageNames) {
    if (known == code) return std::string(name) + " (" + std::string(code) + ")";
  }
  return std::string(code);
}

std::string wikipediaOf(std::string_view pattern, std::string_view code) {
  const std::string_view wiki = code == "nb" ? std::string_view("no") : code;
  std::string address(pattern);
  if (const auto at = address.find("{lang}"); at != std::string::npos) address.replace(at, 6, wiki);
  return address;
}

}  // namespace vg
