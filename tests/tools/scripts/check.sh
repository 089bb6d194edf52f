# Sourced by the script checks: "$work", a scratch folder removed on the way
# out, and "fail", which says what went wrong and ends the check with status 1;
# for the figure tools, the checks of their usage.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# expect_help TOOL USAGE_PATTERN: --help exits 0 and prints the tool's usage (kept in
# "$work/help"), a line of which begins with the pattern
expect_help() {
  "$1" --help >"$work/help" 2>"$work/err"
  local status=$?
  [ $status -eq 0 ] || fail "--help exits $status"
  grep -q "^$2" "$work/help" || fail "--help shows no usage: $(cat "$work/help")"
}

# expect_refused WHAT COMMAND...: the command exits 2 and shows the usage on standard error
expect_refused() {
  local what="$1"
  shift
  "$@" >/dev/null 2>"$work/err"
  local status=$?
  [ $status -eq 2 ] || fail "$what exits $status"
  grep -q '^usage: ' "$work/err" || fail "$what shows no usage on standard error"
}
