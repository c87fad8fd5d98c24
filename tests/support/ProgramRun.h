#pragma once
// Runs the built emberfrost program through the shell, with its log (stderr) joined to its output.
#include <cstdio>
#include <string>

namespace emberfrost::testing {

struct ShellRun {
  bool started = false;  // the shell could be started at all
  int status = -1;       // as pclose reports it: 0 for a clean exit, WEXITSTATUS gives the code
  std::string output;    // standard output and error together
};

// `arguments` reach the shell as written: the caller quotes paths.
inline ShellRun RunProgram(const std::string& arguments) {
  ShellRun run;
  FILE* pipe = ::popen((std::string(EMBERFROST_BINARY) + " " + arguments + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  run.started = true;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  run.status = ::pclose(pipe);
  return run;
}

}  // namespace emberfrost::testing
