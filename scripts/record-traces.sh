#!/usr/bin/env bash
# Re-records the golden traces of tests/traces/ (every one, or the NAMEs given: NAME.script)
# with this tree's build, then shows what changed. A re-record is reviewed like code: commit it
# only when every changed line is a change you meant.
# QM_DIFF_LINES=N shows at most N lines of the diff (default 400); the whole of it is
# `git diff tests/traces`.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
traces="$root/tests/traces"
filter='*'
if [ $# -gt 0 ]; then
    filter=""
    for name in "$@"; do
        name="${name%.script}"
        name="${name%.trace}"
        name="$(basename "$name")"
        if [ ! -f "$traces/$name.script" ]; then
            echo "record-traces.sh: there is no $traces/$name.script" >&2
            exit 2
        fi
        filter="$filter${filter:+:}Traces/TraceTest.EventLogIsTheTrace/$name"
    done
fi
"$root/scripts/build.sh"
build="${QM_BUILD_DIR:-$root/build}"
QM_RECORD_TRACES=1 "$build/tests/traces_tests" --gtest_filter="$filter" --gtest_brief=1
git -C "$root" status --short -- tests/traces
git -C "$root" --no-pager diff --stat -- tests/traces
git -C "$root" --no-pager diff -U3 -- tests/traces | head -n "${QM_DIFF_LINES:-400}"
