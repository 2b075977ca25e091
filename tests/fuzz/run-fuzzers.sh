#!/usr/bin/env bash
# Runs every fuzz program of a CALVANE_FUZZ build for SECONDS each, one after another, and
# prints per target the runs, exec/s, coverage and findings.
#   tests/fuzz/run-fuzzers.sh BUILD_DIR SECONDS [TARGET...]
# New inputs go to BUILD_DIR/fuzz-corpus/<target> (the committed seeds are only read);
# findings (crash-*, timeout-*, oom-*, leak-*) to BUILD_DIR/fuzz-findings/<target>.
# CALVANE_FUZZ_RUNS=N also stops each target after N runs, whichever comes first.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$1
seconds=$2
shift 2
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for program in "$build"/bin/fuzz_*; do
        [ -x "$program" ] && targets+=("${program##*/fuzz_}")
    done
fi

# The bundled examples are seeds as well (the replay test reads them too).
extra_seeds() {
    case "$1" in
    bin) echo "$root/examples/bins" ;;
    definition | scrambled) echo "$root/examples/definitions" ;;
    esac
}

# The readers that take paths write their scratch files here: memory, when there is some.
scratch=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm

status=0
summary=()
for t in "${targets[@]}"; do
    program="$build/bin/fuzz_$t"
    if [ ! -x "$program" ]; then
        echo "no fuzz program $program" >&2
        exit 2
    fi
    corpus="$build/fuzz-corpus/$t"
    findings="$build/fuzz-findings/$t"
    log="$build/fuzz-logs/$t.log"
    mkdir -p "$corpus" "$findings" "$(dirname "$log")"
    echo "== fuzz_$t for ${seconds}s (log: $log)"
    # Findings of earlier runs stay in the folder; only this run's are reported.
    earlier=$(ls "$findings")
    # shellcheck disable=SC2046
    TMPDIR="$scratch" "$program" -max_total_time="$seconds" -rss_limit_mb=512 -timeout=2 \
        -print_final_stats=1 -artifact_prefix="$findings/" ${CALVANE_FUZZ_RUNS:+-runs=$CALVANE_FUZZ_RUNS} \
        "$corpus" "$root/tests/fuzz/corpus/$t" $(extra_seeds "$t") >"$log" 2>&1
    code=$?
    runs=$(grep -Eo '^stat::number_of_executed_units: *[0-9]+' "$log" | grep -Eo '[0-9]+$' | tail -n 1)
    speed=$(grep -Eo '^stat::average_exec_per_sec: *[0-9]+' "$log" | grep -Eo '[0-9]+$' | tail -n 1)
    cov=$(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -n 1)
    found=$(ls "$findings" 2>/dev/null | grep -vxF -f <(printf '%s\n' "$earlier") | tr '\n' ' ')
    line="$t: runs ${runs:-?}, exec/s ${speed:-?}, ${cov:-cov: ?}, findings: ${found:-none}"
    if [ "$code" -ne 0 ] || [ -n "$found" ]; then
        status=1
        line="$line (exit $code; see $log)"
    fi
    echo "$line"
    summary+=("$line")
done
echo
echo "== summary"
printf '%s\n' "${summary[@]}"
exit $status
