#include "console/printer.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "support/error_number.h"
#include "support/harness.h"
#include "text/dos_error.h"

namespace custaddr {
namespace {

using test::TempFolder;

using test::ErrorNumberOf;

std::string Letters(int length) {
  std::string text;
  for (int i = 0; i < length; ++i) text.push_back(static_cast<char>('a' + i % 26));
  return text;
}

struct PrinterCase {
  const char* what;
  void (*print)(Printer&);
  std::string bytes;
  int column;
};

const PrinterCase kPrinterCases[] = {
    {"a zone separator at the line start indents 14 columns", [](Printer& p) { p.PrinterZoneSeparator(); },
     std::string(14, ' '), 15},
    {"the separator fills up to the next zone",
     [](Printer& p) {
       p.PrinterText("abc");
       p.PrinterZoneSeparator();
       p.PrinterZoneSeparator();
     },
     "abc" + std::string(25, ' '), 29},
    {"the separator at column 57 starts a new line",
     [](Printer& p) {
       p.PrinterText(Letters(56));
       p.PrinterZoneSeparator();
     },
     Letters(56) + "\r\n", 1},
    {"a text that would run past column 80 starts the next line",
     [](Printer& p) {
       p.PrinterText(Letters(74));
       p.PrinterText("0123456789");
     },
     Letters(74) + "\r\n0123456789", 11},
    {"a full line and its line end leave no empty line",
     [](Printer& p) {
       p.PrinterText(Letters(80));
       p.PrinterNewLine();
     },
     Letters(80) + "\r\n", 1},
    {"a text longer than the line wraps", [](Printer& p) { p.PrinterText(Letters(100)); },
     Letters(80) + "\r\n" + Letters(100).substr(80), 21},
    {"numbers as their text and a blank",
     [](Printer& p) {
       p.PrinterNumber(-3);
       p.PrinterNumber(12.5);
     },
     "-3  12.5 ", 10},
    {"a page number placed at column 32 has its digit in column 33",
     [](Printer& p) {
       p.PrinterText(std::string(31, ' '));
       p.PrinterNumber(1);
       p.PrinterNewLine();
     },
     std::string(31, ' ') + " 1 \r\n", 1},
    {"a form feed starts the column afresh",
     [](Printer& p) {
       p.PrinterText("abc");
       p.PrinterFormFeed();
     },
     "abc\f", 1},
    {"the end of a printout starts the column afresh",
     [](Printer& p) {
       p.PrinterText("abc");
       p.EndPrintout();
     },
     "abc", 1},
};

TEST(PrinterTest, KeepsItsOwnColumn) {
  for (const auto& c : kPrinterCases) {
    SCOPED_TRACE(c.what);
    CapturePrinterPort port;
    Printer printer(port);
    c.print(printer);
    EXPECT_EQ(printer.Column(), c.column);
    printer.Flush();
    EXPECT_EQ(port.Bytes(), c.bytes);
  }
}

TEST(PrinterTest, WritesUtf8ByDefaultAndCodePage437WhenAsked) {
  struct Case {
    const char* what;
    std::string text;
    std::string utf8;
  };
  const Case kCases[] = {
      {"ASCII is the same in both", "SMITH & CO. 12", "SMITH & CO. 12"},
      {"accented letters", "Caf\x82 M\x81ller \xA5", "Café Müller Ñ"},
      {"box drawing and shading", "\xC4\xCD\xB0\xDB", "─═░█"},
      {"zero bytes of a record past its file's end show as blanks", std::string("AB\0\0", 4), "AB  "},
      {"other control codes show as the screen shows them", "\x01\x7F", "☺⌂"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    CapturePrinterPort utf8Port;
    Printer utf8(utf8Port);
    CapturePrinterPort cp437Port;
    Printer cp437(cp437Port, PrinterEncoding::kCp437);
    for (Printer* printer : {&utf8, &cp437}) {
      printer->PrinterZoneSeparator();
      printer->PrinterText(c.text);
      printer->PrinterNewLine();
      printer->PrinterFormFeed();
      printer->Flush();
    }
    EXPECT_EQ(utf8Port.Bytes(), std::string(14, ' ') + c.utf8 + "\r\n\f");
    EXPECT_EQ(cp437Port.Bytes(), std::string(14, ' ') + c.text + "\r\n\f");
  }
}

TEST(PrinterTest, ColumnsCountCharactersNotUtf8Bytes) {
  CapturePrinterPort port;
  Printer printer(port);
  printer.PrinterText(std::string(70, '\x82'));
  printer.PrinterText("0123456789");
  EXPECT_EQ(printer.Column(), 81);
  printer.PrinterText("X");
  printer.Flush();
  std::string expected;
  for (int i = 0; i < 70; ++i) expected += "é";
  EXPECT_EQ(port.Bytes(), expected + "0123456789\r\nX");
}

void PrintLine(Printer& printer, std::string_view text) {
  printer.PrinterText(text);
  printer.PrinterNewLine();
}

TEST(PrinterTest, BytesAreHeldUntilFlushedAndGoOutInOneWrite) {
  CapturePrinterPort port;
  Printer printer(port);
  PrintLine(printer, "first");
  printer.PrinterZoneSeparator();
  PrintLine(printer, "second");
  EXPECT_EQ(port.Bytes(), "");
  printer.Flush();
  printer.Flush();
  EXPECT_EQ(port.Bytes(), "first\r\n" + std::string(14, ' ') + "second\r\n");
  EXPECT_EQ(port.Writes(), 1);

  PrintLine(printer, "third");
  printer.EndPrintout();
  EXPECT_EQ(port.Writes(), 2) << "the end flushes";
  EXPECT_EQ(port.Printouts(), 1);
  printer.EndPrintout();
  EXPECT_EQ(port.Printouts(), 1) << "a printout without a byte is no job";

  printer.PrinterText("cut short");
  printer.AbandonPrintout();
  EXPECT_TRUE(port.Bytes().ends_with("third\r\ncut short")) << "what was printed stays printed";
  EXPECT_EQ(port.Printouts(), 2);
  EXPECT_EQ(printer.Column(), 1);
}

TEST(PrinterTest, FilePortAppendsAndWhatIsFlushedReachesTheFileAtOnce) {
  const TempFolder folder;
  folder.Write("PRINTER.TXT", "earlier\r\n");
  const auto port = MakeFilePrinterPort((folder.path() / "PRINTER.TXT").string());
  Printer printer(*port);

  PrintLine(printer, "first");
  printer.Flush();
  EXPECT_EQ(folder.Read("PRINTER.TXT"), "earlier\r\nfirst\r\n") << "before the printout ends";
  printer.EndPrintout();
  PrintLine(printer, "second");
  printer.EndPrintout();
  EXPECT_EQ(folder.Read("PRINTER.TXT"), "earlier\r\nfirst\r\nsecond\r\n");
}

TEST(PrinterTest, FilePortThatCannotBeWrittenIsAPrinterError) {
  const TempFolder folder;
  const auto missing = MakeFilePrinterPort((folder.path() / "NOFOLDER" / "PRINTER.TXT").string());
  Printer unreachable(*missing);
  EXPECT_EQ(ErrorNumberOf([&] {
              PrintLine(unreachable, "x");
              unreachable.Flush();
            }),
            dos_error::kDeviceTimeout);

  const auto folderPort = MakeFilePrinterPort(folder.path().string());
  Printer intoFolder(*folderPort);
  EXPECT_EQ(ErrorNumberOf([&] {
              PrintLine(intoFolder, "x");
              intoFolder.EndPrintout();
            }),
            dos_error::kDeviceTimeout)
      << "a printer file that is a folder";

  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no device that is always full";
  const auto full = MakeFilePrinterPort("/dev/full");
  Printer noPaper(*full);
  EXPECT_EQ(ErrorNumberOf([&] {
              PrintLine(noPaper, "x");
              noPaper.EndPrintout();
            }),
            dos_error::kOutOfPaper);
  EXPECT_EQ(ErrorNumberOf([&] {
              PrintLine(noPaper, "y");
              noPaper.EndPrintout();
            }),
            dos_error::kOutOfPaper)
      << "the next printout tries the file afresh";
}

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

TEST(PrinterTest, PipePortRunsTheCommandOncePerPrintout) {
  const TempFolder folder;
  const auto port = MakePipePrinterPort("cat > " + Quoted(folder.path() / "OUT.TXT"));
  Printer printer(*port);

  EXPECT_FALSE(folder.Exists("OUT.TXT")) << "no command before the printout starts";
  PrintLine(printer, "first");
  PrintLine(printer, "page");
  printer.EndPrintout();
  EXPECT_EQ(folder.Read("OUT.TXT"), "first\r\npage\r\n");

  PrintLine(printer, "second");
  printer.EndPrintout();
  EXPECT_EQ(folder.Read("OUT.TXT"), "second\r\n") << "a fresh command for the next printout";
}

TEST(PrinterTest, PipeCommandThatFailsIsAPrinterError) {
  struct Case {
    const char* command;
    int error;
  };
  constexpr Case kCases[] = {
      {"cat > /dev/null; exit 1", dos_error::kDeviceFault},
      {"exit 3", dos_error::kDeviceFault},
      {"kill -9 $$", dos_error::kDeviceFault},
      {"custaddr-no-such-printer-command", dos_error::kDeviceTimeout},
      // Ending well but before its input ended, it cannot have printed it all.
      {"true", dos_error::kDeviceFault},
      {"head -c 10 > /dev/null", dos_error::kDeviceFault},
  };
  for (const int lines : {3, 3000}) {
    for (const auto& c : kCases) {
      SCOPED_TRACE(std::string(c.command) + ", lines: " + std::to_string(lines));
      const auto port = MakePipePrinterPort(c.command);
      Printer printer(*port);
      // The failure shows at the first write after the command ended, or at the
      // end of the printout, whichever comes first.
      EXPECT_EQ(ErrorNumberOf([&] {
                  for (int line = 0; line < lines; ++line) {
                    PrintLine(printer, Letters(80));
                    printer.Flush();
                  }
                  printer.EndPrintout();
                }),
                c.error);
      EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "no child left behind";
    }
  }
}

TEST(PrinterTest, AbandonedPipePrintoutSendsWhatWasPrintedAndEndsTheCommand) {
  const TempFolder folder;
  const auto port = MakePipePrinterPort("cat > " + Quoted(folder.path() / "OUT.TXT"));
  Printer printer(*port);
  PrintLine(printer, "sent");
  printer.Flush();
  PrintLine(printer, "held");
  printer.AbandonPrintout();
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "the command has ended";
  EXPECT_EQ(folder.Read("OUT.TXT"), "sent\r\nheld\r\n");

  const auto gone = MakePipePrinterPort("true");
  Printer failing(*gone);
  for (int line = 0; line < 3000; ++line) PrintLine(failing, Letters(80));
  failing.AbandonPrintout();
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "a failure while abandoning raises nothing";
}

}  // namespace
}  // namespace custaddr
