# Helpers the end-to-end scripts share for reading a trace (JSON lines). Source it.

fail() { echo "FAIL: $*"; exit 1; }

# time_of PATTERN FILE: the "t" of the first line holding PATTERN (fixed string).
time_of() { grep -F "$1" "$2" | head -1 | sed -E 's/^\{"t":([0-9.e+-]+),.*/\1/'; }

# in_order FILE PATTERN...: each pattern stands on a line after the previous one's.
in_order() {
    local file="$1" line=0 pattern found
    shift
    for pattern in "$@"; do
        found=$(tail -n +$((line + 1)) "$file" | grep -nF "$pattern" | head -1 | cut -d: -f1)
        [ -n "$found" ] || fail "$(basename "$file"): missing (in this order) $pattern"
        line=$((line + found))
    done
}
