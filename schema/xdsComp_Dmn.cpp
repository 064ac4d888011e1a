// Compare steps of domains and PostgreSQL conversions (see xdsComp_Dmn.h),
// over the step context.
#include "schema/xdsComp_Dmn.h"

#include "schema/xdsKindSteps.h"

namespace xds {

using rtl::IntToStr;
using rtl::QuotedStr;

namespace {

// The cast is unchecked, so the Dmn list must hold nothing but TDmnData objects.
TDmnData* DomainAt(TObjs* O, int I) { return static_cast<TDmnData*>(O->Dmn.Objects(I)); }

bool IsString(std::uint8_t Code) { return Code == 14 || Code == 15 || Code == 53; }
bool IsExact(std::uint8_t Code) { return Code == 51 || Code == 1 || Code == 2 || Code == 43 || Code == 44; }
bool IsApproximate(std::uint8_t Code) { return Code == 3 || Code == 4 || Code == 10; }
bool IsDateTime(std::uint8_t Code) { return Code == 18 || Code == 19 || Code == 20; }

// Storage of an exact number: 1 SMALLINT, 2 INTEGER, 3 BIGINT.
int ExactRank(const TFldData& F) {
  switch (F.DataType) {
    case 51: return 1;
    case 1: return 2;
    case 2: return 3;
    default:
      // Codes 43 and 44 take their storage from the precision, and a precision of 0 counts as
      // INTEGER. Precision 4 gives 1 for code 43 but 2 for code 44, precision 9 gives 2 for both,
      // and precision 10 gives 3.
      if (F.Precision == 0) return 2;
      if (F.Precision <= 4) return F.DataType == 43 ? 1 : 2;
      return F.Precision <= 9 ? 2 : 3;
  }
}

// The characters a value of a non-string type needs once it is a string.
std::int32_t TextWidth(const TFldData& F) {
  if (IsExact(F.DataType)) {
    // Indexed by ExactRank, which starts at 1, so slot 0 is only a filler. The widths count the
    // sign and the digits of the longest value: -32768 takes 6, -2147483648 takes 11. A scale adds
    // one for the decimal point, so an INTEGER rank with scale 2 needs 12.
    static const std::int32_t widths[] = {0, 6, 11, 20};
    return widths[ExactRank(F)] + (F.Scale != 0 ? 1 : 0);
  }
  if (IsApproximate(F.DataType)) return 23;
  switch (F.DataType) {
    case 18: return 10;
    case 19: return 13;
    case 20: return 25;
    case 94: return 5;
    // A width of 0 lets a string of any length pass the test in IBDomainTypeRefusal.
    default: return 0;
  }
}

// The domain statements: text, stStatement, the domain's name, dboDomain, odbAlter.
TStatement* AddDomain(const TCompareStepContext& Cmp, const TDmnData& D, const std::string& Text) {
  return steps::Add(Cmp, Text, D.GetObjName(), dboDomain, odbAlter);
}

void DomainComment(const TCompareStepContext& Cmp, const TDmnData& M, const std::string& Text) {
  steps::Comment(Cmp, M.MakeComment(Text));
}

// --- InterBase / Firebird --------------------------------------------------

struct TIBDomainPair {
  // M is the master's domain, T its counterpart in the target, MF and TF their type fields. These
  // are references, so a pair must not outlive the call of AlterIBDomain that builds it. The
  // initializer there is positional: a member added or moved here has to be added or moved there
  // too.
  TCompareStepContext& Cmp;
  TDmnData& M;
  TDmnData& T;
  TFldData& MF;
  TFldData& TF;
  std::string Q;     // quoted name
  std::string Lit;   // the name as a string literal
  TIBSQLServerVersionType Version;
  // True on servers whose type, CHECK and default are changed through the system tables instead of
  // ALTER DOMAIN.
  bool Old;
  bool Writable;     // the system tables may be written

  TStatement* Add(const std::string& Text) const { return AddDomain(Cmp, M, Text); }
  void Comment(const std::string& Text) const { DomainComment(Cmp, M, Text); }
  void Warn(const std::string& Text, TStatement* St) const { steps::Warning(Cmp, "Domain " + Q + ": " + Text, St); }
  // Without server options the answer is false: step 2 of AlterIBDomain is then skipped, and a
  // type change keeps the target's character set.
  bool FldCharsetCompare() const {
    return Cmp.IBServerOptions != nullptr && Cmp.IBServerOptions->GetIBCompareOptions()->FldCharsetCompare;
  }
  bool BothBlobs() const { return MF.DataType == 38 && TF.DataType == 38; }
};

void PatchIBDomainLength(const TIBDomainPair& P) {
  // The update needs writable system tables, the permission to convert data types and a known byte
  // length. If one is lacking, the script gets only a remark and the domain stays as it is.
  if (!P.Writable || !steps::AllowDataTypeConversion(P.Cmp) || P.MF.ByteLength <= 0) {
    P.Comment("Domain " + P.Q + ": the length cannot be changed from " + IntToStr(P.TF.Length) + " to " +
              IntToStr(P.MF.Length));
    return;
  }
  // Both columns change together because one counts bytes and the other characters: 10 characters
  // of a four-byte set are stored as 40 and 10.
  TStatement* st = P.Add("UPDATE RDB$FIELDS SET RDB$FIELD_LENGTH=" + IntToStr(P.MF.ByteLength) +
                         ", RDB$CHARACTER_LENGTH=" + IntToStr(P.MF.Length) + "\r\n  WHERE RDB$FIELD_NAME=" + P.Lit);
  P.Warn("character length alter", st);
}

// InterBase 4 and 5 have no ALTER DOMAIN ... TYPE.
void PatchIBDomainType(const TIBDomainPair& P) {
  const TFldData& m = P.MF;
  const TFldData& t = P.TF;
  // AlterIBDomain calls this when the column definitions differ, and that difference may lie
  // outside the type itself.
  if (m.DataTypeText() == t.DataTypeText()) return;
  // Dialect 3 is assumed when there are no server options, and the date and time branch runs under
  // that dialect alone.
  const int dialect = P.Cmp.IBServerOptions != nullptr ? P.Cmp.IBServerOptions->SQLDialect : 3;
  if (P.Writable && IsDateTime(m.DataType) && IsDateTime(t.DataType) && dialect == 3) {
    // Translates the model's type code into the one RDB$FIELD_TYPE stores: 18 becomes 12, 19
    // becomes 13, and 20, the only other code IsDateTime accepts, becomes 35.
    const int code = m.DataType == 18 ? 12 : m.DataType == 19 ? 13 : 35;
    TStatement* st =
        P.Add("UPDATE RDB$FIELDS SET RDB$FIELD_TYPE=" + IntToStr(code) + "\r\n  WHERE RDB$FIELD_NAME = " + P.Lit);
    P.Warn("Date/Time/TimeStamp conversion", st);
    return;
  }
  const bool numbers = (m.DataType == 43 || m.DataType == 44) && (t.DataType == 43 || t.DataType == 44);
  if (P.Writable && numbers) {
    // Scale and precision are tested apart, so a pair that differs in both gets two updates, each
    // with its own warning.
    if (m.Scale != t.Scale) {
      P.Comment("Alter Domain: " + P.Q + " - scale conversion");
      // The system table keeps the scale as a negative power of ten, hence the minus sign: scale 2
      // is written as -2.
      TStatement* st = P.Add("UPDATE RDB$FIELDS SET RDB$FIELD_SCALE = " + IntToStr(-m.Scale) +
                             "\r\n  WHERE RDB$FIELD_NAME = " + P.Lit);
      P.Warn("Scale conversion", st);
    }
    if (m.Precision != t.Precision) {
      P.Comment("Alter Domain: " + P.Q + " - precision conversion");
      TStatement* st = P.Add("UPDATE RDB$FIELDS SET RDB$FIELD_PRECISION = " + IntToStr(m.Precision) +
                             "\r\n  WHERE RDB$FIELD_NAME = " + P.Lit);
      P.Warn("Precision conversion", st);
    }
    return;
  }
  P.Comment("Domain " + P.Q + ": the type cannot be changed from " + t.DataTypeText() + " to " + m.DataTypeText());
}

void PatchIBDomainCharset(const TIBDomainPair& P) {
  if (!P.Writable) {
    P.Comment("Domain " + P.Q + ": the character set cannot be changed from " + P.TF.GetCharset() + " to " +
              P.MF.GetCharset());
    return;
  }
  TStatement* st = nullptr;
  const std::string& set = P.MF.CharSet;
  // A master without a character set is stored as NULL, but a target that already has NONE is left
  // alone.
  if (set.empty() && P.TF.CharSet != "NONE")
    st = P.Add("Update Rdb$Fields set Rdb$Character_Set_ID = NULL\r\nwhere Rdb$Field_Name=" + P.Lit);
  // The id is looked up by name when the script runs, so the two databases need not number their
  // character sets alike.
  if (!set.empty() && set != "NONE")
    st = P.Add(
        "Update Rdb$Fields set Rdb$Character_Set_ID =\r\n(Select C.Rdb$Character_Set_ID from Rdb$Character_Sets "
        "C\r\nwhere C.Rdb$Character_Set_Name=" +
        QuotedStr(set) + ")\r\nwhere Rdb$Field_Name=" + P.Lit);
  P.Warn("CharSet difference", st);
}

// Called for a collation difference and also by AlterIBDomainType, which uses it to put back the
// collation a type change has reset. An empty collation in the master is stored as NULL.
void PatchIBDomainCollation(const TIBDomainPair& P) {
  if (!P.Writable) {
    P.Comment("Domain " + P.Q + ": the collation cannot be changed by ALTER DOMAIN (" + P.TF.Collation + " -> " +
              P.MF.Collation + ")");
    return;
  }
  TStatement* st;
  if (!P.MF.Collation.empty())
    st = P.Add(
        "Update Rdb$Fields set Rdb$Collation_ID =\r\n(Select C.Rdb$Collation_ID from Rdb$Collations C\r\nwhere "
        "C.Rdb$Collation_Name=" +
        QuotedStr(P.MF.Collation) + ")\r\nwhere Rdb$Field_Name=" + P.Lit);
  else
    st = P.Add("Update Rdb$Fields set Rdb$Collation_ID = NULL\r\nwhere Rdb$Field_Name = " + P.Lit);
  P.Warn("Collation difference", st);
}

void PatchIBDomainBlob(const TIBDomainPair& P) {
  const bool subType = P.MF.SubType != P.TF.SubType;
  const bool segment = P.MF.SegmentSize != P.TF.SegmentSize;
  if (!subType && !segment) return;
  if (!P.Writable) {
    P.Comment("Domain " + P.Q + ": BLOB sub-type and segment size cannot be changed (" + P.TF.DataTypeText() +
              " -> " + P.MF.DataTypeText() + ")");
    return;
  }
  if (subType)
    P.Warn("Blob SUB_TYPE difference", P.Add("Update Rdb$Fields set RDB$FIELD_SUB_TYPE = " + IntToStr(P.MF.SubType) +
                                             "\r\nwhere Rdb$Field_Name=" + P.Lit));
  if (segment)
    P.Warn("Blob SEGMENT SIZE difference",
           P.Add("Update Rdb$Fields set RDB$SEGMENT_LENGTH = " + IntToStr(P.MF.SegmentSize) +
                 "\r\nwhere Rdb$Field_Name=" + P.Lit));
}

// ALTER DOMAIN ... TYPE. The server gives a retyped domain the character
// set the statement names (the database's when it names none) and drops
// its collation, so the statement always names the set the domain keeps,
// and is written only when the type or the set really changes. Returns
// true when it changed the character set.
bool AlterIBDomainType(const TIBDomainPair& P) {
  // A pair of BLOBs is left to PatchIBDomainBlob. A pair with a BLOB on one side only goes on and
  // is turned down by IBDomainTypeRefusal.
  if (P.BothBlobs()) return false;
  const TFldData& m = P.MF;
  const TFldData& t = P.TF;
  // A differing character set counts only when the comparison is switched on and the master's type
  // can carry one.
  const bool charsets = P.FldCharsetCompare() && m.CharSet != t.CharSet && m.HasCharset();
  if (m.DataTypeText() == t.DataTypeText() && !charsets) return false;
  // A refused change leaves a remark with the reason. The false returned then lets step 2 of
  // AlterIBDomain still deal with a character set difference.
  const std::string refusal = IBDomainTypeRefusal(m, t);
  if (!refusal.empty()) {
    P.Comment("Domain " + P.Q + ": the type cannot be changed from " + t.DataTypeText() + " to " + m.DataTypeText() +
              " (" + refusal + ")");
    return false;
  }
  // Comes before the ALTER is added, so that anything it writes stands ahead of that statement in
  // the script.
  P.T.BeforeDrop();
  std::string text = "ALTER DOMAIN " + P.Q + " TYPE " + m.DataTypeText();
  if (m.HasCharset()) {
    // With the comparison off, the target's own set is named, since leaving it out would switch
    // the domain to the database's default. A WIN1252 domain lengthened to match a UTF8 master
    // thus stays WIN1252.
    const std::string set = P.FldCharsetCompare() ? m.GetCharset() : t.GetCharset();
    if (!set.empty()) text += " CHARACTER SET " + set;
  }
  TStatement* st = P.Add(text);
  P.Warn("DataType conversion " + t.ColumnDefinitionText() + " -> " + m.DataTypeText(), st);
  // The test is on the master's collation alone, not on a difference: even an equal collation is
  // lost by the type change and has to be set again.
  if (!m.Collation.empty()) {
    if (P.Writable)
      PatchIBDomainCollation(P);
    else
      P.Comment("Domain " + P.Q + ": the collation " + m.Collation +
                " is reset by the type change and cannot be set again by ALTER DOMAIN");
  }
  // True tells AlterIBDomain that the ALTER has already brought in the master's set, so
  // PatchIBDomainCharset is not called as well.
  return charsets;
}

// The master's definition under the temporary domain name QZT$TEMP.
std::string TemporaryDomainText(TDmnData& M) {
  // The name is swapped on the master object itself and must be put back before returning, because
  // the statements that follow read the same object's name.
  const std::string name = M.GetObjName();
  M.SetObjName("QZT$TEMP");
  std::string r = M.GetCreateSQL();
  M.SetObjName(name);
  return r;
}

// The two columns of RDB$FIELDS (the source and its BLR) copied from the
// temporary domain QZT$TEMP, made with the master's definition.
TStatement* PatchFromTemporaryDomain(const TIBDomainPair& P, const std::string& Source, const std::string& Blr) {
  // The order is fixed: the temporary domain must exist before the UPDATE reads it and is dropped
  // afterwards, which frees the name for the next use. Letting the server build it yields a BLR
  // that matches the source text. If the master has no CHECK or default, the copied columns are
  // NULL and the target loses its own.
  P.Add(TemporaryDomainText(P.M));
  TStatement* st = P.Add("Update RDB$Fields set " + Source + " =\r\n(Select " + Source +
                         " from Rdb$Fields where Rdb$Field_Name='QZT$TEMP'),\r\n" + Blr + " =\r\n(Select " + Blr +
                         " from Rdb$Fields where Rdb$Field_Name='QZT$TEMP')\r\nwhere RDB$FIELD_NAME=" + P.Lit);
  P.Add("DROP DOMAIN QZT$TEMP");
  // The UPDATE is returned rather than the last statement added, so the caller's warning is tied
  // to the change itself and not to the DROP.
  return st;
}

void PatchIBDomainCheck(const TIBDomainPair& P) {
  P.Comment("Alter Domain: " + P.Q + " - Check(...)");
  P.Warn("check expression alter", PatchFromTemporaryDomain(P, "Rdb$Validation_Source", "Rdb$Validation_BLR"));
}

void PatchIBDomainDefault(const TIBDomainPair& P) {
  P.Warn("Default-value alter", PatchFromTemporaryDomain(P, "Rdb$Default_Source", "Rdb$Default_Value"));
}

void AlterIBDomainCheck(const TIBDomainPair& P) {
  P.Comment("Alter Domain: " + P.Q + " - Check(...)");
  // A domain holds at most one CHECK, so the old one has to go before the new one is added. A
  // CHECK on one side only gives just the DROP or just the ADD. CheckText must bring its own
  // parentheses, as none are added here.
  if (!P.TF.CheckText.empty()) P.Add("ALTER DOMAIN " + P.Q + " DROP CONSTRAINT");
  if (!P.MF.CheckText.empty()) P.Add("ALTER DOMAIN " + P.Q + " ADD CHECK" + P.MF.CheckText);
}

void AlterIBDomainDefault(const TIBDomainPair& P) {
  // An empty text means the master has no default, which turns the statement into DROP DEFAULT.
  const std::string d = P.MF.GetDefaultText();
  P.Add("ALTER DOMAIN " + P.Q + (d.empty() ? std::string(" DROP DEFAULT") : " SET DEFAULT " + d));
}

void AlterIBDomainNullable(const TIBDomainPair& P) {
  // The test relies on the order of the enum's values. From Firebird 3.0 on, ALTER DOMAIN does the
  // work; below that the null flag is written directly, 1 for NOT NULL and NULL for nullable, and
  // if that is not permitted only a remark is left.
  if (P.Version >= st_Firebird_30) {
    P.Add("ALTER DOMAIN " + P.Q + (P.MF.Nullable ? " DROP NOT NULL" : " SET NOT NULL"));
  } else if (steps::AllowDataTypeConversion(P.Cmp) && P.Writable) {
    TStatement* st = P.Add(std::string("Update Rdb$Fields set Rdb$Null_Flag = ") + (P.MF.Nullable ? "NULL" : "1") +
                           "\r\nwhere Rdb$Field_Name=" + P.Lit);
    steps::Warning(P.Cmp, "Convert: Domain " + P.Q + ": Nullable difference", st);
  } else {
    P.Comment("Domain " + P.Q + ": NOT NULL cannot be " + (P.MF.Nullable ? "dropped" : "set") +
              " without AllowDataTypeConversion");
  }
}

// --- PostgreSQL ------------------------------------------------------------

// The name the server gives an unnamed CHECK of a domain.
std::string PGCheckName(const TDmnData& D) {
  // TypeField must not be null; AlterPGDomain tests it first. An unnamed CHECK of the domain
  // amount is taken to be amount_check.
  return D.TypeField->CheckName.empty() ? D.GetObjName() + "_check" : D.TypeField->CheckName;
}

}  // namespace

// Returns the reason why a domain of type T cannot be retyped to M, or an empty string when it
// can. BLOBs and arrays are ruled out first; after that the target's present type picks the
// branch, and each branch returns, so the order of the tests matters.
std::string IBDomainTypeRefusal(const TFldData& M, const TFldData& T) {
  const std::uint8_t m = M.DataType;
  const std::uint8_t t = T.DataType;
  if (m == 38 || t == 38) return "a BLOB type cannot be changed";
  // Two equal array types are refused as well, because the second test looks at the master alone.
  if (M.ArrayBoundsDiffer(T) || !M.ArrayBounds.empty()) return "an array type cannot be changed";
  if (IsString(t)) {
    if (!IsString(m)) return "a character type cannot become a non-character type";
    // Equal lengths pass, which lets a change of the character set alone go through.
    if (M.Length < T.Length) return "a string cannot be shortened";
    return std::string();
  }
  if (IsString(m)) {
    // The string must hold the longest value of the old type: an INTEGER with scale 2 needs 12
    // characters, so a length of 11 is refused and 12 is accepted.
    if (M.Length < TextWidth(T)) return "the string is too short for the values";
    return std::string();
  }
  if (IsExact(t)) {
    if (IsExact(m)) {
      // A smaller rank means smaller storage: BIGINT to INTEGER goes from 3 to 2 and is refused.
      if (ExactRank(M) < ExactRank(T)) return "the number would be narrowed";
      // With both sides at the largest rank there is no wider storage to take the extra decimals,
      // so going from scale 2 to scale 4 is refused.
      if (ExactRank(M) == 3 && ExactRank(T) == 3 && M.Scale > T.Scale) return "the scale cannot grow";
      return std::string();
    }
    if (m == 4 || m == 10) return std::string();
    return "the number cannot become this type";
  }
  if (IsApproximate(t)) {
    // Code 3 may turn into 4 or 10; apart from that an approximate type passes only when the code
    // stays the same.
    if (t == 3 && (m == 4 || m == 10)) return std::string();
    if (m == t) return std::string();
    return "an approximate number cannot become this type";
  }
  if (IsDateTime(t)) {
    // Codes 18 and 20 may turn into each other, while 19 turns into neither.
    if ((t == 18 && m == 20) || (t == 20 && m == 18)) return std::string();
    return "the date or time cannot become this type";
  }
  if (t != m) return "the type cannot be converted";
  return std::string();
}

// Brings the target's domain T to the master's definition M, one property at a time, writing
// statements only for those that differ. The statements carry the master's name, so both domains
// must be paired under the same name. Nothing is written when either has no type field.
void AlterIBDomain(TCompareStepContext& Cmp, TDmnData& M, TDmnData& T) {
  if (M.TypeField == nullptr || T.TypeField == nullptr) return;
  const TIBSQLServerVersionType v = steps::IBVersion(Cmp);
  const TIBDomainPair p{Cmp, M, T, *M.TypeField, *T.TypeField, Cmp.QuoteName(M.GetObjName()),
                        QuotedStr(M.GetObjName()), v, steps::IsOldIBServer(v), steps::SystemTablesWritable(Cmp)};
  TFldData& mf = p.MF;
  TFldData& tf = p.TF;
  bool charsetDone = false;

  // 1. Type.
  if (mf.Length != tf.Length && IsString(mf.DataType) && tf.DataType == mf.DataType) {
    // The same string type with another length. Old servers get the system table update in both
    // directions. On newer ones only growth can use ALTER DOMAIN: 20 to 30 goes that way, while 30
    // to 20 would be refused there and is patched instead.
    if (p.Old) {
      p.T.BeforeDrop();
      PatchIBDomainLength(p);
    } else if (mf.Length < tf.Length) {
      // Tests the same two switches as PatchIBDomainLength, so dependents are not disturbed when
      // only a remark will be written.
      if (steps::AllowDataTypeConversion(Cmp) && p.Writable) p.T.BeforeDrop();
      PatchIBDomainLength(p);
    } else {
      charsetDone = AlterIBDomainType(p);
    }
  } else if (mf.ColumnDefinitionText() != tf.ColumnDefinitionText()) {
    if (p.Old) {
      p.T.BeforeDrop();
      PatchIBDomainType(p);
    } else {
      charsetDone = AlterIBDomainType(p);
    }
  }
  // 2. Character set and collation.
  if (p.FldCharsetCompare()) {
    // Skipped when the type change has already named the master's set.
    if (mf.CharSet != tf.CharSet && !charsetDone) PatchIBDomainCharset(p);
    if (mf.Collation != tf.Collation) PatchIBDomainCollation(p);
  }
  // 3. BLOB sub-type and segment size.
  if (p.BothBlobs()) PatchIBDomainBlob(p);
  // 4. to 6. What the new CHECK reads comes first; what the old one read no
  // longer needs the domain out of its way.
  if (mf.CheckText != tf.CheckText) {
    M.BeforeCreate();
    // Both ends of each dependency are switched off, since the link can be followed from either
    // object.
    for (int i = 0; i < T.UseOf.Count(); ++i) {
      TDependObj* link = T.UseOfLink(i);
      link->Active = false;
      if (link->Mirror != nullptr) link->Mirror->Active = false;
    }
    p.Old ? PatchIBDomainCheck(p) : AlterIBDomainCheck(p);
  }
  if (mf.GetDefaultText() != tf.GetDefaultText()) p.Old ? PatchIBDomainDefault(p) : AlterIBDomainDefault(p);
  if (mf.Nullable != tf.Nullable) AlterIBDomainNullable(p);
}

void AlterPGDomain(TCompareStepContext& Cmp, TDmnData& M, TDmnData& T) {
  // A pair in which either side is a PostgreSQL type rather than a domain is left untouched.
  if (M.TypeField == nullptr || T.TypeField == nullptr || M.IsPGType() || T.IsPGType()) return;
  const TFldData& mf = *M.TypeField;
  const TFldData& tf = *T.TypeField;
  const std::string q = M.GetQualifiedName();
  // A differing type is only remarked on; the default, the nullability and the CHECK are still
  // brought into line.
  if (mf.DataTypeText() != tf.DataTypeText())
    DomainComment(Cmp, M, "Domain " + q + ": the type cannot be changed by ALTER DOMAIN (" + tf.DataTypeText() +
                              " -> " + mf.DataTypeText() + ")");
  const std::string d = mf.GetDefaultText();
  if (d != tf.GetDefaultText())
    AddDomain(Cmp, M, "ALTER DOMAIN " + q + (d.empty() ? std::string(" DROP DEFAULT") : " SET DEFAULT " + d));
  if (mf.Nullable != tf.Nullable)
    AddDomain(Cmp, M, "ALTER DOMAIN " + q + (mf.Nullable ? " DROP NOT NULL" : " SET NOT NULL"));
  // The name matters only where there is a CHECK, and an unnamed one counts under its server-given
  // name. An unnamed CHECK on amount therefore equals one named amount_check, and nothing is
  // written.
  if (mf.CheckText == tf.CheckText && (mf.CheckText.empty() || PGCheckName(M) == PGCheckName(T))) return;
  // The old CHECK goes by its name before the new one is added.
  TStatement* st = nullptr;
  if (!tf.CheckText.empty())
    st = AddDomain(Cmp, M, "ALTER DOMAIN " + q + " DROP CONSTRAINT " + M.QuoteName(PGCheckName(T)));
  if (!mf.CheckText.empty()) {
    // An unnamed CHECK is added without a CONSTRAINT clause, which leaves the naming to the
    // server.
    const std::string name = mf.CheckName.empty() ? std::string() : "CONSTRAINT " + M.QuoteName(mf.CheckName) + " ";
    st = AddDomain(Cmp, M, "ALTER DOMAIN " + q + " ADD " + name + "CHECK" + mf.CheckText);
  }
  // The warning goes to the last statement added: the ADD, or the DROP when the master has no
  // CHECK. At least one of them was written, because two empty texts have already returned above.
  steps::Warning(Cmp, "Domain " + q + ": Alter constraint", st);
}

// ---------------------------------------------------------------------------
// Domain steps

void CreateMissingDomains(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr) return;
  bool first = true;
  for (int i = 0; i < Cmp.MObj->Dmn.Count(); ++i) {
    TDmnData* d = DomainAt(Cmp.MObj, i);
    // Domains with a counterpart belong to AlterDomains, and one already marked as created must
    // not be written a second time.
    if (d->GetRefObj() != nullptr || d->GetObjCreated()) continue;
    // The heading waits for the first domain that is really created, so a step with nothing to do
    // leaves no trace in the script.
    if (first) {
      steps::Comment(Cmp, Cmp.DatabaseType == dbMSSQL    ? "/* Create User datatypes... */"
                          : Cmp.DatabaseType == dbOracle ? "/* Create types... */"
                                                         : "/* Create Domains... */");
      first = false;
    }
    d->EmitCreate();
    if (steps::Described(Cmp) && !d->Description.empty()) steps::Description(Cmp, d);
  }
}

void AlterDomains(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr) return;
  for (int i = 0; i < Cmp.MObj->Dmn.Count(); ++i) {
    TDmnData* m = DomainAt(Cmp.MObj, i);
    // The result is null for a domain without a counterpart, which CreateMissingDomains handles.
    auto* t = dynamic_cast<TDmnData*>(m->GetRefObj());
    if (t == nullptr) continue;
    // For the other database types the definitions are not compared, only the descriptions below.
    if (Cmp.DatabaseType == dbInterBase)
      AlterIBDomain(Cmp, *m, *t);
    else if (Cmp.DatabaseType == dbPostgreSQL)
      AlterPGDomain(Cmp, *m, *t);
    if (steps::Described(Cmp) && m->Description != t->Description) steps::Description(Cmp, m);
  }
}

void DropExtraDomains(TCompareStepContext& Cmp) {
  if (Cmp.TObj == nullptr) return;
  rtl::TStringList& list = Cmp.TObj->Dmn;
  TObjs* master = Cmp.MObj;
  // The views of a dropped domain that the master still has come back.
  for (int i = 0; i < list.Count(); ++i) {
    TDmnData* d = DomainAt(Cmp.TObj, i);
    // The views are marked in a pass of their own, before the first drop is written. Without a
    // master there is nothing to bring back, so nothing is marked.
    if (d->GetRefObj() != nullptr || !d->GetObjCreated() || master == nullptr) continue;
    for (int j = 0; j < d->UseIn.Count(); ++j) {
      auto* v = dynamic_cast<TViwData*>(d->UseInLink(j)->LinkedObj);
      if (v != nullptr && master->FindView(v->GetKeyName()) != nullptr) v->SetRecreate(true);
    }
  }
  bool first = true;
  for (int i = 0; i < list.Count(); ++i) {
    TDmnData* d = DomainAt(Cmp.TObj, i);
    // A domain no longer marked as created has already been dropped, and a second DROP would fail
    // on the server.
    if (d->GetRefObj() != nullptr || !d->GetObjCreated()) continue;
    if (first) {
      steps::Comment(Cmp, Cmp.DatabaseType == dbMSSQL    ? "/* Drop user datatypes... */"
                          : Cmp.DatabaseType == dbOracle ? "/* Drop types... */"
                                                         : "/* Drop domains... */");
      first = false;
    }
    d->EmitDrop();
  }
  for (int i = 0; i < Cmp.TObj->Viw.Count(); ++i) {
    auto* v = static_cast<TViwData*>(Cmp.TObj->Viw.Objects(i));
    // Takes every view that carries the mark, not only those marked by the loop above.
    if (!v->GetRecreate()) continue;
    v->EmitDrop();
    // The view comes back with the master's text, and only if it has a counterpart.
    // CurrentDefinition is copied so that the target's view reflects what the script has just
    // created, and the mark is cleared on both sides so that the view is not rebuilt again.
    if (auto* cp = dynamic_cast<TViwData*>(v->GetRefObj())) {
      cp->EmitCreate();
      v->CurrentDefinition = cp->CurrentDefinition;
      cp->Recreate = false;
    }
    v->Recreate = false;
  }
}

// ---------------------------------------------------------------------------
// Conversion steps (PostgreSQL)

void CreateMissingConversions(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr) return;
  for (int i = 0; i < Cmp.MObj->Cnv.Count(); ++i) {
    auto* c = static_cast<TDbObj*>(Cmp.MObj->Cnv.Objects(i));
    // Skips conversions that have a counterpart and those already marked as created.
    if (c->GetRefObj() == nullptr && !c->GetObjCreated()) c->EmitCreate();
  }
}

void AlterConversions(TCompareStepContext& Cmp) {
  if (Cmp.MObj == nullptr) return;
  for (int i = 0; i < Cmp.MObj->Cnv.Count(); ++i) {
    auto* c = static_cast<TDbObj*>(Cmp.MObj->Cnv.Objects(i));
    TDbObj* t = c->GetRefObj();
    // The whole CREATE texts are compared, so a difference in any part of them leads to a drop and
    // a new creation.
    if (t == nullptr || c->GetCreateSQL() == t->GetCreateSQL()) continue;
    // The drop has to come first, because the old conversion still holds the name.
    t->EmitDrop();
    c->EmitCreate();
  }
}

void DropExtraConversions(TCompareStepContext& Cmp) {
  if (Cmp.TObj == nullptr) return;
  for (int i = 0; i < Cmp.TObj->Cnv.Count(); ++i) {
    auto* c = static_cast<TDbObj*>(Cmp.TObj->Cnv.Objects(i));
    // Only conversions unknown to the master and still marked as existing are dropped.
    if (c->GetRefObj() == nullptr && c->GetObjCreated()) c->EmitDrop();
  }
}

}  // namespace xds
