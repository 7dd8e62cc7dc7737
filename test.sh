#!/usr/bin/env bash
# Install what is missing, build, and run every test.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh

install_missing_packages
ensure_test_locale
build_project -DKELSIT_BUILD_TESTS=ON
ctest --test-dir build --output-on-failure -j "$(nproc)"
