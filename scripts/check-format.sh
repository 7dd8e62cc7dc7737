#!/usr/bin/env bash
# Checks that the C++ lines changed since BASE follow .clang-format; lines
# nobody touched are left alone. BASE defaults to the first parent of HEAD: the
# last commit itself, or on a merge everything the merged branch brought in.
# On a branch, `scripts/check-format.sh main` checks all of its work.
# Usage: scripts/check-format.sh [BASE]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

install_missing_packages clang-format git

base="${1:-HEAD^1}"
if ! git rev-parse --verify --quiet "$base^{commit}" >/dev/null; then
    echo "check-format: no commit $base to compare with (first commit or shallow clone): nothing checked"
    exit 0
fi

# git-clang-format of Debian 12 exits 0 even when it would change something,
# so the verdict comes from its output: a diff means misformatted lines.
out=$(GIT_PAGER=cat git clang-format --diff --extensions h,cpp "$base" HEAD)
if grep -q '^diff --git' <<<"$out"; then
    echo "check-format: lines changed since $base do not follow .clang-format; clang-format would change them:"
    echo "$out"
    echo "Fix with: git clang-format $base"
    exit 1
fi
echo "check-format: lines changed since $(git rev-parse --short "$base") follow .clang-format"
