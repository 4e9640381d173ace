#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
# Runs apt-get directly as root, through sudo otherwise; without either it
# names what is missing and stops.
set -eu

required=(cmake make g++ pkg-config libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev libcups2-dev
          libhowardhinnant-date-dev tzdata libical-dev
          libcurl4-openssl-dev libxml2-dev radicale xandikos python3-icalendar python3-vobject)
optional=(tmux clang libclang-rt-14-dev liblmdb-dev cups cups-client mandoc)

missing() {
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || printf '%s\n' "$p"
  done
}

need=$(missing "${required[@]}")
want=$(missing "${optional[@]}")
[ -z "$need$want" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  apt=(apt-get)
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  apt=(sudo apt-get)
else
  if [ -n "$need" ]; then
    echo "bootstrap: missing packages: $need" >&2
    echo "bootstrap: install them with apt-get (as root) and run again." >&2
    exit 1
  fi
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
"${apt[@]}" update -qq >/dev/null 2>&1 || true
if [ -n "$need" ]; then
  # shellcheck disable=SC2086
  "${apt[@]}" install -y -qq --no-install-recommends $need
fi
if [ -n "$want" ]; then
  for p in $want; do
    "${apt[@]}" install -y -qq --no-install-recommends "$p" >/dev/null 2>&1 \
      || echo "bootstrap: optional package $p not installed" >&2
  done
fi
