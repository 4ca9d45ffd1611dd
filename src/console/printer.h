#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace custaddr {

// Where printer bytes go: a file, a pipe to a command, or a capture for tests.
// A failure is raised as a printer error (24, 25 or 27).
class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  virtual void Write(std::string_view bytes) = 0;
  // Called at the end of a printout: a pipe closes and reports the command's result.
  virtual void EndPrintout() {}
};

// Appends to a file; created when missing.
std::unique_ptr<PrinterPort> MakeFilePrinterPort(std::string path);
// Starts the command (through /bin/sh) at the first byte of a printout and pipes
// the printout to it; a command that cannot start or ends with a failure is a printer error.
std::unique_ptr<PrinterPort> MakePipePrinterPort(std::string command);

class CapturePrinterPort : public PrinterPort {
 public:
  void Write(std::string_view bytes) override { bytes_.append(bytes); }
  void EndPrintout() override { ++printouts_; }
  const std::string& Bytes() const { return bytes_; }
  int Printouts() const { return printouts_; }

 private:
  std::string bytes_;
  int printouts_ = 0;
};

// The printer services: the screen's printing rules on the printer's own column.
class Printer {
 public:
  static constexpr int kWidth = 80;

  explicit Printer(PrinterPort& port) : port_(port) {}

  void PrinterText(std::string_view text);
  // Carriage return and line feed; the column goes back to 1.
  void PrinterNewLine();
  void PrinterZoneSeparator();
  void PrinterNumber(double number);
  // Form feed (code 12).
  void PrinterFormFeed();
  void EndPrintout();
  int Column() const { return column_; }

 private:
  PrinterPort& port_;
  int column_ = 1;
};

}  // namespace custaddr
