#!/usr/bin/env bash
# Install what is missing, build, and run a demonstration.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh

install_missing_packages
build_project
