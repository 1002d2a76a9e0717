#!/usr/bin/env bash
# Installs the Debian packages Tombeck builds and runs with, when any is missing.
# Sourced by scripts/run, scripts/test and scripts/bench.
set -euo pipefail

tombeck_packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libepoxy-dev libgl-dev libglm-dev
  libsqlite3-dev libzstd-dev zlib1g-dev libcurl4-openssl-dev libssl-dev ca-certificates
  nlohmann-json3-dev libstb-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
)

tombeck_install_deps() {
  local missing=()
  for p in "${tombeck_packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -eq 0 ]; then return 0; fi
  echo "tombeck: installing ${missing[*]}" >&2
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# TOMBECK_JOBS overrides the job count (several builds sharing one machine).
tombeck_jobs() {
  local n
  n=${TOMBECK_JOBS:-$(nproc 2>/dev/null || echo 2)}
  echo "$n"
}
