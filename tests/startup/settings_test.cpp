#include "startup/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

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

// One environment variable set (or unset) for the time of a test.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    if (value == nullptr) {
      unsetenv(name);
    } else {
      setenv(name, value, 1);
    }
  }
  ~ScopedVariable() {
    if (saved_) {
      setenv(name_, saved_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(SettingsTest, NoColorOfAnyValueButTheEmptyOneTakesTheColoursAway) {
  const struct {
    const char* value;
    bool colours;
  } kCases[] = {{nullptr, true}, {"", true}, {"1", false}, {"0", false}, {"yes", false}};
  for (const auto& c : kCases) {
    const ScopedVariable noColour("NO_COLOR", c.value);
    EXPECT_EQ(Settings::FromEnvironment().colours, c.colours) << (c.value == nullptr ? "unset" : c.value);
  }
}

}  // namespace
}  // namespace custaddr
