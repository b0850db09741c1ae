// Draws the label card of one answer and writes it as a JPEG, the way a
// question without a photo is handled, so the whole process can be timed
// beside another tool drawing the same card:
//
//   build/vinegrid_card ANSWER OUT.jpg
#include <cstdio>

#include "card.h"
#include "save.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vinegrid_card ANSWER OUT\n");
    return 2;
  }
  if (auto saved = vg::saveJPEG(vg::placeholder(argv[1]), argv[2], "label-card"); !saved) {
    std::fprintf(stderr, "%s\n", saved.error().text().c_str());
    return 1;
  }
  return 0;
}
