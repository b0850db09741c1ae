// Pattern over PCRE2: compilation with a fixed newline convention and
// matching with a reused per-thread match block.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "pattern.h"

#include <pcre2.h>

#include <cstdio>
#include <cstdlib>

namespace vg {

namespace {

// One match block per thread, reused: the program matches every file name
// of a folder tree, and the block's allocation would cost more than most
// matches.
pcre2_match_data* matchBlock() {
  thread_local const std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
      pcre2_match_data_create(Pattern::maximumGroups + 1, nullptr), pcre2_match_data_free);
  return data.get();
}

}  // namespace

void Pattern::CodeDeleter::operator()(pcre2_real_code_8* code) const noexcept { pcre2_code_free(code); }

Pattern::Pattern(std::string_view expression, std::uint32_t options) {
  std::unique_ptr<pcre2_compile_context, decltype(&pcre2_compile_context_free)> context(
      pcre2_compile_context_create(nullptr), pcre2_compile_context_free);
  if (context) pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  code_.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(), options,
                            &errorCode, &errorOffset, context.get()));
  std::uint32_t groups = 0;
  if (code_) pcre2_pattern_info(code_.get(), PCRE2_INFO_CAPTURECOUNT, &groups);
  if (!code_ || groups > maximumGroups) {
    PCRE2_UCHAR message[256] = "too many groups";
    if (!code_) pcre2_get_error_message(errorCode, message, sizeof message);
    std::fprintf(stderr, "internal error: pattern %.*s does not compile at %zu: %s\n",
                 static_cast<int>(expression.size()), expression.data(),
                 static_cast<std::size_t>(errorOffset), reinterpret_cast<char*>(message));
    std::abort();
  }
}

// Runs the pattern from `start`; the number of groups set (0 for none).
int Pattern::run(std::string_view subject, std::size_t start) const {
  pcre2_match_data* data = matchBlock();
  if (data == nullptr || start > subject.size()) return 0;
  const int count = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(),
                                start, 0, data, nullptr);
  return count > 0 ? count : 0;
}

std::optional<std::vector<std::string_view>> Pattern::match(std::string_view subject) const {
  const int count = run(subject, 0);
  if (count == 0) return std::nullopt;
  const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(matchBlock());
  std::vector<std::string_view> groups;
  for (int group = 0; group < count; ++group) {
    const PCRE2_SIZE begin = offsets[2 * group];
    const PCRE2_SIZE end = offsets[2 * group + 1];
    if (begin == PCRE2_UNSET) {
      groups.emplace_back();
    } else {
      groups.push_back(subject.substr(begin, end - begin));
    }
  }
  return groups;
}

std::optional<Pattern::Span> Pattern::find(std::string_view subject, std::size_t start) const {
  if (run(subject, start) == 0) return std::nullopt;
  const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(matchBlock());
  return Span{offsets[0], offsets[1]};
}

std::string Pattern::removeAll(std::string_view subject) const {
  std::string out;
  std::size_t kept = 0;   // everything before this has been dealt with
  std::size_t start = 0;  // where the next search begins
  while (const auto found = find(subject, start)) {
    out.append(subject.substr(kept, found->begin - kept));
    kept = found->end;
    if (found->end > found->begin) {
      start = found->end;
    } else {
      // An empty match removes nothing; step over one byte so the loop ends.
      if (found->end >= subject.size()) break;
      start = found->end + 1;
      out.append(subject.substr(kept, 1));
      kept = start;
    }
  }
  out.append(subject.substr(std::min(kept, subject.size())));
  return out;
}

}  // namespace vg
