#!/usr/bin/env python3
"""The suite's lint: clang-format over every tracked C++ source (a file that
would change fails), then clang-tidy with warnings as errors over every
translation unit of the compile database.

clang-tidy checks a source file under every compile command the database
holds for it (a file built into several targets has several), so each file
is given to it once. Its path-sensitive checks take seconds per command, so
a file whose preprocessed texts, compile commands, tidy version and
configuration were linted clean before is not linted again: clean results
are remembered under $XDG_CACHE_HOME/varnex/tidy (as ccache remembers
objects). With VARNEX_LINT_CACHE=0 nothing is remembered or looked up (a
fresh clone, as in CI, has nothing to find and keeps nothing), which saves
preprocessing every file once more.

Test sources (tests/, testing/, bench/) get the static analyzer in its
shallow mode: the deep mode follows every path through the test framework's
assertion macros and takes five times as long on a test file as on a
product file, while the tests' own logic is straight-line; the product code,
where the paths that matter are, keeps the deep analysis.

usage: lint.py BUILD_DIR [JOBS] [FILE ...]

With FILEs, only those are checked: clang-format on each, clang-tidy on the
ones that are translation units (a header is checked through the sources
that include it). A change's own files lint in seconds that way.
"""

import concurrent.futures
import hashlib
import json
import os
import pathlib
import shlex
import subprocess
import sys

SOURCES = ("*.cpp", "*.h", "*.cc", "*.hpp")
# GCC's own switches that clang cannot parse (warning switches it skips by
# itself, see .clang-tidy): dropped from the commands clang-tidy reads.
GCC_ONLY = {"-fno-gnu-unique"}
SHALLOW_ANALYSIS = ["--extra-arg=-Xclang", "--extra-arg=-analyzer-config",
                    "--extra-arg=-Xclang", "--extra-arg=mode=shallow"]


def is_test_source(name):
    parts = pathlib.PurePath(name).parts
    return "tests" in parts or "bench" in parts or "testing" in parts


def tracked_sources():
    out = subprocess.run(["git", "ls-files", "-z", "--", *SOURCES], check=True,
                         capture_output=True).stdout
    return [name for name in out.decode().split("\0") if name]


def check_format(files):
    result = subprocess.run(["clang-format", "--dry-run", "--Werror", *files],
                            capture_output=True, text=True)
    if result.returncode != 0:
        sys.stderr.write(result.stderr)
        bad = sorted({line.split(":", 1)[0] for line in result.stderr.splitlines()
                      if ": error:" in line})
        sys.stderr.write("lint: clang-format would change %d file(s): %s\n"
                         "lint: run clang-format -i on them\n" % (len(bad), " ".join(bad)))
        return False
    return True


def cache_dir():
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    path = pathlib.Path(base) / "varnex" / "tidy"
    path.mkdir(parents=True, exist_ok=True)
    return path


def without_output(args):
    """A compile command without its object file: two targets that build one
    source with the same switches differ only there."""
    kept = []
    skip = False
    for a in args:
        if skip:
            skip = False
        elif a == "-o":
            skip = True
        else:
            kept.append(a)
    return kept


def clang_database(database, build_dir):
    """The compile database without GCC's own switches, for clang-tidy, and
    with one command where several targets build a file the same way (the
    tests' tally component is built into several of them)."""
    folder = os.path.join(build_dir, "lint")
    os.makedirs(folder, exist_ok=True)
    entries = []
    seen = set()
    for entry in database:
        args = entry.get("arguments") or shlex.split(entry["command"])
        args = [a for a in args if a not in GCC_ONLY]
        key = (entry["directory"], entry["file"], tuple(without_output(args)))
        if key in seen:
            continue
        seen.add(key)
        entries.append({"directory": entry["directory"], "file": entry["file"],
                        "arguments": args})
    with open(os.path.join(folder, "compile_commands.json"), "w") as f:
        json.dump(entries, f)
    return folder, entries


def unit_key(entries, salt):
    """The preprocessed units of one file with their commands: what decides
    tidy's verdict on it."""
    digest = hashlib.sha256(salt)
    for entry in entries:
        # Drop the object output, ask for preprocessed text instead.
        cleaned = [a for a in without_output(entry["arguments"]) if a != "-c"]
        pre = subprocess.run(cleaned + ["-E", "-o", "-"], cwd=entry["directory"],
                             capture_output=True)
        if pre.returncode != 0:
            return None
        digest.update(" ".join(cleaned).encode())
        digest.update(pre.stdout)
    return digest.hexdigest()


def tidy(name, entries, database_dir, cache, salt):
    depth = SHALLOW_ANALYSIS if is_test_source(os.path.relpath(name)) else []
    key = unit_key(entries, salt + " ".join(depth).encode()) if cache is not None else None
    if key is not None and (cache / key).exists():
        return name, True, ""
    result = subprocess.run(["clang-tidy", "-p", database_dir, "--quiet", "--warnings-as-errors=*",
                             *depth, name], capture_output=True, text=True)
    ok = result.returncode == 0
    if ok and key is not None:
        (cache / key).touch()
    text = result.stdout if not ok else ""
    if not ok:
        text += "".join(line + "\n" for line in result.stderr.splitlines()
                        if "warnings generated" not in line and "Suppressed" not in line
                        and "header-filter" not in line)
    return name, ok, text


def main():
    if len(sys.argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    build_dir = os.path.abspath(sys.argv[1])
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count() or 2
    root = os.path.abspath(".")

    only = {os.path.abspath(f) for f in sys.argv[3:]}
    files = tracked_sources()
    if only:
        files = [f for f in files if os.path.abspath(f) in only]
    format_ok = check_format(files)

    with open(os.path.join(build_dir, "compile_commands.json")) as f:
        database_dir, database = clang_database(json.load(f), build_dir)
    # Our own sources only: what the build generates (embedded resources)
    # is not ours to lint.
    # One unit per file: clang-tidy takes every command of the file itself.
    units = {}
    for e in database:
        path = os.path.abspath(os.path.join(e["directory"], e["file"]))
        if only and path not in only:
            continue
        if path.startswith(root + os.sep) and not path.startswith(build_dir + os.sep):
            units.setdefault(path, []).append(e)
    version = subprocess.run(["clang-tidy", "--version"], capture_output=True).stdout
    with open(".clang-tidy", "rb") as f:
        salt = version + f.read()
    cache = cache_dir() if os.environ.get("VARNEX_LINT_CACHE") != "0" else None
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for name, ok, text in pool.map(lambda u: tidy(u[0], u[1], database_dir, cache, salt),
                                       units.items()):
            if not ok:
                failed.append(os.path.relpath(name))
                sys.stdout.write(text)
    if failed:
        sys.stderr.write("lint: clang-tidy found faults in %d unit(s): %s\n"
                         % (len(failed), " ".join(failed)))
    if format_ok and not failed:
        print("lint: %d sources formatted, %d files clean under clang-tidy" % (len(files), len(units)))
        return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
