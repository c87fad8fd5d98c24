# Writes the header that names the program's version and the commit it was built from (run at every
# build by the emberfrost_version target; the header changes only when the commit does, so nothing
# recompiles otherwise). The commit comes from, in order: EMBERFROST_COMMIT (-D at configure time, for
# builds from a copy without git), cmake/commit.txt as `git archive` fills it in (export-subst), the git
# checkout itself (with "-dirty" when it has uncommitted changes), else "unknown".
# Inputs: SOURCE_DIR, OUTPUT, VERSION, COMMIT (may be empty).
set(commit "${COMMIT}")
if(commit STREQUAL "")
  file(READ "${SOURCE_DIR}/cmake/commit.txt" archived)
  string(STRIP "${archived}" archived)
  if(NOT archived MATCHES "Format")
    set(commit "${archived}")
  endif()
endif()
if(commit STREQUAL "")
  find_program(GIT git)
  if(GIT)
    execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
                    OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed AND NOT head STREQUAL "")
      set(commit "${head}")
      execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" status --porcelain --untracked-files=no
                      OUTPUT_VARIABLE changes RESULT_VARIABLE failed ERROR_QUIET)
      if(NOT failed AND NOT changes STREQUAL "")
        string(APPEND commit "-dirty")
      endif()
    endif()
  endif()
endif()
if(commit STREQUAL "")
  set(commit "unknown")
endif()
set(text "#pragma once\n// Written by cmake/WriteVersion.cmake at build time.\n#define EMBERFROST_VERSION \"${VERSION}\"\n#define EMBERFROST_COMMIT \"${commit}\"\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
