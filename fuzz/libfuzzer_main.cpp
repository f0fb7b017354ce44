// A libFuzzer target for one entry point; HOOFBEAT_FUZZ_TARGET names it (see scripts/fuzz).
#include "fuzz/targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const auto& t : hb::fuzz::kTargets)
    if (t.name == HOOFBEAT_FUZZ_TARGET) t.run(data, size);
  return 0;
}
