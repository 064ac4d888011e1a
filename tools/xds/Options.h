// Command-line parsing of the host program: long options (--name VALUE or
// --name=VALUE), short ones (-x VALUE, -xVALUE, grouped flags -qv), "--"
// ending the options, and the positional arguments in order.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace xds::host {

struct OptionSpec {
  const char* Long;     // without "--"
  char Short;           // 0: none
  const char* Value;    // the value's name in the help ("FILE"); null for a flag
  const char* Help;
};

class ParsedArgs {
 public:
  std::vector<std::string> Positional;

  bool Has(const std::string& Long) const { return FValues.count(Long) != 0; }
  // The last value given (empty when absent).
  std::string Value(const std::string& Long) const;
  // Every value given, in order (an option given several times).
  const std::vector<std::string>& Values(const std::string& Long) const;

  void Set(const std::string& Long, const std::string& V) { FValues[Long].push_back(V); }

 private:
  std::map<std::string, std::vector<std::string>> FValues;
};

// Parses Args (the words after the subcommand). False with Error set on an
// unknown option or a missing value.
bool ParseArgs(const std::vector<OptionSpec>& Specs, const std::vector<std::string>& Args, ParsedArgs& Out,
               std::string& Error);

// The options part of a help text: one line per option, aligned.
std::string OptionsHelp(const std::vector<OptionSpec>& Specs);
// Text wrapped at blanks to lines of at most Width columns; every line after
// the first (and after a line break of the text) starts with Indent blanks.
std::string Wrap(const std::string& Text, size_t Indent, size_t Width = 100);

}  // namespace xds::host
