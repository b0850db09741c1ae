// Copies one file the way a song is copied into the output folder, so the
// whole process can be timed beside cp:
//
//   build/vinegrid_copy SOURCE DESTINATION
#include <cstdio>

#include "music.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vinegrid_copy SOURCE DESTINATION\n");
    return 2;
  }
  if (auto copied = vg::copyFile(argv[1], argv[2]); !copied) {
    std::fprintf(stderr, "%s\n", copied.error().text().c_str());
    return 1;
  }
  return 0;
}
