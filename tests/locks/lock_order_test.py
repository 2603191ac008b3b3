#!/usr/bin/env python3
"""Compiles each case of lock_order_cases.cpp alone, syntax only, with the flags the build gives
the annotated libraries (clang's lock analysis, its findings errors). The good orders must
compile; every other case must be refused with the analysis' message named in the table."""
import concurrent.futures
import json
import os
import shlex
import subprocess
import sys

# case -> the message the analysis must give (None: the case must compile).
CASES = {
    "GOOD_ORDERS": None,
    "BAR_LOCK_BEFORE_SAVE_LOCK": "mutex 'm_saveLock' must be acquired before 'm_barLock'",
    "BAR_LOCK_BEFORE_HISTORY_LOCK": "mutex 'm_historyLock' must be acquired before 'm_barLock'",
    "BARS_WITHOUT_BAR_LOCK": "reading variable 'm_bars' requires holding mutex",
    "HISTORY_LIST_WITHOUT_HISTORY_LOCK": "reading variable 'm_histories' requires holding mutex",
    "POOL_LOCK_BEFORE_PASS_LOCK": "mutex 'm_passLock' must be acquired before 'm_lock'",
    "QUEUE_AFTER_UNLOCK": "reading variable 'm_queue' requires holding mutex",
    "FD_LOCK_BEFORE_SEND_LOCK": "mutex 'm_sendLock' must be acquired before 'm_fdLock'",
    "SYMBOL_LOCK_BEFORE_LIST_LOCK": "mutex 'm_lock' must be acquired before 'm_lock'",
    "SYMBOL_WRITE_UNDER_SHARED_LOCK": "writing variable 'm_name' requires holding mutex",
    "INBOX_WITHOUT_LOCK": "reading variable 'm_inbox' requires holding mutex",
    "ACTION_SETTINGS_WITHOUT_LOCK": "reading variable 'm_settings' requires holding mutex",
    "NEXT_REARM_WITHOUT_LOCK": "writing variable 'm_nextRearm' requires holding mutex",
    "MKS6_ANCHORS_WITHOUT_LOCK": "writing variable 'm_anchors' requires holding mutex",
    "SERIES_TIMES_WITHOUT_BUFFER_LOCK": "reading variable 'm_times' requires holding mutex 'series.m_bufferLock'",
    "BAR_COUNT_WITHOUT_BUFFER_LOCK": "calling function 'SetBarCount' requires holding mutex 'm_bufferLock'",
    "PAINT_WITHOUT_BUFFER_LOCK": "calling function 'Paint' requires holding mutex 'object.m_bufferLock'",
    "BUILD_LOCK_UNDER_BUFFER_LOCK": "mutex 'm_buildLock' must be acquired before 'm_bufferLock'",
    "REGISTRY_WRITE_LOCK_UNDER_STORE_LOCK": "mutex 'm_writeLock' must be acquired before 'm_lock'",
    "REGISTRY_KEYS_WITHOUT_LOCK": "reading variable 'm_keys' requires holding mutex 'store.m_lock'",
    "TICKER_WRITE_UNDER_SHARED_LOCK": "writing variable 'm_last' requires holding mutex 'ticker.m_fieldsLock' exclusively",
    "TICKER_INDEX_WITHOUT_SUBSCRIPTION_LOCK": "reading variable 'm_tickersById' requires holding mutex",
    "FOOTPRINT_BAR_WITHOUT_ITS_LOCK": "calling function 'GetBarAt' requires holding mutex 'footprint.m_lock'",
    "SYNTHETIC_ENTRIES_WITHOUT_HISTORY_LOCK": "reading variable 'm_entries' requires holding mutex 'synthetics.m_bank.m_historyLock'",
}
# A file of an annotated library whose include paths reach every header of the cases (the
# indicator kinds see the chart model, the histories, the symbols and Qt's painting).
REFERENCE = "indicators/systems/mks6.cpp"


def base_command(build_dir, cases_file):
    with open(os.path.join(build_dir, "compile_commands.json")) as f:
        entries = json.load(f)
    entry = next((e for e in entries if e["file"].endswith(REFERENCE)), None)
    if entry is None:
        sys.exit(f"{REFERENCE} is not in the compile commands of {build_dir}")
    args = entry.get("arguments") or shlex.split(entry["command"])
    if os.path.basename(args[0]) == "ccache":
        args = args[1:]
    out, skip = [], False
    for a in args:
        if skip:
            skip = False
        elif a in ("-o", "-MF", "-MT"):
            skip = True
        elif a in ("-c", "-MD") or a == entry["file"]:
            pass
        else:
            out.append(a)
    if "-Wthread-safety" not in out:
        sys.exit(f"{REFERENCE} is built without the lock analysis")
    return entry["directory"], out + ["-fsyntax-only", "-ferror-limit=0", cases_file]


def run(directory, command, case):
    r = subprocess.run(command + [f"-DKH_CASE_{case}"], cwd=directory, capture_output=True, text=True)
    return case, r.returncode, r.stderr


def main():
    build_dir, cases_file = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    directory, command = base_command(build_dir, cases_file)
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for case, rc, err in pool.map(lambda c: run(directory, command, c), CASES):
            want = CASES[case]
            if want is None:
                ok = rc == 0
                why = "" if ok else "does not compile:\n" + err
            else:
                errors = [l for l in err.splitlines() if "error:" in l]
                ok = rc != 0 and len(errors) > 0 and all("thread-safety" in l for l in errors) and any(
                    want in l for l in errors)
                why = "" if ok else f"is not refused with \"{want}\" alone:\n" + (err or "(compiled)")
            print(f"{'ok  ' if ok else 'FAIL'} {case}")
            if not ok:
                failed.append(case)
                print(why)
    if failed:
        sys.exit(f"{len(failed)} case(s) failed: {', '.join(failed)}")


if __name__ == "__main__":
    main()
