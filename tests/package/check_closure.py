#!/usr/bin/env python3
"""The Windows package is closed: every program and DLL in it imports only DLLs of the package or of Windows itself.

Windows itself is the system folder of the Wine prefix of the environment, a fresh one (scripts/windows-check.sh
makes it), less the C and C++ runtimes that programs have to bring along themselves, and the API sets, which
Windows' loader resolves. The check also finds DLLs that
nothing in the package imports and that are no plugin, and files that are no 64-bit Windows code. It prints every
DLL of the package with what it is there for.

Exit status: 0 passed, 1 failed.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import zipfile

PROGRAM = "distance-logger.exe"
# Runtimes of other compilers: a Windows may or may not have them, whatever Wine's system folder holds.
REDISTRIBUTABLE = re.compile(r"(msvc[pr]\d+\w*|vcruntime\d+\w*|vcomp\d+\w*|concrt\d+)\.dll")
# API sets: names that Windows' loader itself maps to its system DLLs; they need not exist as files.
API_SET = re.compile(r"(api|ext)-ms-win-[\w-]+\.dll")


def pe_imports(objdump, path):
    """The file format objdump sees in `path` and the DLLs its import table names."""
    dump = subprocess.run([objdump, "-p", path], capture_output=True, text=True, check=True).stdout
    format_match = re.search(r"file format (\S+)", dump)
    return (format_match.group(1) if format_match else "unknown"), re.findall(r"DLL Name: (\S+)", dump)


def windows_dlls():
    prefix = os.environ.get("WINEPREFIX") or os.path.expanduser("~/.wine")
    system = os.path.join(prefix, "drive_c", "windows", "system32")
    names = {name.lower() for name in os.listdir(system) if name.lower().endswith(".dll")}
    return {name for name in names if not REDISTRIBUTABLE.fullmatch(name)}


def program_folder(folder):
    """The folder of the unpacked package in `folder` that holds the program."""
    for top, _, names in os.walk(folder):
        if PROGRAM in names:
            return top
    raise SystemExit(f"FAILED: the package holds no {PROGRAM}")


def check(folder, objdump):
    """The faults of the package whose program lies in `folder`, and what each DLL of it is there for."""
    files = set()
    for top, _, names in os.walk(folder):
        for name in names:
            if name.lower().endswith((".exe", ".dll")):
                files.add(os.path.relpath(os.path.join(top, name), folder).replace(os.sep, "/"))
    shipped = {path.lower(): path for path in files if "/" not in path}
    system = windows_dlls()
    faults = []
    importers = {}
    for path in sorted(files):
        file_format, imported = pe_imports(objdump, os.path.join(folder, path))
        if file_format != "pei-x86-64":
            faults.append(f"{path} is {file_format}, no 64-bit Windows code")
        for dll in imported:
            if dll.lower() in shipped:
                importers.setdefault(shipped[dll.lower()], []).append(path)
            elif dll.lower() not in system and not API_SET.fullmatch(dll.lower()):
                faults.append(f"{path} imports {dll}, which is neither in the package nor part of Windows")
    reasons = {}
    for path in files:
        if path.endswith(".exe"):
            continue
        if "/" in path:
            reasons[path] = f"Qt plugin ({path.split('/')[0]}), loaded by name at run time"
        elif path in importers:
            reasons[path] = "imported by " + ", ".join(sorted(importers[path]))
        else:
            faults.append(f"{path} is imported by nothing in the package and is no plugin")
    return faults, reasons


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zip", required=True, help="the portable zip")
    parser.add_argument("--objdump", required=True, help="objdump for Windows programs")
    args = parser.parse_args()

    with tempfile.TemporaryDirectory(prefix="closure-", dir=os.getcwd()) as folder:
        with zipfile.ZipFile(args.zip) as archive:
            archive.extractall(folder)
        faults, reasons = check(program_folder(folder), args.objdump)
    for path in sorted(reasons, key=str.lower):
        print(f"{path}: {reasons[path]}")
    for fault in faults:
        print(f"FAILED: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
