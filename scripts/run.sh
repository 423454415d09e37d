#!/usr/bin/env bash
# Builds Kelmor and starts it in the current directory: scripts/run.sh [arguments]
source "$(dirname "$0")/common.sh"

launcher=()
if [[ -z ${DISPLAY:-} ]]; then
  if [[ " $* " != *" -silentmode "* ]]; then
    echo "Kelmor's window needs a display, and DISPLAY is not set." >&2
    echo "To mesh without one, add -silentmode." >&2
    exit 1
  fi
  launcher=(xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24")
fi

install_packages >&2
build release kelmor >&2
export ZAVUVODER=${ZAVUVODER:-$root}
exec "${launcher[@]}" "$root/build/kelmor" "$@"
