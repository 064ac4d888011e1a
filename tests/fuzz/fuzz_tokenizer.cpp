// Fuzz target: the tokenizers of the SQL base and of the InterBase/Firebird
// parser (tests/fuzz/FuzzBodies.h).
#include "tests/fuzz/FuzzBodies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  xds::fuzz::RunTokenizer(Data, Size);
  return 0;
}
