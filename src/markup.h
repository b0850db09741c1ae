// Text from outside made safe to show: markup turned into plain text
// (tags dropped, character references decoded) and any text cleaned of
// control and invisible characters and cut to a length.
#pragma once

#include <string>
#include <string_view>

namespace vg {

// `html` as plain text: tags and comments dropped (a script's or style's
// content with them) without adding space inside a word, list items and line breaks
// apart, character references decoded, then as safeText.
std::string htmlText(std::string_view html, std::size_t limit);

// `text` made safe: control characters (C0, C1) as spaces, direction and
// other invisible format characters and Unicode's non-characters (U+FFFE,
// U+FFFF and the 64 others, which no text may hold) removed, white space runs as one
// space, trimmed, in NFC, and cut after at most `limit` characters (at a
// space where one is near) with "…".
std::string safeText(std::string_view text, std::size_t limit);

// `text` with its character references ("&amp;", "&#39;", "&#x27;")
// decoded; unknown ones stay as they are.
std::string decodeReferences(std::string_view text);

}  // namespace vg
