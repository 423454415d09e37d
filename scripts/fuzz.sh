#!/usr/bin/env bash
# Fuzzes one file reader under the sanitizers: scripts/fuzz.sh READER [SECONDS] [libFuzzer option...]
source "$(dirname "$0")/common.sh"

cases=$root/tests/fuzz/cases
if [[ -z ${1:-} || ! -d $cases/$1 ]]; then
  echo "Usage: $0 READER [SECONDS], where READER is one of:" $(ls "$cases") >&2
  exit 2
fi
export KELMOR_READER=$1
seconds=${2:-600}
shift $(($# < 2 ? 1 : 2))

install_packages clang libclang-rt-dev llvm
build fuzz fuzz_reader

# The corpus stays here for the next run, and an input that did harm is left beside it.
work=$root/build-fuzz/runs/$KELMOR_READER
mkdir -p "$work/corpus"
cd "$work"
exec "$root/build-fuzz/tests/fuzz_reader" -max_total_time="$seconds" -max_len=2048 -timeout=20 \
  -artifact_prefix="$work/" -print_final_stats=1 "$@" corpus "$cases/$KELMOR_READER"
