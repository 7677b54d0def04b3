#!/usr/bin/env python3
"""docs/windows.md stays true: every file it links exists, and every preset it names is one that CMake lists.
Usage: check_docs.py <source dir> <cmake>"""
import os
import re
import subprocess
import sys


def main():
    source, cmake = sys.argv[1], sys.argv[2]
    doc_path = os.path.join(source, "docs", "windows.md")
    with open(doc_path, encoding="utf-8") as doc:
        text = doc.read()
    problems = []
    links = re.findall(r"\]\((\.\./[^)#]+)\)", text)
    for link in links:
        if not os.path.exists(os.path.normpath(os.path.join(os.path.dirname(doc_path), link))):
            problems.append(f"linked file missing: {link}")
    listed = subprocess.run([cmake, "--list-presets"], cwd=source, capture_output=True, text=True, check=True).stdout
    presets = set(re.findall(r'^\s+"([^"]+)"', listed, re.MULTILINE))
    named = set(re.findall(r"--preset[ =]([\w-]+)", text)) | set(re.findall(r"preset `([\w-]+)`", text))
    for preset in sorted(named):
        if preset not in presets:
            problems.append(f"preset not listed by cmake --list-presets: {preset}")
    if not links or not named:
        problems.append("no links or no presets found: the check reads nothing")
    for problem in problems:
        print(problem)
    print(f"{len(links)} links, presets {sorted(named)}: {'ok' if not problems else 'FAILED'}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
