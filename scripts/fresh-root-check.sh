#!/usr/bin/env bash
# Runs the README's set-up in a brand-new Debian 12 (minbase) root, the way a newcomer's machine starts,
# so that a package missing from scripts/install-deps.sh fails here instead of on their machine.
#   scripts/fresh-root-check.sh                 # ./scripts/play.sh as an ordinary user with sudo
#   scripts/fresh-root-check.sh 'COMMAND'       # another command, run from the project's root
#   scripts/fresh-root-check.sh --with FILE 'COMMAND'  # FILE copied into the project's root first
#                                               # (scripts/deb-check.sh brings the .deb in this way)
# What it does: copies the committed HEAD (git archive: nothing uncommitted; a copy of the tree without
# its build folders where the project is not a git checkout) into a copy of a cached
# debootstrap base, adds a user "player" with password-less sudo, and runs the command as that user with
# an empty environment. Without a display, play.sh installs the packages, builds the game and plays a
# short headless demo, so a pass means: installed, configured, built and ran.
# Needs root (debootstrap, chroot, mounts); it asks sudo when not root.
# Settings: EMBERFROST_FRESH_BASE (the cached base, default /var/tmp/fresh-debian12, made on first use),
# EMBERFROST_FRESH_APT_CACHE (downloaded .deb files kept between runs, default
# /var/cache/emberfrost-ci/apt-archives; the packages are still installed from scratch every time),
# EMBERFROST_FRESH_TIMEOUT (seconds, default 2400), EMBERFROST_FRESH_KEEP=1 (leave the root for a look).
set -euo pipefail
project=$(cd "$(dirname "$0")/.." && pwd)
with=()
while [ "${1:-}" = --with ]; do
  [ -f "${2:-}" ] || { echo "fresh-root: --with needs an existing file, got '${2:-}'" >&2; exit 2; }
  with+=("$(cd "$(dirname "$2")" && pwd)/$(basename "$2")")
  shift 2
done
cmd=${1:-./scripts/play.sh}

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    again=()
    for f in "${with[@]}"; do again+=(--with "$f"); done
    exec sudo --preserve-env=EMBERFROST_FRESH_BASE,EMBERFROST_FRESH_APT_CACHE,EMBERFROST_FRESH_TIMEOUT,EMBERFROST_FRESH_KEEP \
      "$0" "${again[@]}" "$@"
  fi
  echo "fresh-root: needs root (debootstrap, chroot and mounts) and sudo is not installed; run it as root" >&2
  exit 1
fi

base=${EMBERFROST_FRESH_BASE:-/var/tmp/fresh-debian12}
apt_cache=${EMBERFROST_FRESH_APT_CACHE:-/var/cache/emberfrost-ci/apt-archives}
limit=${EMBERFROST_FRESH_TIMEOUT:-2400}
work=$(mktemp -d /var/tmp/emberfrost-fresh.XXXXXX)
root=$work/root
log=$work/run.log
mounted=()

cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" 2>/dev/null || true
  done
  for m in "${mounted[@]}"; do
    if mountpoint -q "$m"; then echo "fresh-root: $m is still mounted; left $work in place" >&2; return; fi
  done
  if [ "${EMBERFROST_FRESH_KEEP:-0}" = 1 ]; then echo "fresh-root: kept $work"; return; fi
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT

t0=$(date +%s)
if ! command -v debootstrap >/dev/null 2>&1; then
  echo "fresh-root: installing debootstrap"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >"$work/debootstrap-install.log" 2>&1 ||
    { cat "$work/debootstrap-install.log" >&2; exit 1; }
fi
if [ ! -x "$base/bin/bash" ]; then
  # The machine's own Debian mirror (deb822 or one-line sources), else debootstrap's default.
  mirror=$( { sed -n 's/^URIs: //p' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true
              sed -n 's/^deb \(\[[^]]*\] \)\{0,1\}\(http[^ ]*\) .*/\2/p' /etc/apt/sources.list 2>/dev/null || true; } | head -n1)
  echo "fresh-root: making the Debian 12 base in $base (once; a few minutes)"
  rm -rf "$base.tmp"
  if ! debootstrap --variant=minbase bookworm "$base.tmp" ${mirror:+"$mirror"} >"$work/debootstrap.log" 2>&1; then
    echo "fresh-root: debootstrap failed; its last lines:" >&2
    tail -n 30 "$work/debootstrap.log" >&2
    exit 1
  fi
  mv "$base.tmp" "$base"
fi

echo "fresh-root: copying the base and the project ($project)"
mkdir -p "$root"
cp -a "$base/." "$root/"
home=/home/player
chroot "$root" /bin/sh -c 'useradd -m -s /bin/bash player' >/dev/null
mkdir -p "$root$home/emberfrost"
if git -C "$project" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git -C "$project" archive HEAD | tar -x -C "$root$home/emberfrost"
else
  tar -C "$project" --exclude='./build*' --exclude='./.git' -cf - . | tar -x -C "$root$home/emberfrost"
fi
for f in "${with[@]}"; do cp "$f" "$root$home/emberfrost/"; done
chroot "$root" chown -R player:player "$home"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
echo "127.0.1.1 $(hostname)" >>"$root/etc/hosts"

mkdir -p "$apt_cache/partial"
mount -t proc proc "$root/proc"; mounted+=("$root/proc")
mount -t sysfs sys "$root/sys"; mounted+=("$root/sys")
mount --bind /dev "$root/dev"; mounted+=("$root/dev")
mount --bind /dev/pts "$root/dev/pts"; mounted+=("$root/dev/pts")
mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"; mounted+=("$root/dev/shm")
mount --bind "$apt_cache" "$root/var/cache/apt/archives"; mounted+=("$root/var/cache/apt/archives")
# Keep the downloaded packages for the next run (Debian's default deletes them after installing).
rm -f "$root/etc/apt/apt.conf.d/docker-clean"
echo 'Binary::apt::APT::Keep-Downloaded-Packages "true";' >"$root/etc/apt/apt.conf.d/10keep-debs"

if ! DEBIAN_FRONTEND=noninteractive chroot "$root" /bin/sh -c \
    'apt-get update -qq && apt-get install -y -qq sudo && echo "player ALL=(ALL) NOPASSWD:ALL" >/etc/sudoers.d/player' \
    >"$work/sudo.log" 2>&1; then
  echo "fresh-root: could not install sudo in the new root:" >&2
  tail -n 20 "$work/sudo.log" >&2
  exit 1
fi
# A fresh machine starts without the package lists that installing sudo fetched.
rm -rf "$root/var/lib/apt/lists/"*

t1=$(date +%s)
echo "fresh-root: running '$cmd' as the ordinary user player (base ready after $((t1 - t0)) s)"
set +e
timeout "$limit" chroot --userspec=player:player "$root" /usr/bin/env -i HOME="$home" USER=player \
  PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin TERM=dumb LANG=C.UTF-8 \
  bash -c "cd $home/emberfrost && $cmd" </dev/null >"$log" 2>&1
rc=$?
set -e
t2=$(date +%s)
if [ $rc -ne 0 ]; then
  echo "fresh-root: FAILED (exit $rc after $((t2 - t1)) s). Its output:" >&2
  tail -n 60 "$log" | sed 's/^/  | /' >&2
  exit $rc
fi
sed 's/^/  | /' "$log"
echo "fresh-root: passed in $((t2 - t1)) s (set-up of the root $((t1 - t0)) s)"
