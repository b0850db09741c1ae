// The whole program with image services that have nothing to give (their
// addresses use a scheme the web client does not speak, so no request
// leaves the machine and none fails for the network), without pauses,
// without dialogs (every answer comes from the console) and without
// opening the review page, so that every question gets a label card at
// once: the same run on Linux and under Windows must give the same
// transcript and the same files.
//
//   vinegrid_offline [FOLDER ...] [option words]
#include <iostream>

#include "platform.h"
#include "run.h"

int main(int argc, char** argv) {
  vg::prepareConsole();
  vg::RunEnvironment environment = vg::defaultEnvironment();
  const std::string nowhere = "offline:";
  environment.Addresses = {nowhere, nowhere, nowhere, nowhere, nowhere, nowhere};
  environment.Sleep = [](std::chrono::milliseconds) {};
  environment.Dialogs = {};
  environment.OpenPage = {};
  const int exitCode =
      vg::runVinegrid(vg::commandLineArguments(argc, argv), std::cin, std::cout, environment);
  vg::restoreConsole();
  return exitCode;
}
