"""Runs a GoogleTest command and exits 77 when every test in it was skipped
(GTEST_SKIP), which the binary itself reports as a pass: ctest
(SKIP_RETURN_CODE 77) then shows it as skipped. A failure keeps its status.
  run_gtest.py <command> [arguments...]
The command is the test binary, or a launcher that passes its last
arguments on to it (run-desktop.sh); --gtest_output is added at the end."""

import json
import os
import subprocess
import sys
import tempfile

SKIPPED = 77


def outcome(status, report):
    if status != 0:
        return status
    cases = [case for suite in report.get("testsuites", []) for case in suite.get("testsuite", [])]
    ran = [case for case in cases if case.get("status") == "RUN"]
    skipped = [case for case in ran if case.get("result") == "SKIPPED"]
    if not ran:
        print("no test ran", file=sys.stderr)
        return 1
    if len(skipped) == len(ran):
        return SKIPPED
    if skipped:
        # One ctest entry has one state: name what did not run.
        names = ", ".join(f"{c['classname']}.{c['name']}" for c in skipped)
        print(f"{len(skipped)} of {len(ran)} tests skipped: {names}", file=sys.stderr)
    return 0


def main(command):
    if not command:
        print(__doc__, file=sys.stderr)
        return 2
    with tempfile.TemporaryDirectory(prefix="vantarel-gtest-") as folder:
        path = os.path.join(folder, "report.json")
        status = subprocess.run([*command, f"--gtest_output=json:{path}"]).returncode
        if status < 0:  # ended by a signal: the shell's form of it
            status = 128 - status
        if not os.path.exists(path):
            print("the test binary wrote no report", file=sys.stderr)
            return status or 1
        with open(path) as f:
            return outcome(status, json.load(f))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
