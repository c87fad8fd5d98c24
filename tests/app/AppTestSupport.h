#pragma once
// Shared by the app tests: a scratch directory and running the emberfrost program.
#include "support/ProgramRun.h"
#include "support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace emberfrost::app::testing {

inline const std::filesystem::path kContentDir = std::filesystem::path(EMBERFROST_SOURCE_DIR) / "content";

using emberfrost::testing::TempDir;

struct ProgramRun {
  int status = -1;  // exit status, -1 when it did not exit normally
  std::string out;  // stdout (stderr goes to the test's own)
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) lines.push_back(line);
    return lines;
  }
};

// Runs the emberfrost program with these arguments (each quoted for the shell).
inline ProgramRun RunEmberfrost(const std::vector<std::string>& args) {
  std::string command = std::string("'") + EMBERFROST_BINARY + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  const emberfrost::testing::ShellRun shell = emberfrost::testing::RunShell(command);
  ProgramRun run;
  run.out = shell.output;
  run.status = shell.ExitCode();
  return run;
}

}  // namespace emberfrost::app::testing
