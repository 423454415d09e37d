#!/usr/bin/env bash
# Builds Kelmor and runs its tests: scripts/test.sh [preset [ctest arguments]]
source "$(dirname "$0")/common.sh"

preset=${1:-release}
install_packages
build "$preset"
cd "$root"
ctest --preset "$preset" --parallel "$jobs" --no-tests=error "${@:2}"
