#!/usr/bin/env bash
# Fails when a C++ source of the tree is not as clang-format (the project's .clang-format) writes
# it; clang-format names each file and line. `clang-format -i FILE` mends one. The test suite runs
# it (the test "tree.format").
set -euo pipefail
cd "$(dirname "$0")/.."
if ! git ls-files -z '*.cpp' '*.h' |
    xargs -0 -P "$(nproc)" -n 25 clang-format --dry-run --Werror; then
    echo "not formatted by clang-format: clang-format -i FILE mends a file named above" >&2
    exit 1
fi
