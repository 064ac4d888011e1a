// TCtrData: one table constraint: primary key, unique key, foreign key,
// CHECK, column default (MS SQL Server, ASE), Oracle NOT NULL check or an SQL
// Anywhere column REFERENCES. Filed in the collection's constraint list (not
// its table's); writes its ALTER TABLE ... ADD / DROP per server kind. A
// changed constraint is never altered: the drop step drops it and the create
// step adds it again. An unnamed constraint is keyed by its CREATE text and
// dropped by its SysName.
#pragma once

#include <cstdint>
#include <string>

#include "core/xdsClasses.h"

namespace xds {

struct TCompareStepContext;
class TCustomSchemaDiff;

// Values of TCtrData::ConstraintType (4 is not used).
enum TConstraintType : std::uint8_t {
  ctPrimaryKey = 0,
  ctUnique = 1,
  ctForeignKey = 2,
  ctCheck = 3,
  ctDefault = 5,
  ctNotNull = 6,
  ctReferences = 7,
};
// A set of constraint types, bit n for type n.
using TConstraintTypeSet = rtl::Set<TConstraintType, std::uint8_t>;

class TCtrData : public TDbObj {
 public:
  // Foreign key (type 2) until told otherwise; kind dboConstraint.
  explicit TCtrData(TCustomObjs* AObjs = nullptr);
  ~TCtrData() override;
  const char* ClassName() const override { return "TCtrData"; }
  TKindList GetKindList() const override { return klCtr; }
  std::string GetTableName() const override { return TableName; }
  std::string GetRefTableName() const override { return RefTableName; }

  // With a name the base key; without one CompareSQL, for InterBase
  // written in dialect 1 (nothing quoted), so unnamed twins pair.
  std::string GetKeyName() const override;
  std::string GetCaption() const override;
  std::string GetCreateSQL() const override;
  std::string GetDropSQL() const override;
  // Creates the tables (and their columns) it refers to; no base walk.
  void BeforeCreate() override;
  // Keys: the foreign keys that use it are dropped first; no base walk.
  void BeforeDrop() override;

  // Upper-cased for MS SQL Server without case-sensitive identifiers.
  void SetTableName(const std::string& Value);
  void SetRefTableName(const std::string& Value);
  void SetRefSchemaName(const std::string& Value);
  // Stores the type and sets the object kind to match.
  void SetConstraintType(std::uint8_t Value);
  // An MS SQL Server system name ("PK__...__" and eight hex digits) moves to
  // SysName and the name is cleared; returns whether it did.
  bool IsSystemName();

  // The constraint clause; Inline gives the form written inside a column
  // definition (a single-column default without " FOR "); Compared the form
  // of CompareSQL.
  std::string ConstraintBodyText(bool Inline, bool Compared = false) const;
  // The CREATE text two constraints compare by, and the key of an unnamed
  // one: where the server takes a foreign key without a rule as RESTRICT
  // and gives it back without one (InterBase/Firebird, which spell it NO
  // ACTION, and MySQL), rule 1 reads as none.
  std::string CompareSQL() const;
  std::string UsingIndexText() const;
  std::string NotNullText() const;
  std::string FieldListText() const;
  std::string RefFieldListText() const;
  // A foreign key that the server keeps on the key or index Key (of Table,
  // on Columns): one that references Table on the same columns (without
  // referenced columns, its primary key), when Key is unique; for MySQL also
  // one whose own or referenced columns lead Columns. Names compare without
  // case; a foreign key that does not need Key may match (it comes back).
  bool NeedsKey(const TDbObj& Key, const std::string& Table, const rtl::TStringList& Columns, bool Primary,
                bool Unique) const;

  std::uint8_t ConstraintType = ctForeignKey;
  TTableSpace TableSpace;
  std::string TableName;
  std::string RefTableName;
  std::string RefSchemaName;
  rtl::TStringList Fields{true};  // constrained columns; an entry may carry an owned TFldData
  std::string RefOwner;
  std::string FKRoleName;
  rtl::TStringList RefFields{true};  // referenced columns
  std::uint8_t OnUpdate = 0;          // 0 none, 1 RESTRICT, 2 CASCADE, 3 SET DEFAULT, 4 SET NULL
  std::uint8_t OnDelete = 0;
  bool DescIndex = false;
  std::string IndexName;
  bool CheckOnCommit = false;
  bool Clustered = false;
  bool NotForReplication = false;
  bool Deferrable = false;
  TIndexOptions IndexOptions;

 private:
  std::string TableText() const;
  std::string RefTableText() const;
  std::string CreateText(bool Compared) const;
  bool IsIBKind() const;
};

// Drops (EmitDrop) every created foreign key of Key's collection that needs
// Key (TCtrData::NeedsKey): a key or index is dropped only after them, and
// the create step adds them again.
// The columns of Lead (one at least) are the first columns of Columns, in
// order, names compared without case.
bool LeadingColumns(const rtl::TStringList& Lead, const rtl::TStringList& Columns);

void DropForeignKeysNeeding(const TDbObj& Key, const std::string& Table, const rtl::TStringList& Columns,
                            bool Primary, bool Unique);

// Compare steps. CreateMissingConstraints creates the master's constraints
// that are not created, in sections by type, limited to the types of Types;
// DropExtraConstraints drops the target's constraints that the master lacks
// or that differ from their counterpart, last to first.
void CreateMissingConstraints(TCompareStepContext& Cmp, TConstraintTypeSet Types);
void DropExtraConstraints(TCompareStepContext& Cmp);
// The comparer form (schema/xdsComp_Tbl.cpp).
void CreateMissingConstraints(TCustomSchemaDiff& Comparer, TConstraintTypeSet Types);
void DropExtraConstraints(TCustomSchemaDiff& Comparer);

}  // namespace xds
