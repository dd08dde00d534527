// The smoke driver of a fuzz harness, for ctest and compilers without libFuzzer: the harness over every
// file of its seed corpus, then over a fixed series of mutations of them (the same on every run).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Input = std::vector<std::uint8_t>;

// The bytes the data formats give meaning to: separators, line ends, signs, radix marks, the end mark.
constexpr std::uint8_t Interesting[] = {0,   1,   ' ', ',', '\r', '\n', '\t', 26,   '-',  '&',  'H',
                                        'O', '0', '7', '9', 0x7F, 0x80, 0xC0, 0xC1, 0xFD, 0xFE, 0xFF};

struct Random {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  std::uint64_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }
};

void mutate(Input& input, Random& random) {
  const std::size_t at = random.below(input.size() + 1);
  switch (random.below(6)) {
    case 0:
      if (at < input.size()) input[at] ^= static_cast<std::uint8_t>(1u << random.below(8));
      break;
    case 1:
      if (at < input.size()) input[at] = Interesting[random.below(std::size(Interesting))];
      break;
    case 2:
      input.insert(input.begin() + static_cast<std::ptrdiff_t>(at),
                   Interesting[random.below(std::size(Interesting))]);
      break;
    case 3:
      input.erase(
          input.begin() + static_cast<std::ptrdiff_t>(at),
          input.begin() + static_cast<std::ptrdiff_t>(std::min(input.size(), at + random.below(16) + 1)));
      break;
    case 4: {
      // A copy of a stretch of the input somewhere else: repeats values, rows, runs.
      const std::size_t from = random.below(input.size());
      const std::size_t length = std::min(input.size() - from, random.below(64) + 1);
      const Input piece(input.begin() + static_cast<std::ptrdiff_t>(from),
                        input.begin() + static_cast<std::ptrdiff_t>(from + length));
      input.insert(input.begin() + static_cast<std::ptrdiff_t>(at), piece.begin(), piece.end());
      break;
    }
    default:
      input.resize(at);
      break;
  }
}

std::vector<Input> readCorpus(const std::filesystem::path& directory) {
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (entry.is_regular_file()) paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<Input> corpus;
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    corpus.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return corpus;
}

void run(const Input& input) { LLVMFuzzerTestOneInput(input.data(), input.size()); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CORPUS_DIR [MUTATIONS]\n", argv[0]);
    return 2;
  }
  const auto corpus = readCorpus(argv[1]);
  if (corpus.empty()) {
    std::fprintf(stderr, "%s: no seed inputs in %s\n", argv[0], argv[1]);
    return 2;
  }
  const int mutations = argc > 2 ? std::atoi(argv[2]) : 300;
  run({});
  for (const Input& input : corpus) run(input);
  Random random;
  for (int i = 0; i < mutations; ++i) {
    Input input = corpus[random.below(corpus.size())];
    const std::size_t edits = random.below(4) + 1;
    for (std::size_t e = 0; e < edits; ++e) mutate(input, random);
    run(input);
  }
  std::printf("%zu seed inputs and %d mutations ran\n", corpus.size(), mutations);
  return 0;
}
