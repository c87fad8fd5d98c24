#!/usr/bin/env bash
# Installs the Debian packages Emberfrost needs, and only the missing ones.
#   scripts/install-deps.sh                # what building and playing need (scripts/play.sh)
#   scripts/install-deps.sh --test         # that, and what the tests, benchmarks and window checks need
#   scripts/install-deps.sh --list [--test]  # print the package names, install nothing
#   scripts/install-deps.sh [--test] PKG...  # extra packages too (scripts/fuzz.sh asks for clang this way)
# Idempotent: when everything is present it only checks and returns. The package manager's own output
# goes to a log file; this prints one line per step, and the log's end when a step fails. The names of
# the packages it installed are added to a list (for uninstalling: see the README). EMBERFROST_DEPS_LOG
# sets the log's path.
set -euo pipefail

usage() {
  sed -n '2,10s/^# \{0,1\}//p' "$0"
}

PLAY_PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-mixer-dev
  libgl-dev libopengl-dev libegl-dev libgl1-mesa-dri
  librecast-dev libbullet-dev
  libimgui-dev libstb-dev
  nlohmann-json3-dev libsqlite3-dev
  libspdlog-dev libfmt-dev libcli11-dev
  libglm-dev libmimalloc-dev
  fonts-noto-core
)
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  sqlite3 xvfb xauth
  clang-format
  desktop-file-utils appstream
)

tests=0 list=0 extra=()
while [ $# -gt 0 ]; do
  case $1 in
    -h|--help) usage; exit 0 ;;
    --test) tests=1 ;;
    --list) list=1 ;;
    --) shift; extra+=("$@"); break ;;
    -*) echo "install-deps: unknown option '$1' (see --help)" >&2; exit 2 ;;
    *) extra+=("$1") ;;
  esac
  shift
done
PACKAGES=("${PLAY_PACKAGES[@]}")
[ $tests = 1 ] && PACKAGES+=("${TEST_PACKAGES[@]}")
PACKAGES+=("${extra[@]}")
if [ $list = 1 ]; then
  printf '%s\n' "${PACKAGES[@]}"
  exit 0
fi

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

state=${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/emberfrost
log=${EMBERFROST_DEPS_LOG:-$state/install-deps.log}
mkdir -p "$(dirname "$log")" "$state"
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
# What this script added, so that it can be taken away again without touching what was there before.
printf '%s\n' "${missing[@]}" >>"$state/installed-packages"
echo "install-deps: done in $(( $(date +%s) - start )) s (the names are kept in $state/installed-packages)"
