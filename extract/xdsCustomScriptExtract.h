// TCustomScriptExtract: the extractor that fills a structure's collection
// from SQL script files instead of a live database. It takes one file name
// or several in double quotes, each with wildcards, lets a client supply
// the text of a file (OnLoadScript), runs its dialect's parser over every
// file and ends with the parser's linking of dependencies. The dialect
// classes (xdsIBScriptExtract.h, ...) only make their parser.
//
// Extraction layer: reads scripts (parsing/) into the schema model (schema/).
#pragma once

#include <memory>
#include <string>

#include "core/xdsClasses.h"
#include "platform/rtl/StringList.h"

namespace xds {

class TCustomParser;
class TObjs;

// Empties List, then fills it with the files Text names: several names each
// in double quotes (text outside the quotes is ignored, a name whose quote
// is not closed is dropped) when Text begins with a double quote and holds a
// blank, else Text as one name (outer double quotes removed). Each name is
// expanded with ExpandFileMask.
void SplitScriptFileNames(const std::string& Text, rtl::TStringList& List);
// Appends the regular files (or links to them) that Mask names: the folder
// part as written, the file-name part with the wildcards "*" (any run of
// characters) and "?" (one character), in name order. Directories, "." and
// ".." are never added; a name without wildcards is added when that file
// exists.
void ExpandFileMask(const std::string& Mask, rtl::TStringList& List);

class TCustomScriptExtract : public TCustomExtract {
 public:
  explicit TCustomScriptExtract(rtl::TComponent* AOwner = nullptr);
  // Frees the parser, then the lists.
  ~TCustomScriptExtract() override;
  const char* ClassName() const override { return "TCustomScriptExtract"; }
  const rtl::TPropTable& PublishedProperties() const override;

  // The lines OnLoadScript handlers supplied during the last extraction,
  // file after file; emptied at the start of each ExtractDatabase.
  rtl::TStringList Script;
  // The file names ScriptFileName expands to, in order.
  rtl::TStringList ScriptFiles;
  // Lets the client supply a file's text: a handler that sets Loaded and
  // fills the list has those lines parsed; one that sets Loaded and leaves
  // the list empty has the file read from disk; one that leaves Loaded
  // false makes the extraction fail for that file.
  TLoadScriptEvent OnLoadScript;

  const std::string& GetScriptFileName() const { return FScriptFileName; }
  // Stores the text and rebuilds ScriptFiles (SplitScriptFileNames).
  void SetScriptFileName(const std::string& Value);
  // The dialect parser; null while no structure is linked.
  TCustomParser* GetParser() const { return FParser.get(); }

  // Frees the parser, links the structure and, when one is linked, makes a
  // new parser that reports through this extractor's handlers.
  void SetDBStructure(TCustomDBStructure* Structure) override;
  void SetOnErrorMessage(TErrorMessageEvent Handler) override;
  // The parser's message list, where parse errors and the extractor's own
  // errors go; this extractor's own list while there is no parser.
  TMsgManager* GetMessages() override;
  // Reads every script file into the structure's collection (cleared
  // first). False when no structure is linked, no file is named, a file is
  // missing or unreadable, a handler loaded nothing, or the parser recorded
  // an error; the domain bodies and the linking after the script run only
  // when there was none. Nothing is thrown.
  bool ExtractDatabase() override;
  // Reads the lines as one script into the structure's collection (the
  // same steps as ExtractDatabase for one text). False without a structure
  // (no message) or when the parser recorded an error.
  virtual bool ExtractFromStrings(rtl::TStringList* Lines);

 protected:
  // The dialect's parser working for this extractor; the base makes a plain
  // parser when a structure is linked.
  virtual std::unique_ptr<TCustomParser> CreateParser();
  // Settings of the parser before a run; nothing in the base.
  virtual void PrepareParser() {}
  TObjs* Objs() const;

 private:
  // Empties the collection and prepares the run; false without a parser.
  bool StartRun();
  // Parses the domain bodies and links the collection, when the run has
  // recorded no error.
  void FinishRun();
  // ParseScript or ParseFile, with the platform's file errors recorded.
  void ParseOne(const std::string& FileName, rtl::TStringList* Lines);
  void RecordError(const std::string& Text);

  std::string FScriptFileName;
  std::unique_ptr<TCustomParser> FParser;
};

}  // namespace xds
