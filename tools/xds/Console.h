// Standard error of the host program: log lines, error lines and, on a
// terminal, one progress line kept below them. Quiet mode keeps the errors
// only. Nothing here ever writes a password: the texts come from the
// library, which masks them, and from the host, which never holds one in a
// message.
#pragma once

#include <chrono>
#include <string>

namespace xds::host {

class Console {
 public:
  // Quiet: errors only. The progress line is drawn only when standard
  // error is a terminal.
  explicit Console(bool Quiet);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // One log line (CR LF and LF inside it start new lines).
  void Log(const std::string& Text);
  // An error line: "xds: " and the text; shown in quiet mode too.
  void Error(const std::string& Text);
  // A warning line ("xds: warning: "); not in quiet mode.
  void Warning(const std::string& Text);
  // The phase the progress line shows ("reading target", ...); resets it.
  void Phase(const std::string& Name);
  // Position of Max in the current phase (Max <= 0: no bar, the phase only).
  void Progress(long long Position, long long Max, const std::string& Detail = std::string());
  // Removes the progress line.
  void EndProgress();

  bool Quiet() const { return FQuiet; }
  // Errors written so far.
  int ErrorCount() const { return FErrors; }

 private:
  void Write(const std::string& Line);
  void ClearBar();
  void DrawBar();

  bool FQuiet;
  bool FTerminal;
  bool FBarShown = false;
  int FErrors = 0;
  std::string FPhase, FDetail;
  long long FPosition = 0, FMax = 0;
  int FLastPercent = -1;
  std::chrono::steady_clock::time_point FLastDraw{};
};

}  // namespace xds::host
