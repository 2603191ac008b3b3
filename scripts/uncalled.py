#!/usr/bin/env python3
"""Lists the functions nothing calls, from a finished build's objects.

A function counts as called when an object of the build refers to its symbol from outside the
function itself: a call, an address taken, a vtable slot, a moc table. A function's references to
itself do not count: a recursion is no caller, and in the AddressSanitizer build a function with
instrumented locals writes its own address into its frame. A function of the program (libraries,
programs, benchmarks, fuzz targets) counts as called only from the program's objects: one that
only the tests call is uncalled too. The tests' own functions (their support code) may be called
from any object.

Calls the compiler inlined leave no reference, so a function whose name appears as an inlined
call in its own object's line tables counts as called too (the build keeps -gline-tables-only).
Only functions with an out-of-line, non-inline definition are seen that way: an unused inline
function in a header is never emitted, so a second pass reads the headers and names each function
defined there whose name stands nowhere else in the tracked sources (for a header of the program:
nowhere else outside the tests); a static one is the compiler's -Wunused-function.

Exits 1 with the list when a function is neither called nor in scripts/uncalled-allow.txt, or when
a line of that file matches nothing any more. A line of that file is `PATTERN # reason`, PATTERN
the name as the list gives it (shell wildcards allowed); `[tests] PATTERN # reason` excuses only
a function the tests call (a seam of the tests), so one nothing calls at all is still named.

Usage: scripts/uncalled.py [BUILD_DIR] [--root CHECKOUT]
  BUILD_DIR (default build/asan) must be built. CHECKOUT (default this one) is the git tree whose
  headers are read and whose scripts/uncalled-allow.txt applies. What lies under tests/ (objects
  in the build, sources in the checkout) is the tests'.
"""

import argparse
import concurrent.futures
import fnmatch
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Entry points the toolchain calls, not the program.
ALWAYS = {"main", "LLVMFuzzerTestOneInput", "LLVMFuzzerInitialize"}
TESTS = "tests/"


def tool(*names):
    for n in names:
        for d in os.environ.get("PATH", "").split(os.pathsep):
            if os.access(os.path.join(d, n), os.X_OK):
                return n
    sys.exit("uncalled: none of %s on PATH" % ", ".join(names))


READELF = tool("readelf", "llvm-readelf-14")
DWARFDUMP = tool("llvm-dwarfdump-14", "llvm-dwarfdump")
CXXFILT = tool("c++filt", "llvm-cxxfilt-14")


def objects(build):
    """The build's objects, relative to it."""
    out = subprocess.run(["ninja", "-C", build, "-t", "targets", "all"], capture_output=True, text=True, check=True).stdout
    objs = sorted({line.split(":", 1)[0] for line in out.splitlines() if line.split(":", 1)[0].endswith(".o")})
    missing = [o for o in objs if not os.path.exists(os.path.join(build, o))]
    if missing:
        sys.exit("uncalled: %d objects not built (first %s): build %s first" % (len(missing), missing[0], build))
    return objs


SECTION = re.compile(r"^\s*\[\s*(\d+)\]\s+(\S+)")


def scan(path):
    """The object's strong global functions and every symbol its relocations name from outside
    the function that symbol is."""
    lines = subprocess.run([READELF, "-W", "-S", "-s", "-r", path], capture_output=True, text=True,
                           check=True).stdout.splitlines()
    number = {}  # section name -> its index, as the symbol table gives it
    spans = {}   # function -> (section index, first byte, end)
    defined = set()
    for line in lines:
        m = SECTION.match(line)
        if m:
            number[m.group(2)] = m.group(1)
            continue
        f = line.split()
        if len(f) >= 8 and f[0].endswith(":") and f[3] == "FUNC" and f[6] != "UND":
            start = int(f[1], 16)
            size = int(f[2], 16) if f[2].startswith("0x") else int(f[2])
            spans[f[7]] = (f[6], start, start + size)
            if f[4] == "GLOBAL":
                defined.add(f[7])
    used = set()
    counts, target = True, None
    for line in lines:
        f = line.split()
        if line.startswith("Relocation section "):
            section = f[2].strip("'")
            # Debug info, unwind tables and the fuzzer's coverage tables name every function.
            counts = not re.search(r"debug|eh_frame|sancov", section)
            target = number.get(section[len(".rela"):]) if section.startswith(".rela") else None
        elif counts and len(f) >= 5 and f[2].startswith("R_"):
            symbol = f[4].split("@")[0]
            span = spans.get(symbol)
            if span and span[0] == target and span[1] <= int(f[0], 16) < span[2]:
                continue  # the function names itself
            used.add(symbol)
    return path, defined, used


def inlined(obj):
    """The short names of the functions inlined somewhere in the object."""
    out = subprocess.run([DWARFDUMP, "--debug-info", obj], capture_output=True, text=True).stdout
    return set(re.findall(r'DW_AT_abstract_origin\s+\(0x[0-9a-f]+ "([^"]+)"\)', out))


def demangle(names):
    out = subprocess.run([CXXFILT], input="\n".join(names) + "\n", capture_output=True, text=True, check=True).stdout
    return dict(zip(names, out.splitlines()))


def short_name(demangled):
    """Foo::Bar(int) const -> Bar; the name line tables give an inlined call."""
    depth, end = 0, len(demangled)
    for i in range(len(demangled) - 1, -1, -1):  # the last top-level '(' opens the parameters
        c = demangled[i]
        if c == ")":
            depth += 1
        elif c == "(":
            depth -= 1
            if depth == 0:
                end = i
                break
    head = demangled[:end]
    depth, start = 0, 0
    for i, c in enumerate(head):
        if c in "<(":
            depth += 1
        elif c in ">)":
            depth -= 1
        elif c == ":" and depth == 0:
            start = i + 1
    name = head[start:]
    return re.sub(r"<.*>$", "", name)


def read_allow(allow):
    """(pattern, line number, whether it excuses only functions the tests call)"""
    entries = []
    if not os.path.exists(allow):
        return entries
    with open(allow, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            pattern, _, reason = line.partition(" # ")
            if not reason.strip():
                sys.exit("uncalled: %s:%d has no reason (PATTERN # reason)" % (allow, n))
            tests = pattern.startswith("[tests] ")
            entries.append((pattern[len("[tests] "):].strip() if tests else pattern.strip(), n, tests))
    return entries


# A function defined with its body in a header: the name before the parameter list and the body.
HEADER_DEF = re.compile(
    r"^\s*(?:static\s+|inline\s+|constexpr\s+|virtual\s+|explicit\s+|\[\[nodiscard\]\]\s+)*"
    r"[\w:<>,*&\s]+?\b([A-Za-z_]\w*)\s*\([^;{}]*\)\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?"
    r"(?:KH_\w+\([^)]*\)\s*)*\{", re.M)
KEYWORDS = {"if", "for", "while", "switch", "catch", "return", "sizeof", "main"}


def unused_in_headers(root):
    """Header functions whose name appears once in the tracked sources that may call them (at
    their definition), each with whether the tests name it."""
    files = subprocess.run(["git", "-C", root, "ls-files", "*.h", "*.cpp"], check=True,
                           capture_output=True, text=True).stdout.split()
    everywhere, program, texts = {}, {}, {}
    for f in files:
        with open(os.path.join(root, f), errors="replace") as fh:
            texts[f] = fh.read()
        for word in re.findall(r"[A-Za-z_]\w*", texts[f]):
            everywhere[word] = everywhere.get(word, 0) + 1
            if not f.startswith(TESTS):
                program[word] = program.get(word, 0) + 1
    found = []
    for f in files:
        if f.endswith(".h"):
            counts = everywhere if f.startswith(TESTS) else program
            for m in HEADER_DEF.finditer(texts[f]):
                name = m.group(1)
                if counts.get(name) == 1 and name not in KEYWORDS:
                    found.append(("%s (%s:%d)" % (name, f, texts[f].count("\n", 0, m.start(1)) + 1),
                                  everywhere[name] > 1))
    return found


def main():
    parser = argparse.ArgumentParser(description="Lists the functions nothing calls.")
    parser.add_argument("build", nargs="?", default=os.path.join(HERE, "build", "asan"))
    parser.add_argument("--root", default=HERE)
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    allow_file = os.path.join(root, "scripts", "uncalled-allow.txt")
    objs = objects(args.build)
    jobs = os.cpu_count() or 2
    where = {}
    used = {False: set(), True: set()}  # by the tests' objects (True) and the program's
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for obj, defined, refs in pool.map(scan, [os.path.join(args.build, o) for o in objs]):
            obj = os.path.relpath(obj, args.build)
            used[obj.startswith(TESTS)] |= refs
            for name in defined:
                where.setdefault(name, obj)
    names = demangle(sorted(where))
    # The variants of one constructor or destructor (C1/C2, D0/D1/D2) demangle alike: one called is enough.
    called = {names[n] for n in where if n in used[False] or (where[n].startswith(TESTS) and n in used[True])}
    candidates = {n: d for n, d in names.items() if d not in called and n not in ALWAYS}
    by_obj = {}
    for n in candidates:
        by_obj.setdefault(where[n], []).append(n)
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        seen = dict(zip(by_obj, pool.map(inlined, [os.path.join(args.build, o) for o in by_obj])))
    # name -> whether the tests call it
    uncalled = {}
    for n, d in candidates.items():
        if short_name(d) not in seen[where[n]]:
            uncalled[d] = uncalled.get(d, False) or n in used[True]
    found = sorted(uncalled.items()) + unused_in_headers(root)
    allow = read_allow(allow_file)
    hits = {n: 0 for _, n, _ in allow}
    report = []
    for d, tests in found:
        match = [n for p, n, seam in allow if fnmatch.fnmatchcase(d, p) and (tests or not seam)]
        for n in match:
            hits[n] += 1
        if not match:
            report.append((d, tests))
    stale = [n for n, c in hits.items() if c == 0]
    print("uncalled: %d objects, %d functions defined, %d allowed" % (len(objs), len(set(names.values())), len(found) - len(report)))
    for d, tests in report:
        print("  %s: %s" % ("only tests call" if tests else "uncalled", d))
    for n in stale:
        print("  %s:%d matches no uncalled function any more: remove the line" % (os.path.relpath(allow_file, root), n))
    if report:
        print("uncalled: %d functions the program does not call: remove them, or list them in %s with a reason"
              % (len(report), os.path.relpath(allow_file, root)))
    return 1 if report or stale else 0


if __name__ == "__main__":
    sys.exit(main())
