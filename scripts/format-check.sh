#!/usr/bin/env bash
# Fails, naming the files, when a C++ source of the tree is not as clang-format (the project's
# .clang-format) writes it. `clang-format -i FILE` mends one.
set -euo pipefail
cd "$(dirname "$0")/.."
QM_FORMAT=1 ./scripts/deps.sh
unformatted=()
while IFS= read -r file; do
    if ! clang-format --dry-run --Werror "$file" >/dev/null 2>&1; then
        unformatted+=("$file")
    fi
done < <(git ls-files '*.cpp' '*.h')
if [ ${#unformatted[@]} -gt 0 ]; then
    echo "not formatted by clang-format (clang-format -i FILE mends it):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
fi
