#!/usr/bin/env python3
"""scripts/install-deps.sh run twice at once, as the README's two commands are when a user starts
scripts/run.sh while scripts/test.sh installs packages. apt, dpkg and sudo are stand-ins here
that keep their real locks: apt-get refuses with exit 100 when another holds the dpkg frontend
lock (and waits for it with DPkg::Lock::Timeout). The first copy's installation is held open
until the second copy waits for a lock; both must then succeed."""
import os
import re
import subprocess
import sys
import tempfile
import time

SCRIPT = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                      "scripts", "install-deps.sh")
MISSING = ("ccache", "xvfb")

FAKES = {
    "dpkg-query": r'''#!/bin/bash
[ -e "$FAKE/installed/${!#}" ] || [ ! -e "$FAKE/absent/${!#}" ] && printf 'install ok installed'
''',
    # apt-get as it behaves: `update` takes the lists lock, `install` the dpkg frontend lock, each
    # refused at once (exit 100) unless DPkg::Lock::Timeout asks to wait for it.
    "apt-get": r'''#!/bin/bash
wait=-n
for a; do case "$a" in DPkg::Lock::Timeout=*) wait="-w ${a#*=}";; esac; done
op=; for a; do case "$a" in update|install) op=$a; break;; esac; done
echo "$$ $op $*" >>"$FAKE/apt.log"
if [ "$op" = update ]; then
  exec 8>>"$FAKE/lists.lock"; flock $wait 8 || { echo "E: Could not get lock $FAKE/lists.lock" >&2; exit 100; }
  exit 0
fi
exec 8>>"$FAKE/frontend.lock"
flock $wait 8 || { echo "E: Unable to acquire the dpkg frontend lock" >&2; exit 100; }
echo "$$ installing" >>"$FAKE/apt.log"
# The first installation lasts until the test ends it.
if mkdir "$FAKE/first" 2>/dev/null; then
  while [ ! -e "$FAKE/release" ]; do sleep 0.05; done
fi
for a; do [ -e "$FAKE/absent/$a" ] && touch "$FAKE/installed/$a"; done
exit 0
''',
    "sudo": '#!/bin/bash\nexec "$@"\n',
    "locale": '#!/bin/bash\nprintf "C\\nde_DE.utf8\\nru_RU.utf8\\n"\n',
    "id": '#!/bin/bash\necho 1000\n',
}


def waiters(inodes):
    """Processes blocked on a flock of one of the files."""
    with open("/proc/locks") as f:
        return [line for line in f if "->" in line and "FLOCK" in line
                and int(re.search(r"\S+:\S+:(\d+)", line).group(1)) in inodes]


def wait_for(what, condition, procs, limit=120):
    end = time.monotonic() + limit
    while not condition():
        for p in procs:
            if p.poll() is not None and p.returncode != 0:
                out = p.stdout.read()
                sys.exit(f"FAIL: a copy ended with {p.returncode} while waiting for {what}:\n{out}")
        if time.monotonic() > end:
            sys.exit(f"FAIL: no {what} within {limit} s")
        time.sleep(0.05)


def main():
    with tempfile.TemporaryDirectory() as fake:
        bin_dir = os.path.join(fake, "bin")
        for d in (bin_dir, os.path.join(fake, "installed"), os.path.join(fake, "absent")):
            os.makedirs(d)
        for name, text in FAKES.items():
            path = os.path.join(bin_dir, name)
            with open(path, "w") as f:
                f.write(text)
            os.chmod(path, 0o755)
        for p in MISSING:
            open(os.path.join(fake, "absent", p), "w").close()
        locks = [os.path.join(fake, n) for n in ("deps.lock", "frontend.lock", "lists.lock")]
        for path in locks:
            open(path, "w").close()
        inodes = {os.stat(p).st_ino for p in locks}
        env = dict(os.environ, FAKE=fake, KH_DEPS_LOCK=locks[0], PATH=bin_dir + os.pathsep + os.environ["PATH"])
        log = os.path.join(fake, "apt.log")

        def start():
            return subprocess.Popen(["bash", SCRIPT], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                    text=True)

        first = start()
        wait_for("first installation", lambda: os.path.exists(log) and "installing" in open(log).read(), [first])
        second = start()
        try:
            wait_for("second copy waiting for a lock", lambda: waiters(inodes), [first, second])
        finally:
            open(os.path.join(fake, "release"), "w").close()
        outs = [p.communicate(timeout=120)[0] for p in (first, second)]
        for n, (p, out) in enumerate(zip((first, second), outs), 1):
            if p.returncode != 0:
                sys.exit(f"FAIL: copy {n} ended with {p.returncode}:\n{out}")
        installed = sorted(os.listdir(os.path.join(fake, "installed")))
        if installed != sorted(MISSING):
            sys.exit(f"FAIL: installed {installed}, not {sorted(MISSING)}")
        print("ok: both copies succeeded; apt calls:\n" + open(log).read())


if __name__ == "__main__":
    main()
