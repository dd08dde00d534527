// Fuzz harness: arbitrary bytes as a text data file, read value by value until the reader gives up.
#include <vector>

#include "fuzz_support.h"
#include "world/text_number_reader.h"

using namespace quillmere;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TextNumberReader reader("fuzz.txt", std::vector<std::uint8_t>(data, data + size));
  // Every value read takes at least one byte, so this ends at the end of the input at the latest.
  fuzz::survive([&] {
    for (;;) reader.next();
  });
  return 0;
}
