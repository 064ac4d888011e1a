// The fuzz target bodies over the regression inputs and seeds of tests/fuzz,
// here under the sanitizers of the test build.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/rtl/Text.h"
#include "tests/fuzz/FuzzBodies.h"

namespace xds {
namespace {

TEST(FuzzInputs, RegressionInputsAndSeedsPassEveryTarget) {
  int files = 0;
  for (const char* folder : {"regressions", "seeds"}) {
    const std::filesystem::path dir = std::filesystem::path(XDS_SOURCE_DIR) / "tests" / "fuzz" / folder;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (entry.path().extension() == ".md") continue;
      std::string bytes;
      {
        std::FILE* f = std::fopen(entry.path().c_str(), "rb");
        ASSERT_NE(f, nullptr) << entry.path();
        char buf[65536];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
        std::fclose(f);
      }
      const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
      fuzz::RunTokenizer(data, bytes.size());
      fuzz::RunIbParser(data, bytes.size());
      fuzz::RunIbBody(data, bytes.size());
      ++files;
    }
  }
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace xds
