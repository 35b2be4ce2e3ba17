#!/usr/bin/env python3
"""The include check on a table of allowed and refused pairs, and once over a
small repository, where it must name the file and line of an upward include."""
import importlib.util
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
found = importlib.util.spec_from_file_location("check_includes", os.path.join(here, "check-includes.py"))
check = importlib.util.module_from_spec(found)
found.loader.exec_module(check)

# (including file, included path, allowed)
CASES = [
    ("core/image/BufferImage.cpp", "base/Exceptions.h", True),
    ("core/image/BufferImage.cpp", "core/image/ImageAllocator.h", True),
    ("core/image/BufferImage.cpp", "core/host/HostMemory.h", False),
    ("core/host/win/HostWindowHold.cpp", "core/framework/Messages.h", False),
    ("core/host/HostMemory.cpp", "core/image/ImageAllocator.h", True),
    ("core/framework/win/Messages.cpp", "core/host/PlugIn.h", True),
    ("core/framework/posix/Messages.cpp", "resources/StringRows.inc", True),
    ("core/framework/Tool.cpp", "tools/Toolbox.h", False),
    ("base/RunTime.cpp", "module/StaticObjects.h", False),
    ("base/Exceptions.cpp", "core/image/Geometry.h", False),
    ("keepdrop/HiliterFill.h", "fill/FloodFill.h", True),
    ("tools/WandActions.cpp", "fill/FloodFill.h", True),
    ("fill/FloodFill.h", "keepdrop/KeepDropOp.h", False),
    ("keepdrop/HiliterFill.h", "tools/FloodFill.h", False),
    ("keepdrop/KeepDropOp.h", "paths/Path.h", False),  # siblings
    ("paths/Path.h", "keepdrop/KeepDropOp.h", False),
    ("tools/Toolbox.cpp", "keepdrop/KeepDropOp.h", True),
    ("tools/Toolbox.cpp", "ui/Palette.h", False),
    ("ui/RunWindows.h", "core/framework/InteractiveRun.h", True),
    ("ui/RunWindows.h", "module/PlugInEntry.h", False),
    ("module/PlugInEntry.cpp", "ui/RunWindows.h", True),
    ("core/host/HostImages.cpp", "minihost/MiniHost.h", False),  # the product knows no test host
    ("core/host/HostImages.cpp", "SameFolder.h", True),
    ("tests/core/image/BufferImageTest.cpp", "module/PlugInEntry.h", True),
    ("minihost/MiniHost.cpp", "core/host/HostApi.h", True),
]


def main():
    failures = []
    for source, target, expected in CASES:
        if check.allowed(source, target) != expected:
            failures.append(f"{source} -> {target}: expected {'allowed' if expected else 'refused'}")

    with tempfile.TemporaryDirectory() as root:
        files = {
            "core/image/A.h": '#pragma once\n#include "base/B.h"\n',
            "core/image/A.cpp": '#include "core/image/A.h"\n\n#include "core/framework/C.h"\n',
            "tests/T.cpp": '#include "module/M.h"\n',
        }
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        subprocess.run(["git", "init", "-q", root], check=True)
        subprocess.run(["git", "-C", root, "add", "."], check=True)
        found = check.violations(root)
        if len(found) != 1 or not found[0].startswith("core/image/A.cpp:3: "):
            failures.append(f"repository check found {found}, expected core/image/A.cpp:3 only")

    for f in failures:
        print(f)
    print(f"include check: {len(failures)} case(s) fail" if failures
          else f"include check: all {len(CASES) + 1} cases hold")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
