#!/usr/bin/env python3
"""Refuses includes that reach up a layer.

Reads the quoted include lines of every tracked source of the product and
prints each one whose target sits in a higher layer (or in a sibling of the
same layer, or outside the product) as file:line, then exits with 1.

    scripts/check-includes.py [repository root]
"""
import re
import subprocess
import sys

# From the bottom. Folders of one rank are siblings: neither includes the other.
LAYERS = [
    ("resources",),  # string rows and resource data, below everything
    ("base",),
    ("core/image",),
    ("core/host",),
    ("core/framework",),
    ("fill",),
    ("keepdrop", "paths"),
    ("tools",),
    ("ui",),
    ("module",),
]
RANK = {area: rank for rank, areas in enumerate(LAYERS) for area in areas}
# Only the layers' own code is checked; the mini host, tests, benchmarks and
# the resource scripts may include what they test or build.
CHECKED = set(RANK) - {"resources"}
SOURCE = re.compile(r"\.(h|hpp|cpp|c|inc)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def area_of(path):
    """The layer folder a repository path belongs to, or None."""
    parts = path.split("/")
    if len(parts) >= 2 and parts[0] == "core":
        name = "/".join(parts[:2])
    else:
        name = parts[0]
    return name if name in RANK else None


def allowed(source, target):
    """True when the file `source` may include the repository path `target`."""
    src = area_of(source)
    if src is None or src not in CHECKED:
        return True
    if "/" not in target:
        return True  # beside the file itself
    dst = area_of(target)
    if dst is None:
        return False  # the product includes nothing of the tests or the mini host
    return dst == src or RANK[dst] < RANK[src]


def violations(root="."):
    files = subprocess.run(["git", "-C", root, "ls-files"], check=True, capture_output=True,
                           text=True).stdout.split()
    found = []
    for path in files:
        if not SOURCE.search(path) or area_of(path) not in CHECKED:
            continue
        with open(f"{root}/{path}", encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if m and not allowed(path, m.group(1)):
                    found.append(f"{path}:{number}: includes \"{m.group(1)}\" from a higher layer")
    return found


def main():
    found = violations(sys.argv[1] if len(sys.argv) > 1 else ".")
    for line in found:
        print(line)
    if found:
        print(f"{len(found)} include(s) reach up a layer", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
