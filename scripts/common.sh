# Shared by the scripts beside this file, which source it.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${KELMOR_JOBS:-$(nproc)}

# install_packages [extra...]: installs what is missing of packages.txt and the extra packages.
install_packages() {
  local package missing=() sudo=()
  for package in $(grep -v '^#' "$root/scripts/packages.txt") "$@"; do
    [[ $(dpkg-query -W -f '${db:Status-Status}' "$package" 2>/dev/null) == installed* ]] ||
      missing+=("$package")
  done
  ((${#missing[@]})) || return 0

  echo "Installing ${missing[*]}"
  ((EUID == 0)) || sudo=(sudo)
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
}

# build <preset> [target...]: configures and builds. Warnings are errors when CI is set.
build() {
  local preset=$1 strict=OFF
  shift
  [[ -z ${CI:-} ]] || strict=ON
  (
    cd "$root"
    cmake --preset "$preset" -DKELMOR_WARNINGS_AS_ERRORS=$strict >/dev/null
    cmake --build --preset "$preset" --parallel "$jobs" ${1:+--target "$@"}
  )
}
