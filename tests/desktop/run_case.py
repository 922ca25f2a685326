"""Runs unittest names (module, module.Class or module.Class.test) as
`python3 -m unittest -v` does, but exits 77 when every test was skipped, so
ctest (SKIP_RETURN_CODE 77) shows a test that could not run here as skipped
instead of passed:  run_case.py <name>..."""

import sys
import unittest

SKIPPED = 77


def outcome(result):
    """The exit status for a finished run."""
    if not result.wasSuccessful():
        return 1
    # A skip in setUpClass is counted as one skip with no test run.
    if result.skipped and len(result.skipped) >= result.testsRun:
        return SKIPPED
    if result.testsRun == 0:
        print("no test ran", file=sys.stderr)
        return 1
    if result.skipped:
        # One ctest entry has one state: name what did not run.
        print(f"{len(result.skipped)} of {result.testsRun} tests skipped", file=sys.stderr)
    return 0


def main(names):
    if not names:
        print(__doc__, file=sys.stderr)
        return 2
    suite = unittest.defaultTestLoader.loadTestsFromNames(names)
    return outcome(unittest.TextTestRunner(verbosity=2).run(suite))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
