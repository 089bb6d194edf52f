# Sourced by the tools that take no options, each with its own function
# "usage": --help or -h prints it and exits 0; any other argument is refused
# with it and exit status 2.
takes_no_options() {
  [ $# -gt 0 ] || return 0
  case "$1" in
    -h|--help) usage; exit 0 ;;
    *) echo "$(basename "$0"): unknown argument $1" >&2; usage >&2; exit 2 ;;
  esac
}
