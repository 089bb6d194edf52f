# Sourced by the script checks: "$work", a scratch folder removed on the way
# out, and "fail", which says what went wrong and ends the check with status 1.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
