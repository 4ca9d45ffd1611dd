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
  // Called when an error abandons a printout: the job is closed without a
  // report, since the error that abandoned it is the one the operator sees.
  virtual void AbandonPrintout() noexcept {}
};

// Appends to a file; created when missing.
std::unique_ptr<PrinterPort> MakeFilePrinterPort(std::string path);
// Starts the command (through /bin/sh) at the first byte of a printout and pipes
// the printout to it; a command that cannot start or ends with a failure is a printer error.
std::unique_ptr<PrinterPort> MakePipePrinterPort(std::string command);

// Keeps every byte, and counts the print jobs: a printout that wrote nothing is none.
class CapturePrinterPort : public PrinterPort {
 public:
  void Write(std::string_view bytes) override {
    bytes_.append(bytes);
    ++writes_;
    open_ = true;
  }
  void EndPrintout() override { EndJob(); }
  void AbandonPrintout() noexcept override { EndJob(); }
  const std::string& Bytes() const { return bytes_; }
  int Printouts() const { return printouts_; }
  int Writes() const { return writes_; }
  // True between the first byte of a printout and its end.
  bool JobOpen() const { return open_; }

 private:
  void EndJob() {
    if (open_) ++printouts_;
    open_ = false;
  }

  std::string bytes_;
  int printouts_ = 0;
  int writes_ = 0;
  bool open_ = false;
};

// How printout text reaches the port. UTF-8 suits today's printers, `lp` and
// files; code page 437 sends the bytes as they are, for a PC printer.
enum class PrinterEncoding { kUtf8, kCp437 };

// The printer services: the line rules the screen follows (print_line.h) on
// the printer's own column. In UTF-8 each CP437 character goes out as the
// character the screen shows for it; carriage return, line feed and form feed
// stay as they are. The bytes are held until Flush, so a printed page reaches
// the port in one write.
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
  // Hands the bytes held to the port; a printer error is raised here.
  void Flush();
  // Flushes and ends the print job.
  void EndPrintout();
  // Ends the print job after an error: the bytes held are sent if the port
  // takes them, and nothing is raised.
  void AbandonPrintout() noexcept;
  int Column() const { return column_; }

 private:
  class Line;

  // Holds the bytes, in the port's encoding, until the next Flush.
  void Send(std::string_view bytes);

  PrinterPort& port_;
  PrinterEncoding encoding_;
  std::string pending_;
  int column_ = 1;
};

}  // namespace custaddr
