#!/usr/bin/env python3
"""Writes fold_table.cpp: the per-letter fold the board's find box does in
JavaScript (NFD, marks dropped, lower case, a few letters spelled out) and
which code points are letters or digits. Hangul syllables are left to code.
make_fold_table.py > fold_table.cpp"""

import sys
import unicodedata

EXTRA = {"ß": "ss", "æ": "ae", "ø": "o", "œ": "oe", "ł": "l", "đ": "d", "ð": "d", "þ": "th",
         "ı": "i", "ħ": "h", "ŧ": "t"}


def fold(s):
    s = "".join(c for c in unicodedata.normalize("NFD", s)
                if not unicodedata.category(c).startswith("M"))
    return "".join(EXTRA.get(c, c) for c in s.lower())


def ranges(test):
    out, start = [], None
    for cp in range(0x110000 + 1):
        inside = cp < 0x110000 and test(cp)
        if inside and start is None:
            start = cp
        elif not inside and start is not None:
            out.append((start, cp - 1))
            start = None
    return out


def cpp_pair(s):
    codes = [ord(c) for c in s] + [0, 0]
    return f"0x{codes[0]:x},0x{codes[1]:x}"


def main():
    folds = []
    for cp in range(0x110000):
        if 0xAC00 <= cp <= 0xD7A3 or 0xD800 <= cp <= 0xDFFF:
            continue
        c = chr(cp)
        f = fold(c)
        if f != c:
            folds.append((cp, f))
    word = ranges(lambda cp: unicodedata.category(chr(cp))[0] in "LN")
    w = sys.stdout.write
    w("// Made by make_fold_table.py from Unicode " + unicodedata.unidata_version +
      "; do not edit.\n#include \"search/fold_table.h\"\n\nnamespace vantarel::search {\n\n")
    w("const FoldEntry kFolds[] = {\n")
    line = ""
    for cp, f in folds:
        assert len(f) <= 2
        item = f"{{0x{cp:x},{cpp_pair(f)}}},"
        if len(line) + len(item) > 96:
            w(line + "\n")
            line = ""
        line += item
    w(line + "\n};\nconst std::size_t kFoldCount = sizeof kFolds / sizeof kFolds[0];\n\n")
    w("const CodeRange kWordRanges[] = {\n")
    line = ""
    for a, b in word:
        item = f"{{0x{a:x},0x{b:x}}},"
        if len(line) + len(item) > 96:
            w(line + "\n")
            line = ""
        line += item
    w(line + "\n};\nconst std::size_t kWordRangeCount = sizeof kWordRanges / sizeof kWordRanges[0];\n\n")
    w("}  // namespace vantarel::search\n")


if __name__ == "__main__":
    main()
