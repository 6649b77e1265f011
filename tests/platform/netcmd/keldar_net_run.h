// Runs the keldar-net program as a process: its exit code, standard
// output and standard error.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

struct NetRun {
  int code = -1;
  std::string out, err;
};

inline std::string ReadWhole(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// args are given to the shell as they stand; input becomes standard input.
// scratch is a directory for the captured streams.
inline NetRun RunKeldarNet(const std::string& scratch, const std::string& args, const std::string& input = "",
                           const std::string& env = "") {
  { std::ofstream(scratch + "/net.in", std::ios::binary) << input; }
  std::string cmd = env + " " + KELDAR_NET_BINARY + " " + args + " <" + scratch + "/net.in >" + scratch + "/net.out 2>" +
                    scratch + "/net.err";
  int status = std::system(cmd.c_str());
  NetRun r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadWhole(scratch + "/net.out");
  r.err = ReadWhole(scratch + "/net.err");
  return r;
}
