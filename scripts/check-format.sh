#!/usr/bin/env bash
# Checks every C++ source the repository tracks against .clang-format (clang-format --dry-run -Werror) and
# names the files that drift from it. Files listed in PENDING are named as well but do not fail the check:
# they are formatted in their own branches' next change.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib.sh

need_packages "${FORMAT_PACKAGES[@]}"

PENDING=(tests/test_stringlist.cpp tests/test_textfile.cpp)

drifting=()
pending=()
while IFS= read -r file; do
    clang-format-14 --dry-run -Werror "$file" >/dev/null 2>&1 && continue
    if printf '%s\n' "${PENDING[@]}" | grep -qxF "$file"; then
        pending+=("$file")
    else
        drifting+=("$file")
    fi
done < <(git ls-files '*.cpp' '*.h')

for file in "${pending[@]}"; do
    echo "not formatted yet: $file" >&2
done
if [ ${#drifting[@]} -gt 0 ]; then
    for file in "${drifting[@]}"; do
        echo "not formatted: $file (clang-format-14 -i $file)" >&2
    done
    exit 1
fi
if [ ${#pending[@]} -gt 0 ]; then
    echo "format: every C++ source but the ${#pending[@]} named follows .clang-format"
else
    echo "format: every C++ source follows .clang-format"
fi
