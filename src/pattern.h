// Regular expressions compiled once from the program's own constant texts,
// over PCRE2 (8-bit code units).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;

namespace vg {

class Pattern {
 public:
  // The most capturing groups a pattern may have.
  static constexpr std::uint32_t maximumGroups = 15;

  // Compiles `expression` with the PCRE2 compile `options`, line feed as the
  // only newline. The expressions are constants of this program, so a
  // failure (or more than `maximumGroups` groups) is a programming error: it is reported on standard error
  // and the process aborts.
  Pattern(std::string_view expression, std::uint32_t options);

  // The groups of the leftmost match in `subject` (index 0 is the whole
  // match; a group that took no part is empty), or nothing when there is no
  // match or the subject cannot be matched in the pattern's mode.
  std::optional<std::vector<std::string_view>> match(std::string_view subject) const;

  // Where the leftmost match at or after byte `start` begins and ends, or
  // nothing.
  struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
  };
  std::optional<Span> find(std::string_view subject, std::size_t start = 0) const;

  // `subject` with every non-overlapping match, left to right, removed.
  std::string removeAll(std::string_view subject) const;

 private:
  int run(std::string_view subject, std::size_t start) const;

  struct CodeDeleter {
    void operator()(pcre2_real_code_8* code) const noexcept;
  };
  std::unique_ptr<pcre2_real_code_8, CodeDeleter> code_;
};

}  // namespace vg
