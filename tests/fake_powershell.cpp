// A stand-in for PowerShell in the dialog tests. It records its arguments
// (one per line), the script file named by its sixth argument and its
// standard input into the folder that VINEGRID_FAKE_POWERSHELL names,
// writes a line to its error output, prints the bytes of the folder's file
// "output" and exits with the number in its file "status". Under Windows
// it is built as powershell.exe beside the test program, where Windows
// looks for a program before anywhere else.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "platform.h"
#include "support.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace fs = std::filesystem;

namespace {

std::string readAll(std::istream& in) {
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path recordFolder() {
#ifdef _WIN32
  const wchar_t* folder = _wgetenv(L"VINEGRID_FAKE_POWERSHELL");
#else
  const char* folder = std::getenv("VINEGRID_FAKE_POWERSHELL");
#endif
  return folder == nullptr ? fs::path() : fs::path(folder);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  const fs::path folder = recordFolder();
  if (folder.empty()) return 99;
  const std::vector<std::string> arguments = vg::commandLineArguments(argc, argv);
  std::string lines;
  for (const std::string& argument : arguments) lines += argument + "\n";
  vg::test::writeFile(folder / "arguments", lines);
  if (arguments.size() >= 6)
    vg::test::writeFile(folder / "script", vg::test::readFile(vg::toPath(arguments[5])));
  vg::test::writeFile(folder / "input", readAll(std::cin));
  std::cerr << "not for the console\n";
  std::cout << vg::test::readFile(folder / "output") << std::flush;
  return std::atoi(vg::test::readFile(folder / "status").c_str());
}
