#include "startup/settings.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace custaddr {
namespace {

TEST(SettingsTest, PrinterEncodingIsUtf8UnlessCp437IsAsked) {
  for (const char* value : {"", "utf-8", "UTF-8", "utf8"}) {
    EXPECT_EQ(ParsePrinterEncoding(value), PrinterEncoding::kUtf8) << '"' << value << '"';
  }
  for (const char* value : {"cp437", "CP437"}) {
    EXPECT_EQ(ParsePrinterEncoding(value), PrinterEncoding::kCp437) << value;
  }
  for (const char* value : {"latin1", "437", "cp850"}) {
    EXPECT_THROW(ParsePrinterEncoding(value), std::runtime_error) << value;
  }
}

}  // namespace
}  // namespace custaddr
