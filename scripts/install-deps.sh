#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Emberfrost needs.
# Idempotent: when everything is present it only checks and returns. Extra package names given as
# arguments are installed too (scripts/fuzz.sh asks for clang and its fuzzer runtime this way).
# The package manager's own output goes to a log file; this prints one line per step, and the log's
# end when a step fails. EMBERFROST_DEPS_LOG sets the log's path.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-mixer-dev
  libgl-dev libopengl-dev libegl-dev libgl1-mesa-dri
  librecast-dev libbullet-dev
  libimgui-dev libstb-dev
  nlohmann-json3-dev libsqlite3-dev sqlite3
  libspdlog-dev libfmt-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libglm-dev
  xvfb xauth fonts-noto-core
)
PACKAGES+=("$@")

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#PACKAGES[@]} packages present"
  exit 0
fi

# Root installs directly; anyone else needs sudo. Without it there is nothing this script can do but say
# what to run.
SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps: ${#missing[@]} Debian packages are missing and sudo is not installed." >&2
    echo "install-deps: as root, run:  apt-get install --no-install-recommends ${missing[*]}" >&2
    echo "install-deps: (or install sudo and add yourself to the sudo group), then run this command again." >&2
    exit 1
  fi
  SUDO=(sudo)
fi

log=${EMBERFROST_DEPS_LOG:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/emberfrost/install-deps.log}
mkdir -p "$(dirname "$log")"
: >"$log"

# Runs one step with its output in the log; on failure prints the log's end and stops.
step() {
  local what=$1
  shift
  echo "install-deps: $what (details: $log)"
  echo "### $what: $*" >>"$log"
  if ! "$@" >>"$log" 2>&1; then
    echo "install-deps: FAILED: $what. The last lines of $log:" >&2
    tail -n 40 "$log" | sed 's/^/  | /' >&2
    exit 1
  fi
}

start=$(date +%s)
# sudo resets the environment, so the non-interactive front end is passed through env.
apt=("${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
[ ${#SUDO[@]} -gt 0 ] && echo "install-deps: asking sudo for the package manager"
step "updating the package lists" "${apt[@]}" update
step "installing ${#missing[@]} packages: ${missing[*]}" \
  "${apt[@]}" install -y --no-install-recommends -o Dpkg::Use-Pty=0 "${missing[@]}"
echo "install-deps: done in $(( $(date +%s) - start )) s"
