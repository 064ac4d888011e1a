// The script executor: rendering of the statement list, the run loop, the
// dispatch by statement kind and the statement runners.
#include "core/xdsSQL_Exec.h"

#include <algorithm>

#include "core/connection/xdsConnectionErrors.h"
#include "core/connection/xdsDB_ADO.h"
#include "core/xdsMsg.h"
#include "core/xdsSQLText.h"

namespace xds {

using rtl::TStringList;

namespace {

// GetScript writes these kinds under a terminator of their own, since their bodies may hold
// semicolons.
bool IsBlockStatement(TStatType Typ) {
  return Typ == stProcedure || Typ == stTrigger || Typ == stPackage || Typ == stExecuteBlock;
}

// A statement rendered as a block: the block kinds, and a package created by
// a plain statement.
bool IsBlock(const TStatement& St) {
  return IsBlockStatement(St.Typ) || (St.Typ == stStatement && St.ObjType == dboPackage && St.Operation == odbCreate);
}

// Text followed by its terminator; a terminator that would land inside a
// closing line comment goes on a line of its own.
std::string Terminated(const std::string& Text, const std::string& Term, TDatabaseType Kind) {
  // With the term ";" a text ending in "-- note" would give "-- note;", and the statement would
  // never end. A term that begins with a line break already leaves the comment by itself.
  if (!Term.empty() && Term[0] != '\r' && Term[0] != '\n' && EndsInLineComment(Text, Kind))
    return Text + "\r\n" + Term;
  return Text + Term;
}

// Appends Piece split at every CR LF; a piece that ends with CR LF also adds
// an empty line.
void AppendPiece(TStringList& Lines, const std::string& Piece) {
  // "^\r\n" becomes two entries, "^" and an empty one. Only the pair CR LF splits; a lone LF stays
  // inside its entry.
  size_t start = 0;
  for (;;) {
    size_t p = Piece.find("\r\n", start);
    if (p == std::string::npos) {
      Lines.Add(Piece.substr(start));
      return;
    }
    Lines.Add(Piece.substr(start, p - start));
    start = p + 2;
  }
}

std::string TrimmedText(const TStatement& St) { return rtl::Trim(St.Text.Text()); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// 8 to 16 hexadecimal digits from S[From, To).
bool ParseHex(const std::string& S, size_t From, size_t To, std::uint64_t& Out) {
  // The subtraction is unsigned, so To must not lie below From. ParseBlobReference ensures this:
  // its separator comes after the leading "h". Sixteen digits fill 64 bits exactly, so the loop
  // below cannot overflow.
  if (To - From < 8 || To - From > 16) return false;
  std::uint64_t v = 0;
  for (size_t i = From; i < To; ++i) {
    int d = HexDigit(S[i]);
    if (d < 0) return false;
    v = v * 16 + static_cast<std::uint64_t>(d);
  }
  // Out is written only after every digit has passed; a refused range leaves it as it was.
  Out = v;
  return true;
}


}  // namespace

TSQLExec::TSQLExec(rtl::TComponent* AOwner) : TCustomSQLExec(AOwner) {}

TSQLExec::~TSQLExec() {
  FCurrentStatement = nullptr;
  FPendingDML.clear();
  FQuery.reset();
  CloseBlobFile();
}

// The form is "h", 8 to 16 hex digits, "_", 8 to 16 hex digits, so 18 characters is the least.
// "h0000001A_00000010" gives offset 26 and length 16. Both outputs stay untouched on false, which
// tells LoadBlobParams that the name is an ordinary parameter.
bool TSQLExec::ParseBlobReference(const std::string& Name, std::uint64_t& Offset, std::uint64_t& Length) {
  if (Name.size() < 18 || (Name[0] != 'h' && Name[0] != 'H')) return false;
  size_t sep = Name.find('_');
  std::uint64_t o = 0, l = 0;
  if (sep == std::string::npos || !ParseHex(Name, 1, sep, o) || !ParseHex(Name, sep + 1, Name.size(), l)) return false;
  Offset = o;
  Length = l;
  return true;
}

// Savepoints: the same statements on Firebird, MariaDB/MySQL and PostgreSQL.
std::string TSQLExec::SavepointSQL(TDatabaseType Kind) {
  // An empty result means that the executor uses no savepoints for this kind. The rollback and
  // release texts below test this same function, so a kind added here gets all three statements,
  // and the savepoint name must be equal in all of them.
  switch (Kind) {
    case dbInterBase:
    case dbMySQL:
    case dbPostgreSQL:
      return "SAVEPOINT XDS_DML";
    default:
      return std::string();
  }
}

std::string TSQLExec::RollbackToSavepointSQL(TDatabaseType Kind) {
  return SavepointSQL(Kind).empty() ? std::string() : std::string("ROLLBACK TO SAVEPOINT XDS_DML");
}

std::string TSQLExec::ReleaseSavepointSQL(TDatabaseType Kind) {
  return SavepointSQL(Kind).empty() ? std::string() : std::string("RELEASE SAVEPOINT XDS_DML");
}

std::string TSQLExec::QuoteName(const std::string& Name) const {
  return QuoteDbName(Name, DatabaseType, FIBServerOptions->SQLServerVersion, 3);
}

void TSQLExec::SetXDSConnection(TXDSCustomConnection* Value) {
  // Assigning the same connection again must keep the query and the pending list, which still
  // belong to its open transaction.
  if (Value == FXDSConnection) return;
  FQuery.reset();  // a query belongs to the connection that made it
  FPendingDML.clear();
  ReplaceLink(FXDSConnection, Value);
}

void TSQLExec::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  if (Operation == rtl::opRemove && AComponent != nullptr && AComponent == FXDSConnection) {
    // The link is cleared first, so that every later null test sees that the connection is gone.
    // The query cannot outlive the connection that made it, and the pending statements have lost
    // their transaction.
    FXDSConnection = nullptr;
    FQuery.reset();
    FPendingDML.clear();
  }
  TCustomSQLExec::Notification(AComponent, Operation);
}

// ---------------------------------------------------------------------------
// Script building

void TSQLExec::Clear() {
  // Every bare statement pointer held here is dropped before the base class empties the list. An
  // error handler may call this from within RollbackOpen: the emptied FUndone then ends its loop,
  // and the null FHeldStatement is what gets restored.
  ClearServerOptions();
  FCurrentStatement = nullptr;
  FHeldStatement = nullptr;
  FPendingDML.clear();
  FUndone.clear();
  TCustomSQLExec::Clear();
}

void TSQLExec::Delete(int Index) {
  // An index out of range skips only the pointer clean-up; the base class still receives it and
  // decides what happens.
  if (Index >= 0 && Index < GetStatementsCount()) {
    TStatement* st = GetStatements(Index);
    if (st == FCurrentStatement) FCurrentStatement = nullptr;
    ForgetStatement(st);
  }
  TCustomSQLExec::Delete(Index);
}

// Removes the statement from the lists that outlast a single call. FCurrentStatement is not
// touched here, so Delete resets it itself.
void TSQLExec::ForgetStatement(const TStatement* Statement) {
  FPendingDML.erase(std::remove(FPendingDML.begin(), FPendingDML.end(), Statement), FPendingDML.end());
  FUndone.erase(std::remove(FUndone.begin(), FUndone.end(), Statement), FUndone.end());
  if (FHeldStatement == Statement) FHeldStatement = nullptr;
}

std::string TSQLExec::HideSecrets(const std::string& Text) const {
  // Two passes: first the passwords that Text itself shows by its syntax, then the values known
  // from the statement now running. Without a current statement only the first pass applies.
  std::string r = MaskPasswords(Text, DatabaseType);
  if (FCurrentStatement == nullptr) return r;
  // A server may quote the statement in its error text: the value in its
  // quotes, and as it stands where it is long enough not to be part of the
  // words of the message.
  for (const std::string& v : PasswordValues(FCurrentStatement->Text.Text(), DatabaseType)) {
    // An empty value would otherwise turn each pair of adjacent quotes in the message into a mask.
    if (v.empty()) continue;
    r = rtl::StringReplace(r, "'" + v + "'", "'*******'", rtl::rfReplaceAll);
    // A three-letter value such as abc is masked only as 'abc'; from four characters on, each
    // occurrence is masked, quoted or not.
    if (v.size() >= 4) r = rtl::StringReplace(r, v, "*******", rtl::rfReplaceAll);
  }
  return r;
}

void TSQLExec::DoLogNextLine(const std::string& Text) { TCustomSQLExec::DoLogNextLine(HideSecrets(Text)); }

void TSQLExec::DoErrorMessage(const std::string& Text) {
  const std::string text = HideSecrets(Text);
  // The statement keeps the masked text, and a later message for the same statement replaces it.
  // RollbackOpen relies on this by making each undone statement current before it reports it.
  if (FCurrentStatement != nullptr) FCurrentStatement->ErrMsg = text;
  TCustomSQLExec::DoErrorMessage(text);
}

TStatement* TSQLExec::AddComment(const std::string& Text) {
  return Add(Text, stComment, "/*  */", dboUnknown, odbComment, "", "");
}

void TSQLExec::AddReConnect() {
  if (DatabaseType != dbInterBase) return;
  if (FIBServerOptions->GetIBCompareOptions()->UseRECONNECT) {
    Add("RECONNECT", stReconnect, "", dboUnknown, odbUnknown, "", "");
    return;
  }
  // Reached when the options do not ask for RECONNECT. With no connect statement to offer, nothing
  // is added.
  std::string connect = FIBServerOptions->ConnectStatement(FConnectionOptions.get());
  if (!connect.empty()) Add(connect, stConnect, "", dboUnknown, odbUnknown, "", "");
}

void TSQLExec::Add_Commit() {
  // The stored text carries its own terminator because GetScript writes commit statements as they
  // are and appends none.
  if (DatabaseType == dbSybaseASA)
    Add("Commit Work\r\ngo", st_Commit, "Commit Work", dboUnknown, odbCommit, "", "");
  else
    Add("COMMIT WORK;", st_Commit, "COMMIT WORK", dboUnknown, odbCommit, "", "");
}

// ---------------------------------------------------------------------------
// Rendering

void TSQLExec::GetScript(TStringList* Lines, bool LineReNumber) {
  // Appends to Lines without clearing it, so line numbers count from what the list already holds.
  // One pass over the statements keeps inBlock as its state: entering a run of block statements
  // switches the terminator on InterBase and MySQL, leaving the run switches it back.
  if (Lines == nullptr) return;
  TStringList& out = *Lines;
  const bool ib = DatabaseType == dbInterBase;
  const bool my = DatabaseType == dbMySQL;
  const bool commits = ib && FIBServerOptions->GetIBCompareOptions()->GenerateCOMMIT;
  const std::string term = StatementTerminator(DatabaseType);
  bool inBlock = false;
  // Whether the next statement after a comment (comments passed over) is a
  // block statement, looked up once for a run of comments: a block's own
  // terminator ends before the comments that head what follows it.
  int blockAfter = -1;  // index up to which a block statement follows
  auto blockFollows = [&](int From) {
    // With comments at 3 and 4 and a procedure at 5, the call for 3 stores 5, and the call for 4
    // is answered here without another scan.
    if (From < blockAfter) return true;
    for (int j = From + 1; j < Statements.Count(); ++j) {
      const TStatement* next = Statements.Items(j);
      if (next->Disabled || next->Typ == stComment) continue;
      if (!IsBlock(*next)) return false;
      blockAfter = j;
      return true;
    }
    // Comments at the end of the list head no block, so the terminator is switched back before
    // them.
    return false;
  };
  for (int index = 0; index < Statements.Count(); ++index) {
    TStatement* st = Statements.Items(index);
    // Set before the Disabled test, so a disabled statement is numbered with the place where it
    // would have stood.
    if (LineReNumber) st->Line = out.Count();
    if (st->Disabled) continue;
    const bool block = IsBlock(*st);
    if (block && !inBlock) {
      // Set for every dialect, although only InterBase and MySQL write a switch.
      inBlock = true;
      if (ib || my) {
        // A body holds ";": the block statements get a terminator of their own.
        AppendPiece(out, ib ? "SET TERM ^ ;\r\n" : "DELIMITER //\r\n");
        // The switch took two entries, its own line and an empty one, so a statement first
        // numbered 0 now starts at 2.
        if (LineReNumber) st->Line = out.Count();
      }
    } else if (!block && inBlock && (st->Typ != stComment || !blockFollows(index))) {
      // A comment between two blocks does not get here: it stays under the block terminator, which
      // saves switching back and forth around it.
      inBlock = false;
      if (ib || my) {
        AppendPiece(out, ib ? "SET TERM ; ^\r\n" : "DELIMITER ;\r\n");
        if (LineReNumber) st->Line = out.Count();
      }
    }
    if (block) {
      if (my) {
        AppendPiece(out, TrimmedText(*st) + "\r\n//\r\n");
      } else if (ib || DatabaseType == dbOracle) {
        // Added line by line and untrimmed, so the stored line structure of the body survives; the
        // terminator follows on its own line.
        for (int i = 0; i < st->Text.Count(); ++i) out.Add(st->Text.Strings(i));
        AppendPiece(out, ib ? "^\r\n" : "/\r\n");
      } else {
        AppendPiece(out, Terminated(TrimmedText(*st), term, DatabaseType));
      }
    } else if (st->Typ == stDescription) {
      // Transact-SQL: a CREATE VIEW or PROCEDURE after it must begin a batch.
      const bool batch = DatabaseType == dbMSSQL || DatabaseType == dbSybaseASE;
      AppendPiece(out, Terminated(TrimmedText(*st), batch ? ";" + term : ";\r\n", DatabaseType));
    } else if (st->ObjType == dboView) {
      // Views come after the tests for blocks and descriptions, so a description of a view never
      // takes this branch.
      if (ib && st->Text.Count() == 1) {
        AppendPiece(out, Terminated(TrimmedText(*st), st->Term, DatabaseType));
      } else {
        AppendPiece(out, TrimmedText(*st));
        // A separate piece starts a new entry, so a line comment closing the view text cannot
        // swallow the terminator.
        AppendPiece(out, st->Term);
      }
    } else {
      // The first group ends with the terminator stored in the statement, the second with the one
      // of the dialect.
      switch (st->Typ) {
        case stConnect:
        case stCreateDb:
        case stSet:
        case stStatement:
        case stSetNames:
        case stCharSet:
        case stSqlDialect:
          AppendPiece(out, Terminated(TrimmedText(*st), st->Term, DatabaseType));
          break;
        case stReconnect:
        case stSetBlobFile:
        case stInsert:
        case stUpdate:
        case stDelete:
          AppendPiece(out, Terminated(TrimmedText(*st), term, DatabaseType));
          break;
        default:  // commit, comment, select
          AppendPiece(out, TrimmedText(*st));
          break;
      }
    }
    if (commits) {
      // The COMMIT must end with the terminator in force at this point: "^" inside a block run,
      // ";" outside. DML kinds get none here.
      switch (st->Typ) {
        case stStatement:
        case stProcedure:
        case stTrigger:
        case stDescription:
        case stPackage:
          out.Add(inBlock ? "COMMIT WORK ^" : "COMMIT WORK;");
          break;
        default:
          break;
      }
    }
  }
  // A script that ends in a block still has to hand back the normal terminator.
  if (inBlock && (ib || my)) AppendPiece(out, ib ? "SET TERM ; ^\r\n" : "DELIMITER ;\r\n");
}

// ---------------------------------------------------------------------------
// Running

void TSQLExec::ReportNoConnection() {
  DoErrorMessage(std::string(ClassName()) + "(" + GetName() + "): Connection property not assigned.");
}

bool TSQLExec::CheckQuery() {
  // The query is made on first use and kept. Those who drop it, such as SetXDSConnection, rely on
  // the next call here to make a new one from the current connection.
  if (FQuery) return true;
  if (FXDSConnection == nullptr) {
    ReportNoConnection();
    return false;
  }
  FQuery.reset(FXDSConnection->CreateQuery(nullptr));
  if (!FQuery) {
    DoErrorMessage(std::string(ClassName()) + "(" + GetName() + "): the connection made no query (no back end chosen).");
    return false;
  }
  return true;
}

void TSQLExec::CloseBlobFile() {
  // FBlobFileFailed is left alone, since OpenBlobFile and ExecuteScript manage it and
  // LoadBlobParams words its message by it.
  FBlobFile.reset();
  FBlobBuffer.reset();
}

void TSQLExec::RunHelperSQL(const std::string& SQL) {
  // Needs an existing FQuery. The statement's own query is borrowed, so both exits must leave it
  // with empty text and parameter checking on; the exception itself goes to the caller.
  FQuery->SetParamCheck(false);
  FQuery->GetParams()->Clear();
  FQuery->GetSQL()->SetText(SQL);
  try {
    FQuery->ExecSQL();
  } catch (...) {
    FQuery->GetSQL()->Clear();
    FQuery->SetParamCheck(true);
    throw;
  }
  FQuery->GetSQL()->Clear();
  FQuery->SetParamCheck(true);
}

// Ends the open transaction and returns true also when there is nothing to commit. If the commit
// fails, the error is reported first, then RollbackOpen names each pending statement that is lost.
bool TSQLExec::CommitOpen() {
  if (FXDSConnection == nullptr) return true;
  try {
    if (FXDSConnection->InTransaction()) FXDSConnection->Commit();
    FPendingDML.clear();
    return true;
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
  } catch (...) {
    DoErrorMessage("Commit failed.");
  }
  RollbackOpen();
  return false;
}

void TSQLExec::RollbackOpen() {
  // The statements still to report are a member: an error handler may free
  // any of them (Delete and Clear take them out) while they are reported.
  FUndone.insert(FUndone.end(), FPendingDML.begin(), FPendingDML.end());
  // Emptied before any event can fire, so that a handler cannot lead to the same statements being
  // queued a second time.
  FPendingDML.clear();
  try {
    if (FXDSConnection != nullptr && FXDSConnection->InTransaction()) FXDSConnection->Rollback();
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
  } catch (...) {
    DoErrorMessage("Rollback failed.");
  }
  // Statements that had succeeded are lost with the transaction: say so.
  FHeldStatement = FCurrentStatement;
  while (!FUndone.empty()) {
    TStatement* st = FUndone.front();
    // Taken out before it is reported: its handler may delete the statement or clear the list, and
    // the loop then simply reads the front again.
    FUndone.erase(FUndone.begin());
    // The statement that was running has its own error message and must not have it replaced by
    // the rollback text.
    if (st == FHeldStatement) continue;
    // Made current so that DoErrorMessage stores the text with the undone statement, not with the
    // one that failed.
    FCurrentStatement = st;
    DoErrorMessage("Rolled back with a later failed statement: " + st->GetCaption());
  }
  // If a handler freed the held statement, ForgetStatement or Clear has set FHeldStatement to
  // null, and null is what comes back here.
  FCurrentStatement = FHeldStatement;
  FHeldStatement = nullptr;
}

bool TSQLExec::ConnectReported(const std::string& What) {
  // Needs a non-null FXDSConnection. Success is judged by GetConnected afterwards; on failure the
  // captured text becomes one error message, or "Connect: not connected." when nothing was
  // captured.
  ConnectionErrorCapture capture(FXDSConnection);
  FXDSConnection->SetConnected(true);
  if (FXDSConnection->GetConnected()) {
    capture.Forward();  // warnings of a connection that stands
    return true;
  }
  std::string text = capture.Text();
  DoErrorMessage(text.empty() ? What + ": not connected." : text);
  return false;
}

void TSQLExec::GetParamValue(db::TParam* Param) {
  if (Param == nullptr) return;
  // Cleared first, so without a handler the parameter does not carry over an earlier value.
  Param->Clear();
  if (OnGetParamValue) OnGetParamValue(this, Param);
}

bool TSQLExec::LoadBlobParams() {
  // A bad parameter does not end the loop: each one is reported in the same pass, and the
  // statement is then not run.
  bool ok = true;
  // The query is read again for every parameter: a value handler may take
  // the connection, and the query with it.
  for (int i = 0; FQuery && i < FQuery->GetParams()->Count(); ++i) {
    db::TParam* p = FQuery->GetParams()->Items(i);
    std::uint64_t offset = 0, length = 0;
    if (!ParseBlobReference(p->Name, offset, length)) {
      GetParamValue(p);
      continue;
    }
    if (!FBlobFile) {
      // A BLOB reference needs its file: never a NULL in its place.
      DoErrorMessage("Cannot load BLOB parameter " + p->Name +
                     (FBlobFileFailed ? ": BlobFile not open: " + BlobFileName
                                      : std::string(": no BlobFile open (SET BLOBFILE).")));
      ok = false;
      continue;
    }
    try {
      std::int64_t size = FBlobFile->GetSize();
      // Comparing with size - offset avoids an overflowing sum, and the first test keeps that
      // difference from wrapping. With size 100, offset 90 and length 20, 20 exceeds 10 and the
      // value is refused.
      if (offset > static_cast<std::uint64_t>(size) || length > static_cast<std::uint64_t>(size) - offset)
        throw rtl::Exception("the value lies beyond the end of the file (" + rtl::IntToStr(size) + " bytes)");
      FBlobBuffer->Clear();
      if (length > 0) {
        FBlobFile->SetPosition(static_cast<std::int64_t>(offset));
        FBlobBuffer->CopyFrom(*FBlobFile, static_cast<std::int64_t>(length));
      }
      // The copy leaves the position at the end of the buffer; the load has to start at its first
      // byte.
      FBlobBuffer->SetPosition(0);
      p->LoadFromStream(*FBlobBuffer, db::ftBlob);
    } catch (const std::exception& e) {
      DoErrorMessage("Cannot load BLOB parameter " + p->Name + " from " + BlobFileName + ": " + e.what());
      ok = false;
    }
  }
  // A handler may have taken the query with the last parameter, so its presence is part of
  // success.
  return ok && FQuery;
}

bool TSQLExec::OpenBlobFile() {
  CloseBlobFile();
  // Assumed failed until the last step, so each early return leaves the flag set and later BLOB
  // parameters can say that the file is not open.
  FBlobFileFailed = true;
  BlobFileName = FCurrentStatement != nullptr ? FCurrentStatement->ObjName : std::string();
  // Only a bare file name is placed in the folder of the script; a name with any path is used as
  // it stands.
  if (rtl::ExtractFilePath(BlobFileName).empty()) {
    if (ScriptFileName.empty()) {
      DoErrorMessage("ScriptFileName not specified (for BlobFile).");
      return false;
    }
    BlobFileName = rtl::ExtractFilePath(ScriptFileName) + BlobFileName;
  }
  if (!rtl::FileExists(BlobFileName)) {
    DoErrorMessage("BlobFile not found: " + BlobFileName);
    return false;
  }
  try {
    FBlobFile = std::make_unique<rtl::TFileStream>(BlobFileName, rtl::fmOpenRead);
    FBlobBuffer = std::make_unique<rtl::TMemoryStream>();
  } catch (const std::exception& e) {
    // The file may already be open when making the buffer fails; both go together, so that an open
    // FBlobFile implies a buffer.
    CloseBlobFile();
    DoErrorMessage(e.what());
    return false;
  }
  FBlobFileFailed = false;
  return true;
}

void TSQLExec::CopyOptionsToConnection() {
  FXDSConnection->SetConnectionOptions(FConnectionOptions.get());
  FXDSConnection->SetIBServerOptions(FIBServerOptions.get());
  FXDSConnection->SetMSSQLServerOptions(FMSSQLServerOptions.get());
  FXDSConnection->SetMySQLServerOptions(FMySQLServerOptions.get());
}

bool TSQLExec::ExecConnect() {
  if (FXDSConnection == nullptr) {
    ReportNoConnection();
    return false;
  }
  // The order matters: disconnect, read the CONNECT text into the executor's options, hand these
  // to the connection, then connect. Copying before ParseConnect would connect with the previous
  // values.
  try {
    if (FXDSConnection->GetConnected()) FXDSConnection->SetConnected(false);
    FPendingDML.clear();  // disconnecting commits
    if (FCurrentStatement != nullptr && FCurrentStatement->Typ == stConnect)
      ParseConnect(FCurrentStatement->Text.Text());
    CopyOptionsToConnection();
    if (!ConnectReported("Connect")) return false;
    // A database name may be a whole connection string: its password is masked.
    DoLogNextLine("Connect: \"" + MaskADOConnectionString(FXDSConnection->GetConnectionOptions()->DatabaseName) +
                  "\"");
    if (DatabaseType == dbInterBase && FXDSConnection != nullptr) {  // a log handler may have taken it
      TIBServerOptions* ibo = FXDSConnection->GetIBServerOptions();
      std::string line = "Dialect: " + rtl::IntToStr(ibo->SQLDialect) + ".";
      if (!ibo->GetDBCharSet().empty()) line += " DBCharSet: " + ibo->GetDBCharSet() + ".";
      DoLogNextLine(line);
    }
    return true;
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
  }
  return false;
}

bool TSQLExec::ExecReconnect() {
  if (FXDSConnection == nullptr) {
    ReportNoConnection();
    return false;
  }
  try {
    DoLogNextLine("ReConnect...");
    FXDSConnection->SetConnected(false);
    FPendingDML.clear();
    // No statement text is parsed here, so the options left by the last CONNECT or set by the
    // caller are used again.
    CopyOptionsToConnection();
    return ConnectReported("ReConnect");
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
  }
  return false;
}

bool TSQLExec::ExecCreateDatabase() {
  if (FXDSConnection == nullptr) {
    ReportNoConnection();
    return false;
  }
  try {
    FXDSConnection->SetConnected(false);
    FPendingDML.clear();
    FXDSConnection->SetConnectionOptions(FConnectionOptions.get());
    FXDSConnection->SetIBServerOptions(FIBServerOptions.get());
    bool created = false;
    std::string captured;
    {
      // The block ends this capture before any error is reported and before ConnectReported sets
      // up its own; the text is therefore copied out first.
      ConnectionErrorCapture capture(FXDSConnection);
      created = FXDSConnection->CreateDatabase();
      captured = capture.Text();
      if (created) capture.Forward();
    }
    if (!created) {
      DoErrorMessage(captured.empty() ? std::string("Cann't create database.")
                                      : "Cann't create database.\r\n" + captured);
      return false;
    }
    return ConnectReported("Connect");
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
  }
  return false;
}

bool TSQLExec::UpdateDescription() { return ExecDDL(); }

bool TSQLExec::ExecDescription() {
  DoLogNextLine("<Update Description>");
  return UpdateDescription();
}

// Called after an event to check all three links again. If a handler exchanged the connection, the
// old query is gone and CheckQuery makes one for the new connection.
bool TSQLExec::StillLinked() {
  if (FXDSConnection == nullptr) {
    ReportNoConnection();
    return false;
  }
  if (FCurrentStatement == nullptr) {
    DoErrorMessage(std::string(ClassName()) + "(" + GetName() + "): the statement was freed before it ran.");
    return false;
  }
  return CheckQuery();
}

// Every event handler (log, error, parameter value) may free the statement,
// clear the list or take the connection away: the links are read again after
// each event, never kept in a local copy past one.
bool TSQLExec::ExecDDL() {
  if (FXDSConnection == nullptr) {
    ReportNoConnection();
    return false;
  }
  if (!FXDSConnection->GetConnected()) {
    DoErrorMessage("Disconnected from database...");
    return false;
  }
  // CheckQuery may report an error, and its handler may free the statement, hence the second test.
  if (!CheckQuery() || FCurrentStatement == nullptr) return false;
  DoLogNextLine("< Exec SQL >: " + FCurrentStatement->GetCaption());
  if (!StillLinked()) return false;
  // DML that succeeded before this statement is kept whatever this one does.
  if (!FPendingDML.empty() && (!CommitOpen() || !StillLinked())) return false;
  bool ok = false;
  try {
    // Each statement here runs in a transaction of its own that is committed below; on the two
    // Transact-SQL servers none is opened explicitly.
    if (!FXDSConnection->InTransaction() && DatabaseType != dbMSSQL && DatabaseType != dbSybaseASE)
      FXDSConnection->StartTransaction();
    // Turned off before the text is set, so a colon in a body, such as :NEW.ID in a trigger, is
    // not read as a parameter.
    FQuery->SetParamCheck(false);
    FQuery->GetParams()->Clear();
    const TStatement& st = *FCurrentStatement;
    if (DatabaseType == dbOracle && (st.Typ == stProcedure || st.Typ == stTrigger)) {
      // Line structure as single line feeds; breaks inside literals stay.
      std::string text;
      // The lines "BEGIN" and "END;" become one entry, "BEGIN\nEND;\n/".
      for (int i = 0; i < st.Text.Count(); ++i) text += st.Text.Strings(i) + "\n";
      FQuery->GetSQL()->SetText(std::string());
      FQuery->GetSQL()->Add(text + "/");
    } else {
      FQuery->GetSQL()->Assign(&st.Text);
    }
    FQuery->ExecSQL();
    FQuery->GetSQL()->Clear();
    // Asked again because there may be no transaction to commit, as when none was started above.
    if (FXDSConnection->InTransaction()) FXDSConnection->Commit();
    // Set only after the commit, so a commit that fails also leads to the rollback.
    ok = true;
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
  } catch (...) {
    DoErrorMessage("Statement failed.");
  }
  if (!ok) {
    try {
      // The error has already been reported and its handler may have taken the query; a failure of
      // this clean-up must not hide the rollback.
      if (FQuery) FQuery->GetSQL()->Clear();
    } catch (...) {
    }
    RollbackOpen();
  }
  if (FQuery) FQuery->SetParamCheck(true);
  return ok;
}

bool TSQLExec::ExecDML() {
  if (FXDSConnection == nullptr) {
    ReportNoConnection();
    return false;
  }
  if (!FXDSConnection->GetConnected()) {
    DoErrorMessage("Disconnected from database...");
    return false;
  }
  if (!CheckQuery() || FCurrentStatement == nullptr) return false;
  // DML is not committed here. It joins the open transaction and is noted in FPendingDML until
  // CommitOpen keeps it or RollbackOpen reports it as lost. The savepoint limits a failure to the
  // one statement.
  const std::string savepoint = SavepointSQL(DatabaseType);
  bool inSavepoint = false;
  try {
    if (!FXDSConnection->InTransaction()) FXDSConnection->StartTransaction();
    // Once a server has refused a savepoint, the rest of the run does not try again.
    if (!savepoint.empty() && !FSavepointsRefused) {
      try {
        RunHelperSQL(savepoint);
        inSavepoint = true;
      } catch (const std::exception& e) {
        // A server without savepoints: the run goes on without them, and a
        // failure reports what it undoes.
        FSavepointsRefused = true;
        DoLogNextLine(std::string("Savepoints not available: ") + e.what());
      }
    }
    bool run = StillLinked();
    if (run) {
      // Must be on before the text is assigned, because the parameters counted below are built
      // from the text.
      FQuery->SetParamCheck(true);
      FQuery->GetParams()->Clear();
      FQuery->GetSQL()->Assign(&FCurrentStatement->Text);
      // A value that cannot be loaded is reported; a handler of the
      // parameter event may take the statement, the connection or the query.
      run = (FQuery->GetParams()->Count() == 0 || LoadBlobParams()) && StillLinked();
    }
    if (run) FQuery->ExecSQL();
    if (FQuery) FQuery->GetSQL()->Clear();
    if (inSavepoint && FQuery) {
      // Reset before the release: if that fails, the savepoint can no longer be relied on, and the
      // handler below goes on to the full rollback.
      inSavepoint = false;
      RunHelperSQL(ReleaseSavepointSQL(DatabaseType));
    }
    if (!run) return false;  // nothing was run, nothing to undo
    // Added only after the release succeeded, so a statement that failed is never reported as
    // undone by a later one.
    FPendingDML.push_back(FCurrentStatement);
    return true;
  } catch (const std::exception& e) {
    DoErrorMessage(e.what());
  } catch (...) {
    DoErrorMessage("Statement failed.");
  }
  if (FQuery == nullptr || FXDSConnection == nullptr) return false;  // an error handler took them
  try {
    FQuery->GetSQL()->Clear();
  } catch (...) {
  }
  if (inSavepoint) {
    try {
      // Rolling back to a savepoint leaves it in place, so it is released as well. On PostgreSQL
      // this also makes the transaction usable again after the error.
      RunHelperSQL(RollbackToSavepointSQL(DatabaseType));
      RunHelperSQL(ReleaseSavepointSQL(DatabaseType));
      return false;  // only this statement is undone
    } catch (const std::exception& e) {
      DoErrorMessage(e.what());
    }
  }
  // Without a savepoint, or when returning to it failed, the whole transaction goes: with inserts
  // A and B pending and C failing, A and B are each reported as rolled back.
  RollbackOpen();
  return false;
}

bool TSQLExec::ExecStatement(TStatement* Statement) {
  FCurrentStatement = Statement;
  if (Statement == nullptr) return true;
  // Statements that change the database connect first.
  if (IsUpdateStatType(Statement->Typ) || Statement->Typ == stExecuteBlock || Statement->Typ == stPackage) {
    if (FXDSConnection == nullptr) {
      ReportNoConnection();
      return false;
    }
    if (!FXDSConnection->GetConnected() && !ConnectReported("Connect")) return false;
  }
  switch (Statement->Typ) {
    case stConnect: return ExecConnect();
    case stReconnect: return ExecReconnect();
    case stCreateDb: return ExecCreateDatabase();
    // Other dialects send nothing for SET and count it as done.
    case stSet: return DatabaseType == dbOracle ? ExecDDL() : true;
    case stStatement:
    case stProcedure:
    case stTrigger:
    case stPackage:
    case stExecuteBlock:
      return ExecDDL();
    case stSetBlobFile: return OpenBlobFile();
    case stDescription: return ExecDescription();
    case stInsert:
    case stUpdate:
    case stDelete:
      return ExecDML();
    default:
      // Commits, comments and selects send nothing and count as success; pending DML is committed
      // by the next DDL statement or at the end of the script.
      return true;
  }
}

void TSQLExec::ExecuteStatement(TStatement* Statement) {
  if (Statement == nullptr) return;
  if (FXDSConnection == nullptr) {
    ReportNoConnection();
    return;
  }
  // Remembers who made the query, so that one already in use before the call is left in place.
  const bool ownQuery = !FQuery;
  if (!CheckQuery()) return;
  const bool wasConnected = FXDSConnection->GetConnected();
  if (wasConnected || ConnectReported("Connect")) {
    FCurrentStatement = Statement;
    ExecStatement(Statement);
    FCurrentStatement = nullptr;
  }
  // A connection opened for this one statement is closed again; one that was open before stays
  // open, with any DML still pending in its transaction.
  if (!wasConnected && FXDSConnection != nullptr && FXDSConnection->GetConnected()) {
    FXDSConnection->SetConnected(false);
    FPendingDML.clear();
  }
  if (ownQuery) FQuery.reset();
}

bool TSQLExec::ExecuteScript() {
  Errors = 0;
  FCurrentStatement = nullptr;
  bool result = true;
  if (GetStatementsCount() == 0) {
    DoLogNextLine("Update script is empty.");
    return true;
  }
  if (FXDSConnection == nullptr) {
    ReportNoConnection();
    return false;
  }
  const bool wasConnected = FXDSConnection->GetConnected();
  FQuery.reset();
  if (!CheckQuery()) return false;
  FPendingDML.clear();
  FBlobFileFailed = false;
  FSavepointsRefused = false;
  BlobFileName.clear();
  DoLogNextLine("Updating target database...");
  DoProgressUpdate(0, GetStatementsCount() - 1);
  // The count is read again each time: a handler may change the list.
  for (int i = 0; i < GetStatementsCount(); ++i) {
    // Tested at the top of the next round, so the failed statement still gets its progress and
    // after-execute events.
    if (!result && BreakOnError) {
      DoLogNextLine("< Break on Error! >");
      break;
    }
    if (rtl::StopRequest()) {
      // A stop leaves only the loop: the code after it still commits the DML that succeeded.
      result = false;
      break;
    }
    DoBeforeStatementExecute(i);
    if (i >= GetStatementsCount() || FXDSConnection == nullptr) break;
    TStatement* st = GetStatements(i);
    // ExecStatement stands first in its condition, so an earlier failure does not keep later
    // statements from running when BreakOnError is off.
    if (!st->Disabled)
      result = ExecStatement(st) && result;
    else
      DoLogNextLine("< Skipping statement >: " + st->GetCaption());
    FCurrentStatement = nullptr;
    DoProgressUpdate(i, GetStatementsCount() - 1);
    DoAfterStatementExecute(i);
    ProcessHostMessages();
    if (FXDSConnection == nullptr) break;
  }
  CloseBlobFile();
  FBlobFileFailed = false;
  if (FXDSConnection != nullptr) {
    // Runs after failures and stops too, and before the disconnect, so that a failing commit is
    // still reported.
    if (!CommitOpen()) result = false;
    if (!wasConnected && FXDSConnection->GetConnected()) FXDSConnection->SetConnected(false);
  } else {
    ReportNoConnection();  // the connection went away during the run
  }
  FPendingDML.clear();
  // Any counted error makes the run fail, even if each statement returned true. A run that was
  // stopped without errors logs neither closing line.
  if (Errors != 0) {
    DoLogNextLine("< Script executed: " + rtl::IntToStr(Errors) + " errors... >");
    result = false;
  } else if (result) {
    DoLogNextLine("< Script executed succesfully! >");
  }
  FQuery.reset();
  return result;
}

}  // namespace xds
