#!/usr/bin/env bash
# Builds and runs the benchmarks: scripts/benchmark.sh [--benchmark_filter=REGEX]
source "$(dirname "$0")/common.sh"

install_packages
build release kelmor_benchmarks
exec "$root/build/benchmarks/kelmor_benchmarks" "$@"
