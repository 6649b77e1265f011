#!/bin/bash
# Test servers for the real-server backend: a classic primary domain
# controller (tdbsam) and an Active Directory domain controller, each in a
# network namespace of its own, and a client namespace that reaches both
# over veth pairs.  Nothing listens outside these namespaces.
#
#   scripts/realbackends.sh install   the server packages (Debian)
#   scripts/realbackends.sh up        start both servers (root)
#   scripts/realbackends.sh down      stop them and remove the namespaces
#   scripts/realbackends.sh env       print the settings the tests read
#
# Namespaces and addresses:
#   kbk-srv  10.77.1.1   classic PDC \\PDC1, domain KBKNT4, account root
#   kbk-dc   10.77.2.1   AD DC \\KDC1, domain KBKAD (realm KBKAD.TEST), account Administrator
#   kbk-cli  10.77.1.2 and 10.77.2.2
#
# The administrator password of both servers is $KBK_ADMIN_PASSWORD; when
# it is not set, `up` makes a random one.  Either way it is written only to
# $STATE/credentials (mode 0600), which the tests and the console read.
# Everything else lives under $STATE too: KBK_STATE_DIR, else
# /run/kbk-realbackends.
set -euo pipefail

STATE=${KBK_STATE_DIR:-/run/kbk-realbackends}
HERE=$(cd "$(dirname "$0")" && pwd)
NT4_IP=10.77.1.1
DC_IP=10.77.2.1
CLI_NT4_IP=10.77.1.2
CLI_DC_IP=10.77.2.2

PACKAGES="samba samba-ad-dc samba-ad-provision winbind python3-samba smbclient krb5-user
          ldb-tools tdb-tools iproute2 util-linux cups cups-client"

log() { echo "realbackends: $*" >&2; }

need_root() {
  if [ "$(id -u)" -ne 0 ]; then
    log "$1 needs root (network namespaces and the servers' ports)"
    exit 2
  fi
}

do_install() {
  local need="" p
  for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need="$need $p"
  done
  [ -z "$need" ] && return 0
  need_root install
  log "installing:$need"
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=600 update -q || true
  # shellcheck disable=SC2086
  apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends $need
}

# ---- namespaces -------------------------------------------------------------------
make_namespaces() {
  local ns
  for ns in kbk-srv kbk-dc kbk-cli; do
    ip netns add "$ns"
    ip -n "$ns" link set lo up
  done
  ip link add kbk-srv0 netns kbk-srv type veth peer name kbk-cli1 netns kbk-cli
  ip link add kbk-dc0 netns kbk-dc type veth peer name kbk-cli2 netns kbk-cli
  ip -n kbk-srv addr add $NT4_IP/24 dev kbk-srv0
  ip -n kbk-cli addr add $CLI_NT4_IP/24 dev kbk-cli1
  ip -n kbk-dc addr add $DC_IP/24 dev kbk-dc0
  ip -n kbk-cli addr add $CLI_DC_IP/24 dev kbk-cli2
  ip -n kbk-srv link set kbk-srv0 up
  ip -n kbk-cli link set kbk-cli1 up
  ip -n kbk-dc link set kbk-dc0 up
  ip -n kbk-cli link set kbk-cli2 up
}

# Runs a command inside a namespace with private files bound over the
# host's ones: "in_ns NS 'SRC:DST SRC:DST' command..."
in_ns() {
  local ns=$1 binds=$2
  shift 2
  ip netns exec "$ns" unshare -m --propagation private /bin/bash -c '
    set -e
    for b in $1; do mount --bind "${b%%:*}" "${b#*:}"; done
    shift
    exec "$@"' in_ns "$binds" "$@"
}

# ---- the classic PDC ---------------------------------------------------------------
# Unix accounts of the PDC live in its own passwd and group files, bound
# over /etc/passwd and /etc/group inside its mount namespace.  The scripts
# rewrite them in place (a bind-mounted file cannot be replaced by rename).
write_nt4_scripts() {
  local d=$STATE/nt4 bin=$STATE/nt4/bin
  mkdir -p "$bin"
  echo 3000 >"$d/etc/next-id"
  echo "KBK_IDS=$d/etc/next-id" >"$bin/common"
  cat >>"$bin/common" <<'EOF'
# Rewrites a bind-mounted account file in place without the lines of NAME.
drop_line() { local f=$1 name=$2 t; t=$(mktemp); grep -v "^$name:" "$f" >"$t" || true; cat "$t" >"$f"; rm -f "$t"; }
# Unix IDs are never given twice: the server keeps an ID's old SID in its
# cache for a while, so a reused one would belong to the deleted account.
next_id() { local f=$KBK_IDS n; n=$(cat "$f" 2>/dev/null || echo 3000); echo $((n + 1)) >"$f"; echo "$n"; }
upper() { printf '%s' "$1" | tr '[:lower:]' '[:upper:]'; }
EOF
  # Unix user names are kept upper case: the server checks membership
  # with the name as the client sent it.
  cat >"$bin/adduser" <<'EOF'
#!/bin/bash
. "$(dirname "$0")/common"
n=$(upper "$1"); getent passwd "$n" >/dev/null && exit 0
id=$(next_id)
echo "$n:x:$id:100::/nonexistent:/usr/sbin/nologin" >>/etc/passwd
EOF
  cat >"$bin/deluser" <<'EOF'
#!/bin/bash
. "$(dirname "$0")/common"
n=$(upper "$1"); drop_line /etc/passwd "$n"
t=$(mktemp); sed -E "s/([:,])$n(,|$)/\1\2/; s/,,/,/; s/,$//" /etc/group >"$t"; cat "$t" >/etc/group; rm -f "$t"
EOF
  cat >"$bin/addgroup" <<'EOF'
#!/bin/bash
. "$(dirname "$0")/common"
n=$(upper "$1"); getent group "$n" >/dev/null || echo "$n:x:$(next_id):" >>/etc/group
getent group "$n" | cut -d: -f3
EOF
  cat >"$bin/delgroup" <<'EOF'
#!/bin/bash
. "$(dirname "$0")/common"
drop_line /etc/group "$(upper "$1")"
EOF
  cat >"$bin/addmember" <<'EOF'
#!/bin/bash
. "$(dirname "$0")/common"
g=$(upper "$1"); u=$(upper "$2")
t=$(mktemp)
awk -F: -v OFS=: -v g="$g" -v u="$u" '$1==g { n=split($4,m,","); for(i=1;i<=n;i++) if(m[i]==u) {print; next}
  $4 = ($4=="" ? u : $4 "," u) } {print}' /etc/group >"$t"
cat "$t" >/etc/group; rm -f "$t"
EOF
  cat >"$bin/delmember" <<'EOF'
#!/bin/bash
. "$(dirname "$0")/common"
g=$(upper "$1"); u=$(upper "$2")
t=$(mktemp)
awk -F: -v OFS=: -v g="$g" -v u="$u" '$1==g { n=split($4,m,","); s=""; for(i=1;i<=n;i++) if(m[i]!=u) s=(s=="" ? m[i] : s "," m[i]); $4=s } {print}' /etc/group >"$t"
cat "$t" >/etc/group; rm -f "$t"
EOF
  cat >"$bin/setprimary" <<'EOF'
#!/bin/bash
exit 0
EOF
  chmod 755 "$bin"/*
}

# Shares added through the NET calls: one file per share, included by
# smb.conf through shares.conf.  Arguments: config name path comment max.
write_share_scripts() {
  local d=$1 bin=$1/bin
  mkdir -p "$bin" "$d/shares.d"
  : >"$d/shares.conf"
  cat >"$bin/addshare" <<EOF
#!/bin/bash
set -e
name=\$(printf '%s' "\$2" | tr '[:upper:]' '[:lower:]')
case "\$name" in *[!a-z0-9_\$-]*|'') exit 1;; esac
# A line break in a path or remark would add lines to the configuration.
case "\$3\$4" in *[[:cntrl:]]*) exit 1;; esac
path=\$3
case "\$path" in [A-Za-z]:*) path=\${path:2};; esac
path=\$(printf '%s' "\$path" | tr '\\\\' /)
[ -d "\$path" ] || exit 2
printf '[%s]\n  path = %s\n  comment = %s\n  read only = no\n' "\$2" "\$path" "\$4" >"$d/shares.d/\$name.conf"
cat "$d"/shares.d/*.conf >"$d/shares.conf" 2>/dev/null || : >"$d/shares.conf"
EOF
  cat >"$bin/delshare" <<EOF
#!/bin/bash
name=\$(printf '%s' "\$2" | tr '[:upper:]' '[:lower:]')
case "\$name" in *[!a-z0-9_\$-]*|'') exit 1;; esac
rm -f "$d/shares.d/\$name.conf"
cat "$d"/shares.d/*.conf >"$d/shares.conf" 2>/dev/null || : >"$d/shares.conf"
EOF
  chmod 755 "$bin"/addshare "$bin"/delshare
}

start_nt4() {
  local d=$STATE/nt4
  mkdir -p "$d"/{private,lock,state,cache,pid,log,ncalrpc,run,shares.d,etc,data/public}
  chmod 1777 "$d/data/public"
  : >"$d/shares.conf"
  grep -E '^(root|daemon|bin|sys|nobody):' /etc/passwd >"$d/etc/passwd"
  grep -E '^(root|daemon|bin|sys|users|nogroup):' /etc/group >"$d/etc/group"
  # root is the administrator: its groups map to Domain Admins and to the
  # built-in Administrators.
  echo "KBKADMINS:x:2512:root" >>"$d/etc/group"
  echo "KBKBUILTIN:x:2544:root" >>"$d/etc/group"
  echo "KBKUSERS:x:2513:" >>"$d/etc/group"
  write_nt4_scripts
  write_share_scripts "$d"
  local bin=$d/bin
  cat >"$d/smb.conf" <<EOF
[global]
  workgroup = KBKNT4
  netbios name = PDC1
  server role = classic primary domain controller
  domain logons = yes
  security = user
  passdb backend = tdbsam:$d/private/passdb.tdb
  interfaces = $NT4_IP/24
  bind interfaces only = yes
  disable netbios = yes
  smb ports = 445
  private dir = $d/private
  lock directory = $d/lock
  state directory = $d/state
  cache directory = $d/cache
  pid directory = $d/pid
  ncalrpc dir = $d/ncalrpc
  log file = $d/log/log.%m
  log level = 1
  load printers = no
  printing = bsd
  printcap name = /dev/null
  disable spoolss = yes
  add user script = $bin/adduser %u
  add machine script = $bin/adduser %u
  delete user script = $bin/deluser %u
  add group script = $bin/addgroup %g
  delete group script = $bin/delgroup %g
  add user to group script = $bin/addmember %g %u
  delete user from group script = $bin/delmember %g %u
  set primary group script = $bin/setprimary %g %u
  add share command = $bin/addshare
  change share command = $bin/addshare
  delete share command = $bin/delshare
  min domain uid = 0
  include = $d/shares.conf

[public]
  path = $d/data/public
  comment = Test files
  read only = no
EOF
  local binds="$d/etc/passwd:/etc/passwd $d/etc/group:/etc/group $d/run:/run/samba $d/log:/var/log/samba"
  mkdir -p /run/samba /var/log/samba
  local conf=$d/smb.conf
  in_ns kbk-srv "$binds" /bin/bash -c "
    set -e
    net -s $conf groupmap add ntgroup='Domain Admins' unixgroup=KBKADMINS rid=512 type=domain >/dev/null
    net -s $conf groupmap add ntgroup='Domain Users' unixgroup=KBKUSERS rid=513 type=domain >/dev/null
    net -s $conf groupmap add sid=S-1-5-32-544 unixgroup=KBKBUILTIN type=builtin >/dev/null
    printf '%s\n%s\n' \"\$KBK_PW\" \"\$KBK_PW\" | smbpasswd -c $conf -s -a root >/dev/null
    pdbedit -s $conf -P 'minimum password age' -C 0 >/dev/null
    smbd -D -s $conf
  "
}

# ---- the AD DC ----------------------------------------------------------------------
start_dc() {
  local d=$STATE/ad
  mkdir -p "$d"/{run,log,etc}
  : >"$d/empty.conf"
  write_share_scripts "$d"
  echo "nameserver $DC_IP" >"$d/resolv.conf"
  local binds="$d/run:/run/samba $d/log:/var/log/samba $d/resolv.conf:/etc/resolv.conf"
  mkdir -p /run/samba /var/log/samba
  in_ns kbk-dc "$binds" /bin/bash -c "
    set -e
    samba-tool domain provision -s $d/empty.conf --targetdir=$d/t --realm=KBKAD.TEST --domain=KBKAD \
      --server-role=dc --dns-backend=SAMBA_INTERNAL --host-name=KDC1 --host-ip=$DC_IP \
      --adminpass=\"\$KBK_PW\" --use-rfc2307 \
      --option='interfaces=$DC_IP/24' --option='bind interfaces only=yes' --option='disable netbios=yes' \
      --option='dns forwarder=$DC_IP' --option='log file=$d/log/log.%m' \
      --option='load printers=no' --option='printcap name=/dev/null' --option='disable spoolss=yes' \
      --option='add share command=$d/bin/addshare' --option='change share command=$d/bin/addshare' \
      --option='delete share command=$d/bin/delshare' >$d/log/provision.log 2>&1
    conf=$d/t/etc/smb.conf
    mkdir -p $d/t/share
    chmod 1777 $d/t/share
    echo 'include = $d/shares.conf' >>\$conf
    printf '\n[public]\n  path = $d/t/share\n  comment = Test files\n  read only = no\n' >>\$conf
    samba-tool domain passwordsettings set -s \$conf --complexity=off --history-length=0 \
      --min-pwd-age=0 --max-pwd-age=0 --min-pwd-length=0 >/dev/null
    samba -s \$conf
  "
}

# Waits until an SMB logon as the administrator works from the client.
wait_logon() {
  local ip=$1 user=$2 domain=$3 i
  for i in $(seq 1 120); do
    if ip netns exec kbk-cli smbclient -s "$STATE/client.conf" -U "$domain\\$user%$KBK_PW" -L "//$ip" -m SMB3 >/dev/null 2>&1; then
      return 0
    fi
    sleep 0.25
  done
  log "no logon to $ip as $user after 30 s"
  return 1
}

do_up() {
  need_root up
  if ip netns list | grep -qE '^kbk-(srv|dc|cli)\b'; then
    log "the namespaces exist already: run down first"
    exit 1
  fi
  for cmd in smbd samba samba-tool smbclient ip unshare; do
    command -v "$cmd" >/dev/null || { log "$cmd is missing: run install first"; exit 2; }
  done
  mkdir -p "$STATE"
  # Users of the test shares must pass through; only root lists it.
  chmod 711 "$STATE"
  if [ -z "${KBK_ADMIN_PASSWORD:-}" ]; then
    KBK_ADMIN_PASSWORD="Kb-$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')"
  fi
  export KBK_PW=$KBK_ADMIN_PASSWORD
  (umask 077 && printf 'password = %s\n' "$KBK_PW" >"$STATE/credentials")
  printf '[global]\n  client min protocol = SMB2\n  disable netbios = yes\n  cache directory = %s/cli\n  lock directory = %s/cli\n  state directory = %s/cli\n  private dir = %s/cli\n' \
    "$STATE" "$STATE" "$STATE" "$STATE" >"$STATE/client.conf"
  mkdir -p "$STATE/cli"
  make_namespaces
  start_nt4
  start_dc
  wait_logon $NT4_IP root KBKNT4
  wait_logon $DC_IP Administrator KBKAD
  if [ -f "$HERE/realbackends-cups.sh" ]; then
    # shellcheck disable=SC1091
    . "$HERE/realbackends-cups.sh"
    cups_up kbk-srv $NT4_IP 631
  fi
  log "up: \\\\PDC1 at $NT4_IP (KBKNT4\\root), \\\\KDC1 at $DC_IP (KBKAD\\Administrator); credentials in $STATE/credentials"
}

do_down() {
  if [ -f "$HERE/realbackends-cups.sh" ]; then
    # shellcheck disable=SC1091
    . "$HERE/realbackends-cups.sh"
    cups_down || true
  fi
  local ns pid
  for ns in kbk-srv kbk-dc kbk-cli; do
    ip netns list 2>/dev/null | grep -qE "^$ns\b" || continue
    for pid in $(ip netns pids "$ns" 2>/dev/null); do kill "$pid" 2>/dev/null || true; done
  done
  for ns in kbk-srv kbk-dc kbk-cli; do
    for _ in $(seq 1 20); do
      [ -z "$(ip netns pids "$ns" 2>/dev/null)" ] && break
      sleep 0.2
    done
    for pid in $(ip netns pids "$ns" 2>/dev/null); do kill -9 "$pid" 2>/dev/null || true; done
    ip netns del "$ns" 2>/dev/null || true
  done
  case "$STATE" in
    /run/kbk-realbackends|*/kbk-realbackends*) rm -rf "$STATE" ;;
    *) [ -f "$STATE/credentials" ] && rm -rf "$STATE/nt4" "$STATE/ad" "$STATE/cli" "$STATE/credentials" "$STATE/client.conf" ;;
  esac
  return 0
}

do_env() {
  echo "KBK_STATE_DIR=$STATE"
  echo "KBK_CREDENTIALS=$STATE/credentials"
  echo "KBK_NT4=PDC1 $NT4_IP KBKNT4 root"
  echo "KBK_DC=KDC1 $DC_IP KBKAD Administrator"
  echo "KBK_CUPS_SERVER=$NT4_IP:631"
}

case "${1:-}" in
  install) do_install ;;
  up) do_up ;;
  down) do_down ;;
  env) do_env ;;
  *) echo "usage: $0 install|up|down|env" >&2; exit 1 ;;
esac
