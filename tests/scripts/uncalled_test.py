#!/usr/bin/env python3
"""scripts/uncalled.py on a small fixture compiled with the test build's own code-generation
flags (AddressSanitizer among them): it must name every function nothing in the program calls,
also one whose frame holds its own address, a recursion, one only the tests call and unused
inline ones of a header, and none that is called or allowed.

Usage: uncalled_test.py BUILD_DIR   (a configured test build: its compile_commands.json)"""
import json
import os
import shlex
import subprocess
import sys
import tempfile

CHECKOUT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GATE = os.path.join(CHECKOUT, "scripts", "uncalled.py")

SOURCES = {
    "lib/kit.h": """#pragma once
int Called(int n);
int Planted(int n);
int OnlyTestsCall(int n);
int SelfAddressed(int n);
int Recursive(int n);
int Allowed(int n);
void Fill(int* values, int n);
inline int UnusedInHeader(int n) { return n + 1; }
inline int ReadByTestsInHeader(int n) { return n + 2; }
""",
    "lib/kit.cpp": """#include "lib/kit.h"
int Called(int n) { return n * 3; }
int Planted(int n) { return n * 5; }
int OnlyTestsCall(int n) { return n * 7; }
// Its locals' address leaves it: AddressSanitizer gives it a frame that names the function.
int SelfAddressed(int n)
{
    int values[16];
    Fill(values, n);
    return values[n & 15];
}
int Recursive(int n) { return n <= 1 ? 1 : n * Recursive(n - 1) + Recursive(n - 2); }
int Allowed(int n) { return n * 11; }
""",
    "lib/fill.cpp": """#include "lib/kit.h"
void Fill(int* values, int n)
{
    for (int i = 0; i < 16; ++i)
        values[i] = n + i;
}
""",
    "app/main.cpp": """#include "lib/kit.h"
int main(int argc, char**) { return Called(argc); }
""",
    "tests/support.cpp": """int HelperUsed(int n) { return n - 1; }
int HelperUnused(int n) { return n - 2; }
""",
    "tests/kit_test.cpp": """#include "lib/kit.h"
int HelperUsed(int n);
int main(int argc, char**) { return OnlyTestsCall(argc) + HelperUsed(argc) + ReadByTestsInHeader(argc); }
""",
}
OBJECTS = {"lib/kit.o": "lib/kit.cpp", "lib/fill.o": "lib/fill.cpp", "app/main.o": "app/main.cpp",
           "tests/support.o": "tests/support.cpp", "tests/kit_test.o": "tests/kit_test.cpp"}
# What the gate must name, and how: "uncalled" (nothing calls it) or "only tests call".
NAMED = {
    "HelperUnused(int)": "uncalled",
    "OnlyTestsCall(int)": "only tests call",
    "Planted(int)": "uncalled",
    "Recursive(int)": "uncalled",
    "SelfAddressed(int)": "uncalled",
    "UnusedInHeader (lib/kit.h:9)": "uncalled",
    "ReadByTestsInHeader (lib/kit.h:10)": "only tests call",
}


def build_flags(build_dir):
    """The compiler and the code-generation flags of a library of the program in the test build."""
    with open(os.path.join(build_dir, "compile_commands.json")) as f:
        entries = json.load(f)
    entry = next((e for e in entries if "/core/" in e["file"] and "/tests/" not in e["file"]), None)
    if entry is None:
        sys.exit(f"no library of the program in the compile commands of {build_dir}")
    args = entry.get("arguments") or shlex.split(entry["command"])
    if os.path.basename(args[0]) == "ccache":
        args = args[1:]
    flags = [a for a in args[1:] if a.startswith(("-O", "-g", "-f", "-std=", "-m")) and not a.startswith("-MF")]
    return args[0], flags


def run_gate(build, root, allow):
    """The gate's exit code, what it named (name -> how) and its output."""
    with open(os.path.join(root, "scripts", "uncalled-allow.txt"), "w") as f:
        f.write(allow)
    r = subprocess.run([sys.executable, GATE, build, "--root", root], capture_output=True, text=True)
    named = {}
    for line in r.stdout.splitlines():
        how, sep, name = line.strip().partition(": ")
        if line.startswith("  ") and sep and how in ("uncalled", "only tests call"):
            named[name] = how
    return r.returncode, named, r.stdout + r.stderr


def main():
    compiler, flags = build_flags(os.path.abspath(sys.argv[1]))
    failed = []
    with tempfile.TemporaryDirectory() as root:
        for path, text in SOURCES.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        build = os.path.join(root, "build")
        os.makedirs(os.path.join(root, "scripts"))
        os.makedirs(build)
        with open(os.path.join(build, "build.ninja"), "w") as f:
            f.write("rule cxx\n  command = %s %s -I%s -c $in -o $out\n"
                    % (compiler, " ".join(shlex.quote(a) for a in flags), root))
            for obj, src in OBJECTS.items():
                f.write("build %s: cxx %s\n" % (obj, os.path.join(root, src)))
        subprocess.run(["ninja", "-C", build, "-j", "2"], check=True, capture_output=True)
        subprocess.run(["git", "-C", root, "init", "-q"], check=True)
        subprocess.run(["git", "-C", root, "add", "."], check=True)

        # The fixture shows the fault: the function's own code names it.
        relocs = subprocess.run(["readelf", "-W", "-r", os.path.join(build, "lib/kit.o")], capture_output=True,
                                text=True, check=True).stdout
        section = relocs.split("'.rela.text._Z13SelfAddressedi'", 1)
        if len(section) < 2 or "_Z13SelfAddressedi" not in section[1].split("Relocation section", 1)[0]:
            failed.append("the fixture's SelfAddressed does not name itself: the build's flags changed")

        code, named, out = run_gate(build, root, "Allowed(int) # the fixture's exception\n"
                                                 "Gone(int) # names nothing any more\n")
        if code != 1 or named != NAMED:
            failed.append("the gate named %s (exit %d), not %s:\n%s" % (named, code, NAMED, out))
        if "scripts/uncalled-allow.txt:2 matches no uncalled function" not in out:
            failed.append("the stale allowed line is not named:\n" + out)

        # Allowed lines excuse what they name; one for the tests' seams ([tests]) excuses no
        # function nothing calls at all.
        allow = "".join("%s%s # planted\n" % ("[tests] " if how != "uncalled" or name == "Planted(int)" else "", name)
                        for name, how in NAMED.items())
        code, named, out = run_gate(build, root, "Allowed(int) # the fixture's exception\n" + allow)
        if code != 1 or named != {"Planted(int)": "uncalled"}:
            failed.append("with every finding allowed, Planted(int) for the tests alone, the gate named %s "
                          "(exit %d):\n%s" % (named, code, out))
    for why in failed:
        print("FAIL:", why)
    if failed:
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
