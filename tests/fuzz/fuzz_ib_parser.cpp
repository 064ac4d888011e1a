// Fuzz target: the InterBase/Firebird script parser with its linking after
// the script (tests/fuzz/FuzzBodies.h). INPUT files are not followed.
#include "tests/fuzz/FuzzBodies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  xds::fuzz::RunIbParser(Data, Size);
  return 0;
}
