#include "platform/terminal/display.h"

#include "platform/cp437.h"
#include "platform/file_descriptor.h"
#include "platform/terminal/held_errors.h"

#include <array>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <string>
#include <sys/ioctl.h>
#include <termcap.h>
#include <termios.h>
#include <unistd.h>
#include <vector>
#include <wchar.h>

namespace terminal::display {

namespace {

constexpr int columns = 80;
// Curses' own escape delay is a second; a lone Esc should feel instant.
constexpr int escape_delay_ms = 25;
// xterm modes: Alt sending Esc before the key (saved first and restored
// after), so Alt-D is not "ä"; mouse reports of button presses and releases
// and the wheel only (no motion), in SGR form, once the program has asked for
// the mouse.
constexpr const char* keyboard_modes_on = "\033[?1036s\033[?1036h";
constexpr const char* mouse_modes_on = "\033[?1000h\033[?1006h";
constexpr const char* modes_off = "\033[?1036r\033[?1006l\033[?1000l";

// Every cell is marked protected (an attribute terminals do not show), so
// that curses writes each one: blank runs it would otherwise erase (ED, EL,
// ECH) with their colours set, which some terminals, and tmux's record of its
// panes, keep in the terminal's default colours, light on a light theme.
constexpr attr_t written_cell = A_PROTECT;

enum class State { not_started, running, unavailable };
enum class CursorStyle { unknown, hidden, underline, block };

struct Glyph {
  wchar_t character = L' ';
  attr_t extra = A_NORMAL; // A_ALTCHARSET for line drawing without Unicode
};

struct Display {
  State state = State::not_started;
  bool type_unusable = false;
  SCREEN* screen = nullptr;
  FILE* out = nullptr;
  FILE* in = nullptr;
  int fd = -1;
  termios shell_modes{};
  std::array<Glyph, 256> glyphs{};
  enum class Colours { none, eight, sixteen } colours = Colours::none;
  std::array<short, 128> pairs{};   // colour pair of an attribute's colours, 0 = not yet made
  std::vector<std::uint8_t> latest; // the cells last given to show()
  int latest_rows = 0;
  host::CursorState latest_cursor;
  std::vector<std::uint8_t> painted; // the cells stdscr holds
  bool stale = true;                 // stdscr must be painted whole
  int cursor_row = -1, cursor_column = -1;
  bool notice = false;
  CursorStyle style = CursorStyle::unknown;
  bool mouse_wanted = false;
};

Display d;

// The terminal is in the program's modes, and the bytes that undo them: what
// leave_screen() needs in a signal handler.
volatile std::sig_atomic_t on_screen = 0;
std::array<char, 512> reset_bytes{};
std::size_t reset_length = 0;

const char* capability(const char* name) {
  const char* value = tigetstr(name);
  return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

// Writes our own sequences straight to the terminal. Curses' output buffer
// is empty between its calls (each refresh ends with a flush), so they never
// land inside one of its sequences.
void emit(const char* text) {
  if (text) (void)!write(d.fd, text, std::strlen(text));
}

// The ASCII look-alikes of the glyphs 00h-1Fh and 7Fh-FFh, for terminals
// that can show neither Unicode nor line drawing.
constexpr std::string_view low_ascii = " @@v+++*#o#mfdd*><|!PS_|^v><L-^v";
constexpr std::string_view high_ascii = "^"
                                        "CueaaaaceeeiiiAA"
                                        "EaAooouuyOUcLYPf"
                                        "aiounNao?--24!<>"
                                        "###|+++++++|++++"
                                        "++++-++++++++=++"
                                        "+++++++++++#_||-"
                                        "aBGpSsutFTOd8pen"
                                        "=+><()/~o..Vn2# ";
static_assert(low_ascii.size() == 32 && high_ascii.size() == 129);

// The VT100 line-drawing character standing for a glyph, or 0.
char line_drawing(char32_t c) {
  static constexpr std::array<std::pair<char, std::u32string_view>, 25> table = {{
      {'q', U"─═"},   {'x', U"│║"},   {'l', U"┌╔╒╓"},   {'k', U"┐╗╕╖"}, {'m', U"└╚╘╙"},
      {'j', U"┘╝╛╜"}, {'t', U"├╠╞╟"}, {'u', U"┤╣╡╢"},   {'w', U"┬╦╤╥"}, {'v', U"┴╩╧╨"},
      {'n', U"┼╬╪╫"}, {'a', U"░▒▓"},  {'0', U"█▄▀▌▐■"}, {'~', U"•∙"},   {'f', U"°"},
      {'g', U"±"},    {'y', U"≤"},    {'z', U"≥"},      {'{', U"π"},    {'}', U"£"},
      {'`', U"♦"},    {'-', U"↑▲"},   {'.', U"↓▼"},     {',', U"←◄"},   {'+', U"→►"},
  }};
  for (const auto& [acs, glyphs] : table)
    if (glyphs.find(c) != std::u32string_view::npos) return acs;
  return 0;
}

bool locale_can_show(wchar_t c) {
  std::array<char, MB_LEN_MAX> bytes{};
  std::mbstate_t state{};
  return wcrtomb(bytes.data(), c, &state) != static_cast<std::size_t>(-1) && wcwidth(c) == 1;
}

void make_glyphs(bool utf8) {
  for (int code = 0; code < 256; ++code) {
    const char32_t u = platform::cp437_to_unicode(static_cast<std::uint8_t>(code));
    Glyph& g = d.glyphs[static_cast<std::size_t>(code)];
    const char fallback = code < 0x20    ? low_ascii[static_cast<std::size_t>(code)]
                          : code >= 0x7F ? high_ascii[static_cast<std::size_t>(code - 0x7F)]
                                         : static_cast<char>(code);
    if (u < 0x7F ||
        (utf8 ? wcwidth(static_cast<wchar_t>(u)) == 1 : locale_can_show(static_cast<wchar_t>(u)))) {
      g = {static_cast<wchar_t>(u), A_NORMAL};
    } else if (const char acs = utf8 ? 0 : line_drawing(u)) {
      const chtype drawn = NCURSES_ACS(acs);
      g = {static_cast<wchar_t>(drawn & A_CHARTEXT), drawn & A_ATTRIBUTES};
    } else {
      g = {static_cast<wchar_t>(fallback), A_NORMAL};
    }
  }
}

void choose_colours() {
  d.colours = Display::Colours::none;
  d.pairs.fill(0);
  if (!has_colors() || start_color() != OK) return;
  if (COLORS >= 16)
    d.colours = Display::Colours::sixteen;
  else if (COLORS >= 8)
    d.colours = Display::Colours::eight;
}

// BIOS colours count blue, green, red; ANSI ones red, green, blue.
short ansi(int colour) {
  return static_cast<short>((colour & 0x0A) | (colour & 1) << 2 | (colour & 4) >> 2);
}

void cell_style(std::uint8_t attribute, attr_t& attrs, short& pair) {
  const int fg = attribute & 0x0F, bg = attribute >> 4 & 7;
  attrs = attribute & 0x80 ? A_BLINK : A_NORMAL;
  pair = 0;
  if (d.colours == Display::Colours::none) {
    if (bg != 0) attrs |= A_REVERSE;
    if (fg & 8) attrs |= A_BOLD;
    return;
  }
  const bool eight = d.colours == Display::Colours::eight;
  if (eight && (fg & 8)) attrs |= A_BOLD; // bright as bold where only 8 colours exist
  short& made = d.pairs[attribute & 0x7F];
  if (made == 0) {
    const int p = alloc_pair(ansi(eight ? fg & 7 : fg), ansi(bg));
    made = static_cast<short>(p > 0 ? p : 0);
  }
  pair = made;
}

void put_cell(int row, int column, std::uint8_t code, std::uint8_t attribute) {
  const Glyph& g = d.glyphs[code];
  attr_t attrs;
  short pair;
  cell_style(attribute, attrs, pair);
  const wchar_t text[2] = {g.character, L'\0'};
  cchar_t cell;
  setcchar(&cell, text, attrs | g.extra | written_cell, pair, nullptr);
  mvwadd_wch(stdscr, row, column, &cell);
}

// Visibility goes through curses; the shape, where the terminal can set it,
// is sent after the refresh.
void set_cursor_visibility(CursorStyle style) {
  if (style == d.style) return;
  const bool shapes = capability("Ss");
  curs_set(style == CursorStyle::hidden ? 0 : style == CursorStyle::underline || shapes ? 1 : 2);
}

void set_cursor_shape(CursorStyle style) {
  if (style == d.style) return;
  d.style = style;
  const char* shape = capability("Ss"); // DECSCUSR: 1 blinking block, 3 blinking underline
  if (shape && style != CursorStyle::hidden)
    emit(tiparm(shape, style == CursorStyle::underline ? 3 : 1));
}

void background() {
  attr_t attrs;
  short pair;
  cell_style(0x07, attrs, pair);
  cchar_t blank;
  setcchar(&blank, L" ", attrs | written_cell, pair, nullptr);
  wbkgrndset(stdscr, &blank);
}

void paint_notice(int rows) {
  werase(stdscr);
  const std::array<std::string, 3> lines = {
      "The terminal is too small: " + std::to_string(COLS) + " x " + std::to_string(LINES) + ".",
      "Please enlarge it to " + std::to_string(columns) + " x " + std::to_string(rows) + ".",
      "Or press Ctrl-C to leave."};
  int row = std::max(0, LINES / 2 - 1);
  for (const std::string& line : lines) {
    const int length = static_cast<int>(line.size());
    mvwaddnstr(stdscr, row++, std::max(0, (COLS - length) / 2), line.c_str(), COLS);
  }
  set_cursor_visibility(CursorStyle::hidden);
  wnoutrefresh(stdscr);
  doupdate();
  set_cursor_shape(CursorStyle::hidden);
}

void build_reset_bytes() {
  std::string bytes = modes_off;
  for (const char* name : {"Se", "sgr0", "cnorm", "rmkx", "rmcup"})
    if (const char* value = capability(name)) bytes += value;
  reset_length = std::min(bytes.size(), reset_bytes.size());
  std::memcpy(reset_bytes.data(), bytes.data(), reset_length);
}

void enter_screen() {
  held_errors::hold();
  emit(keyboard_modes_on);
  if (d.mouse_wanted) emit(mouse_modes_on);
  on_screen = 1;
}

// The terminal's screen is cleared and every cell sent by the next paint.
void paint_all_next() {
  clearok(curscr, TRUE);
  werase(stdscr);
  d.stale = true;
  d.notice = false;
  d.style = CursorStyle::unknown;
}

// Whether curses knows the terminal's type (TERM) and it can place the
// cursor. Asked before newterm(), which keeps memory of a type it refuses.
bool usable_type() {
  const char* type = std::getenv("TERM");
  char* area = nullptr;
  return tgetent(nullptr, type ? type : "") == 1 && tgetstr("cm", &area);
}

// The controlling terminal, or standard input and output when they are one.
// Its descriptors are kept off the standard streams' numbers (held_errors
// puts its own file on 2).
bool open_terminal() {
  int fd = platform::above_standard_streams(open("/dev/tty", O_RDWR | O_CLOEXEC));
  if (fd < 0 && isatty(0) && isatty(1)) fd = fcntl(1, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) return false;
  const int in_fd = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  d.out = fdopen(fd, "w");
  d.in = in_fd >= 0 ? fdopen(in_fd, "r") : nullptr;
  if (d.out && d.in) {
    d.fd = fd;
    return true;
  }
  if (d.out)
    fclose(d.out);
  else
    close(fd);
  if (d.in)
    fclose(d.in);
  else if (in_fd >= 0)
    close(in_fd);
  d.out = d.in = nullptr;
  return false;
}

// The size of the controlling terminal, or of standard output when that is
// one; false when there is none.
bool terminal_size(winsize& size) {
  int fd = open("/dev/tty", O_RDONLY | O_CLOEXEC);
  const bool own = fd >= 0;
  if (!own) fd = 1;
  const bool known = ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0;
  if (own) close(fd);
  return known;
}

void close_terminal() {
  if (d.screen) delscreen(d.screen);
  d.screen = nullptr;
  fclose(d.out);
  fclose(d.in);
  d.out = d.in = nullptr;
  d.fd = -1;
}

} // namespace

QuietSignals::QuietSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGWINCH}) sigaddset(&set, signal);
  sigprocmask(SIG_BLOCK, &set, &old);
}

QuietSignals::~QuietSignals() {
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

int fitting_rows() {
  winsize size{};
  if (!terminal_size(size)) return 25;
  if (size.ws_col < columns || size.ws_row < fewest_rows) return 0;
  return size.ws_row == fewest_rows ? fewest_rows : 25;
}

bool start() {
  if (d.state != State::not_started) return d.state == State::running;
  d.state = State::unavailable;
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  const bool utf8 =
      codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
  if (!open_terminal()) return false;
  if (!usable_type()) {
    close_terminal();
    d.type_unusable = true;
    return false;
  }
  tcgetattr(d.fd, &d.shell_modes);
  d.screen = newterm(nullptr, d.out, d.in);
  if (!d.screen) {
    close_terminal();
    return false;
  }
  set_term(d.screen);
  if (!std::getenv("ESCDELAY")) set_escdelay(escape_delay_ms);
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  // Ctrl-S and Ctrl-Q are keys of the programs, not flow control.
  termios modes;
  if (tcgetattr(d.fd, &modes) == 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
    tcsetattr(d.fd, TCSANOW, &modes);
  }
  def_prog_mode();
  // Mouse reports are parsed by keys::decode, in every terminal alike.
  if (const char* mouse_key = capability("kmous")) define_key(mouse_key, 0);
  choose_colours();
  make_glyphs(utf8);
  background();
  werase(stdscr);
  d.painted.clear();
  d.stale = true;
  d.latest.clear();
  d.latest_rows = 0;
  d.notice = false;
  d.style = CursorStyle::unknown;
  build_reset_bytes();
  d.state = State::running;
  enter_screen();
  return true;
}

bool started() {
  return d.state == State::running;
}

bool type_unusable() {
  return d.type_unusable;
}

int input_fd() {
  return d.in ? fileno(d.in) : -1;
}

bool too_small() {
  return started() && (COLS < columns || LINES < std::max(d.latest_rows, 1));
}

void show(const std::uint8_t* cells, int rows, const host::CursorState& cursor) {
  if (!started()) return;
  const std::size_t bytes = static_cast<std::size_t>(rows) * columns * 2;
  if (cells != d.latest.data() &&
      (d.latest.size() != bytes || std::memcmp(cells, d.latest.data(), bytes) != 0))
    d.latest.assign(cells, cells + bytes);
  d.latest_rows = rows;
  d.latest_cursor = cursor;
  if (COLS < columns || LINES < rows) {
    show_notice(rows);
    return;
  }
  if (d.notice) {
    werase(stdscr);
    d.notice = false;
    d.stale = true;
  }
  const CursorStyle style = !cursor.visible          ? CursorStyle::hidden
                            : cursor.start_line >= 5 ? CursorStyle::underline
                                                     : CursorStyle::block;
  const bool cursor_moved =
      cursor.visible && (cursor.row != d.cursor_row || cursor.column != d.cursor_column);
  if (!d.stale && d.painted == d.latest && style == d.style && !cursor_moved) return;
  for (std::size_t i = 0; i < bytes; i += 2) {
    if (!d.stale && d.painted[i] == d.latest[i] && d.painted[i + 1] == d.latest[i + 1]) continue;
    const int cell = static_cast<int>(i / 2);
    put_cell(cell / columns, cell % columns, d.latest[i], d.latest[i + 1]);
  }
  d.painted = d.latest;
  d.stale = false;
  d.cursor_row = cursor.row;
  d.cursor_column = cursor.column;
  QuietSignals quiet;
  set_cursor_visibility(style);
  wmove(stdscr, cursor.visible ? cursor.row : 0, cursor.visible ? cursor.column : 0);
  wnoutrefresh(stdscr);
  doupdate();
  set_cursor_shape(style);
}

void show_notice(int rows) {
  if (!started() || d.notice) return;
  QuietSignals quiet;
  paint_notice(rows);
  d.notice = true;
  d.stale = true;
}

void resized() {
  if (!started()) return;
  winsize size{};
  if (ioctl(d.fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    resize_term(size.ws_row, size.ws_col);
  paint_all_next();
}

void repaint() {
  if (!started()) return;
  if (d.latest_rows > 0)
    show(d.latest.data(), d.latest_rows, d.latest_cursor);
  else
    doupdate();
}

void resume() {
  if (!started() || on_screen) return;
  reset_prog_mode();
  curs_set(1); // the suspension showed the cursor behind curses' back
  emit(capability("smcup"));
  emit(capability("smkx"));
  enter_screen();
  resized();
}

keys::TerminalSize size() {
  return started() ? keys::TerminalSize{COLS, LINES} : keys::TerminalSize{};
}

keys::Token read_token(int timeout_ms) {
  if (!started()) return {};
  wtimeout(stdscr, timeout_ms);
  wint_t c = 0;
  switch (wget_wch(stdscr, &c)) {
  case OK: return {keys::Token::Kind::character, static_cast<int>(c)};
  case KEY_CODE_YES: return {keys::Token::Kind::function, static_cast<int>(c)};
  default: return {};
  }
}

void enable_mouse() {
  if (d.mouse_wanted) return;
  d.mouse_wanted = true;
  if (!on_screen) return;
  QuietSignals quiet;
  emit(mouse_modes_on);
}

const char* key_name(int code) {
  return keyname(code);
}

void bell() {
  if (on_screen)
    (void)!write(d.fd, "\a", 1);
  else if (isatty(1))
    (void)!write(1, "\a", 1);
}

void stop() {
  if (!started()) return;
  if (on_screen) {
    emit(modes_off);
    emit(capability("Se"));
    curs_set(1);
  }
  on_screen = 0;
  endwin();
  tcsetattr(d.fd, TCSADRAIN, &d.shell_modes);
  tcflush(d.fd, TCIFLUSH); // late mouse reports must not reach the shell
  close_terminal();
  d.state = State::not_started;
  held_errors::release();
}

void leave_screen() {
  if (!on_screen) return;
  on_screen = 0;
  (void)!write(d.fd, reset_bytes.data(), reset_length);
  tcsetattr(d.fd, TCSADRAIN, &d.shell_modes);
  tcflush(d.fd, TCIFLUSH);
  held_errors::release();
}

} // namespace terminal::display
