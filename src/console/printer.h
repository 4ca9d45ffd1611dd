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

// How printout text reaches the port. UTF-8 suits today's printers, `lp` and
// files; code page 437 sends the bytes as they are, for a PC printer.
enum class PrinterEncoding { kUtf8, kCp437 };

// The printer services: the line rules the screen follows (print_line.h) on
// the printer's own column. In UTF-8 each CP437 character goes out as the
// character the screen shows for it; carriage return, line feed and form feed
// stay as they are.
class Printer {
 public:
  static constexpr int kWidth = 80;

  explicit Printer(PrinterPort& port, PrinterEncoding encoding = PrinterEncoding::kUtf8)
      : port_(port), encoding_(encoding) {}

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
  class Line;

  void Send(std::string_view bytes);

  PrinterPort& port_;
  PrinterEncoding encoding_;
  int column_ = 1;
};

}  // namespace custaddr
