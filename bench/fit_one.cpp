// Fits one picture file and writes it as a JPEG, the way a photo found for
// a question is handled, so the whole process can be timed beside other
// tools on the same input:
//
//   build/vinegrid_fit IN.jpg OUT.jpg
//
// The input is mapped rather than read, as the program itself fits bytes
// that are already in memory.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "decode.h"
#include "save.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vinegrid_fit IN OUT\n");
    return 2;
  }
  const int file = ::open(argv[1], O_RDONLY);
  struct stat status {};
  if (file < 0 || ::fstat(file, &status) != 0 || status.st_size == 0) {
    std::perror(argv[1]);
    return 1;
  }
  const auto size = static_cast<std::size_t>(status.st_size);
  void* bytes = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file, 0);
  if (bytes == MAP_FAILED) {
    std::perror(argv[1]);
    return 1;
  }
  const auto picture = vg::decodeAndFit(std::string_view(static_cast<const char*>(bytes), size));
  if (!picture) {
    std::fprintf(stderr, "%s: not a usable picture\n", argv[1]);
    return 1;
  }
  if (auto saved = vg::saveJPEG(*picture, argv[2]); !saved) {
    std::fprintf(stderr, "%s\n", saved.error().text().c_str());
    return 1;
  }
  return 0;
}
