// The script extractor base: file names and wildcards, the run over the
// files, and the domain and linking pass after a script.
#include "extract/xdsCustomScriptExtract.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "parsing/xdsParser.h"
#include "schema/xdsCompObj.h"

namespace xds {

namespace {

bool HasWildcards(const std::string& Name) { return Name.find_first_of("*?") != std::string::npos; }

// "*" any run of characters, "?" one; every other character stands for itself.
bool MatchesMask(const std::string& Name, const std::string& Mask) {
  // Greedy scan with one fallback point: star holds the position of the last "*" met and mark the
  // name position its run ends at. Only the latest "*" is ever retried, so no recursion is needed.
  // "ab1b.sql" against "a*b.sql": the first "b" matches, "1" fails against ".", the run grows to
  // "b" and then "b1", and the second "b" leads to a full match.
  size_t n = 0, m = 0, star = std::string::npos, mark = 0;
  while (n < Name.size()) {
    if (m < Mask.size() && (Mask[m] == '?' || Mask[m] == Name[n])) {
      ++n;
      ++m;
    } else if (m < Mask.size() && Mask[m] == '*') {
      // The "*" first stands for an empty run; a later mismatch lengthens it.
      star = m++;
      mark = n;
    } else if (star != std::string::npos) {
      m = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (m < Mask.size() && Mask[m] == '*') ++m;
  // Name used up: what is left of the mask may only be "*", so "a" matches "a*" but not "a?".
  return m == Mask.size();
}

bool IsFile(const std::filesystem::path& P) {
  // The error_code overload does not throw; a path that cannot be examined counts as no file.
  std::error_code ec;
  return std::filesystem::is_regular_file(P, ec);
}

}  // namespace

void ExpandFileMask(const std::string& Mask, rtl::TStringList& List) {
  if (Mask.empty()) return;
  const std::string folder = rtl::ExtractFilePath(Mask);
  const std::string pattern = rtl::ExtractFileName(Mask);
  // Only the file-name part is tested, so a wildcard in the folder part is not expanded.
  if (!HasWildcards(pattern)) {
    if (IsFile(Mask)) List.Add(Mask);
    return;
  }
  std::vector<std::string> names;
  std::error_code ec;
  // An unreadable folder sets ec and ends the loop without an exception; names gathered up to then
  // are still added.
  for (std::filesystem::directory_iterator it(folder.empty() ? std::string(".") : folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name == "." || name == ".." || !MatchesMask(name, pattern) || !IsFile(it->path())) continue;
    names.push_back(name);
  }
  // Directory iteration has no defined order, and the scripts are parsed in list order. The sort
  // is by character, so "10.sql" comes before "2.sql".
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) List.Add(folder + n);
}

void SplitScriptFileNames(const std::string& Text, rtl::TStringList& List) {
  List.Clear();
  if (!Text.empty() && Text[0] == '"' && Text.find(' ') != std::string::npos) {
    bool inside = false;
    std::string name;
    // Each quote flips inside, and a closing one hands over the name gathered since the opening
    // one. The blank between "a.sql" and "b.sql" is skipped because inside is false there.
    for (char c : Text) {
      if (c != '"') {
        if (inside) name += c;
        continue;
      }
      if (inside && !name.empty()) ExpandFileMask(name, List);
      inside = !inside;
      name.clear();
    }
    return;  // a name whose closing quote is missing is dropped
  }
  if (Text.empty()) return;
  std::string name = Text;
  // The size test keeps a lone quote from being taken as both the opening and the closing one.
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  ExpandFileMask(name, List);
}

// ---------------------------------------------------------------------------

TCustomScriptExtract::TCustomScriptExtract(rtl::TComponent* AOwner) : TCustomExtract(AOwner) {}

// Defined here because the header only forward-declares TCustomParser, and unique_ptr needs the
// complete type to delete it.
TCustomScriptExtract::~TCustomScriptExtract() { FParser.reset(); }

const rtl::TPropTable& TCustomScriptExtract::PublishedProperties() const {
  static const rtl::TPropTable table(
      nullptr, {rtl::PropStrRW("ScriptFileName", &TCustomScriptExtract::GetScriptFileName,
                               &TCustomScriptExtract::SetScriptFileName)});
  return table;
}

void TCustomScriptExtract::SetScriptFileName(const std::string& Value) {
  FScriptFileName = Value;
  // Wildcards are expanded now, not at the run: files created later are picked up only when the
  // name is set again.
  SplitScriptFileNames(Value, ScriptFiles);
}

TObjs* TCustomScriptExtract::Objs() const {
  return GetDBStructure() != nullptr ? dynamic_cast<TObjs*>(GetDBStructure()->GetObjs()) : nullptr;
}

std::unique_ptr<TCustomParser> TCustomScriptExtract::CreateParser() {
  if (GetDBStructure() == nullptr) return nullptr;
  return std::make_unique<TCustomParser>(this);
}

void TCustomScriptExtract::SetDBStructure(TCustomDBStructure* Structure) {
  // The old parser goes before the structure changes; the new one is made after the base call
  // because CreateParser checks GetDBStructure.
  FParser.reset();
  TCustomExtract::SetDBStructure(Structure);
  if (GetDBStructure() == nullptr) return;
  FParser = CreateParser();
  if (!FParser) return;
  FParser->OnErrorMessage = OnErrorMessage;
  FParser->OnLogNextLine = OnLogNextLine;
  FParser->OnDebugMessage = OnDebugMessage;
  FParser->OnProgressUpdate = OnProgressUpdate;
}

void TCustomScriptExtract::SetOnErrorMessage(TErrorMessageEvent Handler) {
  // The base call must come first, since the move below gives Handler away.
  TCustomExtract::SetOnErrorMessage(Handler);
  if (FParser) FParser->OnErrorMessage = std::move(Handler);
}

TMsgManager* TCustomScriptExtract::GetMessages() { return FParser ? &FParser->Messages : &Messages; }

void TCustomScriptExtract::RecordError(const std::string& Text) { DoErrorMessage(Text); }

bool TCustomScriptExtract::StartRun() {
  TObjs* objs = Objs();
  // Tested before anything is cleared, so a refused start leaves the collection as it was.
  if (!FParser || objs == nullptr) return false;
  GetDBStructure()->Clear();
  objs->SourceKind = skScript;
  // Success is judged by HasErrors, so errors left from an earlier run would fail this one.
  FParser->Messages.Clear();
  objs->SetDatabaseType(DatabaseType);
  PrepareParser();
  return true;
}

void TCustomScriptExtract::ParseOne(const std::string& FileName, rtl::TStringList* Lines) {
  FParser->ScriptName = FileName;
  try {
    // Null Lines means the text is read from disk.
    if (Lines != nullptr)
      FParser->ParseScript(Lines, Objs());
    else
      FParser->ParseFile(FileName, Objs());
  } catch (const std::exception& e) {
    RecordError(e.what());
  } catch (...) {
    RecordError("Cannot read script: " + FileName);
  }
}

void TCustomScriptExtract::FinishRun() {
  if (FParser->Messages.HasErrors()) return;
  try {
    // Domain bodies are parsed before AfterParse does the linking; a parser that is not a
    // TCustomSQLParser goes straight to AfterParse.
    if (auto* sql = dynamic_cast<TCustomSQLParser*>(FParser.get())) {
      rtl::TStringList& domains = Objs()->Dmn;
      for (int i = 0; i < domains.Count(); ++i)
        if (auto* d = dynamic_cast<TDbObj*>(domains.Objects(i))) sql->ParseBody(d);
    }
    FParser->AfterParse();
  } catch (const std::exception& e) {
    RecordError(e.what());
  }
}

bool TCustomScriptExtract::ExtractDatabase() {
  TCustomExtract::ExtractDatabase();
  if (GetDBStructure() == nullptr || !FParser) {
    DoErrorMessage(std::string("DBStructure not assigned. (") + ClassName() + ") " + GetName());
    return false;
  }
  if (!StartRun()) return false;
  Script.Clear();
  // StartRun has already emptied the collection, so an empty file list returns false with nothing
  // left in it.
  if (ScriptFiles.Count() == 0) {
    DoErrorMessage(std::string("ScriptFileName(s) is empty. (") + ClassName() + ") " + GetName());
    return false;
  }
  bool result = true;
  try {
    for (int i = 0; i < ScriptFiles.Count(); ++i) {
      const std::string name = ScriptFiles[i];
      rtl::TStringList lines;
      // Without a handler this stays true and lines stays empty, which leads to the read from
      // disk.
      bool loaded = true;
      if (OnLoadScript) {
        loaded = false;
        OnLoadScript(this, name, &lines, loaded);
      }
      if (!loaded) {
        DoErrorMessage("Script not load: " + name);
        result = false;
        // A failed file does not stop the others from being parsed, but result stays false.
        continue;
      }
      Script.AddStrings(lines);
      // Supplied lines are parsed even if no such file exists on disk.
      if (lines.Count() == 0 && !rtl::FileExists(name)) {
        DoErrorMessage("File not found: " + name);
        result = false;
        continue;
      }
      ParseOne(name, lines.Count() > 0 ? &lines : nullptr);
      if (FParser->Messages.HasErrors()) result = false;
    }
  } catch (const std::exception& e) {
    RecordError(e.what());
    result = false;
  } catch (...) {
    RecordError(std::string(ClassName()) + ": the extraction failed.");
    result = false;
  }
  // One failed file skips the linking for the whole collection.
  if (result) FinishRun();
  // Asked again because FinishRun can record errors of its own.
  return result && !FParser->Messages.HasErrors();
}

bool TCustomScriptExtract::ExtractFromStrings(rtl::TStringList* Lines) {
  if (GetDBStructure() == nullptr || !FParser) return false;
  if (!StartRun()) return false;
  // Serves only as the script's name here; the text comes from Lines, and ScriptFiles is not read.
  FParser->ScriptName = FScriptFileName;
  try {
    FParser->ParseScript(Lines, Objs());
  } catch (const std::exception& e) {
    RecordError(e.what());
  }
  const bool ok = !FParser->Messages.HasErrors();
  FinishRun();
  return ok && !FParser->Messages.HasErrors();
}

}  // namespace xds
