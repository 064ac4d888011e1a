// Command-line parsing of the host program (see Options.h): long and short
// options, "--" and the positional arguments.
#include "tools/xds/Options.h"

#include <algorithm>

namespace xds::host {

namespace {

// ParseArgs walks the words once, looks each option up in the caller's table and stores its value
// under the long name, whichever form was typed. Parsing stops at the first error, leaving in the
// result what was stored before it. OptionsHelp renders the same table as aligned text, with Wrap
// folding the descriptions.
const OptionSpec* FindLong(const std::vector<OptionSpec>& Specs, const std::string& Name) {
  for (const OptionSpec& s : Specs)
    if (Name == s.Long) return &s;
  return nullptr;
}

const OptionSpec* FindShort(const std::vector<OptionSpec>& Specs, char Name) {
  for (const OptionSpec& s : Specs)
    if (s.Short != 0 && s.Short == Name) return &s;
  return nullptr;
}

}  // namespace

std::string ParsedArgs::Value(const std::string& Long) const {
  auto it = FValues.find(Long);
  // A flag is stored with an empty string, so only Has tells a given flag from an absent one.
  return it == FValues.end() || it->second.empty() ? std::string() : it->second.back();
}

const std::vector<std::string>& ParsedArgs::Values(const std::string& Long) const {
  // Static because the function returns a reference, which must outlive the call.
  static const std::vector<std::string> none;
  auto it = FValues.find(Long);
  return it == FValues.end() ? none : it->second;
}

bool ParseArgs(const std::vector<OptionSpec>& Specs, const std::vector<std::string>& Args, ParsedArgs& Out,
               std::string& Error) {
  bool optionsEnded = false;
  for (size_t i = 0; i < Args.size(); ++i) {
    const std::string& a = Args[i];
    // A lone "-" and an empty word are shorter than two characters and so count as positional.
    if (optionsEnded || a.size() < 2 || a[0] != '-') {
      Out.Positional.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    if (a.compare(0, 2, "--") == 0) {
      std::string name = a.substr(2), value;
      const size_t eq = name.find('=');
      // Kept apart from the value so that "--name=" gives an empty value instead of taking the
      // next word.
      const bool inlineValue = eq != std::string::npos;
      if (inlineValue) {
        value = name.substr(eq + 1);
        name.resize(eq);
      }
      const OptionSpec* s = FindLong(Specs, name);
      if (s == nullptr) {
        Error = "unknown option '--" + name + "'";
        return false;
      }
      if (s->Value == nullptr) {
        if (inlineValue) {
          Error = "option '--" + name + "' takes no value";
          return false;
        }
        Out.Set(name, std::string());
        continue;
      }
      if (!inlineValue) {
        if (i + 1 >= Args.size()) {
          Error = "option '--" + name + "' needs a value (" + s->Value + ")";
          return false;
        }
        // The next word is taken as it is, even if it starts with a dash.
        value = Args[++i];
      }
      Out.Set(name, value);
      continue;
    }
    // One or more short options: -q, -qv, -o FILE, -oFILE.
    for (size_t j = 1; j < a.size(); ++j) {
      const OptionSpec* s = FindShort(Specs, a[j]);
      if (s == nullptr) {
        Error = std::string("unknown option '-") + a[j] + "'";
        return false;
      }
      if (s->Value == nullptr) {
        Out.Set(s->Long, std::string());
        continue;
      }
      // For "-qo out.txt", q is stored as a flag, then nothing follows o in the word, so "out.txt"
      // becomes its value.
      std::string value = a.substr(j + 1);
      if (value.empty()) {
        if (i + 1 >= Args.size()) {
          Error = std::string("option '-") + a[j] + "' needs a value (" + s->Value + ")";
          return false;
        }
        value = Args[++i];
      }
      Out.Set(s->Long, value);
      break;
    }
  }
  return true;
}

std::string OptionsHelp(const std::vector<OptionSpec>& Specs) {
  std::vector<std::string> heads;
  size_t width = 0;
  for (const OptionSpec& s : Specs) {
    // Six blanks match the width of "  -q, ", which keeps the long names in one column.
    std::string h = s.Short != 0 ? std::string("  -") + s.Short + ", " : std::string("      ");
    h += std::string("--") + s.Long;
    if (s.Value != nullptr) h += std::string(" ") + s.Value;
    width = std::max(width, h.size());
    heads.push_back(h);
  }
  std::string r;
  for (size_t i = 0; i < Specs.size(); ++i)
    r += heads[i] + std::string(width - heads[i].size() + 2, ' ') + Wrap(Specs[i].Help, width + 2) + "\n";
  return r;
}

// The caller has already filled Indent columns of the first line, so counting starts there.
std::string Wrap(const std::string& Text, size_t Indent, size_t Width) {
  std::string r, word;
  size_t column = Indent;
  auto flush = [&] {
    if (word.empty()) return;
    // At column 95 with Width 100, a four-letter word still fits after its blank and a five-letter
    // one moves down. A word too long for any line is not split.
    if (column > Indent && column + 1 + word.size() > Width) {
      r += "\n" + std::string(Indent, ' ');
      column = Indent;
    } else if (column > Indent) {
      r += ' ';
      ++column;
    }
    r += word;
    column += word.size();
    word.clear();
  };
  for (char c : Text) {
    if (c == ' ') {
      flush();
    } else if (c == '\n') {
      // The pending word belongs to the old line, so it goes out before the break.
      flush();
      r += "\n" + std::string(Indent, ' ');
      column = Indent;
    } else {
      word += c;
    }
  }
  // No separator follows the last word, so it is still pending here.
  flush();
  return r;
}

}  // namespace xds::host
