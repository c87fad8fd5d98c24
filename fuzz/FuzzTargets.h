#pragma once
// Fuzz targets: one per loader of outside data (content files, input scripts, replay files, the command
// line). Each feeds one input through the game's own loading path. An input may be accepted or refused;
// refusing it with the loader's error (file, location, reason) is correct. Anything else is a finding:
// an exception of another kind or an error without its file or reason is thrown as FuzzFinding, and a
// memory or undefined-behaviour fault is caught by the sanitizers of the fuzz build.
//
// The libFuzzer programs (fuzz/FuzzMain.cpp, EMBERFROST_FUZZ) and the quick test that replays the kept
// inputs of fuzz/corpus/<target>/ call the same functions.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace emberfrost::fuzz {

class FuzzFinding : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What became of one input.
enum class FuzzResult { Accepted, Refused };

struct FuzzTarget {
  std::string_view name;  // also the corpus folder under fuzz/corpus/
  FuzzResult (*run)(std::string_view input);
  // Seeds made by the program itself, for targets whose inputs no shipped file holds (null: none).
  std::vector<std::string> (*seeds)() = nullptr;
};

std::span<const FuzzTarget> FuzzTargets();
const FuzzTarget* FindFuzzTarget(std::string_view name);

// The shipped content folder the targets link into their sandboxes (set before the first run; default:
// the source tree's content/).
void SetFuzzContentRoot(std::string root);

}  // namespace emberfrost::fuzz
