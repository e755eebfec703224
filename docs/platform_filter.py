#!/usr/bin/env python3
"""Doxygen input filter for the platform headers: passes on the layer's own Kel* declarations,
the Kel* records and the /// comments before them, and blanks the plain Win32 names, which
Win32's own documentation describes. Line numbers stay, so warnings point at the header."""
import re
import sys

OWN = re.compile(r"\bKel[A-Z]\w*")
RECORD = re.compile(r"^\s*(?:struct|class|enum)\s+Kel[A-Z]\w*")

lines = open(sys.argv[1], encoding="utf-8").read().split("\n")
keep = [False] * len(lines)
i = 0
while i < len(lines):
    line = lines[i]
    stripped = line.strip()
    if stripped.startswith("/// @file") or stripped.startswith("/** @file"):
        while i < len(lines) and lines[i].strip().startswith("///"):
            keep[i] = True
            i += 1
        continue
    if RECORD.match(line):
        depth = 0
        opened = False
        while i < len(lines):
            keep[i] = True
            depth += lines[i].count("{") - lines[i].count("}")
            opened = opened or "{" in lines[i]
            if (opened and depth <= 0) or (not opened and lines[i].rstrip().endswith(";")):
                break
            i += 1
        i += 1
        continue
    if not stripped.startswith("//") and not stripped.startswith("#") and OWN.search(line) and "(" in line:
        while i < len(lines):
            keep[i] = True
            if lines[i].rstrip().endswith(";") or lines[i].rstrip().endswith("}"):
                break
            i += 1
        i += 1
        continue
    i += 1
# The /// lines right above a kept declaration document it.
for i in range(len(lines) - 1, -1, -1):
    if not keep[i] and lines[i].strip().startswith("///") and i + 1 < len(lines) and keep[i + 1]:
        keep[i] = True
sys.stdout.write("\n".join(line if kept else "" for line, kept in zip(lines, keep)))
