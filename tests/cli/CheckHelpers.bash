# Sourced by the command-line test scripts: a work folder removed on exit and a
# check that counts failures instead of stopping at the first.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
check() { # description, expected, actual
    if [ "$2" != "$3" ]; then
        echo "FAIL: $1: expected [$2], got [$3]"
        failures=$((failures + 1))
    fi
}
