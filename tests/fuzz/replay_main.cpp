// Runs a fuzz target without libFuzzer: every file of its seed folder, then
// a fixed series of mutations of them, so each ordinary build repeats the
// same few thousand inputs. A crash or sanitizer report fails the ctest.
//
//   <target>_fuzz_replay <seed folder> [mutations]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

class Mutator {
 public:
  explicit Mutator(uint64_t seed) : state_(seed) {}

  size_t Below(size_t bound) { return bound == 0 ? 0 : static_cast<size_t>(Next() % bound); }

  // One to four edits of the kinds that break structured text: flipped
  // bits, stray and deleted bytes, repeated or dropped stretches, tokens
  // that change a value's type or size, and splices of two inputs.
  std::string Mutate(const std::string& input, const std::string& other) {
    static constexpr std::string_view kTokens[] = {
        "[", "]", "{", "}", ",", ":", "\"", "-", "0", "-1", "2147483648", "-2147483649", "1e308", "1e39",
        "-1e400", "1.5", "null", "true", "\"x\"", "[]", "{}", "\"standConfig\"", "\"idBirds\"", "\"extralsConfig\"",
        "\"standData\"", "\"type\"", "\"extralValues\"", "\"positionData\"", "\"localPosition\"", "\\u0000", "\xff"};
    std::string text = input;
    const size_t edits = 1 + Below(4);
    for (size_t e = 0; e < edits; ++e) {
      const size_t at = Below(text.size() + 1);
      switch (Below(7)) {
        case 0:
          if (!text.empty()) text[Below(text.size())] ^= static_cast<char>(1u << Below(8));
          break;
        case 1:
          text.insert(at, 1, static_cast<char>(Below(256)));
          break;
        case 2:
          text.erase(at, Below(16));
          break;
        case 3: {
          const size_t length = Below(std::min<size_t>(64, text.size() - std::min(at, text.size()) + 1));
          const std::string copy = text.substr(std::min(at, text.size()), length);
          const size_t times = 1 + Below(8);
          for (size_t t = 0; t < times; ++t) text.insert(Below(text.size() + 1), copy);
          break;
        }
        case 4:
          text.insert(at, kTokens[Below(std::size(kTokens))]);
          break;
        case 5:
          text = text.substr(0, at) + other.substr(Below(other.size() + 1));
          break;
        default:
          text.resize(at);
          break;
      }
    }
    return text;
  }

 private:
  uint64_t Next() {
    state_ += 0x9e3779b97f4a7c15ull;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  uint64_t state_;
};

void Run(const std::string& input) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <seed folder> [mutations]\n", argv[0]);
    return 2;
  }
  const long mutations = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 4000;
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1], ec)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "%s: no seed inputs in %s\n", argv[0], argv[1]);
    return 1;
  }
  std::vector<std::string> seeds;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    Run(seeds.back());
  }
  Mutator mutator(0x46757a7a5265706cull);
  for (long i = 0; i < mutations; ++i) {
    const std::string& base = seeds[mutator.Below(seeds.size())];
    const std::string& other = seeds[mutator.Below(seeds.size())];
    Run(mutator.Mutate(base, other));
  }
  std::printf("%s: %zu seeds and %ld mutations passed\n", argv[0], seeds.size(), mutations);
  return 0;
}
