/*
 * Compares the first argument with --help and --version, prints the matching text to standard
 * output and returns 0. Both texts take the product name from one constant.
 */
#include "core/startup.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* PRODUCT_NAME = "KELDAR/2";
constexpr const char* PRODUCT_VERSION = "5.0";

void PrintHelp() {
  // This is a printf format: %s receives the product name, and a literal percent sign in the text
  // would have to be doubled.
  std::printf(
      "Usage: keldar [DIRECTORY | FILE-PATTERN]\n"
      "\n"
      "%s: a full-screen file manager and LAN domain administration console.\n"
      "\n"
      "  DIRECTORY      start in this directory (program paths such as C:\\DATA\n"
      "                 or host paths such as /srv/data)\n"
      "  FILE-PATTERN   start in the current directory showing only the\n"
      "                 matching files (for example *.TXT)\n"
      "  --help         show this text and exit\n"
      "  --version      show the version and exit\n"
      "\n"
      "Configuration: QEV.INI, searched along DPATH, then PATH.\n",
      PRODUCT_NAME);
}

}  // namespace

int KeldarMain(int argc, char** argv) {
  // argc is tested first because argv[1] is a null pointer when no argument was given.
  if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
    PrintHelp();
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s %s\n", PRODUCT_NAME, PRODUCT_VERSION);
    return 0;
  }
  return 0;
}
