# shellcheck shell=bash
# What the desktop test runners share (sourced, not run; they set `here` to
# this folder). Exit status 77 is skipped for ctest.

# Skips the run where the program was built without its test socket.
skip_without_test_hooks() {
  if [ -n "${VANTAREL_NO_TEST_HOOKS:-}" ]; then
    echo "SKIPPED: the program was built without its test socket (configure with -DVANTAREL_TEST_HOOKS=ON)"
    exit 77
  fi
}

# Skips the run where one of the programs named is not installed.
skip_without() {
  local missing=() tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || missing+=("$tool")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "SKIPPED: needs ${missing[*]} (scripts/install-deps.sh installs them)"
    exit 77
  fi
}

# Runs the test names given through run_case.py on a private session bus and
# exits with its status. The bus has no service folders: nothing installed
# here (a desktop portal) starts that a test did not start. It runs in a
# process group of its own, ended afterwards: what the tests or the bus
# started (a desktop, the accessibility bus) ends with it and does not keep
# the test's output open.
run_cases_in_private_session() {
  local status=0 session
  cd "${here:?}" || exit 1
  setsid dbus-run-session --config-file="$here/private-session.conf" -- \
    /usr/bin/python3 run_case.py "$@" &
  session=$!
  wait "$session" || status=$?
  kill -TERM -- "-$session" 2>/dev/null || true
  exit "$status"
}
