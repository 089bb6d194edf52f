# Sourced by the checks of the figure tools: a scratch folder "$work" removed on exit,
# fail, and the usage checks that every such tool passes.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# expect_help TOOL USAGE_PATTERN: --help exits 0 and prints its usage (kept in
# "$work/help"), whose first line matches the pattern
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
