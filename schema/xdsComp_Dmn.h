// The compare steps of domains and user types (create, alter, drop), the
// InterBase/Firebird and PostgreSQL domain alterations, and the three steps
// of PostgreSQL conversions. Each step reads the step context of the
// comparer and adds its statements to the comparison's script executor.
#pragma once

#include <string>

#include "schema/xdsComp_Tbl.h"

namespace xds {

void CreateMissingDomains(TCompareStepContext& Cmp);
void AlterDomains(TCompareStepContext& Cmp);
void DropExtraDomains(TCompareStepContext& Cmp);

// The alteration of one InterBase/Firebird domain pair (M the master, T its
// counterpart): ALTER DOMAIN ... TYPE, SET/DROP DEFAULT, ADD/DROP CHECK,
// SET/DROP NOT NULL where the server has them; on servers whose system
// tables may be written, the RDB$FIELDS rewrites for what ALTER DOMAIN cannot
// do; otherwise a comment that says what could not be changed.
void AlterIBDomain(TCompareStepContext& Cmp, TDmnData& M, TDmnData& T);
// The alteration of one PostgreSQL domain pair: the named CHECK constraint,
// the default and NOT NULL; a changed base type is written as a comment.
void AlterPGDomain(TCompareStepContext& Cmp, TDmnData& M, TDmnData& T);

// Why Firebird's ALTER DOMAIN ... TYPE refuses to turn the type T into the
// type M (a shorter string, a narrower or approximate number, a BLOB, ...);
// empty when the server accepts the change.
std::string IBDomainTypeRefusal(const TFldData& M, const TFldData& T);

void CreateMissingConversions(TCompareStepContext& Cmp);
void AlterConversions(TCompareStepContext& Cmp);
void DropExtraConversions(TCompareStepContext& Cmp);

}  // namespace xds
