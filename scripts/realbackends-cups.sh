#!/usr/bin/env bash
# A CUPS print server for the spooler tests: a cupsd of its own (private
# configuration, spool and state under one directory) with two queues that
# print to /dev/null, listening on one address only.  Source it and call
#
#   cups_install                        the Debian packages cups, cups-client
#   cups_up <netns-or-empty> <addr> <port>
#                                       start it (inside the network
#                                       namespace when one is named)
#   cups_down                           stop it and remove its directory
#
# or run it: bash scripts/realbackends-cups.sh up "" 127.0.0.1 8631.
# KBK_CUPS_ROOT names the directory (default /tmp/kbk-cups); one cupsd per
# directory.  The queues are LASER and PLOTTER.  Job numbers start at
# KBK_CUPS_FIRST_JOB, by default 65530, so a run soon meets numbers beyond
# 16 bits.
# Anyone may do anything: there is no authentication, and the name a
# request gives is its owner.  Never point it at an address others reach.

cups_root() { printf '%s' "${KBK_CUPS_ROOT:-/tmp/kbk-cups}"; }

cups_install() {
  local need=""
  for p in cups cups-client; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need="$need $p"
  done
  [ -z "$need" ] && return 0
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -q $need
}

cups_up() {
  local ns=$1 addr=$2 port=$3 root
  root=$(cups_root)
  if [ -z "$addr" ] || [ -z "$port" ]; then
    echo "cups_up: usage: cups_up <netns-or-empty> <addr> <port>" >&2
    return 2
  fi
  command -v cupsd >/dev/null 2>&1 || { echo "cups_up: cupsd is not installed (cups_install)" >&2; return 1; }
  if [ -f "$root/cupsd.pid" ] && kill -0 "$(cat "$root/cupsd.pid")" 2>/dev/null; then
    echo "cups_up: a cupsd of $root runs already" >&2
    return 1
  fi
  rm -rf "$root"
  mkdir -p "$root/etc/ppd" "$root/spool/tmp" "$root/cache" "$root/state" "$root/log"
  chmod 755 "$root" "$root/etc" "$root/log"
  chown root:lp "$root/spool" "$root/spool/tmp" "$root/cache"
  chmod 710 "$root/spool"
  chmod 1770 "$root/spool/tmp"
  chmod 770 "$root/cache"

  cat >"$root/etc/cups-files.conf" <<EOF
ServerRoot $root/etc
RequestRoot $root/spool
TempDir $root/spool/tmp
CacheDir $root/cache
StateDir $root/state
ErrorLog $root/log/error_log
AccessLog $root/log/access_log
PageLog $root/log/page_log
FileDevice Yes
User lp
Group lp
SystemGroup root
Printcap $root/etc/printcap
EOF
  cat >"$root/etc/cupsd.conf" <<EOF
Listen $addr:$port
ServerName $addr
ServerAlias *
LogLevel warn
MaxLogSize 0
Browsing No
BrowseLocalProtocols none
DefaultAuthType None
DefaultEncryption Never
WebInterface No
HostNameLookups Off
PreserveJobHistory No
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
    Allow all
  </Limit>
</Policy>
EOF
  cat >"$root/etc/printers.conf" <<EOF
<Printer LASER>
Info Laser, second floor
DeviceURI file:///dev/null
State Idle
Accepting Yes
Shared Yes
</Printer>
<Printer PLOTTER>
Info Plotter
DeviceURI file:///dev/null
State Idle
Accepting Yes
Shared Yes
</Printer>
EOF
  printf 'NextJobId %s\n' "${KBK_CUPS_FIRST_JOB:-65530}" >"$root/cache/job.cache"
  chown root:lp "$root/etc/cupsd.conf" "$root/etc/cups-files.conf" "$root/etc/printers.conf" "$root/cache/job.cache"
  chmod 640 "$root/etc/cupsd.conf" "$root/etc/cups-files.conf" "$root/etc/printers.conf" "$root/cache/job.cache"

  local run=()
  [ -n "$ns" ] && run=(ip netns exec "$ns")
  # In the foreground of a background job, so that its process id is known
  # (ip netns exec runs it in its own place).
  "${run[@]}" cupsd -f -c "$root/etc/cupsd.conf" -s "$root/etc/cups-files.conf" \
    </dev/null >>"$root/log/cupsd.out" 2>&1 &
  echo $! >"$root/cupsd.pid"
  local i
  for i in $(seq 1 50); do
    if "${run[@]}" lpstat -h "$addr:$port" -p LASER >/dev/null 2>&1; then return 0; fi
    if ! kill -0 "$(cat "$root/cupsd.pid")" 2>/dev/null; then
      echo "cups_up: cupsd did not start; see $root/log/error_log" >&2
      return 1
    fi
    sleep 0.1
  done
  echo "cups_up: cupsd does not answer on $addr:$port; see $root/log/error_log" >&2
  return 1
}

cups_down() {
  local root pid i
  root=$(cups_root)
  if [ -f "$root/cupsd.pid" ]; then
    pid=$(cat "$root/cupsd.pid")
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
      kill "$pid"
      for i in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      kill -0 "$pid" 2>/dev/null && kill -9 "$pid"
    fi
  fi
  rm -rf "$root"
  return 0
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  case "${1:-}" in
    install) cups_install ;;
    up) shift; cups_up "$@" ;;
    down) cups_down ;;
    *) echo "usage: $0 install | up <netns-or-empty> <addr> <port> | down" >&2; exit 2 ;;
  esac
fi
