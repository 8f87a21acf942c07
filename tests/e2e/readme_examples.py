#!/usr/bin/env python3
"""Runs every example the README marks with <!-- runs as written --> as a newcomer would.

    readme_examples.py README.md BIN_DIR SOURCE_DIR

The examples run one after another in one scratch folder that stands for the repository's
folder: build-run/bin there is BIN_DIR (the programs the tests built), tests/ the repository's
tests, /tmp/ a folder of its own, and build-run/bin is on PATH as after installing. The
transfer programs run without a terminal (RZN_HEADLESS, the keys of the marker's "keys:", or
Return to every question) and the ledger is a file of the scratch folder.

A block whose lines start with "$ " is a transcript: each command's output (standard output
and error together, the scratch folder's paths as the README writes them) must be the lines
that follow it. Any other block is a script: each line must end with exit code 0, or with the
one its comment names ("(exit code 3)"); a line ending in "&" runs in the background until the
block ends. Every build-run/bin/PROGRAM an example calls must be among what tools/run-fieldprg
builds, so that the README's set-up command builds everything the README then uses.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

MARK = re.compile(r"<!-- runs as written(?:; keys: (?P<keys>[^>]*?))? -->")


def blocks(readme):
    lines = open(readme, encoding="utf-8").read().split("\n")
    i = 0
    while i < len(lines):
        m = MARK.match(lines[i].strip())
        if m and i + 1 < len(lines) and lines[i + 1].startswith("```"):
            j = i + 2
            while not lines[j].startswith("```"):
                j += 1
            yield i + 2, (m.group("keys") or "").strip(), lines[i + 2:j]
            i = j
        i += 1


def commands_of(body):
    """Transcript: [(command, expected lines)]; script: [(command, None)]."""
    if any(l.startswith("$ ") for l in body):
        out = []
        for l in body:
            if l.startswith("$ "):
                out.append((l[2:], []))
            elif out:
                out[-1][1].append(l)
        return out
    return [(l, None) for l in body if l.strip() and not l.lstrip().startswith("#")]


def expected_code(command):
    m = re.search(r"#.*\(exit code (\d+)\)", command)
    return int(m.group(1)) if m else 0


def main():
    readme, bin_dir, source = sys.argv[1:4]
    failures = []
    scratch = tempfile.mkdtemp(prefix="rzn-readme-")
    tmp = os.path.join(scratch, "tmp")
    os.makedirs(os.path.join(scratch, "build-run"))
    os.makedirs(tmp)
    os.symlink(os.path.abspath(bin_dir), os.path.join(scratch, "build-run", "bin"))
    os.symlink(os.path.join(source, "tests"), os.path.join(scratch, "tests"))

    built = set()
    with open(os.path.join(source, "tools", "run-fieldprg")) as f:
        for line in f:
            if "--target" in line:
                built.update(line.split("--target", 1)[1].split())

    def shown(text):
        return text.replace(tmp + "/", "/tmp/").replace(scratch + "/", "")

    try:
        for line_no, keys, body in blocks(readme):
            env = dict(os.environ)
            env.update({"PATH": os.path.join(scratch, "build-run", "bin") + ":" + env.get("PATH", ""),
                        "RZN_HEADLESS": "1", "RZN_KEYS": keys,
                        "RZN_LEDGER": os.path.join(scratch, "ledger.sqlite"),
                        "XDG_STATE_HOME": os.path.join(scratch, "state"), "LC_ALL": "C.UTF-8"})
            env.pop("RZN_SERIAL", None)
            background = []
            for command, want in commands_of(body):
                for program in re.findall(r"build-run/bin/([A-Za-z0-9_]+)", command):
                    if program not in built:
                        failures.append(f"README line {line_no}: build-run/bin/{program} is not built by tools/run-fieldprg")
                run = command.replace("/tmp/", tmp + "/")
                bare = re.sub(r"\s+#.*$", "", run).rstrip()  # without its comment
                if bare.endswith("&"):
                    background.append(subprocess.Popen(["bash", "-c", bare[:-1]], cwd=scratch, env=env,
                                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
                    # A person types the next line a moment later: the simulator is listening by then.
                    for _ in range(100):
                        sockets = re.findall(r"--socket (\S+)", run)
                        if all(os.path.exists(s) for s in sockets):
                            break
                        time.sleep(0.02)
                    continue
                r = subprocess.run(["bash", "-c", run], cwd=scratch, env=env, stdout=subprocess.PIPE,
                                   stderr=subprocess.STDOUT, timeout=150)
                out = shown(r.stdout.decode("utf-8", "replace"))
                if want is None:
                    if r.returncode != expected_code(command):
                        failures.append(f"README line {line_no}: `{command}` ended with exit code {r.returncode}, "
                                        f"not {expected_code(command)}:\n{out}")
                else:
                    got = [l.rstrip() for l in out.rstrip("\n").split("\n")] if out else []
                    if got != [l.rstrip() for l in want]:
                        failures.append(f"README line {line_no}: `{command}` shows\n" + "\n".join(got) +
                                        "\n  where the README shows\n" + "\n".join(want))
            for p in background:
                p.terminate()
                try:
                    p.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    p.kill()
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    for f in failures:
        print("FAIL: " + f)
    if not failures:
        print("PASS")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
