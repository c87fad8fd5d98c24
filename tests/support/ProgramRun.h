#pragma once
// Runs the built emberfrost program (or any command line) through the shell and collects its output.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace emberfrost::testing {

struct ShellRun {
  bool started = false;  // the shell could be started at all
  int status = -1;       // as pclose reports it: 0 for a clean exit, WEXITSTATUS gives the code
  std::string output;    // what the command printed on stdout (with 2>&1, its log too)

  // The command's exit code; -1 when it did not exit normally or never started.
  int ExitCode() const { return started && WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

// `command` reaches the shell as written: the caller quotes paths and redirects stderr.
inline ShellRun RunShell(const std::string& command) {
  ShellRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  run.started = true;
  char buffer[4096];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  run.status = ::pclose(pipe);
  return run;
}

// The program with `arguments` (as written), its log (stderr) joined to its output.
inline ShellRun RunProgram(const std::string& arguments) {
  return RunShell(std::string(EMBERFROST_BINARY) + " " + arguments + " 2>&1");
}

}  // namespace emberfrost::testing
