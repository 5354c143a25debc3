// The sample CS.CFG that the package installs is the file cscfg saves for the defaults.
#include <gtest/gtest.h>

#include "config/settings_file.h"
#include "platform/files.h"

namespace cs {
namespace {

TEST(SampleConfig, IsTheDefaultsAsCscfgSavesThem) {
  const auto bytes = ReadWholeFile(std::string(CS_SAMPLE_DIR) + "/CS.CFG");
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(*bytes, FormatSettings(Settings::Defaults()));
}

}  // namespace
}  // namespace cs
