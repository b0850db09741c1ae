// Entry point: runs the program on the process's arguments and console.
#include <iostream>

#include "platform.h"
#include "run.h"

int main(int argc, char** argv) {
  vg::prepareConsole();
  const int exitCode =
      vg::runVinegrid(vg::commandLineArguments(argc, argv), std::cin, std::cout, vg::defaultEnvironment());
  vg::restoreConsole();
  return exitCode;
}
