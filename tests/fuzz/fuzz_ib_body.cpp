// Fuzz target: the InterBase/Firebird body parser over a stored body and a
// captured one (tests/fuzz/FuzzBodies.h).
#include "tests/fuzz/FuzzBodies.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  xds::fuzz::RunIbBody(Data, Size);
  return 0;
}
