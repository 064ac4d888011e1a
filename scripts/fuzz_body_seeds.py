#!/usr/bin/env python3
"""Writes seeds for the body parser's fuzz target from SQL scripts: the bodies
of the procedures, functions, triggers, views and packages each script
creates, and its computed and check expressions, each behind the first byte
that picks Firebird 3, dialect 3 and the kind of object (tests/fuzz/FuzzBodies.h).

usage: fuzz_body_seeds.py OUTDIR SCRIPT...
"""
import os
import re
import sys

KINDS = {"PROCEDURE": 0, "FUNCTION": 0, "TRIGGER": 1, "VIEW": 2, "PACKAGE": 7}
COLUMN, CHECK = 3, 4


def statements(text):
    """The statements of a script, SET TERM followed."""
    term, start, i, n = ";", 0, 0, len(text)
    while i < n:
        c = text[i]
        if c in "'\"":
            j = text.find(c, i + 1)
            while j != -1 and j + 1 < n and text[j + 1] == c:
                j = text.find(c, j + 2)
            i = n if j == -1 else j + 1
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j == -1 else j + 2
            continue
        if text.startswith("--", i):
            j = text.find("\n", i)
            i = n if j == -1 else j + 1
            continue
        if text.startswith(term, i):
            stmt = text[start:i]
            yield stmt
            m = re.match(r"\s*SET\s+TERM\s+(\S+)", stmt, re.I)
            if m:
                term = m.group(1)
            i += len(term)
            start = i
            continue
        i += 1
    if text[start:].strip():
        yield text[start:]


def parenthesised(text, i):
    depth = 0
    for j in range(i, len(text)):
        depth += text[j] == "("
        depth -= text[j] == ")"
        if depth == 0:
            return text[i:j + 1]
    return text[i:]


def seeds(stmt):
    while True:  # leading comments
        lead = re.match(r"\s*(/\*.*?\*/|--[^\n]*\n)", stmt, re.S)
        if not lead:
            break
        stmt = stmt[lead.end():]
    m = re.match(r"\s*(?:CREATE|ALTER|RECREATE)(?:\s+OR\s+ALTER)?\s+(PROCEDURE|FUNCTION|TRIGGER|VIEW|PACKAGE)\b",
                 stmt, re.I)
    if m:
        kind = KINDS[m.group(1).upper()]
        depth = 0
        for t in re.finditer(r"[()]|\bAS\b", stmt[m.end():], re.I):
            s = t.group(0)
            if s == "(":
                depth += 1
            elif s == ")":
                depth -= 1
            elif depth == 0:
                at = m.end() + t.start()
                yield kind, stmt[at:] if kind == 1 else stmt[at + 2:]
                break
    for kind, pattern in ((COLUMN, r"COMPUTED\s+(?:BY\s*)?\("), (CHECK, r"CHECK\s*\(")):
        for t in re.finditer(pattern, stmt, re.I):
            yield kind, parenthesised(stmt, t.end() - 1)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    n = 0
    for path in sys.argv[2:]:
        with open(path, "rb") as f:
            text = f.read().decode("utf-8", "replace")
        for stmt in statements(text):
            for kind, body in seeds(stmt):
                n += 1
                with open(os.path.join(out, "body-%04d" % n), "wb") as f:
                    f.write(bytes([11 | 0x10 | kind << 5]) + body.strip().encode("utf-8"))
    print(n)


if __name__ == "__main__":
    main()
