// One libFuzzer program per target (EMBERFROST_FUZZ_TARGET names it): a finding stops the run with its
// message, so libFuzzer keeps the input as a crash.
#include "fuzz/FuzzTargets.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#ifndef EMBERFROST_FUZZ_TARGET
#error "EMBERFROST_FUZZ_TARGET must name the fuzz target"
#endif

// With EMBERFROST_FUZZ_SEEDS naming a folder, the target's own seeds are written there first.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* folder = std::getenv("EMBERFROST_FUZZ_SEEDS");
  const emberfrost::fuzz::FuzzTarget* t = emberfrost::fuzz::FindFuzzTarget(EMBERFROST_FUZZ_TARGET);
  if (!folder || !t || !t->seeds) return 0;
  int n = 0;
  for (const std::string& seed : t->seeds()) {
    const std::string file = std::string(folder) + "/seed-" + std::to_string(n++);
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out || std::fwrite(seed.data(), 1, seed.size(), out) != seed.size() || std::fclose(out) != 0) {
      std::fprintf(stderr, "fuzz: cannot write the seed %s\n", file.c_str());
      std::abort();
    }
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const emberfrost::fuzz::FuzzTarget* target = [] {
    const emberfrost::fuzz::FuzzTarget* t = emberfrost::fuzz::FindFuzzTarget(EMBERFROST_FUZZ_TARGET);
    if (!t) {
      std::fprintf(stderr, "fuzz: no target named %s\n", EMBERFROST_FUZZ_TARGET);
      std::abort();
    }
    return t;
  }();
  try {
    target->run(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const emberfrost::fuzz::FuzzFinding& e) {
    std::fprintf(stderr, "fuzz finding (%s): %s\n", EMBERFROST_FUZZ_TARGET, e.what());
    std::abort();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fuzz: the harness itself failed (%s): %s\n", EMBERFROST_FUZZ_TARGET, e.what());
    std::abort();
  }
  return 0;
}
