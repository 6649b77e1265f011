#!/bin/sh
# Installs the Debian packages KELDAR/2 needs to build and test, when they
# are missing.  Does nothing when everything is already there.
#   scripts/install-deps.sh          what make run and make test need
#   scripts/install-deps.sh --fuzz   and clang with libFuzzer (make fuzz)
set -eu

packages="cmake g++ make pkg-config libncurses-dev libsqlite3-dev libgtest-dev
          libcrypt-dev libbenchmark-dev libarchive-dev tmux python3
          libcups2-dev samba-dev"
if [ "${1:-}" = "--fuzz" ]; then
  # clang's -fsanitize=fuzzer links the runtime of libclang-rt-14-dev.
  packages="$packages clang libclang-rt-14-dev libfuzzer-14-dev"
fi

need=""
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

for pkg in $packages; do
  have_pkg "$pkg" || need="$need $pkg"
done

[ -z "$need" ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
  echo "KELDAR/2 needs these Debian packages:$need" >&2
  echo "This machine has no apt-get; install their equivalents and run again." >&2
  exit 1
fi

if [ "$(id -u)" -eq 0 ]; then
  sudo=""
elif command -v sudo >/dev/null 2>&1; then
  sudo="sudo"
else
  echo "KELDAR/2 needs these Debian packages:$need" >&2
  echo "Run as root:  apt-get install$need" >&2
  exit 1
fi

echo "Installing:$need"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=600 update -q || true
# shellcheck disable=SC2086
if ! $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -q $need; then
  echo "Could not install:$need" >&2
  echo "Install them by hand (apt-get install$need) and run again." >&2
  exit 1
fi
