#!/usr/bin/env python3
"""The Windows packages as their users meet them, under Wine: the end-to-end session with the program they deliver.

portable: the zip unpacked into a folder whose path has blanks and non-ASCII letters, the session with its program.
setup: the setup program installs silently over an older version; the installation is checked (its files, nothing
left of the older version, its Start menu shortcut, its uninstall entry), the session runs with the installed
program, and the registered uninstaller, run silently, has to leave nothing of it behind.
Either way the package has to carry the licences of the libraries it passes on.

Wine is handed no folder to look for DLLs in (WINEPATH is empty): what the package lacks, nothing else provides. The
sessions use the X display and the Wine prefix of the environment, as record_and_save_wine.py does.

Exit status: 0 passed, 1 failed, 77 skipped (no X tools on this machine).
"""

import argparse
import contextlib
import os
import re
import subprocess
import sys
import tempfile
import time
import zipfile

sys.dont_write_bytecode = True  # nothing written beside the sources
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import record_and_save as linux_session  # noqa: E402
import record_and_save_wine as wine_session  # noqa: E402

PROGRAM = "distance-logger.exe"
CAPTURE = "distance-capture.exe"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\distance-logger"
INSTALL_FOLDER = r"C:\Program Files\Distance logger"
START_MENU_FOLDER = "Distance logger"
SHORTCUT = "Distance logger.lnk"
# The licences of Qt, the GCC runtime and MinGW-w64, whose DLLs the packages pass on, with where their source is.
NOTICES = {os.path.join("licenses", name) for name in (
    "README.txt", "LGPL-3.0.txt", "GPL-3.0.txt", "GPL-2.0.txt", "GCC-RUNTIME-LIBRARY-EXCEPTION-3.1.txt",
    "MinGW-w64.txt", "Qt-third-party.txt")}
STEP_TIMEOUT_S = 120.0


class Failure(Exception):
    pass


def wine_prefix():
    return os.environ.get("WINEPREFIX") or os.path.expanduser("~/.wine")


def linux_path(windows_path):
    """Where a path on drive C: of the prefix lies on Linux."""
    drive, rest = windows_path.split(":", 1)
    if drive.upper() != "C":
        raise Failure(f"{windows_path} is not on drive C:")
    return os.path.join(wine_prefix(), "drive_c", *rest.strip("\\").split("\\"))


def files_below(folder):
    return {os.path.relpath(os.path.join(top, name), folder) for top, _, names in os.walk(folder) for name in names}


def run_session(args, program):
    """The end-to-end session of record_and_save_wine.py with `program`, which Wine starts with nothing on WINEPATH."""
    session_args = argparse.Namespace(logger=program, sim=args.sim, wine_run=args.wine)
    status = linux_session.run_to_verdict(wine_session.WineSession(session_args), contextlib.nullcontext())
    if status != 0:
        raise Failure(f"the end-to-end session with {program} failed")


def packaged_files(zip_path):
    """The files of the portable zip, relative to its top folder."""
    with zipfile.ZipFile(zip_path) as archive:
        names = [name for name in archive.namelist() if not name.endswith("/")]
    top = os.path.commonpath(names)
    return {os.path.relpath(name, top) for name in names}


def check_notices(files, where):
    """`files` of a package, relative to its top folder, hold the licences."""
    missing = NOTICES - files
    if missing:
        raise Failure(f"{where} lacks the licence files {sorted(missing)}")


def portable(args):
    with tempfile.TemporaryDirectory(prefix="portable-", dir=os.getcwd()) as work:
        # Where users unpack: their own folders, named in their own language.
        folder = os.path.join(work, "Messdaten für Räume", "Distanz Logger")
        with zipfile.ZipFile(args.zip) as archive:
            archive.extractall(folder)
        programs = [os.path.join(top, PROGRAM) for top, _, names in os.walk(folder) if PROGRAM in names]
        if len(programs) != 1:
            raise Failure(f"the zip holds {len(programs)} copies of {PROGRAM}")
        check_notices(files_below(os.path.dirname(programs[0])), "the zip")
        check_capture(args, os.path.join(os.path.dirname(programs[0]), CAPTURE))
        run_session(args, programs[0])
        print(f"passed: the portable copy in {os.path.dirname(programs[0])}")


def check_capture(args, capture):
    """The command-line recorder lies beside the program and starts from there with nothing on WINEPATH."""
    if not os.path.isfile(capture):
        raise Failure(f"{CAPTURE} is not beside {PROGRAM}")
    result = wine(args, capture, "--version")
    if not result.stdout.startswith("distance-capture "):
        raise Failure(f"{CAPTURE} --version printed {result.stdout!r}")


def wine(args, *command, check=True):
    result = subprocess.run([args.wine, *command], capture_output=True, text=True, timeout=STEP_TIMEOUT_S)
    if check and result.returncode != 0:
        raise Failure(f"wine {' '.join(command)} ended with exit status {result.returncode}: {result.stderr.strip()}")
    return result


def uninstall_entry(args):
    """The values of the program's uninstall entry in the registry, None when there is none: text as it is, numbers
    (REG_DWORD) as int."""
    result = wine(args, "reg", "query", UNINSTALL_KEY, check=False)
    if result.returncode != 0:
        return None
    values = re.findall(r"^\s+(\S+)\s+(REG_\w+)\s+(.*?)\s*$", result.stdout, re.MULTILINE)
    return {name: int(value, 16) if kind == "REG_DWORD" else value for name, kind, value in values}


def start_menus():
    """The Start menus of all users and of each user."""
    drive = os.path.join(wine_prefix(), "drive_c")
    users = os.path.join(drive, "users")
    return [os.path.join(drive, "ProgramData", "Microsoft", "Windows", "Start Menu")] + [
        os.path.join(users, user, "AppData", "Roaming", "Microsoft", "Windows", "Start Menu")
        for user in os.listdir(users)]


def start_menu_folders():
    """Where the program's Start menu folder may be."""
    return [os.path.join(start_menu, "Programs", START_MENU_FOLDER) for start_menu in start_menus()]


def shortcuts():
    """The program's Start menu shortcuts, wherever they are."""
    found = []
    for start_menu in start_menus():
        for top, _, names in os.walk(start_menu):
            found += [os.path.join(top, name) for name in names if name in (SHORTCUT, "Uninstall.lnk")]
    return found


def wait_until(what, condition):
    limit = time.monotonic() + STEP_TIMEOUT_S
    while not condition():
        if time.monotonic() > limit:
            raise Failure(f"timed out waiting until {what}")
        time.sleep(0.5)


def setup(args):
    folder = linux_path(INSTALL_FOLDER)
    if os.path.exists(folder) or uninstall_entry(args) is not None:
        raise Failure(f"the prefix already has {INSTALL_FOLDER} or an uninstall entry: it is not fresh")

    # An older version first, then the current one over it: the older one's own files have to go with it.
    wine(args, args.older, "/S")
    installed_version = (uninstall_entry(args) or {}).get("DisplayVersion")
    older_installed = files_below(folder) == files_below(args.older_files) | {"Uninstall.exe"}
    if not older_installed or installed_version != args.older_version:
        raise Failure(f"the older setup did not install version {args.older_version} (installed: {installed_version})")
    wine(args, args.setup, "/S")
    expected = packaged_files(args.zip) | {"Uninstall.exe"}
    installed = files_below(folder)
    if installed != expected:
        raise Failure(f"{INSTALL_FOLDER} lacks {sorted(expected - installed)} and has {sorted(installed - expected)} "
                      "besides the zip's files and the uninstaller")
    check_notices(installed, INSTALL_FOLDER)
    entry = uninstall_entry(args)
    program = INSTALL_FOLDER + "\\" + PROGRAM
    # Windows' list of programs reads NoModify and NoRepair as numbers, and the size in KB.
    size_kb = sum(os.path.getsize(os.path.join(folder, name)) for name in installed) // 1024
    wanted = {"DisplayName": "Distance logger", "DisplayVersion": args.version, "Publisher": args.publisher,
              "DisplayIcon": program, "UninstallString": f'"{INSTALL_FOLDER}\\Uninstall.exe"',
              "InstallLocation": INSTALL_FOLDER, "NoModify": 1, "NoRepair": 1}
    if (entry is None or any(entry.get(name) != value for name, value in wanted.items())
            or not isinstance(entry.get("EstimatedSize"), int) or abs(entry["EstimatedSize"] - size_kb) > 64):
        raise Failure(f"the uninstall entry is {entry}, not {wanted} with EstimatedSize about {size_kb}")
    print(f"uninstall entry: {entry}")
    links = [link for link in shortcuts() if os.path.basename(link) == SHORTCUT]
    if len(links) != 1:
        raise Failure(f"{len(links)} Start menu shortcuts named {SHORTCUT}")
    with open(links[0], "rb") as link:
        target = link.read()
    # A shortcut without an icon of its own shows the icon of the program it starts.
    if program.encode("utf-16-le") not in target and program.encode("ascii") not in target:
        raise Failure(f"{links[0]} does not start {program}")

    run_session(args, linux_path(program))

    # As the system's own list of programs does it: the registered command, silently.
    uninstaller = entry["UninstallString"].strip('"')
    wine(args, uninstaller, "/S")
    # The uninstaller works on from a copy of itself, so that it can delete its own file.
    wait_until(f"the uninstaller removed {INSTALL_FOLDER}", lambda: not os.path.exists(folder))
    wait_until("the uninstaller removed the uninstall entry", lambda: uninstall_entry(args) is None)
    left = shortcuts() + [folder for folder in start_menu_folders() if os.path.exists(folder)]
    if wine(args, "reg", "query", rf"HKLM\Software\{args.publisher}", check=False).returncode == 0:
        left.append(rf"HKLM\Software\{args.publisher}")
    if left:
        raise Failure(f"the uninstaller left {left}")
    print(f"passed: installed into {INSTALL_FOLDER}, the session ran, the uninstaller left nothing")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sim", required=True, help="distance-sim of a Linux build")
    parser.add_argument("--wine", required=True, help="the Wine program")
    parser.add_argument("--zip", required=True, help="the portable zip")
    commands = parser.add_subparsers(dest="command", required=True)
    commands.add_parser("portable")
    setup_parser = commands.add_parser("setup")
    setup_parser.add_argument("--setup", required=True, help="the setup program")
    setup_parser.add_argument("--version", required=True, help="the version it installs")
    setup_parser.add_argument("--publisher", required=True)
    setup_parser.add_argument("--older", required=True, help="a setup program of an older version")
    setup_parser.add_argument("--older-version", required=True)
    setup_parser.add_argument("--older-files", required=True, help="the folder of what the older setup installs")
    args = parser.parse_args()

    status = wine_session.unusable_desktop()
    if status is not None:
        return status
    os.environ["WINEPATH"] = ""
    try:
        if args.command == "portable":
            portable(args)
        else:
            setup(args)
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
