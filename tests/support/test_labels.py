#!/usr/bin/env python3
"""Reads `ctest -N --show-only=json-v1` on standard input and names every test that has not
exactly one of the labels unit, e2e and tmux; exit status 1 when there is one."""
import json
import sys

KINDS = {"unit", "e2e", "tmux"}

listing = json.load(sys.stdin)
wrong = []
for test in listing["tests"]:
    labels = []
    for prop in test.get("properties", []):
        if prop["name"] == "LABELS":
            labels = prop["value"]
    kinds = sorted(KINDS.intersection(labels))
    if len(kinds) != 1:
        wrong.append(f"  {test['name']}: {', '.join(kinds) if kinds else 'none'}")
if wrong:
    print("tests need exactly one of the labels unit, e2e and tmux:", file=sys.stderr)
    print("\n".join(wrong), file=sys.stderr)
    sys.exit(1)
