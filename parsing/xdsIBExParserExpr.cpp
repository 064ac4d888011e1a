// The body parser's queries (WITH, SELECT in two passes over its FROM list,
// joins, PLAN, ROWS), expressions from the loosest binding to the tightest,
// the built-in functions of each server version and the column references
// that link a body to the tables, views, procedures, generators and
// functions it uses.
#include "parsing/xdsIBExParser.h"

#include "platform/rtl/Text.h"
#include "schema/xdsCompObj.h"

namespace xds {

// ---- Queries ---------------------------------------------------------------------

void TIbExParser::ParseQuery(TDbObj* Obj) {
  // The guard counts this level until the method returns. When the nesting is too deep, TooDeep
  // has already skipped a token, so a caller that loops still moves forward.
  TDepthGuard guard(*this);
  if (guard.TooDeep()) return;
  if (TokenKind == ibWITH) {
    NextToken();
    if (IsWord("RECURSIVE")) NextToken();
    for (;;) {
      ReadBodyName();  // the name of the common table expression: no object
      if (TokenKind == tkOpenParen) {
        NextToken();
        while (TokenKind != tkCloseParen && !AtBlockEnd()) {
          // The start of the token is kept so that a token which neither call moves past ends the
          // loop. Without the test at the end, a number in the column list could hold the parser
          // here.
          const std::int32_t before = TokenStart;
          ReadBodyName();
          if (TokenKind == tkComma) NextToken();
          if (TokenStart == before) break;
        }
        ExpectNext(tkCloseParen);
      }
      ExpectNext(ibAS);
      ExpectNext(tkOpenParen);
      ExpectNext(ibSELECT);
      ParseSelect(Obj);
      ExpectNext(tkCloseParen);
      if (TokenKind != tkComma) break;
      NextToken();
    }
  }
  // The current token must be SELECT here, with or without a WITH list in front. ParseSelect, in
  // contrast, starts after that word, so the two entry points are not interchangeable.
  ExpectNext(ibSELECT);
  ParseSelect(Obj);
}

void TIbExParser::ParseSelect(TDbObj* Obj) {
  TDepthGuard guard(*this);
  if (guard.TooDeep()) return;
  // The members of a UNION one after the other, each with its own scope.
  while (ParseSelectMember(Obj)) {
    // ParseSelectMember returned true with the current token still on UNION, and its scope is
    // already closed.
    NextToken();
    if (TokenKind == ibALL || TokenKind == ibDISTINCT) NextToken();
    // A WITH after UNION hands the rest to ParseQuery, which also reads the UNION members that
    // follow, so nothing is left for this loop.
    if (TokenKind == ibWITH) {
      ParseQuery(Obj);
      return;
    }
    ExpectNext(ibSELECT);
  }
}

bool TIbExParser::ParseSelectMember(TDbObj* Obj) {
  // DISTINCT or ALL is accepted both before and after FIRST / SKIP, hence the second test below.
  if (TokenKind == ibDISTINCT || TokenKind == ibALL) NextToken();
  if (VersionFrom(st_FireBird_1x)) {
    for (const char* word : {"FIRST", "SKIP"}) {
      if (!IsWord(word)) continue;
      // FIRST and SKIP are ordinary words, so the next character decides. In "FIRST 10 NAME" it is
      // the digit 1 and a count follows; in "FIRST, NAME" it is a comma, and FIRST stays in place
      // to be read as a column.
      const char c = NextCharAfterBlanks();
      if (!((c >= '0' && c <= '9') || c == '(' || c == ':')) continue;
      NextToken();
      if (TokenKind == tkOpenParen) {
        NextToken();
        ParseExpression(Obj);
        ExpectNext(tkCloseParen);
      } else {
        // Only a factor is read, not an expression. In "FIRST 10 * FROM T" an expression would
        // take the asterisk as a multiplication and then look for a factor at FROM. ParseFactor
        // also passes the colon of a count such as :N.
        ParseFactor(Obj);
      }
    }
    if (TokenKind == ibDISTINCT || TokenKind == ibALL) NextToken();
  }
  // The number of scopes once this member's own is open. It shows after the first pass whether
  // nested scopes were closed again, and gives the size to return to: with one scope open outside,
  // depth is 2 and the stack is cut back to 1.
  const std::size_t depth = Scopes.size() + 1;
  TSelectContext* scope = PushScope();
  SaveScanState(*scope);
  // These three values belong to the current token and are put back by hand next to
  // RestoreScanState. The second pass must see the same first token; ParseBuiltinFunction, for
  // example, reads QuoteChar to tell a quoted name from a built-in one.
  const std::uint8_t word = FWordCode;
  const char quote = QuoteChar;
  const std::string value = ValueText;
  auto selectAndFrom = [&] {
    ParseExpressionList(Obj);
    ExpectNext(ibFROM);
    ParseFromList(Obj);
  };
  // First pass: the FROM sources; references link nothing yet. A SELECT
  // inside the first pass of another runs once: it is read again, in both
  // passes, in the outer second pass.
  ++FSelectFirstPasses;
  // The select list comes before FROM, so in "SELECT C.NAME FROM CUSTOMER C" the alias C is
  // unknown when C.NAME is read. This pass fills the scope's Sources and Aliases; the next one
  // reads the same text with them known.
  selectAndFrom();
  --FSelectFirstPasses;
  // The counter keeps nested SELECTs from doubling the work at each level. A SELECT three levels
  // deep in select lists is read 4 times instead of 8, since it runs once inside each first pass
  // around it. After an error, or with scopes out of balance, the replay is left out, as it would
  // meet the same trouble again.
  if (FSelectFirstPasses == 0 && !HasErrorsInChain() && Scopes.size() == depth) {
    // From here on ParseFromItem adds no sources to this scope; otherwise the second pass would
    // enter every table of the FROM list twice.
    scope->InUse = true;
    RestoreScanState(*scope);
    FWordCode = word;
    QuoteChar = quote;
    ValueText = value;
    selectAndFrom();
  }
  // Set here too for the case where the second pass was skipped. The clauses from WHERE on follow
  // the FROM list, so one reading with the sources known is enough.
  scope->InUse = true;
  if (TokenKind == ibWHERE) {
    NextToken();
    ParseExpression(Obj);
  }
  if (TokenKind == ibGROUP) {
    NextToken();
    ExpectNext(ibBY);
    ParseExpressionList(Obj);
  }
  if (TokenKind == ibHAVING) {
    NextToken();
    ParseExpression(Obj);
  }
  if (TokenKind == ibPLAN) ParsePlan(Obj);
  if (TokenKind == ibUNION) {
    // The scope goes before the next member starts, so the aliases of one member are not visible
    // in another. The clauses below are read only for a member that no UNION follows, so the ORDER
    // BY of a union is read in the scope of its last member.
    Scopes.resize(depth - 1);
    return true;
  }
  ParseOrderBy(Obj);
  if (TokenKind == ibROWS) ParseRows(Obj);
  if (IsWord("OFFSET")) {  // OFFSET n ROWS
    NextToken();
    ParseExpression(Obj);
    if (TokenKind == ibROWS || IsWord("ROW")) NextToken();
  }
  if (TokenIs(ibFETCH) && (PeekWord("FIRST") || PeekWord("NEXT"))) {  // FETCH FIRST n ROWS ONLY
    NextToken();
    NextToken();
    // The count may be missing, as in FETCH FIRST ROW ONLY; then ROW or ROWS follows at once and
    // no expression is read.
    if (TokenKind != ibROWS && !IsWord("ROW")) ParseExpression(Obj);
    if (TokenKind == ibROWS || IsWord("ROW")) NextToken();
    ExpectWord("ONLY");
    NextToken();
  }
  // The word after FOR is checked first, so that a FOR belonging to something else stays for the
  // caller.
  if (TokenKind == ibFOR && PeekWord("UPDATE")) {
    NextToken();
    NextToken();
    if (TokenKind == ibOF) {
      NextToken();
      ParseExpressionList(Obj);
    }
  }
  if (TokenKind == ibWITH) {
    NextToken();
    if (IsWord("LOCK")) {
      NextToken();
    } else if (TokenKind == ibCHECK) {
      NextToken();
      if (TokenIs(ibOPTION))
        NextToken();
      else
        Expect(ibOPTION);
    } else {
      Error("Must be: WITH LOCK / WITH CHECK OPTION");
      if (!AtBlockEnd()) NextToken();
    }
  }
  // Cutting back to the outer size, instead of removing one scope, also drops nested scopes that a
  // broken subquery left open.
  Scopes.resize(depth - 1);
  return false;
}

void TIbExParser::ParseExpressionList(TDbObj* Obj) {
  for (;;) {
    // One loop serves select lists, GROUP BY, ORDER BY and call arguments, so each item may carry
    // an alias, a sort direction and a NULLS placement wherever the list stands. The caller has to
    // check what follows; the list ends at the first token that is not a comma.
    const std::int32_t before = TokenStart;
    ParseExpression(Obj);
    if (TokenKind == ibAS) NextToken();
    // NULLS is kept back because in "ORDER BY A NULLS LAST" it would otherwise pass for an alias
    // of A, and LAST would be left over.
    if (TokenKind == tkIdentifier && !IsWord("NULLS")) NextToken();  // an alias
    if (TokenIs(ibASC) || TokenIs(ibDESC)) NextToken();
    if (IsWord("ROWS")) {
      NextToken();
      if (!AtBlockEnd()) NextToken();
    }
    if (IsWord("NULLS")) {
      NextToken();
      if (IsWord("FIRST") || IsWord("LAST"))
        NextToken();
      else
        Error("Must be: NULLS FIRST / NULLS LAST (order by clause).");
    }
    if (TokenKind != tkComma) break;
    NextToken();
    if (TokenStart == before) break;
  }
}

void TIbExParser::ParseParenthesisedList(TDbObj* Obj) {
  ExpectNext(tkOpenParen);
  ParseExpressionList(Obj);
  ExpectNext(tkCloseParen);
}

void TIbExParser::ParseOrderBy(TDbObj* Obj) {
  if (TokenKind != ibORDER) return;
  NextToken();
  ExpectNext(ibBY);
  ParseExpressionList(Obj);
}

void TIbExParser::ParseIntoList(TDbObj* Obj) {
  for (;;) {
    // ParseFactor passes an optional colon, so targets written :A and A are both accepted.
    ParseFactor(Obj);
    if (TokenKind != tkComma) break;
    NextToken();
  }
  // The name of the cursor is read and dropped, as it is no object of the collection. PeekWord
  // makes sure that any other AS stays for the caller.
  if (TokenKind == ibAS && PeekWord("CURSOR")) {
    NextToken();
    NextToken();
    ReadBodyName();
  }
}

void TIbExParser::ParseFromList(TDbObj* Obj) {
  for (;;) {
    ParseFromItem(Obj);
    ParseJoins(Obj);
    if (TokenKind != tkComma) break;
    NextToken();
  }
}

namespace {

// A word that may stand after a FROM source without being its alias.
bool FollowsSource(std::string_view Ident, char Next) {
  // In "FROM T OFFSET 5 ROWS" the next character is the digit 5, so OFFSET starts a clause; in
  // "FROM T OFFSET WHERE ..." it is a letter, and OFFSET is the alias of T.
  if (rtl::SameText(Ident, "OFFSET")) return (Next >= '0' && Next <= '9') || Next == ':' || Next == '(';
  return rtl::SameText(Ident, "RETURNING");
}

}  // namespace

void TIbExParser::ParseFromItem(TDbObj* Obj) {
  TDepthGuard guard(*this);
  if (guard.TooDeep()) return;
  if (TokenKind == tkOpenParen) {
    NextToken();
    // An opening parenthesis starts either a derived table or a group of joined sources. The first
    // word inside tells them apart, and only the group adds its sources to the current scope,
    // through the recursive call below.
    if (TokenKind == ibSELECT || TokenKind == ibWITH) {
      ParseQuery(Obj);  // a derived table: no source of the scope
      ExpectNext(tkCloseParen);
      if (TokenKind == ibAS) NextToken();
      if (TokenKind == tkIdentifier && !FollowsSource(Ident, NextCharAfterBlanks())) NextToken();
      if (TokenKind == tkOpenParen) ParseParenthesisedList(Obj);
    } else {
      ParseFromItem(Obj);
      ParseJoins(Obj);
      ExpectNext(tkCloseParen);
    }
    return;
  }
  if (TokenKind != tkIdentifier) {
    Expect(tkIdentifier);
    return;
  }
  // The name is copied because NextToken replaces Ident, and it is needed for the link and for the
  // scope.
  std::string name = Ident;
  NextToken();
  if (TokenKind == tkPoint) {  // a routine of a package
    NextToken();
    // For package.routine the link goes to the package and not to the routine. The name is then
    // replaced by the routine's, which is what the scope receives as source.
    LinkPackage(Obj, name);
    name = ReadBodyName();
  } else if (!IsLocalRoutine(name)) {
    LinkDepend(Obj, name, {dboTable, dboProcedure, dboView});
  }
  if (TokenKind == tkOpenParen) {
    // Arguments of a selectable procedure. They are read before the alias, as in "FROM P(1, 2) X".
    NextToken();
    if (TokenKind != tkCloseParen) ParseExpressionList(Obj);
    ExpectNext(tkCloseParen);
  }
  std::string alias;
  if (TokenKind == ibAS) NextToken();
  if (TokenKind == tkIdentifier && !FollowsSource(Ident, NextCharAfterBlanks())) {
    alias = Ident;
    NextToken();
  }
  // Only a first pass adds sources, while InUse is still false. In the second pass the same FROM
  // item is read again for its links alone.
  if (!Scopes.empty() && !Scopes.back()->InUse) {
    // A local routine is a source that resolves to no object.
    Scopes.back()->Sources.Add(IsLocalRoutine(name) ? std::string() : name);
    // Added even when empty: Sources and Aliases are parallel lists, and leaving out a missing
    // alias would shift the later aliases to the wrong sources.
    Scopes.back()->Aliases.Add(alias);
  }
}

void TIbExParser::ParseJoins(TDbObj* Obj) {
  auto joinWord = [&] {
    return TokenKind == ibFULL || TokenKind == ibINNER || TokenKind == ibJOIN || TokenKind == ibLEFT ||
           TokenKind == ibRIGHT || TokenIs(ibCROSS) || TokenKind == ibNATURAL;
  };
  while (joinWord()) {
    // The words before JOIN are passed in up to three steps. For NATURAL LEFT OUTER JOIN the first
    // NextToken passes NATURAL, the next line LEFT and the one after it OUTER; for LEFT JOIN only
    // the first step moves.
    if (TokenKind != ibJOIN) {
      NextToken();
      if (TokenKind == ibFULL || TokenKind == ibLEFT || TokenKind == ibRIGHT || TokenIs(ibCROSS)) NextToken();
      if (TokenKind == ibINNER || TokenKind == ibOUTER || TokenIs(ibCROSS)) NextToken();
      // Without JOIN the loop condition is tested again. At least one token was passed, so this
      // cannot repeat on the same spot.
      if (TokenKind != ibJOIN) continue;
    }
    NextToken();
    ParseFromItem(Obj);
    if (TokenKind == ibON) {
      NextToken();
      ParseExpression(Obj);
    } else if (TokenIs(ibUSING)) {
      // The columns of USING are skipped up to the closing parenthesis without being linked.
      NextToken();
      ExpectNext(tkOpenParen);
      while (TokenKind != tkCloseParen && !AtBlockEnd()) NextToken();
      ExpectNext(tkCloseParen);
    }
  }
}

void TIbExParser::ParsePlan(TDbObj* Obj) {
  NextToken();
  ParsePlanExpression(Obj);
}

void TIbExParser::ParsePlanExpression(TDbObj* Obj) {
  TDepthGuard guard(*this);
  if (guard.TooDeep()) return;
  // The word before the parenthesis is optional. SORT and MERGE may stand alone or together as
  // SORT MERGE, which is why MERGE is tested a second time.
  if (TokenKind == ibJOIN || IsWord("HASH")) {
    NextToken();
  } else if (TokenKind == ibSORT || IsWord("SORT") || TokenKind == ibMERGE) {
    NextToken();
    if (TokenKind == ibMERGE) NextToken();
  }
  ExpectNext(tkOpenParen);
  for (;;) {
    // An item is a nested plan or a table with its access path. In "JOIN (A NATURAL, SORT (B INDEX
    // (IX1)))" the first item is read below and the second by recursion, which links IX1.
    if (TokenKind == tkOpenParen || TokenKind == ibJOIN || TokenIs(ibSORT) || TokenKind == ibMERGE ||
        IsWord("HASH")) {
      ParsePlanExpression(Obj);
    } else {
      Expect(tkIdentifier);
      while (TokenKind == tkIdentifier) NextToken();  // the table and its aliases
      auto indexList = [&] {
        NextToken();
        ExpectNext(tkOpenParen);
        for (;;) {
          const std::string index = ReadBodyName();
          if (Objs != nullptr && !index.empty()) AddDependency(Obj, Objs->FindIndex(index), std::string());
          if (TokenKind != tkComma) break;
          NextToken();
        }
        ExpectNext(tkCloseParen);
      };
      if (TokenKind == ibINDEX) {
        indexList();
      } else if (TokenKind == ibNATURAL) {
        NextToken();
      } else if (TokenKind == ibORDER) {
        NextToken();
        // ORDER names one index without parentheses, and an INDEX list may follow it: "T ORDER IX1
        // INDEX (IX2)" links both indexes.
        const std::string index = ReadBodyName();
        if (Objs != nullptr && !index.empty()) AddDependency(Obj, Objs->FindIndex(index), std::string());
        if (TokenKind == ibINDEX) indexList();
      } else {
        Error("Invalid symbol in PLAN-expression: " + TokenCaption());
        // The bad token is skipped unless it closes this plan or the block, since the callers need
        // those tokens to find their own end.
        if (!AtBlockEnd() && TokenKind != tkCloseParen) NextToken();
      }
    }
    if (TokenKind != tkComma) break;
    NextToken();
  }
  ExpectNext(tkCloseParen);
}

void TIbExParser::ParseRows(TDbObj* Obj) {
  NextToken();
  ParseExpression(Obj);
  if (TokenKind == ibTO) {
    NextToken();
    ParseExpression(Obj);
  }
  if (TokenKind == ibBY) {
    NextToken();
    ParseExpression(Obj);
  }
  if (TokenIs(ibPERCENT)) NextToken();
  // Only WITH TIES is taken here. WITH LOCK and WITH CHECK OPTION are left for ParseSelectMember,
  // which tests for WITH after the row clauses.
  if (TokenKind == ibWITH && PeekWord("TIES")) {
    NextToken();
    NextToken();
  }
}

void TIbExParser::ParseWindow(TDbObj* Obj) {
  NextToken();  // OVER
  if (TokenKind != tkOpenParen) {
    ReadBodyName();  // a named window
    return;
  }
  NextToken();
  if (IsWord("PARTITION")) {
    NextToken();
    ExpectNext(ibBY);
    ParseExpressionList(Obj);
  }
  ParseOrderBy(Obj);
  // A frame (ROWS / RANGE BETWEEN ...) links nothing.
  for (int depth = 0; !(depth == 0 && TokenKind == tkCloseParen) && !AtBlockEnd() && TokenKind != tkSemicolon;) {
    // The depth counts parentheses opened inside the frame. A closing one at depth 1 only brings
    // it back to 0; the next one stops the loop before it is passed and is the window's own.
    if (TokenKind == tkOpenParen) ++depth;
    if (TokenKind == tkCloseParen) --depth;
    NextToken();
  }
  ExpectNext(tkCloseParen);
}

// ---- Expressions ------------------------------------------------------------------

void TIbExParser::ParseExpression(TDbObj* Obj) {
  TDepthGuard guard(*this);
  if (guard.TooDeep()) return;
  // AND and OR are read in one loop without precedence. No tree is built, and the links are the
  // same however the conditions are grouped. A NOT after AND or OR is handled by ParseOperand.
  if (TokenKind == ibNOT) NextToken();
  ParseComparison(Obj);
  while (TokenKind == ibAND || TokenKind == ibOR) {
    NextToken();
    ParseComparison(Obj);
  }
}

namespace {

bool IsComparisonOperator(std::uint8_t Kind) {
  return Kind == tkEqual || Kind == tkLess || Kind == tkGreater || Kind == tkLessEqual || Kind == tkGreaterEqual ||
         Kind == tkNotEqual || Kind == tkDoubleEqual;
}

}  // namespace

void TIbExParser::ParseComparison(TDbObj* Obj) {
  auto predicate = [&] {
    return TokenKind == ibBETWEEN || TokenIs(ibCONTAINING) || TokenKind == ibIN || TokenKind == ibIS ||
           TokenKind == ibLIKE || TokenKind == ibSIMILAR || TokenIs(ibSINGULAR) || TokenIs(ibSTARTING) ||
           TokenIs(ibSTARTS);
  };
  ParseOperand(Obj);
  for (;;) {
    const std::int32_t before = TokenStart;
    // NOT here stands after an operand, as in "A NOT IN (1, 2)" or "A NOT LIKE B"; a leading NOT
    // was taken before the comparison began.
    if (TokenKind == ibNOT) {
      NextToken();
      if (predicate() || TokenKind == ibEXISTS) {
        ParsePredicateTail(Obj);
      } else if (IsComparisonOperator(TokenKind)) {
        NextToken();
        ParseOperand(Obj);
      } else {
        ParseOperand(Obj);
        if (!AtBlockEnd() && TokenKind != tkSemicolon) NextToken();
        ParseOperand(Obj);
      }
    } else if (predicate()) {
      ParsePredicateTail(Obj);
    } else if (IsComparisonOperator(TokenKind)) {
      NextToken();
      ParseOperand(Obj);
    } else {
      return;
    }
    // A round that moved nothing ends the loop, so an operator the rules cannot get past does not
    // hang the parser.
    if (TokenStart == before) return;
  }
}

void TIbExParser::ParsePredicateTail(TDbObj* Obj) {
  if (TokenKind == ibBETWEEN) {
    NextToken();
    // The bounds are read as sums because an expression would swallow the AND between them. In "X
    // BETWEEN 1 AND 5 AND Y = 2" the first AND is expected here and the second is left for
    // ParseExpression.
    ParseSum(Obj);
    ExpectNext(ibAND);
    ParseSum(Obj);
  } else if (TokenKind == ibIN) {
    NextToken();
    ParseParenthesisedQueryOrList(Obj);
  } else if (TokenKind == ibIS) {
    NextToken();
    // Passing NOT first lets IS NOT NULL and IS NOT DISTINCT FROM share the branches below.
    if (TokenKind == ibNOT) NextToken();
    if (TokenKind == ibNULL || IsWord("TRUE") || IsWord("FALSE") || IsWord("UNKNOWN")) {
      NextToken();
    } else if (TokenKind == ibDISTINCT) {
      NextToken();
      ExpectNext(ibFROM);
      ParseSum(Obj);
    } else {
      Error("Must be: NULL/DISTINCT FROM.");
    }
  } else if (TokenKind == ibLIKE) {
    NextToken();
    ParseSum(Obj);
    if (TokenKind == ibESCAPE) {
      NextToken();
      ParseSum(Obj);
    }
  } else if (TokenIs(ibSTARTING) || TokenIs(ibSTARTS)) {
    NextToken();
    if (TokenKind == ibWITH) NextToken();
    ParseSum(Obj);
  } else if (TokenIs(ibCONTAINING)) {
    NextToken();
    ParseSum(Obj);
  } else if (TokenKind == ibSIMILAR) {
    NextToken();
    ExpectNext(ibTO);
    ParseSum(Obj);
    if (TokenKind == ibESCAPE) {
      NextToken();
      ParseSum(Obj);
    }
  } else if (TokenKind == ibEXISTS || TokenIs(ibSINGULAR)) {
    NextToken();
    if (TokenKind == tkOpenParen) ParseParenthesisedQueryOrList(Obj);
  } else {
    Error("Must be: IS/IN/EXISTS/SINGULAR/LIKE/BETWEEN/STARTING/CONTAINING.");
    if (!AtBlockEnd()) NextToken();
  }
}

void TIbExParser::ParseParenthesisedQueryOrList(TDbObj* Obj) {
  ExpectNext(tkOpenParen);
  // ParseQuery is called with its first word still current, as it expects SELECT itself. An empty
  // pair of parentheses is accepted too.
  if (TokenKind == ibSELECT || TokenKind == ibWITH)
    ParseQuery(Obj);
  else if (TokenKind != tkCloseParen)
    ParseExpressionList(Obj);
  ExpectNext(tkCloseParen);
}

void TIbExParser::ParseOperand(TDbObj* Obj) {
  // These trigger words are complete conditions by themselves; read as names, they would be looked
  // up as columns.
  if (IsWord("INSERTING") || IsWord("UPDATING") || IsWord("DELETING")) {
    NextToken();
  } else if (TokenKind == ibNOT) {
    NextToken();
    // NOT takes a whole expression, so in "A = 1 AND NOT B = 2 OR C = 3" everything after NOT is
    // read in this call. That is harmless, as only the links count.
    ParseExpression(Obj);
  } else if (TokenKind == ibALL || TokenKind == ibANY || TokenKind == ibEXISTS || TokenKind == ibIN ||
             TokenIs(ibSINGULAR) || TokenKind == ibSOME) {
    NextToken();
    ParseParenthesisedQueryOrList(Obj);
  } else {
    ParseSum(Obj);
  }
}

void TIbExParser::ParseSum(TDbObj* Obj) {
  // Sums and concatenations share one level, and the sign is simply passed: the value is not
  // computed.
  if (TokenKind == tkMinus || TokenKind == tkPlus) NextToken();
  ParseTerm(Obj);
  while (TokenKind == tkPlus || TokenKind == tkMinus || TokenKind == tkConcat) {
    NextToken();
    ParseTerm(Obj);
  }
}

void TIbExParser::ParseTerm(TDbObj* Obj) {
  ParseFactor(Obj);
  while (TokenKind == tkAsterisk || TokenKind == tkSlash) {
    NextToken();
    ParseFactor(Obj);
  }
}

void TIbExParser::ParseFactor(TDbObj* Obj) {
  TDepthGuard guard(*this);
  if (guard.TooDeep()) return;
  // The colon of a variable is dropped, and the name after it takes the same path as any other
  // name.
  if (TokenKind == tkColon) NextToken();
  auto parenthesised = [&] {
    ExpectNext(tkOpenParen);
    ParseExpression(Obj);
    ExpectNext(tkCloseParen);
  };
  auto aggregate = [&] {
    NextToken();
    ExpectNext(tkOpenParen);
    // COUNT(*) needs no case of its own: the expression below arrives at ParseFactor with the
    // asterisk, which has a branch there.
    if (TokenKind == ibALL || TokenKind == ibDISTINCT) NextToken();
    ParseExpression(Obj);
    ExpectNext(tkCloseParen);
    if (IsWord("OVER")) ParseWindow(Obj);
  };
  switch (TokenKind) {
    case tkIdentifier: ParseBuiltinFunction(Obj); break;
    case tkOpenParen:
      NextToken();
      // WITH needs ParseQuery, while a SELECT in parentheses goes through ParseExpression and
      // comes back to the SELECT case of this switch. Both leave the closing parenthesis to this
      // case.
      if (TokenKind == ibWITH) {
        ParseQuery(Obj);
      } else {
        ParseExpression(Obj);
      }
      ExpectNext(tkCloseParen);
      break;
    // A sign after another operator, as in "A * -B + C", goes back to ParseSum, which then reads
    // "-B + C" in one go. The grouping differs from the arithmetic, but the links do not.
    case tkMinus:
    case tkPlus: ParseSum(Obj); break;
    // An asterisk gets here only where a factor is expected, as in SELECT * or COUNT(*). Between
    // two factors ParseTerm has already taken it as a multiplication.
    case tkAsterisk:
      AddColumnDependency(Obj, std::string(), "*");
      NextToken();
      break;
    case ibCAST:
      NextToken();
      ExpectNext(tkOpenParen);
      ParseExpression(Obj);
      ExpectNext(ibAS);
      // The target type is read with the rule for local types, which links a domain or column that
      // the type names.
      ParseLocalType(Obj);
      ExpectNext(tkCloseParen);
      break;
    case ibUPPER:
      NextToken();
      parenthesised();
      break;
    case ibAVG:
    case ibCOUNT:
    case ibMAX:
    case ibMIN:
    case ibSUM: aggregate(); break;
    case ibCHARSET_INTRODUCER:
    case ibDISTINCT:
      NextToken();
      ParseExpression(Obj);
      break;
    case ibCURRENT_TIME:
    case ibCURRENT_TIMESTAMP:
      NextToken();
      if (TokenKind == tkOpenParen) parenthesised();
      break;
    case ibDATE:
    case ibTIME:
    case ibTIMESTAMP:
      NextToken();
      if (TokenKind == tkString) NextToken();
      break;
    case ibEXTRACT: ParseExtract(Obj); break;
    case ibSELECT:
      NextToken();
      ParseSelect(Obj);
      break;
    case ibCASE:
      NextToken();
      // "CASE X WHEN 1 ..." has an operand to read first; "CASE WHEN X = 1 ..." has none.
      if (TokenKind != ibWHEN) ParseExpression(Obj);
      while (TokenKind == ibWHEN) {
        NextToken();
        ParseExpression(Obj);
        ExpectNext(ibTHEN);
        ParseExpression(Obj);
      }
      if (TokenKind == ibELSE) {
        NextToken();
        ParseExpression(Obj);
      }
      // This END must be consumed here. AtBlockEnd is true on END, so a CASE that left it behind
      // would look like the end of the enclosing block.
      ExpectNext(ibEND);
      break;
    case tkInteger:
    case tkFloat:
    case tkString:
    case ibCURRENT_DATE:
    case ibGDSCODE:
    case ibNULL:
    case ibRDB_DB_KEY:
    case ibSQLCODE:
    case ibUSER: NextToken(); break;
    default:
      // VALUE is accepted only while a domain is being parsed; for any other object it falls
      // through to the error below.
      if (TokenKind == ibVALUE && dynamic_cast<TDmnData*>(Obj) != nullptr) {
        NextToken();
      } else if (TokenKind == ibGEN_ID) {
        // LEFT and RIGHT are also join words. ParseJoins looks for them after a source, whereas
        // here a factor is expected, so they can only be the string functions.
        ParseGenId(Obj);
      } else if ((TokenKind == ibLEFT || TokenKind == ibRIGHT) && VersionFrom(st_Yaffil_1x)) {
        NextToken();
        ExpectNext(tkOpenParen);
        ParseExpression(Obj);
        ExpectNext(tkComma);
        ParseExpression(Obj);
        ExpectNext(tkCloseParen);
      } else if (TokenKind == ibPOSITION && (Version() == st_Yaffil_1x || VersionFrom(st_Firebird_20, st_Firebird_40))) {
        NextToken();
        ExpectNext(tkOpenParen);
        // The first argument is a sum because an expression would take the IN of "POSITION('a' IN
        // S)" as a predicate and demand a parenthesis after it.
        ParseSum(Obj);
        if (TokenKind == ibIN) {
          NextToken();
          ParseSum(Obj);
        } else {
          ExpectNext(tkComma);
          ParseSum(Obj);
          if (TokenKind == tkComma) {
            NextToken();
            ParseSum(Obj);
          }
        }
        ExpectNext(tkCloseParen);
      } else if (TokenKind == ibDEFAULT && Version() == st_Firebird_40) {
        NextToken();
      } else {
        Error("Invalid factor in expression (" + TokenCaption() + ")");
        // Keep the tokens a statement or block ends at.
        if (!AtBlockEnd() && TokenKind != tkSemicolon) NextToken();
      }
      break;
  }
  // COLLATE binds to the factor just read. The name of the collation is read but not linked.
  if (TokenKind == ibCOLLATE) {
    NextToken();
    ReadBodyName();
  }
}

void TIbExParser::ParseGenId(TDbObj* Obj) {
  NextToken();
  // Reached from the keyword in ParseFactor and from the plain word in ParseBuiltinFunction, both
  // times with the current token on GEN_ID. The step may be left out.
  ExpectNext(tkOpenParen);
  LinkDepend(Obj, ReadBodyName(), {dboGenerator});
  if (TokenKind == tkComma) {
    NextToken();
    ParseExpression(Obj);
  }
  ExpectNext(tkCloseParen);
}

void TIbExParser::ParseSubscripts(TDbObj* Obj) {
  NextToken();
  for (;;) {
    // For "[1:3, 2]" the loop reads 1, finds the colon and reads 3, then takes the comma and reads
    // 2. A colon directly before a variable is no slice; ParseFactor passes that one.
    ParseExpression(Obj);
    if (TokenKind == tkColon) {  // a slice lower:upper
      NextToken();
      ParseExpression(Obj);
    }
    if (TokenKind != tkComma) break;
    NextToken();
  }
  ExpectNext(tkCloseBracket);
}

void TIbExParser::ParseCallArguments(TDbObj* Obj) {
  NextToken();
  if (TokenKind != tkCloseParen) ParseExpressionList(Obj);
  ExpectNext(tkCloseParen);
}

void TIbExParser::ParseExtract(TDbObj* Obj) {
  NextToken();
  ExpectNext(tkOpenParen);
  const bool part = IsWord("SECOND") || IsWord("MINUTE") || IsWord("HOUR") || IsWord("DAY") || IsWord("MONTH") ||
                    TokenIs(ibYEAR) || IsWord("WEEKDAY") || TokenIs(ibYEARDAY) ||
                    (Version() == st_Firebird_40 && (IsWord("TIMEZONE_HOUR") || IsWord("TIMEZONE_MINUTE"))) ||
                    // Firebird has WEEK and MILLISECOND from 2.1 on.
                    (VersionFrom(st_Firebird_21, st_Firebird_40) && (IsWord("WEEK") || IsWord("MILLISECOND")));
  if (!part) Error("Invalid <part> in EXTRACT(part FROM value) function.");
  // The word in the place of the part is skipped even after the error, so that FROM is found and
  // the value is still read for its links. When the part is missing, FROM is already current and
  // stays.
  if (TokenKind != ibFROM && !AtBlockEnd()) NextToken();
  ExpectNext(ibFROM);
  ParseSum(Obj);
  ExpectNext(tkCloseParen);
}

// ---- Identifiers: built-in functions, context variables, references ------------------

void TIbExParser::AddColumnDependency(TDbObj* Obj, const std::string& Qualifier, const std::string& ColumnName) {
  auto* f = dynamic_cast<TFldData*>(Obj);
  // FindTable returning null is what marks a table still being read: its column can reach it only
  // through OwnerObject. Each SELECT pushes a scope, so names read with more scopes open go to the
  // base class, as do those with a foreign qualifier.
  if (f != nullptr && Objs != nullptr && Scopes.size() == 1 && f->OwnerObject != nullptr &&
      f->OwnerObject->GetObjType() == dboTable && (Qualifier.empty() || Qualifier == f->TableName) &&
      Objs->FindTable(f->TableName) == nullptr) {
    // An asterisk names no single column, so nothing is linked for it.
    if (ColumnName != "*") AddDependency(f, f->OwnerObject, ColumnName);
    return;
  }
  TIbParser::AddColumnDependency(Obj, Qualifier, ColumnName);
}

void TIbExParser::LinkContextColumn(TDbObj* Obj, const std::string& Column) {
  // The name is empty for NEW.RDB$DB_KEY and after an error.
  if (Column.empty()) return;
  if (IsTriggerBody(Obj)) {
    AddDependency(Obj, TriggerTable(Obj), Column == "*" ? std::string() : Column);
  } else if (Objs != nullptr) {
    // The cast is unchecked and relies on the caller: ParseBuiltinFunction calls this only for a
    // trigger body or a check constraint, and triggers were handled above. An asterisk is passed
    // on as an empty column name.
    AddDependency(Obj, Objs->FindTable(static_cast<TCtrData*>(Obj)->TableName), Column == "*" ? std::string() : Column);
  } else {
    Error("NEW./OLD. context variable is not into trigger body.");
  }
}

void TIbExParser::LinkPackage(TDbObj* Obj, const std::string& Package) {
  if (Objs != nullptr) AddDependency(Obj, Objs->FindPackage(Package), std::string());
}

void TIbExParser::LinkCall(TDbObj* Obj, const std::string& Name) {
  // A local routine hides objects of the same name, so it is tested first. Then an external
  // function wins over a stored one, and a function that calls itself gets no link to itself. A
  // name found nowhere is ignored without an error.
  if (Objs == nullptr || IsLocalRoutine(Name)) return;
  if (TUdfData* udf = Objs->FindUdf(Name)) {
    if (auto* column = dynamic_cast<TFldData*>(Obj)) {
      // The owner is preferred because a table that is still being read may not be found by name.
      // The computed column leads to two links: from its table, with the column's name, and from
      // the column itself.
      TDbObj* table = column->OwnerObject != nullptr && column->OwnerObject->GetObjType() == dboTable
                          ? column->OwnerObject
                          : Objs->FindTable(column->TableName);
      AddDependency(table, udf, column->GetObjName());
    }
    AddDependency(Obj, udf, std::string());
    return;
  }
  // A stored function of the collection is used as much as an external one.
  if (TPrcData* f = Objs->FindProcedure(Name); f != nullptr && f->IsFunction && f != Obj)
    AddDependency(Obj, f, std::string());
}

void TIbExParser::ParseColumnReference(TDbObj* Obj, const std::string& Name) {
  if (TokenKind == tkPoint) {
    NextToken();
    if (TokenKind == tkAsterisk) {
      AddColumnDependency(Obj, Name, "*");
      NextToken();
    } else if (TokenKind == ibRDB_DB_KEY) {
      NextToken();
    } else {
      const std::string column = ReadBodyName();
      // Only the parenthesis shows that A.B was a package and its function and not a table and its
      // column. The link therefore waits until both names are read, and the qualifier decides its
      // target.
      if (TokenKind == tkOpenParen) {  // package.function(...)
        LinkPackage(Obj, Name);
        ParseCallArguments(Obj);
        return;
      }
      if (!column.empty()) AddColumnDependency(Obj, Name, column);
      if (TokenKind == tkOpenBracket) ParseSubscripts(Obj);
    }
  } else if (TokenKind == tkOpenBracket) {
    ParseSubscripts(Obj);
  } else if (TokenKind == tkOpenParen) {
    LinkCall(Obj, Name);
    ParseCallArguments(Obj);
  } else if (Name == "NEXT" && TokenKind == ibVALUE) {  // NEXT VALUE FOR generator
    NextToken();
    // NEXT arrives as an ordinary name because no parenthesis follows it; only the keyword VALUE
    // after it turns it into a generator call.
    ExpectNext(ibFOR);
    // The generator, also inside a scope (INSERT ... VALUES).
    LinkDepend(Obj, ReadBodyName(), {dboGenerator});
    if (IsWord("STEP")) {
      NextToken();
      ParseExpression(Obj);
    }
  } else {
    AddColumnDependency(Obj, std::string(), Name);
  }
}

void TIbExParser::ParseBuiltinFunction(TDbObj* Obj) {
  const std::string name = Ident;
  // A quoted name is excluded from the context variables and the built-in functions: "NEW" in
  // quotes is an ordinary qualifier, and a quoted "TRIM" followed by a parenthesis is a call
  // looked up in the collection.
  const bool quoted = QuoteChar != 0;
  const char next = NextCharAfterBlanks();
  if (next != '(' || quoted) {
    // Outside a trigger or check constraint NEW and OLD have no special meaning, and NEW.X is read
    // as a column X qualified by NEW.
    if ((name == "NEW" || name == "OLD") && !quoted && next == '.' && (IsTriggerBody(Obj) || IsCheckConstraint(Obj))) {
      NextToken();  // the point
      NextToken();
      std::string column;
      if (TokenKind == tkIdentifier)
        column = Ident;
      else if (TokenKind == tkAsterisk)
        column = "*";
      else if (TokenKind != ibRDB_DB_KEY)
        Expect(tkIdentifier);
      LinkContextColumn(Obj, column);
      // Passes the column just linked. A block end or semicolon found in its place is kept,
      // because the statement rules stop there.
      if (!AtBlockEnd() && TokenKind != tkSemicolon) NextToken();
      if (TokenKind == tkOpenBracket) ParseSubscripts(Obj);
      return;
    }
    // These words are passed without a link; further down they would be treated as column names.
    if (!quoted && (name == "CURRENT_USER" || name == "TRANSACTION_ID" || name == "CONNECTION_ID" ||
                    name == "CURRENT_DATE" || name == "CURRENT_ROLE" || name == "ROWS_AFFECTED")) {
      NextToken();
      return;
    }
    NextToken();
    ParseColumnReference(Obj, name);
    return;
  }
  // name "(": the built-in functions of the server version.
  auto list = [&] {
    // Like the other helpers that open a call, this starts with the current token on the
    // function's name.
    NextToken();
    ParseCallArguments(Obj);
  };
  auto open = [&] {
    NextToken();
    ExpectNext(tkOpenParen);
  };
  auto closeParen = [&] { ExpectNext(tkCloseParen); };
  auto word = [&](const char* W) {
    if (!IsWord(W)) return false;
    NextToken();
    return true;
  };
  auto isPart = [&](bool WithWeekday) {
    return IsWord("MILLISECOND") || IsWord("SECOND") || IsWord("MINUTE") || IsWord("HOUR") || IsWord("DAY") ||
           IsWord("MONTH") || TokenIs(ibYEAR) || IsWord("WEEK") || (WithWeekday && IsWord("WEEKDAY"));
  };
  // The upper bound matters as much as the lower one: versions ordered after Firebird 4.0 do not
  // get these functions, and there the names are treated as ordinary calls.
  const bool fb21 = VersionFrom(st_Firebird_21, st_Firebird_40);
  const bool fb20 = VersionFrom(st_Firebird_20, st_Firebird_40);
  const bool yaffilOrFb20 = Version() == st_Yaffil_1x || fb20;
  if (name == "GEN_ID") {  // a word where the version has no keyword for it
    ParseGenId(Obj);
  } else if (name == "COALESCE" || name == "NULLIF" || name == "IIF" ||
      (fb21 && (name == "LPAD" || name == "RPAD" || name == "MOD" || name == "ROUND")) ||
      (fb20 && (name == "RDB$GET_CONTEXT" || name == "RDB$SET_CONTEXT"))) {
    list();
  } else if (fb21 && name == "COT") {
    open();
    ParseExpression(Obj);
    closeParen();
  } else if (fb21 && (name == "PI" || name == "RAND")) {
    open();
    closeParen();
  } else if (VersionIn({st_Firebird_30, st_Firebird_40, st_InterBase_2020}) &&
             (name == "ROW_NUMBER" || name == "RANK" || name == "DENSE_RANK")) {
    open();
    closeParen();
    if (IsWord("OVER")) ParseWindow(Obj);
  } else if (fb21 && name == "LIST") {
    open();
    // LIST has its own branch because the general argument list does not pass ALL or DISTINCT
    // before the first value.
    if (TokenKind == ibALL || TokenKind == ibDISTINCT) NextToken();
    ParseExpressionList(Obj);
    closeParen();
  } else if (name == "SUBSTRING") {
    open();
    // Sums are read because the words between the arguments separate them: "SUBSTRING(S FROM 2 FOR
    // 3)" reads S, 2 and 3. The length may be missing.
    ParseSum(Obj);
    ExpectNext(ibFROM);
    ParseSum(Obj);
    if (TokenKind == ibFOR) {
      NextToken();
      ParseSum(Obj);
    }
    closeParen();
  } else if (Version() == st_Firebird_40 && (name == "FIRST_DAY" || name == "LAST_DAY")) {
    open();
    ExpectNext(ibOF);
    if (!AtBlockEnd()) NextToken();  // the unit
    ExpectNext(ibFROM);
    ParseExpression(Obj);
    closeParen();
  } else if (Version() == st_Firebird_40 && name == "HASH") {
    open();
    ParseExpression(Obj);
    if (word("USING")) ParseExpression(Obj);
    closeParen();
  } else if (Version() == st_Firebird_40 && (name == "ENCRYPT" || name == "DECRYPT")) {
    open();
    ParseExpression(Obj);
    ExpectWord("USING");
    NextToken();
    ParseExpression(Obj);
    // The optional clauses are tested in one fixed order, each at most once. A clause out of order
    // is not recognised and ends at the missing closing parenthesis, so a new one must be added at
    // its place in the sequence.
    if (word("MODE")) ParseExpression(Obj);
    ExpectNext(ibKEY);
    ParseExpression(Obj);
    if (word("IV")) ParseExpression(Obj);
    if (!word("CTR_BIG_ENDIAN")) word("CTR_LITTLE_ENDIAN");
    if (word("CTR_LENGTH")) ParseExpression(Obj);
    if (word("COUNTER")) ParseExpression(Obj);
    closeParen();
  } else if (Version() == st_Firebird_40 && (name == "RSA_ENCRYPT" || name == "RSA_DECRYPT")) {
    open();
    ParseExpression(Obj);
    ExpectNext(ibKEY);
    ParseExpression(Obj);
    if (word("LPARAM")) ParseExpression(Obj);
    if (word("HASH")) ParseExpression(Obj);
    closeParen();
  } else if (Version() == st_Firebird_40 && (name == "RSA_SIGN" || name == "RSA_VERIFY")) {
    open();
    ParseExpression(Obj);
    // Signing and verifying share this branch, so SIGNATURE is optional here for both names.
    if (word("SIGNATURE")) ParseExpression(Obj);
    ExpectNext(ibKEY);
    ParseExpression(Obj);
    if (word("HASH")) ParseExpression(Obj);
    if (word("SALT_LENGTH")) ParseExpression(Obj);
    closeParen();
  } else if (name == "EXTRACT") {
    ParseExtract(Obj);
  } else if (yaffilOrFb20 && name == "TRIM") {
    open();
    if (!word("LEADING") && !word("TRAILING")) word("BOTH");
    // "TRIM(S)" reads S here and finds no FROM; "TRIM(LEADING FROM S)" has no characters to read
    // and goes straight to FROM; "TRIM(BOTH 'x' FROM S)" uses both steps.
    if (TokenKind != ibFROM) ParseSum(Obj);
    if (TokenKind == ibFROM) {
      NextToken();
      ParseSum(Obj);
    }
    closeParen();
  } else if (yaffilOrFb20 && name == "OVERLAY") {
    open();
    ParseSum(Obj);
    if (!word("PLACING")) return;
    ParseSum(Obj);
    ExpectNext(ibFROM);
    ParseSum(Obj);
    if (TokenKind == ibFOR) {
      NextToken();
      ParseSum(Obj);
    }
    closeParen();
  } else if (yaffilOrFb20 && name == "DATEDIFF") {
    open();
    if (!isPart(true)) {
      Error("Invalid timestamp part in DATEDIFF function.");
      return;
    }
    NextToken();
    // Two spellings are accepted: "DATEDIFF(DAY FROM A TO B)" and "DATEDIFF(DAY, A, B)".
    if (TokenKind == ibFROM) {
      NextToken();
      ParseSum(Obj);
      ExpectNext(ibTO);
      ParseSum(Obj);
    } else {
      ExpectNext(tkComma);
      ParseSum(Obj);
      ExpectNext(tkComma);
      ParseSum(Obj);
    }
    closeParen();
  } else if (yaffilOrFb20 && name == "DATEADD") {
    open();
    // The first token tells the spellings apart: "DATEADD(DAY, 5, D)" starts with the unit,
    // "DATEADD(5 DAY TO D)" with the amount. WEEKDAY is refused as a unit here, unlike in
    // DATEDIFF.
    if (isPart(false)) {
      NextToken();
      ExpectNext(tkComma);
      ParseSum(Obj);
      ExpectNext(tkComma);
      ParseSum(Obj);
    } else {
      ParseSum(Obj);
      if (isPart(false)) {
        NextToken();
        ExpectNext(ibTO);
        ParseSum(Obj);
      }
    }
    closeParen();
  } else if (Version() == st_Yaffil_1x && name == "PAD") {
    open();
    if (!word("LEADING") && !word("TRAILING")) word("BOTH");
    ParseSum(Obj);
    if (TokenKind == ibFROM) {
      NextToken();
      ParseSum(Obj);
    }
    if (TokenKind == ibFOR) {
      NextToken();
      ParseSum(Obj);
    }
    closeParen();
  } else if (name == "CURRENT_TIME" || name == "CURRENT_TIMESTAMP") {
    // For versions in which these are plain words; where they are keywords, ParseFactor reads the
    // precision.
    open();
    ParseExpression(Obj);
    closeParen();
  } else {
    // Also the path of a built-in name that the version does not have yet. On Firebird 2.0,
    // LPAD(S, 5) ends here and is linked to an external or stored function LPAD if the collection
    // has one; from 2.1 on the branch above reads it without a link.
    NextToken();
    ParseColumnReference(Obj, name);
  }
}

}  // namespace xds
