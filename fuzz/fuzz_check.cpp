// Runs a fuzz entry point over its checked-in corpus and then over a fixed series of mutations of
// it, the same every run, for the test suite (long runs use libFuzzer: scripts/fuzz).
//
//   hoofbeat_fuzz_check TARGET CORPUS_DIR MUTATIONS
//
// With HOOFBEAT_FUZZ_SAVE=FILE each input is written there before it runs, so the one that
// crashed can be replayed.
#include "fuzz/targets.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

// Pieces that parsers of text care about: nesting, quotes, escapes, numbers at their limits.
const char* const kTokens[] = {
    "[", "]", "{", "}", "\"", "\\", ":", ",", "\n", "\r\n", "#", "@", "(", ")", "/", "#0", "~1", "\xEF\xBB\xBF",
    "\xC3", "\xE2\x80\xA6", "\"prefab\": \"P\"", "\"children\": [", "\"prefabs\": {", "\"imports\": [\"",
    "\"ref\": \"/", "\"class\": \"", "0", "-1", "1e400", "1e308", "-0", "9223372036854775808",
    "-9223372036854775809", "4294967296", "nan", "inf", "+1e12s", "-1e12d", "1.6e17", "wait ", "clock ",
    "tap @", "set-pref ", " int ", " float ", " string ", "SQLite format 3\0", "\xff\xff\xff\xff",
};

Bytes mutate(const std::vector<Bytes>& corpus, std::mt19937_64& rng) {
  auto pick = [&](size_t n) { return n ? static_cast<size_t>(rng() % n) : 0; };
  Bytes b = corpus[pick(corpus.size())];
  const int edits = 1 + static_cast<int>(pick(4));
  for (int e = 0; e < edits; ++e) {
    size_t at = pick(b.size() + 1);
    switch (pick(8)) {
      case 0:
        if (!b.empty()) b[std::min(at, b.size() - 1)] ^= static_cast<char>(1u << pick(8));
        break;
      case 1:
        if (!b.empty()) b[std::min(at, b.size() - 1)] = static_cast<char>(rng());
        break;
      case 2: b.insert(at, 1 + pick(8), static_cast<char>(rng())); break;
      case 3: b.erase(at, 1 + pick(64)); break;
      case 4: {  // repeat a piece
        size_t len = 1 + pick(std::min<size_t>(b.size() - std::min(at, b.size()), 256) + 1);
        Bytes piece = b.substr(at, len);
        for (size_t k = pick(64) + 1; k > 0; --k) b.insert(at, piece);
        break;
      }
      case 5: {  // a piece of another input
        const Bytes& other = corpus[pick(corpus.size())];
        size_t from = pick(other.size() + 1);
        b.insert(at, other.substr(from, 1 + pick(512)));
        break;
      }
      case 6: {
        std::string_view t = kTokens[pick(std::size(kTokens))];
        if (t == "SQLite format 3") t = std::string_view("SQLite format 3\0", 16);
        b.insert(at, t);
        break;
      }
      case 7: {  // deep nesting
        std::string_view t = kTokens[pick(4)];
        b.insert(at, Bytes(pick(2000) + 1, t[0]));
        break;
      }
    }
  }
  if (b.size() > (1u << 16)) b.resize(1u << 16);
  return b;
}

Bytes readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s TARGET CORPUS_DIR MUTATIONS\n", argv[0]);
    return 2;
  }
  const std::string_view name = argv[1];
  const hb::fuzz::Target* target = nullptr;
  for (const auto& t : hb::fuzz::kTargets)
    if (t.name == name) target = &t;
  if (!target) {
    std::fprintf(stderr, "no fuzz target named %s\n", argv[1]);
    return 2;
  }
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(argv[2]))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  if (files.empty()) {
    std::fprintf(stderr, "%s: no corpus files\n", argv[2]);
    return 2;
  }
  std::vector<Bytes> corpus;
  for (const auto& f : files) corpus.push_back(readFile(f));
  const long mutations = std::strtol(argv[3], nullptr, 10);
  const char* save = std::getenv("HOOFBEAT_FUZZ_SAVE");

  auto run = [&](const Bytes& input) {
    if (save) std::ofstream(save, std::ios::binary | std::ios::trunc) << input;
    target->run(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  };
  for (const Bytes& input : corpus) run(input);
  std::mt19937_64 rng(20240611);
  for (long i = 0; i < mutations; ++i) run(mutate(corpus, rng));
  std::printf("%s: %zu corpus inputs and %ld mutations ran\n", argv[1], corpus.size(), mutations);
  return 0;
}
