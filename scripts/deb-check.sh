#!/usr/bin/env bash
# The Debian package on a machine that has never built anything: scripts/package.sh makes the .deb here,
# then a brand-new Debian 12 root (scripts/fresh-root-check.sh) installs it with apt, as a player would,
# and an ordinary user plays 3 headless levels from a folder of no importance with the installed game.
# Needs root for the fresh root (it asks sudo).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/package.sh"
deb=$(ls "${EMBERFROST_PACKAGE_BUILD_DIR:-$root/build-package}"/emberfrost_*.deb)
name=$(basename "$deb")
# In the root, as the user "player": apt installs the package and what it depends on, then a login shell
# (a player's terminal: its PATH has /usr/games, where Debian keeps games) plays from /tmp.
"$root/scripts/fresh-root-check.sh" --with "$deb" "
  start=\$(date +%s)
  sudo env DEBIAN_FRONTEND=noninteractive sh -c 'apt-get update -qq && apt install -y -q ./$name' >apt.log 2>&1 ||
    { tail -n 30 apt.log; exit 1; }
  echo \"deb-check: apt installed $name and its dependencies (\$(grep -c '^Setting up' apt.log) packages) in \$((\$(date +%s) - start)) s\"
  dpkg-query -W -f='deb-check: \${Package} \${Version}, \${Installed-Size} KB installed\\n' emberfrost
  bash -lc 'cd /tmp && echo \"deb-check: \$(command -v emberfrost)\" && emberfrost --version &&
    emberfrost --headless --autoplay --levels 3 --log-level warn'"
