#include "console/terminal.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/terminal_type.h"

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace custaddr {
namespace {

// A signal handler may only store into a volatile sig_atomic_t, so this one
// flag lives outside any object.
volatile std::sig_atomic_t receivedSignal = 0;

extern "C" void NoteSignal(int signalNumber) { receivedSignal = signalNumber; }

constexpr int kKeyWaitMilliseconds = 100;
constexpr int kEscapeDelayMilliseconds = 25;
// A terminal that is gone without a hang-up signal makes every read return at
// once; this many such reads in a row are taken as the hang-up.
constexpr int kEarlyReadsForHangUp = 50;

// The PC numbers its colours blue, green, cyan, red from 1; curses and ANSI
// count red, green, yellow, blue.
constexpr std::array<short, 8> kCursesColour = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                                COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

int ForegroundOf(unsigned char attribute) { return attribute & 0x0F; }
int BackgroundOf(unsigned char attribute) { return (attribute >> 4) & 0x07; }
bool BlinksIn(unsigned char attribute) { return (attribute & 0x80) != 0; }

void ThrowOnSignal() {
  const int number = receivedSignal;
  if (number != 0) throw Terminated(number);
}

// The text screen's cursor shape to curses' two visible cursors: a cursor
// covering at least half of the eight-line cell is the block.
int CursorVisibility(const Screen& screen) {
  if (!screen.CursorVisible()) return 0;
  return screen.CursorStopLine() - screen.CursorStartLine() >= 3 ? 2 : 1;
}

// The terminal description's strings for the keys of the PC keyboard. Its
// keypad corners and the VT220's Find and Select stand for Home, End, PgUp
// and PgDn.
struct DescribedKey {
  const char* capability;
  unsigned char scan;
};
constexpr DescribedKey kDescribedKeys[] = {
    {"kcuu1", 72}, {"kcud1", 80}, {"kcub1", 75}, {"kcuf1", 77}, {"khome", 71}, {"kfnd", 71},
    {"ka1", 71},   {"kend", 79},  {"kslt", 79},  {"kc1", 79},   {"kpp", 73},   {"ka3", 73},
    {"knp", 81},   {"kc3", 81},   {"kich1", 82}, {"kdch1", 83}, {"kcbt", 15},  {"kf1", 59},
    {"kf2", 60},   {"kf3", 61},   {"kf4", 62},   {"kf5", 63},   {"kf6", 64},   {"kf7", 65},
    {"kf8", 66},   {"kf9", 67},   {"kf10", 68},  {"kf11", 133}, {"kf12", 134},
};

// The key sequences of the terminal in use: its description's own first,
// then the common forms. Only sequences that start with ESC are taken: the
// others are characters.
KeySequences DescribedSequences() {
  KeySequences sequences;
  const auto add = [&sequences](const char* capability, std::string keys) {
    char* const value = tigetstr(capability);
    if (value == nullptr || value == reinterpret_cast<char*>(-1) || value[0] != '\x1b' || value[1] == '\0')
      return;
    sequences.Add(value, std::move(keys));
  };
  for (const DescribedKey& key : kDescribedKeys)
    add(key.capability, std::string{'\0', static_cast<char>(key.scan)});
  add("kent", "\r");
  return sequences;
}

// The ANSI colours of an attribute, after a reset: bright foregrounds as 90-97.
// Without colours, as the monochrome adapter showed it: bright as bold, a
// light grey background as inverse video.
std::string SelectGraphicRendition(unsigned char attribute, bool colours) {
  const int foreground = ForegroundOf(attribute);
  const int base = foreground >= 8 ? 90 : 30;
  std::string sgr = "\x1b[0;";
  if (BlinksIn(attribute)) sgr += "5;";
  if (!colours) {
    if (foreground >= 8) sgr += "1;";
    if (BackgroundOf(attribute) == 7) sgr += "7;";
    sgr.back() = 'm';
    return sgr;
  }
  sgr += std::to_string(base + kCursesColour[foreground & 0x07]) + ";" +
         std::to_string(40 + kCursesColour[BackgroundOf(attribute)]) + "m";
  return sgr;
}

std::string CursorTo(int row, int column) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

bool HoldsText(const Screen& screen, int row) {
  for (int column = 1; column <= Screen::kColumns; ++column) {
    const unsigned char character = screen.At(row, column).character;
    if (character != ' ' && character != 0) return true;
  }
  return false;
}

int LastRowWithText(const Screen& screen) {
  for (int row = Screen::kRows; row >= 1; --row) {
    if (HoldsText(screen, row)) return row;
  }
  return 0;
}

// The screen as plain terminal text, so that it stays once curses has gone.
// Rows below the last text are left in the terminal's own colours, so the
// shell or the next program does not go on over a painted background.
std::string ScreenAsText(const Screen& screen, bool colours, const TerminalCharset& charset) {
  const int lastRow = LastRowWithText(screen);
  std::string out = "\x1b[0m" + CursorTo(1, 1) + "\x1b[2J";
  int current = -1;
  for (int row = 1; row <= lastRow; ++row) {
    out += CursorTo(row, 1);
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const Cell& cell = screen.At(row, column);
      if (cell.attribute != current) out += SelectGraphicRendition(cell.attribute, colours);
      current = cell.attribute;
      out += charset.BytesOf(cell.character);
    }
  }
  return out + "\x1b[0m" + CursorTo(screen.CursorRow(), screen.CursorColumn());
}

}  // namespace

Terminated::Terminated(int signalNumber)
    : std::runtime_error("terminated by signal " + std::to_string(signalNumber)), signal_(signalNumber) {}

int PendingSignal() { return receivedSignal; }

void Terminal::InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: the waiting read returns, and WaitKey looks at the flag
  for (const int number : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaction(number, &action, nullptr);
}

Terminal::Terminal(bool colours) : coloursAllowed_(colours) { Start(nullptr, stdout, stdin); }

Terminal::Terminal(const char* terminalType, std::FILE* output, std::FILE* input) {
  Start(terminalType, output, input);
}

void Terminal::Start(const char* terminalType, std::FILE* output, std::FILE* input) {
  // Curses writes wide characters in the locale's set, so the locale is
  // taken before it starts. Only the character type: the number texts keep
  // their decimal point.
  charset_ = TerminalCharset::FromLocale();
  RequireCursorAddressing(terminalType, fileno(output));
  curses_ = newterm(terminalType, output, input);
  if (curses_ == nullptr) throw std::runtime_error("cannot start the terminal");
  set_term(curses_);
  active_ = true;
  raw();
  noecho();
  nonl();
  // Key sequences are read here, whole, rather than by curses, which hands
  // on the characters of every sequence its description lacks as typed keys.
  keypad(stdscr, FALSE);
  meta(stdscr, TRUE);
  sequences_ = DescribedSequences();
  if (charset_.Typed()) sequences_.UseSingleByteSet(*charset_.Typed());
  if (coloursAllowed_ && has_colors()) {
    start_color();
    colours_ = true;
    brightColours_ = COLORS >= 16;
  }
  // After newterm, so that these replace curses' own handlers for SIGINT and SIGTERM.
  InstallSignalHandlers();
}

Terminal::~Terminal() { Restore(); }

void Terminal::Restore() {
  if (!active_) return;
  active_ = false;
  endwin();
  delscreen(curses_);
  curses_ = nullptr;
}

void Terminal::ReleaseKeepingScreen(const Screen& screen) {
  if (!active_) return;
  const bool fits = Fits();
  Restore();
  // A cleared screen leaves the terminal as the shell had it.
  if (!fits || LastRowWithText(screen) == 0) return;
  const std::string text = ScreenAsText(screen, colours_, charset_);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void Terminal::Show(const Screen& screen) {
  lastScreen_ = screen;
  Redraw();
}

void Terminal::Repaint() {
  painter_.Forget();
  Redraw();
}

std::vector<std::string> SmallTerminalNotice(int columns, int rows) {
  const std::string notice = "custaddr needs a terminal of at least 80 columns by 25 rows (now " +
                             std::to_string(columns) + "x" + std::to_string(rows) + ")";
  std::vector<std::string> lines;
  if (columns < 1) return lines;
  const auto width = static_cast<std::size_t>(columns);
  std::size_t at = 0;
  while (at < notice.size() && static_cast<int>(lines.size()) < rows) {
    std::size_t end = std::min(notice.size(), at + width);
    if (end < notice.size()) {
      const std::size_t blank = notice.rfind(' ', end);
      if (blank != std::string::npos && blank > at) end = blank;
    }
    lines.push_back(notice.substr(at, end - at));
    at = end;
    while (at < notice.size() && notice[at] == ' ') ++at;
  }
  return lines;
}

bool Terminal::Fits() const {
  return getmaxy(stdscr) >= Screen::kRows && getmaxx(stdscr) >= Screen::kColumns;
}

void Terminal::Redraw() {
  if (!active_) return;
  if (!Fits()) {
    painter_.Forget();
    return DrawNotice();
  }
  if (lastScreen_) painter_.Paint(*lastScreen_, *this);
}

void Terminal::Clear() { werase(stdscr); }

void Terminal::PutCell(int row, int column, Cell cell) {
  const Colour colour = ColourOf(cell.attribute);
  const std::array<wchar_t, 2> text = {static_cast<wchar_t>(charset_.Shown(cell.character)), L'\0'};
  cchar_t drawn{};
  setcchar(&drawn, text.data(), static_cast<attr_t>(colour.attributes), colour.pair, nullptr);
  mvwadd_wch(stdscr, row - 1, column - 1, &drawn);
}

void Terminal::Present() { wrefresh(stdscr); }

void Terminal::DrawNotice() {
  werase(stdscr);
  SetCursorVisibility(1);
  int row = 0;
  for (const std::string& line : SmallTerminalNotice(getmaxx(stdscr), getmaxy(stdscr)))
    mvwaddstr(stdscr, row++, 0, line.c_str());
  wrefresh(stdscr);
}

void Terminal::PlaceCursor(const Screen& screen) {
  SetCursorVisibility(CursorVisibility(screen));
  wmove(stdscr, screen.CursorRow() - 1, screen.CursorColumn() - 1);
}

// Most draws keep the cursor as it was; only a change goes to curses.
void Terminal::SetCursorVisibility(int visibility) {
  if (visibility == cursorVisibility_) return;
  curs_set(visibility);
  cursorVisibility_ = visibility;
}

Terminal::Colour Terminal::ColourOf(unsigned char attribute) {
  const int foreground = ForegroundOf(attribute);
  const bool bright = foreground >= 8;
  Colour colour;
  if (BlinksIn(attribute)) colour.attributes |= static_cast<unsigned>(A_BLINK);
  if (bright && !brightColours_) colour.attributes |= static_cast<unsigned>(A_BOLD);
  if (!colours_) {
    // The monochrome adapter showed a light grey background as inverse video.
    if (BackgroundOf(attribute) == 7) colour.attributes |= static_cast<unsigned>(A_REVERSE);
    return colour;
  }
  const short base = kCursesColour[foreground & 0x07];
  const short cursesForeground = bright && brightColours_ ? static_cast<short>(base + 8) : base;
  colour.pair = PairFor(cursesForeground, kCursesColour[BackgroundOf(attribute)]);
  return colour;
}

// One pair per colour combination, made when first drawn. When the terminal
// has no pair left, the cell takes the terminal's default colours.
short Terminal::PairFor(short foreground, short background) {
  short& pair = pairs_[foreground * 8 + background];
  if (pair > 0) return pair;
  if (pair < 0 || nextPair_ >= COLOR_PAIRS || init_pair(nextPair_, foreground, background) == ERR) {
    pair = -1;
    return 0;
  }
  pair = nextPair_++;
  return pair;
}

unsigned char Terminal::WaitKey() {
  for (;;) {
    if (const auto key = ReadKey(kKeyWaitMilliseconds)) return *key;
  }
}

std::optional<unsigned char> Terminal::PollKey() { return ReadKey(0); }

std::optional<unsigned char> Terminal::TakeKey() {
  if (keys_.empty()) return std::nullopt;
  const auto key = static_cast<unsigned char>(keys_.front());
  keys_.erase(0, 1);
  return key;
}

std::optional<unsigned char> Terminal::ReadKey(int waitMilliseconds) {
  if (!active_) throw std::logic_error("a key was read from a released terminal");
  if (const auto key = TakeKey()) return key;
  ThrowOnSignal();
  const auto start = std::chrono::steady_clock::now();
  const int first = ReadByte(waitMilliseconds);
  if (first == ERR) {
    const auto waited = std::chrono::steady_clock::now() - start;
    const bool early = waitMilliseconds > 0 && waited < std::chrono::milliseconds(waitMilliseconds / 2);
    earlyEmptyReads_ = early ? earlyEmptyReads_ + 1 : 0;
    if (earlyEmptyReads_ >= kEarlyReadsForHangUp) throw Terminated(SIGHUP);
    return std::nullopt;
  }
  earlyEmptyReads_ = 0;
  if (first == KEY_RESIZE) {
    Resized();
    return std::nullopt;
  }
  ReadSequenceFrom(first);
  // Keys typed while the screen cannot be shown are dropped: the operator cannot see what they do.
  if (!Fits()) keys_.clear();
  return TakeKey();
}

int Terminal::ReadByte(int waitMilliseconds) {
  wtimeout(stdscr, waitMilliseconds);
  const int byte = wgetch(stdscr);
  ThrowOnSignal();
  return byte;
}

// The rest of a key sequence or of a character follows the first byte at
// once; what has not come within the Esc delay is taken to be all of it, so
// Esc on its own still acts.
void Terminal::ReadSequenceFrom(int first) {
  std::string bytes(1, static_cast<char>(first));
  for (;;) {
    const KeySequences::Keys read = sequences_.Read(bytes, true);
    keys_ += read.keys;
    bytes.erase(0, read.used);
    if (bytes.empty()) return;
    const int next = ReadByte(kEscapeDelayMilliseconds);
    if (next == ERR) {
      keys_ += sequences_.Read(bytes, false).keys;
      return;
    }
    if (next == KEY_RESIZE) {
      Resized();
      continue;
    }
    bytes += static_cast<char>(next);
  }
}

void Terminal::Resized() {
  // The terminal may have moved or dropped what it showed: clear it and send every cell.
  clearok(curscr, TRUE);
  Repaint();
}

}  // namespace custaddr
