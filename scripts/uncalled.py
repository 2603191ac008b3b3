#!/usr/bin/env python3
"""Lists the functions nothing calls, programs and tests together, from a finished build's objects.

A function counts as called when any object of the build (libraries, programs, tests, benchmarks,
fuzz targets) refers to its symbol: a call, an address taken, a vtable slot, a moc table. Calls the
compiler inlined leave no reference, so a function whose name appears as an inlined call in its
own object's line tables counts as called too (the build keeps -gline-tables-only). Only functions
with an out-of-line, non-inline definition are seen that way: an unused inline function in a
header is never emitted, so a second pass reads the headers and names each function defined there
whose name stands nowhere else in the tracked sources; a static one is the compiler's
-Wunused-function.

Exits 1 with the list when a function is neither called nor in scripts/uncalled-allow.txt, or when
a line of that file matches nothing any more.

Usage: scripts/uncalled.py [BUILD_DIR]   (default build/asan, built)
"""

import concurrent.futures
import fnmatch
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ALLOW = os.path.join(ROOT, "scripts", "uncalled-allow.txt")
# Entry points the toolchain calls, not the program.
ALWAYS = {"main", "LLVMFuzzerTestOneInput", "LLVMFuzzerInitialize"}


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
    out = subprocess.run(["ninja", "-C", build, "-t", "targets", "all"], capture_output=True, text=True, check=True).stdout
    objs = sorted({line.split(":", 1)[0] for line in out.splitlines() if line.split(":", 1)[0].endswith(".o")})
    missing = [o for o in objs if not os.path.exists(os.path.join(build, o))]
    if missing:
        sys.exit("uncalled: %d objects not built (first %s): build %s first" % (len(missing), missing[0], build))
    return [os.path.join(build, o) for o in objs]


def scan(obj):
    """The object's strong global functions (name -> address) and every symbol its relocations name."""
    out = subprocess.run([READELF, "-W", "-s", "-r", obj], capture_output=True, text=True, check=True).stdout
    defined, used = {}, set()
    counts = True
    for line in out.splitlines():
        f = line.split()
        if line.startswith("Relocation section "):
            # Debug info, unwind tables and the fuzzer's coverage tables name every function.
            counts = not re.search(r"debug|eh_frame|sancov", f[2])
        elif len(f) >= 8 and f[0].endswith(":") and f[3] == "FUNC":
            if f[4] == "GLOBAL" and f[6] != "UND":
                defined[f[7]] = f[1]
        elif counts and len(f) >= 5 and f[2].startswith("R_"):
            used.add(f[4].split("@")[0])
    return obj, defined, used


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


def read_allow():
    entries = []
    if not os.path.exists(ALLOW):
        return entries
    with open(ALLOW, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            pattern, _, reason = line.partition(" # ")
            if not reason.strip():
                sys.exit("uncalled: %s:%d has no reason (PATTERN # reason)" % (ALLOW, n))
            entries.append((pattern.strip(), n))
    return entries


# A function defined with its body in a header: the name before the parameter list and the body.
HEADER_DEF = re.compile(
    r"^\s*(?:static\s+|inline\s+|constexpr\s+|virtual\s+|explicit\s+|\[\[nodiscard\]\]\s+)*"
    r"[\w:<>,*&\s]+?\b([A-Za-z_]\w*)\s*\([^;{}]*\)\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?"
    r"(?:KH_\w+\([^)]*\)\s*)*\{", re.M)
KEYWORDS = {"if", "for", "while", "switch", "catch", "return", "sizeof", "main"}


def unused_in_headers():
    """Header functions whose name appears once in all the tracked sources: at their definition."""
    files = subprocess.run(["git", "-C", ROOT, "ls-files", "*.h", "*.cpp"], check=True,
                           capture_output=True, text=True).stdout.split()
    counts, texts = {}, {}
    for f in files:
        with open(os.path.join(ROOT, f), errors="replace") as fh:
            texts[f] = fh.read()
        for word in re.findall(r"[A-Za-z_]\w*", texts[f]):
            counts[word] = counts.get(word, 0) + 1
    found = []
    for f in files:
        if f.endswith(".h"):
            for m in HEADER_DEF.finditer(texts[f]):
                if counts.get(m.group(1)) == 1 and m.group(1) not in KEYWORDS:
                    found.append("%s (%s:%d)" % (m.group(1), f, texts[f].count("\n", 0, m.start(1)) + 1))
    return found


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "asan")
    objs = objects(build)
    jobs = os.cpu_count() or 2
    where, used = {}, set()
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        for obj, defined, refs in pool.map(scan, objs):
            used |= refs
            for name, addr in defined.items():
                where.setdefault(name, (obj, addr))
    names = demangle(sorted(where))
    # The variants of one constructor or destructor (C1/C2, D0/D1/D2) demangle alike: one called is enough.
    called = {names[n] for n in where if n in used}
    candidates = {n: d for n, d in names.items() if d not in called and n not in ALWAYS}
    by_obj = {}
    for n in candidates:
        by_obj.setdefault(where[n][0], []).append(n)
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        seen = dict(zip(by_obj, pool.map(inlined, by_obj)))
    uncalled = sorted({d for n, d in candidates.items() if short_name(d) not in seen[where[n][0]]})
    uncalled += unused_in_headers()
    allow = read_allow()
    hits = {n: 0 for _, n in allow}
    report = []
    for d in uncalled:
        match = [n for p, n in allow if fnmatch.fnmatchcase(d, p)]
        for n in match:
            hits[n] += 1
        if not match:
            report.append(d)
    stale = [n for n, c in hits.items() if c == 0]
    print("uncalled: %d objects, %d functions defined, %d allowed" % (len(objs), len(set(names.values())), len(uncalled) - len(report)))
    for d in report:
        print("  uncalled: %s" % d)
    for n in stale:
        print("  %s:%d matches no uncalled function any more: remove the line" % (os.path.relpath(ALLOW, ROOT), n))
    if report:
        print("uncalled: %d functions nothing calls: remove them, or list them in %s with a reason"
              % (len(report), os.path.relpath(ALLOW, ROOT)))
    return 1 if report or stale else 0


if __name__ == "__main__":
    sys.exit(main())
