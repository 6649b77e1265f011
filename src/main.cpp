// Entry point: hands the command line to the start-up sequence.
#include "core/startup.h"

int main(int argc, char** argv) { return KeldarMain(argc, argv); }
