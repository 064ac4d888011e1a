// Standard error of the host program (see Console.h): log and error lines
// and the progress line kept below them on a terminal.
#include "tools/xds/Console.h"

#include <unistd.h>

#include <cstdio>

#include "platform/rtl/Text.h"

namespace xds::host {

namespace {
// Log, Warning and Error split their text into lines and pass each to Write, which erases the
// progress line, prints, and redraws it underneath. Phase and Progress store the state DrawBar
// renders, so Write can redraw at any time. FBarShown turns true only on a terminal outside quiet
// mode, and EndProgress, also run by the destructor, resets it.
constexpr int kBarWidth = 30;
}

Console::Console(bool Quiet) : FQuiet(Quiet), FTerminal(::isatty(STDERR_FILENO) == 1) {}

Console::~Console() { EndProgress(); }

void Console::Write(const std::string& Line) {
  ClearBar();
  std::fwrite(Line.data(), 1, Line.size(), stderr);
  std::fputc('\n', stderr);
  if (FBarShown) DrawBar();
  std::fflush(stderr);
}

void Console::Log(const std::string& Text) {
  if (FQuiet) return;
  for (const std::string& l : rtl::SplitLines(Text)) Write(l);
}

void Console::Error(const std::string& Text) {
  // Counts calls, not lines: a three-line message adds one, and so does an empty one.
  ++FErrors;
  const std::vector<std::string> lines = rtl::SplitLines(rtl::Trim(Text));
  bool first = true;
  for (const std::string& l : lines) {
    Write(first ? "xds: " + l : "     " + l);
    first = false;
  }
  if (lines.empty()) Write("xds: error");
}

void Console::Warning(const std::string& Text) {
  if (FQuiet) return;
  for (const std::string& l : rtl::SplitLines(rtl::Trim(Text))) Write("xds: warning: " + l);
}

void Console::Phase(const std::string& Name) {
  FPhase = Name;
  FDetail.clear();
  FPosition = FMax = 0;
  // A first percentage of 0 differs from -1, so Progress draws it without waiting out the 200 ms.
  FLastPercent = -1;
  if (FQuiet || !FTerminal) return;
  FBarShown = true;
  ClearBar();
  DrawBar();
  std::fflush(stderr);
}

void Console::Progress(long long Position, long long Max, const std::string& Detail) {
  if (FQuiet || !FTerminal) return;
  FPosition = Position;
  FMax = Max;
  if (!Detail.empty()) FDetail = Detail;
  const int percent = Max > 0 ? static_cast<int>(Position * 100 / Max) : -1;
  const auto now = std::chrono::steady_clock::now();
  // The new position and detail are already stored, so a redraw by Write shows them even when this
  // draw is skipped.
  if (percent == FLastPercent && now - FLastDraw < std::chrono::milliseconds(200)) return;
  FLastPercent = percent;
  FLastDraw = now;
  FBarShown = true;
  ClearBar();
  DrawBar();
  std::fflush(stderr);
}

void Console::EndProgress() {
  if (!FBarShown) return;
  ClearBar();
  FBarShown = false;
  std::fflush(stderr);
}

void Console::ClearBar() {
  if (FBarShown && FTerminal) std::fputs("\r\033[K", stderr);
}

void Console::DrawBar() {
  std::string line = FPhase;
  if (FMax > 0) {
    long long p = FPosition < 0 ? 0 : (FPosition > FMax ? FMax : FPosition);
    // Position 50 of 200 gives 50 * 30 / 200 = 7 marks, 23 dots and 25%.
    const int filled = static_cast<int>(p * kBarWidth / FMax);
    line += " [" + std::string(static_cast<size_t>(filled), '#') + std::string(static_cast<size_t>(kBarWidth - filled), '.') +
            "] " + std::to_string(p * 100 / FMax) + "%";
  }
  if (!FDetail.empty()) line += " " + FDetail;
  // ClearBar erases a single terminal row, so a line that wrapped would leave remains behind.
  if (line.size() > 78) line.resize(78);
  std::fputs(line.c_str(), stderr);
}

}  // namespace xds::host
