// Pattern over PCRE2: compilation with a fixed newline convention and
// matching with per-call match data.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "pattern.h"

#include <pcre2.h>

#include <cstdio>
#include <cstdlib>

namespace vg {

void Pattern::CodeDeleter::operator()(pcre2_real_code_8* code) const noexcept {
  pcre2_code_free(code);
}

Pattern::Pattern(std::string_view expression, std::uint32_t options) {
  std::unique_ptr<pcre2_compile_context, decltype(&pcre2_compile_context_free)> context(
      pcre2_compile_context_create(nullptr), pcre2_compile_context_free);
  if (context) pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  code_.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(),
                            options, &errorCode, &errorOffset, context.get()));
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

std::optional<std::vector<std::string_view>> Pattern::match(std::string_view subject) const {
  // One match block per thread, reused: the program matches every file
  // name of a folder tree, and the block's allocation would cost more than
  // most matches.
  thread_local const std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
      pcre2_match_data_create(maximumGroups + 1, nullptr), pcre2_match_data_free);
  if (!data) return std::nullopt;
  const int count = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()),
                                subject.size(), 0, 0, data.get(), nullptr);
  if (count <= 0) return std::nullopt;
  const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(data.get());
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

}  // namespace vg
