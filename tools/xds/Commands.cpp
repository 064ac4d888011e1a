// The four subcommands: each parses its words, names the library's
// components for its databases (Sources.h), links them, lets them report to
// standard error (Console.h) and turns their results into the exit status.
// Nothing here reads, compares or writes SQL itself.
#include "tools/xds/Commands.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "extract/xdsTableDataComparer.h"
#include "platform/rtl/Text.h"
#include "schema/xdsDBStructure.h"
#include "schema/xdsSchemaDiff.h"
#include "tools/xds/Console.h"
#include "tools/xds/Options.h"
#include "tools/xds/Sources.h"

namespace xds::host {

namespace {

// ---- options shared by several subcommands ----------------------------------

const OptionSpec kQuiet{"quiet", 'q', nullptr, "errors only: no log lines, no progress line"};
// In these specs a 0 in the second place stands for no one-letter form, and a null in the third
// for an option that takes no value.
const OptionSpec kHelp{"help", 'h', nullptr, "this text"};
// OpenSide fills in the SYSDBA named here; change both together.
const OptionSpec kUser{"user", 'u', "USER", "user of the Firebird databases (default SYSDBA)"};
const OptionSpec kPrompt{"password-prompt", 'W', nullptr,
                         "ask on the terminal for each password that the connection string and the environment "
                         "(XDS_MASTER_PASSWORD, XDS_TARGET_PASSWORD, XDS_PASSWORD) do not give"};
const OptionSpec kOutput{"output", 'o', "FILE", "write the script to FILE instead of standard output"};
// The default in this text is the st_Firebird_30 that RunCompare, RunCreate and RunExec start
// from; change them together.
const OptionSpec kServerVersion{"server-version", 0, "VERSION",
                                "Firebird/InterBase version the script is written for and script sources are read "
                                "with (default fb30)"};

// Shared by compare and create, which also read scripts. exec and data take databases only and
// describe their arguments themselves.
const char* const kSourceHelp =
    "A database or source is a Firebird database file (.fdb or .gdb, opened embedded), a script file (.sql)\n"
    "or an ODBC connection written odbc:KIND:CONNECTION-STRING with KIND mysql or pgsql.\n";

// One word of --only or --skip and the object kinds it stands for: one for "tables", four for
// "grants".
struct KindSetName {
  const char* Name;
  std::vector<TCmpObjType> Kinds;
};
// The table is built at the first call, and its order is the order of the names in the help and in
// error messages. Sets may overlap: "constraints" covers the kinds of "primary-keys",
// "foreign-keys", "uniques" and "checks", so --only constraints --skip checks leaves the first
// three.
const std::vector<KindSetName>& KindSetNames() {
  static const std::vector<KindSetName> names = {
      {"domains", {coDomain}},
      {"functions", {coFunction}},
      {"generators", {coGenerator}},
      {"exceptions", {coException}},
      {"tables", {coTable}},
      {"views", {coView}},
      {"procedures", {coProcedure}},
      {"triggers", {coTrigger}},
      {"indexes", {coIndex}},
      {"roles", {coRole}},
      {"grants", {coGrant, coRoleGrant, coUserGrant, coObjGrant}},
      {"primary-keys", {coPrimaryKey}},
      {"foreign-keys", {coForeignKey}},
      {"uniques", {coUnique}},
      {"checks", {coCheck}},
      {"constraints", {coPrimaryKey, coForeignKey, coUnique, coCheck}},
      {"rules", {coRule}},
      {"defaults", {coDefault}},
      {"default-constraints", {coCtrDefault}},
      {"packages", {coPackage}},
      {"descriptions", {coDescription}},
  };
  return names;
}

std::string KindSetHelp() {
  std::string r;
  for (const KindSetName& k : KindSetNames()) r += (r.empty() ? "" : ", ") + std::string(k.Name);
  return r;
}

std::string KindsAndVersionsHelp() {
  return Wrap("Object kinds: " + KindSetHelp() + ".", 0) + "\n" + Wrap("Versions: " + VersionNames() + ".", 0) + "\n";
}

// --only and --skip into the set of object kinds.
bool ObjectKinds(const ParsedArgs& A, TCmpObjSetType& Set, std::string& Error) {
  // Walks the values of one option and hands each kind found to Apply, which adds it to the set or
  // takes it out. Commas become line breaks for SplitLines: "tables, views" gives "tables" and "
  // views", and Trim takes off the blank. Empty parts, as in "tables,,views", are passed over; an
  // unknown name ends the walk with Error set.
  auto names = [&](const std::string& Option, auto Apply) {
    for (const std::string& value : A.Values(Option)) {
      for (std::string n : rtl::SplitLines(rtl::StringReplace(value, ",", "\n", rtl::rfReplaceAll))) {
        n = rtl::Trim(n);
        if (n.empty()) continue;
        const KindSetName* found = nullptr;
        for (const KindSetName& k : KindSetNames())
          if (rtl::SameText(n, k.Name)) found = &k;
        if (found == nullptr) {
          Error = "unknown object kind '" + n + "' (known: " + KindSetHelp() + ")";
          return false;
        }
        for (TCmpObjType t : found->Kinds) Apply(t);
      }
    }
    return true;
  };
  // Without --only the set starts full. With it the set is emptied first and then filled with the
  // named kinds.
  Set = AllCmpObjTypes;
  if (A.Has("only")) {
    Set = TCmpObjSetType();
    if (!names("only", [&](TCmpObjType t) { Set.Include(t); })) return false;
  }
  // --skip comes last and so wins over --only: --only tables,views --skip views leaves the tables.
  return names("skip", [&](TCmpObjType t) { Set.Exclude(t); });
}

// Without the option V keeps the value that the caller gave it, so the caller has to set the
// default first. RunCompare uses this to let the master's version follow the target's. On an
// unknown name Error is filled but not printed; that is left to the caller.
bool VersionOption(const ParsedArgs& A, const char* Option, TIBSQLServerVersionType& V, std::string& Error) {
  if (!A.Has(Option)) return true;
  if (ParseVersionName(A.Value(Option), V)) return true;
  Error = "unknown server version '" + A.Value(Option) + "' (known: " + VersionNames() + ")";
  return false;
}

// Works as VersionOption does, with the caller's K as the default. The names in the message are
// written out here, so they have to be kept in step with what ParseKindName accepts.
bool KindOption(const ParsedArgs& A, const char* Option, TDatabaseType& K, std::string& Error) {
  if (!A.Has(Option)) return true;
  if (ParseKindName(A.Value(Option), K)) return true;
  Error = "unknown server kind '" + A.Value(Option) + "' (known: firebird, mysql, pgsql, mssql, asa, oracle)";
  return false;
}

// ---- reporting -----------------------------------------------------------------

// Parser and extractor messages: "script:line:column: text" where they
// have a source.
void PrintMessages(const TMsgManager& M, Console& C) {
  // Messages of other kinds than error and warning are passed over. Column counts from 0 and is
  // printed from 1, so a stored 33 appears as 34; Line is printed as it is stored.
  for (int i = 0; i < M.Count(); ++i) {
    const TMsgData& m = *M[i];
    if (m.Kind != mkError && m.Kind != mkWarning) continue;
    std::string text = rtl::Trim(m.Text);
    if (!m.Source.empty())
      text = m.Source + ":" + std::to_string(m.Line) + ":" + std::to_string(m.Column + 1) + ": " + text;
    if (m.Kind == mkError)
      C.Error(text);
    else
      C.Warning(text);
  }
}

// The handlers keep a reference to the console, so it has to outlive the extractor. The commands
// create it before their readers for that reason; the same holds for WireExec and WireConnection.
void WireExtractor(TCustomExtract& E, Console& C) {
  E.OnLogNextLine = [&C](TObject*, const std::string& T) { C.Log(T); };
  // Errors are in the message list, printed with their positions afterwards.
  E.SetOnErrorMessage([](TObject*, const std::string&) {});
  E.SetOnProgressUpdate([&C](TObject*, int V, int Max) { C.Progress(V, Max); });
  // Stages below level 0 are ignored, so that they do not replace the text and position of the
  // outer stage on the progress line.
  E.OnStageProgress = [&C](TObject*, int Level, const std::string& Text, int Pos, int Max) {
    if (Level == 0) C.Progress(Pos, Max, Text);
  };
}

// RunExec calls this twice: it swaps the error handler while the script loads and puts this one
// back afterwards.
void WireExec(TSQLExec& E, Console& C) {
  E.OnLogNextLine = [&C](TObject*, const std::string& T) { C.Log(T); };
  E.OnErrorMessage = [&C](TObject*, const std::string& T) { C.Error(T); };
  E.OnProgressUpdate = [&C](TObject*, int V, int Max) { C.Progress(V, Max); };
}

void WireConnection(TXDSConnection& Conn, Console& C) {
  Conn.OnErrorMessage = [&C](TObject*, const std::string& T) { C.Error(T); };
  Conn.OnLogNextLine = [&C](TObject*, const std::string& T) { C.Log(T); };
}

// Lines to FILE, or to standard output without one.
bool WriteLines(const rtl::TStringList& Lines, const std::string& File, Console& C) {
  // Each line gets a "\n", the last one too. An empty list gives empty text, and with FILE the
  // file is then still created or emptied, so no script of an earlier run stays behind.
  std::string text;
  for (int i = 0; i < Lines.Count(); ++i) text += Lines.Strings(i) + "\n";
  if (File.empty()) {
    // The text may sit in the stream's buffer after fwrite, so the error flag is read after the
    // flush.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
    return !std::ferror(stdout);
  }
  std::ofstream out(File, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing writes out what is still buffered, and a failure there sets the stream's state. The
  // test below so covers opening, writing and closing at once.
  out.close();
  if (!out) {
    C.Error("cannot write " + File);
    return false;
  }
  return true;
}

// True when a statement of the list changes the database.
bool HasChanges(const TCustomSQLExec& E) {
  // Statements of other types do not count. If a script holds nothing else, compare treats the
  // databases as equal and writes an empty script.
  for (int i = 0; i < E.GetStatementsCount(); ++i) {
    const TStatType t = E.GetStatements(i)->Typ;
    if (IsUpdateStatType(t) || t == stPackage || t == stExecuteBlock) return true;
  }
  return false;
}

// Runs the executor's statements; false (reported: What and the error
// count) when any failed.
bool RunScript(TSQLExec& E, Console& C, const char* Phase, const std::string& What) {
  C.Phase(Phase);
  // A run may go on after a failed statement, so success takes both a true result and an error
  // count of 0. The progress line is ended first, before an error is printed.
  const bool ran = E.ExecuteScript();
  C.EndProgress();
  if (ran && E.Errors == 0) return true;
  C.Error(What + " (" + std::to_string(E.Errors) + " errors)");
  return false;
}

std::string UsageError(const std::string& Command, const std::string& Text) {
  return Text + " (see 'xds " + Command + " --help')";
}

// ---- one database or source of a command ---------------------------------------

struct Side {
  // Filled by OpenSide; nothing may be asked of it before that call has succeeded.
  Source Src;
  // Set up for a live database and left unused for a script. Readers and executors get its
  // address, so the Side has to outlive its use by them.
  TXDSConnection Conn;
  // Has to be set before OpenSide, which puts it in the password prompt. SideReader compares it
  // with "master" and "target" to name the extractor.
  std::string Label;
};

// Classifies the argument and, for a live database, sets up its
// connection with its password. False (reported) on a bad argument, a
// Firebird file that does not exist, or a password that could not be asked.
bool OpenSide(const std::string& Arg, TDatabaseType ScriptKind, const char* Env, const ParsedArgs& A, Side& S,
              Console& C, bool MustExist = true) {
  std::string error;
  if (!ParseSource(Arg, ScriptKind, S.Src, error)) {
    C.Error(error);
    return false;
  }
  if (S.Src.Kind != SourceKind::Odbc) {
    std::error_code ec;
    // MustExist = false lets a missing database file pass, as exec may be about to make it, but a
    // script has to exist in any case. With ec the test gives false on an error and does not
    // throw.
    if ((MustExist || S.Src.Kind == SourceKind::Script) && !std::filesystem::is_regular_file(S.Src.Path, ec)) {
      C.Error(std::string(S.Src.Kind == SourceKind::Script ? "script" : "database") + " file not found: " +
              S.Src.Path);
      return false;
    }
    // RunExec later compares this path as text with the one that the script names, which needs
    // both in absolute form.
    if (S.Src.Kind == SourceKind::FirebirdFile) S.Src.Path = std::filesystem::absolute(S.Src.Path, ec).string();
  }
  // A script needs neither a password nor a connection.
  if (!S.Src.Live()) return true;
  std::string password;
  if (!ResolvePassword(S.Src, Env, S.Label + " " + S.Src.Display(), A.Has("password-prompt"), password, error)) {
    C.Error(error);
    return false;
  }
  if (S.Src.Kind == SourceKind::FirebirdFile) PrepareFirebirdEnvironment();
  ConfigureConnection(S.Conn, S.Src, A.Has("user") ? A.Value("user") : std::string("SYSDBA"), password);
  WireConnection(S.Conn, C);
  return true;
}

// The reader of a side, with the name masks of the command line.
std::unique_ptr<TCustomExtract> SideReader(Side& S, const ParsedArgs& A, Console& C) {
  std::string error;
  // A script has no connection, so its reader gets a null pointer. With a live source the reader
  // works through S.Conn.
  std::unique_ptr<TCustomExtract> e = MakeExtractor(S.Src, S.Src.Live() ? &S.Conn : nullptr, error);
  if (!e) {
    C.Error(S.Label + " " + S.Src.Display() + ": " + error);
    return nullptr;
  }
  e->SetName(S.Label == "master" ? "Master" : S.Label == "target" ? "Target" : "Source");
  // In a comparison both readers get the same masks. With a mask on one side alone, an object left
  // out there would look as if it were missing.
  for (const std::string& m : A.Values("include")) e->IncludeObjsNames.Add(m);
  for (const std::string& m : A.Values("exclude")) e->ExcludeObjsNames.Add(m);
  WireExtractor(*e, C);
  return e;
}

// Help text and the options of a command: ParseArgs and --help. Returns
// -1 when the command goes on, else the exit status.
int Parse(const std::string& Command, const std::string& Usage, const std::string& About,
          const std::vector<OptionSpec>& Specs, const std::vector<std::string>& Args, size_t MinArgs,
          size_t MaxArgs, ParsedArgs& A) {
  std::string error;
  const bool ok = ParseArgs(Specs, Args, A, error);
  // Tested before the number of arguments, so that "xds compare --help" works without MASTER and
  // TARGET. Help ends with kExitSame, as it is no error.
  if (ok && A.Has("help")) {
    std::string help = "Usage: xds " + Command + " " + Usage + "\n\n" + About + "\nOptions:\n" + OptionsHelp(Specs);
    std::fwrite(help.data(), 1, help.size(), stdout);
    return kExitSame;
  }
  // When ParseArgs has failed, neither branch is taken and its own error text is printed below.
  // The words "missing arguments" and "too many arguments" are for options that were fine.
  if (ok && (A.Positional.size() < MinArgs || A.Positional.size() > MaxArgs))
    error = A.Positional.size() < MinArgs ? "missing arguments" : "too many arguments";
  else if (ok)
    return -1;
  // The caller makes its console after this function returns, so a temporary one that is not quiet
  // prints the error.
  Console(false).Error(UsageError(Command, error));
  return kExitError;
}

// ---- compare --------------------------------------------------------------------

const std::vector<OptionSpec>& CompareSpecs() {
  static const std::vector<OptionSpec> specs = {
      kOutput,
      {"apply", 0, nullptr, "run the update script on TARGET afterwards"},
      {"master-kind", 0, "KIND", "dialect of a MASTER script: firebird (default), mysql, mssql, asa, oracle"},
      {"target-kind", 0, "KIND", "dialect of a TARGET script (default firebird)"},
      kServerVersion,
      {"master-version", 0, "VERSION", "version a MASTER script is read with (default: --server-version)"},
      {"only", 0, "KINDS", "compare only these object kinds (comma-separated; see below)"},
      {"skip", 0, "KINDS", "leave these object kinds out"},
      {"include", 0, "MASK", "compare only objects whose names match (NAME%, %NAME or a name; repeatable)"},
      {"exclude", 0, "MASK", "leave out objects whose names match (repeatable)"},
      {"descriptions", 0, "MODE", "how descriptions are written: systables (default), describe or comment"},
      {"charset-compare", 0, nullptr, "compare the database character sets"},
      {"field-charset-compare", 0, nullptr, "compare the character sets of columns"},
      {"type-conversion", 0, nullptr, "allow column type changes through the system tables (older servers)"},
      {"no-field-position", 0, nullptr, "do not move columns to the master's order"},
      {"commit", 0, nullptr, "write COMMIT WORK after each statement"},
      {"no-reconnect", 0, nullptr, "write CONNECT instead of RECONNECT"},
      kUser,
      kPrompt,
      kQuiet,
      kHelp,
  };
  return specs;
}

// Options that are not given leave the library's defaults in O as they are. --descriptions sets
// how descriptions are written; to leave them out of the comparison, the object kind of the same
// name goes to --skip.
bool CompareOptions(const ParsedArgs& A, TIBCompareOptions& O, std::string& Error) {
  if (A.Has("descriptions")) {
    const std::string m = A.Value("descriptions");
    if (rtl::SameText(m, "systables"))
      O.UpdateDescriptionMode = udSysTables;
    else if (rtl::SameText(m, "describe"))
      O.UpdateDescriptionMode = udDescribe;
    else if (rtl::SameText(m, "comment"))
      O.UpdateDescriptionMode = udComment;
    else {
      Error = "unknown description mode '" + m + "' (known: systables, describe, comment)";
      return false;
    }
  }
  if (A.Has("charset-compare")) O.DbCharsetCompare = true;
  if (A.Has("field-charset-compare")) O.FldCharsetCompare = true;
  if (A.Has("type-conversion")) O.AllowDataTypeConversion = true;
  if (A.Has("no-field-position")) O.UpdateFieldPosition = false;
  if (A.Has("commit")) O.GenerateCOMMIT = true;
  if (A.Has("no-reconnect")) O.UseRECONNECT = false;
  return true;
}

}  // namespace

// Reads both sides, compares them, writes the script and runs it last, if asked to. The steps
// before that return on failure, so the update script is not started on the target unless it has
// been written in full.
int RunCompare(const std::vector<std::string>& Args) {
  ParsedArgs a;
  const std::string about =
      std::string(
          "Writes the update script that turns TARGET into MASTER to standard output (or FILE); with --apply it\n"
          "then runs it on TARGET. Exit status: 0 nothing to change, 1 a script was written (and applied without\n"
          "an error), 2 an error.\n\n") +
      kSourceHelp + KindsAndVersionsHelp();
  // Parse gives -1 to go on; 0 after the help text and the error status both end the command here.
  if (int r = Parse("compare", "[OPTIONS] MASTER TARGET", about, CompareSpecs(), Args, 2, 2, a); r >= 0) return r;
  Console con(a.Has("quiet"));

  std::string error;
  TDatabaseType masterKind = dbInterBase, targetKind = dbInterBase;
  TIBSQLServerVersionType targetVersion = st_Firebird_30;
  TCmpObjSetType kinds;
  TSchemaDiff diff;
  // The chain stops at the first bad option, so error holds the message for that one.
  // CompareOptions writes straight into the options of diff.
  if (!KindOption(a, "master-kind", masterKind, error) || !KindOption(a, "target-kind", targetKind, error) ||
      !VersionOption(a, "server-version", targetVersion, error) || !ObjectKinds(a, kinds, error) ||
      !CompareOptions(a, *diff.GetIBServerOptions()->GetIBCompareOptions(), error)) {
    con.Error(UsageError("compare", error));
    return kExitError;
  }
  // Starts as the target's version, so --server-version has to be read before this line. Given
  // alone it sets both sides; --master-version then changes the master's.
  TIBSQLServerVersionType masterVersion = targetVersion;
  if (!VersionOption(a, "master-version", masterVersion, error)) {
    con.Error(UsageError("compare", error));
    return kExitError;
  }

  Side master, target;
  master.Label = "master";
  target.Label = "target";
  if (!OpenSide(a.Positional[0], masterKind, "XDS_MASTER_PASSWORD", a, master, con) ||
      !OpenSide(a.Positional[1], targetKind, "XDS_TARGET_PASSWORD", a, target, con))
    return kExitError;
  // Whether the target is live is known once OpenSide has classified it. Testing here ends the
  // command before either side is read.
  if (a.Has("apply") && !target.Src.Live()) {
    con.Error("--apply needs a live target database, not a script: " + target.Src.Display());
    return kExitError;
  }
  std::unique_ptr<TCustomExtract> mx = SideReader(master, a, con);
  std::unique_ptr<TCustomExtract> tx = SideReader(target, a, con);
  if (!mx || !tx) return kExitError;

  // The sides may be of different kinds, each with its own type and version. The script is written
  // for the target, so diff and the executor below take the target's type.
  TDBStructure ms, ts;
  ms.SetDatabaseType(master.Src.DbType);
  ts.SetDatabaseType(target.Src.DbType);
  ms.GetIBServerOptions()->SQLServerVersion = masterVersion;
  ts.GetIBServerOptions()->SQLServerVersion = targetVersion;
  // Collects the statements that the comparison produces. It gets its connection much later, and
  // only for --apply.
  std::unique_ptr<TSQLExec> exec = MakeExecutor(target.Src.DbType);
  exec->SetName("Exec");
  WireExec(*exec, con);

  diff.SetName("Compare");
  diff.DatabaseType = target.Src.DbType;
  diff.GetIBServerOptions()->SQLServerVersion = targetVersion;
  diff.SetCompareObjects(kinds);
  diff.SetDBStructureMaster(&ms);
  diff.SetDBStructureTarget(&ts);
  diff.SetExtractorMaster(mx.get());
  diff.SetExtractorTarget(tx.get());
  diff.SetSQLExec(exec.get());
  // The comparison can report an error through the event and still return, so errors are counted
  // here and looked at after the script is written.
  int compareErrors = 0;
  diff.OnLogNextLine = [&con](TObject*, const std::string& T) { con.Log(T); };
  diff.OnErrorMessage = [&con, &compareErrors](TObject*, const std::string& T) {
    ++compareErrors;
    con.Error(T);
  };
  diff.OnProgressUpdate = [&con](TObject*, int V, int Max) { con.Progress(V, Max); };
  diff.OnBeforeExtractTarget = [&](TObject*) { con.Phase("reading target"); };
  diff.OnBeforeExtractMaster = [&](TObject*) { con.Phase("reading master"); };

  const bool extracted = diff.ExtractDatabases();
  con.EndProgress();
  // Printed before the result is tested, so that the reasons with their positions come ahead of
  // the closing error. Warnings appear after a successful read as well.
  PrintMessages(diff.Messages, con);
  if (!extracted) {
    con.Error("nothing compared: a database could not be read");
    return kExitError;
  }
  con.Phase("comparing");
  try {
    diff.CompareDatabases();
  } catch (const std::exception& e) {
    con.Error(std::string("the comparison failed: ") + e.what());
    return kExitError;
  }
  con.EndProgress();
  // Warnings go to the console and not into the script.
  for (int i = 0; i < diff.WrnScript.Count(); ++i) con.Warning(diff.WrnScript.Strings(i));

  const bool changes = HasChanges(*exec);
  rtl::TStringList lines;
  // Statements that change nothing are not worth a script: without changes the list stays empty,
  // and WriteLines then empties the output file.
  if (changes) exec->GetScript(&lines, false);
  if (!WriteLines(lines, a.Value("output"), con)) return kExitError;
  // Comes after the writing: a script whose comparison had errors can still be read, but it is not
  // applied and the status is 2.
  if (compareErrors != 0) return kExitError;
  if (!changes) {
    con.Log("The target matches the master: nothing to change.");
    return kExitSame;
  }
  if (!a.Has("apply")) return kExitChanges;

  // From here on the executor works on the target. Until now it held statements without a
  // connection to run them on.
  exec->SetConnectionOptions(target.Conn.GetConnectionOptions());
  exec->SetIBServerOptions(target.Conn.GetIBServerOptions());
  // Set after SetIBServerOptions, so that the version from the command line holds whatever the
  // connection's options say.
  exec->GetIBServerOptions()->SQLServerVersion = targetVersion;
  exec->SetXDSConnection(&target.Conn);
  // A script that was applied without an error still gives 1 and not 0, so the status tells that
  // there were differences.
  return RunScript(*exec, con, "applying", "the update script failed on the target") ? kExitChanges : kExitError;
}

// ---- create ---------------------------------------------------------------------

int RunCreate(const std::vector<std::string>& Args) {
  static const std::vector<OptionSpec> specs = {
      kOutput,
      {"kind", 0, "KIND", "dialect of a SOURCE script: firebird (default), mysql, mssql, asa, oracle"},
      kServerVersion,
      {"only", 0, "KINDS", "only these object kinds (comma-separated)"},
      {"skip", 0, "KINDS", "leave these object kinds out"},
      {"include", 0, "MASK", "only objects whose names match (repeatable)"},
      {"exclude", 0, "MASK", "leave out objects whose names match (repeatable)"},
      kUser,
      kPrompt,
      kQuiet,
      kHelp,
  };
  ParsedArgs a;
  const std::string about = std::string(
                                "Writes the creation script of one database or script to standard output (or FILE).\n"
                                "Exit status: 0 written, 2 an error.\n\n") +
                            kSourceHelp + KindsAndVersionsHelp();
  if (int r = Parse("create", "[OPTIONS] SOURCE", about, specs, Args, 1, 1, a); r >= 0) return r;
  Console con(a.Has("quiet"));
  std::string error;
  TDatabaseType kind = dbInterBase;
  TIBSQLServerVersionType version = st_Firebird_30;
  TCmpObjSetType kinds;
  if (!KindOption(a, "kind", kind, error) || !VersionOption(a, "server-version", version, error) ||
      !ObjectKinds(a, kinds, error)) {
    con.Error(UsageError("create", error));
    return kExitError;
  }
  Side source;
  source.Label = "source";
  // The single source takes the master's password variable, as there is no variable of its own for
  // create.
  if (!OpenSide(a.Positional[0], kind, "XDS_MASTER_PASSWORD", a, source, con)) return kExitError;
  std::unique_ptr<TCustomExtract> x = SideReader(source, a, con);
  if (!x) return kExitError;
  // Here the kinds limit what is read; in compare they are given to the comparison instead.
  x->ExtractObjects = kinds;
  TDBStructure s;
  s.SetDatabaseType(source.Src.DbType);
  s.GetIBServerOptions()->SQLServerVersion = version;
  x->SetDBStructure(&s);
  con.Phase("reading");
  const bool ok = x->ExtractDatabase();
  con.EndProgress();
  if (TMsgManager* m = x->GetMessages()) PrintMessages(*m, con);
  // Reading may report errors in the message list and still return true, so both are tested.
  // Either one ends the command without output, as a script with objects left out would look
  // complete.
  if (!ok || (x->GetMessages() != nullptr && x->GetMessages()->HasErrors())) {
    con.Error("no creation script: " + source.Src.Display() + " could not be read");
    return kExitError;
  }
  rtl::TStringList lines;
  try {
    s.GetTObjs()->GetMetaData(&lines);
  } catch (const std::exception& e) {
    con.Error(std::string("the creation script could not be written: ") + e.what());
    return kExitError;
  }
  // Success is 0 even though a script was written; create has no use for the status 1 of compare.
  return WriteLines(lines, a.Value("output"), con) ? kExitSame : kExitError;
}

// ---- exec -----------------------------------------------------------------------

int RunExec(const std::vector<std::string>& Args) {
  static const std::vector<OptionSpec> specs = {
      {"break-on-error", 0, nullptr, "stop at the first statement that fails"},
      {"create", 0, nullptr, "create the Firebird database file first (it must not exist)"},
      {"charset", 0, "NAME", "default character set of a database that --create makes (default UTF8)"},
      kServerVersion,
      kUser,
      kPrompt,
      kQuiet,
      kHelp,
  };
  ParsedArgs a;
  const std::string about = std::string(
                                "Runs the statements of SCRIPT on DATABASE one by one. Exit status: 0 every statement "
                                "ran, 2 a statement\nfailed or the script could not be read (then nothing runs).\n\n") +
                            "DATABASE is a Firebird database file (.fdb or .gdb) or odbc:KIND:CONNECTION-STRING.\n";
  if (int r = Parse("exec", "[OPTIONS] DATABASE SCRIPT", about, specs, Args, 2, 2, a); r >= 0) return r;
  Console con(a.Has("quiet"));
  std::string error;
  TIBSQLServerVersionType version = st_Firebird_30;
  if (!VersionOption(a, "server-version", version, error)) {
    con.Error(UsageError("exec", error));
    return kExitError;
  }
  Side db;
  db.Label = "database";
  // Kept apart from the test for the file below: the file is made near the end, after the script
  // has loaded without errors.
  const bool create = a.Has("create");
  // A database file may be made by the run: by --create, or by the
  // script's CREATE DATABASE.
  if (!OpenSide(a.Positional[0], dbInterBase, "XDS_TARGET_PASSWORD", a, db, con, false)) return kExitError;
  if (!db.Src.Live()) {
    con.Error("DATABASE must be a database, not a script: " + db.Src.Display());
    return kExitError;
  }
  std::error_code ec;
  // An ODBC database counts as existing, which confines the tests for a missing file to Firebird.
  // The value is taken before the run can make the file, and the check after the load still uses
  // it.
  const bool exists = db.Src.Kind != SourceKind::FirebirdFile || std::filesystem::exists(db.Src.Path, ec);
  if (create && db.Src.Kind != SourceKind::FirebirdFile) {
    con.Error("--create makes Firebird database files only");
    return kExitError;
  }
  if (create && exists) {
    con.Error("--create: the database already exists: " + db.Src.Path);
    return kExitError;
  }
  // SCRIPT does not go through OpenSide, so its extension does not matter, but its existence has
  // to be tested here.
  const std::string script = a.Positional[1];
  if (!std::filesystem::is_regular_file(script, ec)) {
    con.Error("script file not found: " + script);
    return kExitError;
  }
  if (db.Src.DbType != dbInterBase && db.Src.DbType != dbMySQL) {
    con.Error("exec: " + KindDisplayName(db.Src.DbType) +
              " scripts cannot be loaded: the library has no script parser of that kind");
    return kExitError;
  }

  std::unique_ptr<TSQLExec> exec = MakeExecutor(db.Src.DbType);
  exec->SetName("Exec");
  WireExec(*exec, con);
  exec->BreakOnError = a.Has("break-on-error");
  exec->SetConnectionOptions(db.Conn.GetConnectionOptions());
  exec->GetIBServerOptions()->SQLServerVersion = version;
  exec->SetXDSConnection(&db.Conn);
  con.Phase("loading");
  // Errors of the load are in the message list, printed with their
  // positions afterwards; one that only the error event told is printed then.
  std::vector<std::string> loadErrors;
  // Takes the place of the console's handler during the load and collects the errors. The second
  // WireExec below puts the console back for the run.
  exec->OnErrorMessage = [&loadErrors](TObject*, const std::string& T) { loadErrors.push_back(T); };
  exec->LoadFromFile(script);
  WireExec(*exec, con);
  con.EndProgress();
  PrintMessages(exec->Messages, con);
  // An error can arrive both in the message list and through the event. The event's text is
  // printed if the list has no error, so that the same one is not told twice.
  if (!exec->Messages.HasErrors())
    for (const std::string& e : loadErrors) con.Error(e);
  // The whole script is loaded before its first statement runs. An error anywhere in it, even in
  // the last line, so leaves the database as it was.
  if (exec->Errors != 0 || exec->Messages.HasErrors()) {
    con.Error("nothing run: the script could not be read");
    return kExitError;
  }
  bool createsDatabase = false;
  // The whole script is searched, as CREATE DATABASE need not be its first statement.
  for (int i = 0; i < exec->GetStatementsCount(); ++i) createsDatabase |= exec->GetStatements(i)->Typ == stCreateDb;
  // A missing file is accepted if --create or the script will make it. Without this check the run
  // would start on a database that is not there.
  if (!exists && !create && !createsDatabase) {
    con.Error("database file not found: " + db.Src.Path);
    return kExitError;
  }
  // The script's CONNECT or CREATE DATABASE decides where it runs.
  const std::string& named = exec->GetConnectionOptions()->DatabaseName;
  // The paths are compared as text and links are not followed, so another spelling of the same
  // file also brings the warning. It is no error: the run goes on where the script says.
  if (db.Src.Kind == SourceKind::FirebirdFile && std::filesystem::absolute(named, ec).string() != db.Src.Path)
    con.Warning("the script names the database " + named + ": its statements run there");
  // Done after the script has been loaded and checked, so that a broken script leaves no new file.
  // The character set has to be set before the database is created.
  if (create) {
    db.Conn.GetIBServerOptions()->SetDBCharSet(a.Has("charset") ? a.Value("charset") : std::string("UTF8"));
    if (!db.Conn.CreateDatabase()) {
      con.Error("the database could not be created: " + db.Src.Path);
      return kExitError;
    }
    con.Log("Created database: " + db.Src.Path);
  }
  // A script that does not connect itself runs on DATABASE: a database
  // that cannot be reached ends the command before the first statement.
  bool connects = createsDatabase;
  // CREATE DATABASE counts as connecting too, which is why the flag starts from createsDatabase.
  for (int i = 0; i < exec->GetStatementsCount(); ++i) connects |= exec->GetStatements(i)->Typ == stConnect;
  // Connecting here and not at the first statement gives one clear error in place of one for each
  // statement. A file that exists but is no database ends here.
  if (!create && !connects) {
    db.Conn.SetConnected(true);
    if (!db.Conn.GetConnected()) {
      con.Error("nothing run: cannot connect to " + db.Src.Display());
      return kExitError;
    }
  }
  const bool ran = RunScript(*exec, con, "running", "the script failed");
  // Closes the connection whether the script succeeded or not, before the status is returned.
  db.Conn.SetConnected(false);
  return ran ? kExitSame : kExitError;
}

// ---- data -----------------------------------------------------------------------

int RunData(const std::vector<std::string>& Args) {
  static const std::vector<OptionSpec> specs = {
      {"table", 't', "NAME", "the master table (required)"},
      {"target-table", 0, "NAME", "the target table (default: the master table's name)"},
      {"key", 'k', "COL,...", "the key columns (default: every column)"},
      kOutput,
      {"apply", 0, nullptr, "run the statements on TARGET instead of writing them"},
      kUser,
      kPrompt,
      kQuiet,
      kHelp,
  };
  ParsedArgs a;
  const std::string about =
      std::string(
          "Writes the INSERT, UPDATE and DELETE statements that make the rows of the TARGET table those of the\n"
          "MASTER table (BLOB values go to FILE.LOB beside FILE: a table with BLOB columns needs -o FILE), or runs\n"
          "them on TARGET with --apply. Without TARGET the master table is exported as INSERT statements.\n"
          "Exit status: 0 the rows are equal, 1 statements were written (and applied without an error), 2 an "
          "error.\n\n") +
      "MASTER and TARGET are Firebird database files (.fdb or .gdb) or odbc:KIND:CONNECTION-STRING.\n";
  if (int r = Parse("data", "[OPTIONS] MASTER [TARGET] --table NAME", about, specs, Args, 1, 2, a); r >= 0) return r;
  Console con(a.Has("quiet"));
  // A name of blanks alone counts as missing.
  if (!a.Has("table") || rtl::Trim(a.Value("table")).empty()) {
    con.Error(UsageError("data", "--table is required"));
    return kExitError;
  }
  const bool hasTarget = a.Positional.size() == 2;
  if (a.Has("apply") && !hasTarget) {
    con.Error(UsageError("data", "--apply needs a TARGET database"));
    return kExitError;
  }
  Side master, target;
  master.Label = "master";
  target.Label = "target";
  if (!OpenSide(a.Positional[0], dbInterBase, "XDS_MASTER_PASSWORD", a, master, con)) return kExitError;
  if (hasTarget && !OpenSide(a.Positional[1], dbInterBase, "XDS_TARGET_PASSWORD", a, target, con)) return kExitError;
  // Scripts are refused here, so the dbInterBase given to OpenSide as the script kind has no
  // effect. Without TARGET its Side was never filled and has to be passed over.
  for (Side* s : {&master, &target}) {
    if (s == &target && !hasTarget) continue;
    if (!s->Src.Live()) {
      con.Error(s->Label + " must be a database, not a script: " + s->Src.Display());
      return kExitError;
    }
  }

  TTableDataComparer c;
  c.SetName("Data");
  c.SetXDSConnectionMaster(&master.Conn);
  c.SetTableNameMaster(a.Value("table"));
  // The database that the statements are meant for: the target, or the master itself when its rows
  // are exported.
  Side& out = hasTarget ? target : master;
  if (hasTarget) {
    c.SetXDSConnectionTarget(&target.Conn);
    c.SetTableNameTarget(a.Has("target-table") ? a.Value("target-table") : a.Value("table"));
  }
  c.SetConnectionOptions(out.Conn.GetConnectionOptions());
  // --key may be repeated or hold a list: "id, code" adds id and code, and empty parts are
  // dropped. Without the option the list stays empty.
  for (const std::string& v : a.Values("key"))
    for (std::string k : rtl::SplitLines(rtl::StringReplace(v, ",", "\n", rtl::rfReplaceAll)))
      if (!rtl::Trim(k).empty()) c.GetCustomKeyFields()->Add(rtl::Trim(k));
  c.OnLogNextLine = [&con](TObject*, const std::string& T) { con.Log(T); };
  c.OnErrorMessage = [&con](TObject*, const std::string& T) { con.Error(T); };
  c.OnProgressUpdateMaster = [&con](TObject*, int V, int Max) { con.Progress(V, Max); };

  // Without -o the script goes through a scratch file to standard output.
  std::filesystem::path scratch;
  std::string file = a.Value("output");
  // With --apply no script file is set, so a FILE given with -o is not used.
  if (a.Has("apply")) {
    c.SetUpdateImmediately(true);
  } else if (file.empty()) {
    std::error_code ec;
    // The process id in the name keeps two runs at the same time out of each other's files.
    scratch = std::filesystem::temp_directory_path(ec) / ("xds-data-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch, ec);
    file = (scratch / "data.sql").string();
  }
  if (!a.Has("apply")) c.SetScriptFileName(file);
  // Removes the scratch directory at whichever return the function leaves. With -o or --apply Dir
  // is empty and nothing is removed. The error goes to ec because a destructor must not throw. The
  // path is copied here, so this has to stay below the lines that set it.
  struct Cleanup {
    std::filesystem::path Dir;
    ~Cleanup() {
      std::error_code ec;
      if (!Dir.empty()) std::filesystem::remove_all(Dir, ec);
    }
  } cleanup{scratch};

  con.Phase("comparing rows");
  const bool ran = c.CompareData();
  con.EndProgress();
  // Row errors are counted while the comparison goes on, so a true result is not enough. The
  // errors themselves have been printed through OnErrorMessage.
  if (!ran || c.ErrorCount != 0) return kExitError;
  const std::int64_t statements = c.InsertedCount + c.UpdatedCount + c.DeletedCount;
  con.Log("Rows: " + std::to_string(c.EqualCount) + " equal, " + std::to_string(c.InsertedCount) + " to insert, " +
          std::to_string(c.UpdatedCount) + " to update, " + std::to_string(c.DeletedCount) + " to delete.");
  if (!scratch.empty()) {
    // BLOB values go to a second file beside the script, which standard output cannot carry and
    // which would be removed with the scratch directory. This is tested before the number of
    // statements, so it does not depend on whether the rows differ.
    if (c.HasBlobFields) {
      con.Error("the table has BLOB columns: give -o FILE to write the script with its BLOB file");
      return kExitError;
    }
    // With equal rows nothing is printed, whatever the scratch file holds, so empty output and
    // status 0 go together.
    if (statements != 0) {
      rtl::TStringList lines;
      try {
        lines.SetText(rtl::LoadTextFile(file));
      } catch (const std::exception& e) {
        con.Error(e.what());
        return kExitError;
      }
      if (!WriteLines(lines, std::string(), con)) return kExitError;
    }
  }
  // For an export without TARGET each row is an INSERT, so a table with rows gives 1 and an empty
  // one 0.
  return statements != 0 ? kExitChanges : kExitSame;
}

}  // namespace xds::host
