# The calls of keldar-smb that have no public C client: the server
# service's sessions, disks and share descriptors, an SMB logon as a user,
# and the descriptors of files and directories inside a share.  keldar-smb runs
# this once per call with /usr/bin/python3 and sends one request on
# standard input, framed as its own pipe protocol (a field count line, then
# each field as length ':' bytes):
#   [config, host, domain, account, password, operation, arguments...]
# and reads one reply the same way: [code, values...].  Codes are those of
# the NET calls; the password never appears on a command line.
import os
import sys


def read_message(data):
    nl = data.index(b"\n")
    count = int(data[:nl])
    at = nl + 1
    fields = []
    for _ in range(count):
        colon = data.index(b":", at)
        n = int(data[at:colon])
        at = colon + 1
        fields.append(data[at:at + n].decode("utf-8", "surrogateescape"))
        at += n
    return fields


def encode(fields):
    out = [str(len(fields)).encode() + b"\n"]
    for f in fields:
        b = str(f).encode("utf-8", "surrogateescape")
        out.append(str(len(b)).encode() + b":" + b)
    return b"".join(out)


def write_message(fields):
    sys.stdout.buffer.write(encode(fields))
    sys.stdout.buffer.flush()


# NT status of a failed call -> the NET code the console shows.
NT_TO_NET = {
    0xC000006D: 86,     # LOGON_FAILURE: the password is wrong
    0xC000006A: 86,     # WRONG_PASSWORD
    0xC0000064: 2221,   # NO_SUCH_USER
    0xC0000073: 2221,   # NONE_MAPPED: no account of that name
    0xC0000072: 2238,   # ACCOUNT_DISABLED
    0xC0000193: 2239,   # ACCOUNT_EXPIRED
    0xC0000071: 2242,   # PASSWORD_EXPIRED
    0xC0000224: 2242,   # PASSWORD_MUST_CHANGE
    0xC0000234: 2702,   # ACCOUNT_LOCKED_OUT
    0xC000006F: 2241,   # INVALID_LOGON_HOURS
    0xC0000070: 2240,   # INVALID_WORKSTATION
    0xC0000022: 5,      # ACCESS_DENIED
    0xC00000DF: 2453,   # NO_SUCH_DOMAIN: the configured domain is not the server's
    0xC00000B5: 53,     # IO_TIMEOUT
    0xC000023C: 53,     # NETWORK_UNREACHABLE
    0xC000023D: 53,     # HOST_UNREACHABLE
    0xC0000236: 53,     # CONNECTION_REFUSED
    0xC00000BE: 53,     # BAD_NETWORK_PATH
    0xC000020C: 53,     # CONNECTION_DISCONNECTED
    0xC0000120: 53,     # CANCELLED
    0xC0000034: 2,      # OBJECT_NAME_NOT_FOUND: no such file in the share
    0xC000003A: 3,      # OBJECT_PATH_NOT_FOUND
    0xC0000103: 3,      # NOT_A_DIRECTORY: a file named as a directory on the way
    0xC0000033: 87,     # OBJECT_NAME_INVALID
    0xC000003B: 87,     # OBJECT_PATH_SYNTAX_BAD
    0xC00000CC: 2310,   # BAD_NETWORK_NAME: the share is gone
}
# Windows codes of the server service -> NET codes.
WERR_TO_NET = {5: 5, 87: 87, 124: 124, 2312: 2312, 2221: 2221, 53: 53, 2310: 2310}


def nt_code(err):
    code = err.args[0] if err.args else 0
    if isinstance(code, int):
        code &= 0xFFFFFFFF
        if code in NT_TO_NET:
            return NT_TO_NET[code]
        if code < 0x10000:
            return WERR_TO_NET.get(code, 2140)
    return 2140


def credentials(lp, domain, user, password):
    from samba import credentials as c
    creds = c.Credentials()
    creds.guess(lp)
    creds.set_domain(domain)
    creds.set_username(user)
    creds.set_password(password)
    creds.set_kerberos_state(c.DONT_USE_KERBEROS)
    return creds


def srvsvc_conn(lp, host, creds):
    from samba.dcerpc import srvsvc
    return srvsvc.srvsvc("ncacn_np:%s[\\pipe\\srvsvc]" % host, lp, creds)


def sessions(lp, host, creds, args):
    from samba.dcerpc import srvsvc
    conn = srvsvc_conn(lp, host, creds)
    ctr = srvsvc.NetSessInfoCtr()
    ctr.level = 1
    ctr.ctr = srvsvc.NetSessCtr1()
    ctr, total, _ = conn.NetSessEnum("\\\\" + host, None, None, ctr, 0xFFFFFFFF, 0)
    out = [0, len(ctr.ctr.array or [])]
    for s in ctr.ctr.array or []:
        out += [s.client or "", s.user or "", s.num_open, s.time, s.idle_time, s.user_flags]
    return out


def session_del(lp, host, creds, args):
    conn = srvsvc_conn(lp, host, creds)
    client = args[0]
    if not client.startswith("\\\\"):
        client = "\\\\" + client
    conn.NetSessDel("\\\\" + host, client, None)
    return [0]


def disks(lp, host, creds, args):
    from samba.dcerpc import srvsvc
    conn = srvsvc_conn(lp, host, creds)
    info = srvsvc.NetDiskInfo()
    info, total, _ = conn.NetDiskEnum("\\\\" + host, 0, info, 26, 0)
    names = [d.disk for d in (info.disks or []) if d.disk]
    return [0, len(names)] + names


def directory_users(lp, host, creds):
    # A directory server answers the whole list in one paged search; None
    # when the server has no directory (a classic domain controller).
    import ldb
    from samba import Ldb
    try:
        db = Ldb(url="ldap://%s" % host, lp=lp, credentials=creds)
    except ldb.LdbError:
        return None
    root = db.search(base="", scope=ldb.SCOPE_BASE, attrs=["defaultNamingContext"])
    base = str(root[0]["defaultNamingContext"][0])

    def text(msg, attr):
        v = msg.get(attr)
        return str(v[0]) if v is not None and len(v) else ""

    out, cookie = [], ""
    while True:
        control = "paged_results:1:1000" + (":" + cookie if cookie else "")
        res = db.search(base=base, scope=ldb.SCOPE_SUBTREE, expression="(sAMAccountType=805306368)",
                        attrs=["sAMAccountName", "description", "comment", "displayName"], controls=[control])
        for m in res:
            out += [text(m, "sAMAccountName"), text(m, "description"), text(m, "comment"), text(m, "displayName")]
        write_message(["P", len(out) // 4])
        cookie = ""
        for c in res.controls or []:
            s = str(c)
            if s.startswith("paged_results") and s.count(":") >= 2:
                cookie = s.rsplit(":", 1)[-1]
        if not cookie:
            break
    return [0, len(out) // 4] + out


def account_records(lp, host, creds, domain, names):
    # The records of the named accounts over one connection: the names
    # looked up at once, then two calls per account.  An account deleted
    # meanwhile is left out.
    from samba import NTSTATUSError
    from samba.dcerpc import lsa, samr, security
    conn = samr.samr("ncacn_np:%s[\\pipe\\samr]" % host, lp, creds)
    h = conn.Connect2(None, security.SEC_FLAG_MAXIMUM_ALLOWED)
    name = lsa.String()
    name.string = domain
    dh = conn.OpenDomain(h, security.SEC_FLAG_MAXIMUM_ALLOWED, conn.LookupDomain(h, name))

    def wanted(batch):
        out = []
        for n in batch:
            s = lsa.String()
            s.string = n
            out.append(s)
        return out

    rids = []
    for at in range(0, len(names), 1000):
        batch = names[at:at + 1000]
        try:
            found, _ = conn.LookupNames(dh, wanted(batch))
            rids += list(found.ids)
        except NTSTATUSError as err:
            if not err.args or err.args[0] & 0xFFFFFFFF not in (0x00000107, 0xC0000073):
                raise
            for n in batch:  # some names are gone: the others one by one
                try:
                    found, _ = conn.LookupNames(dh, wanted([n]))
                    rids += list(found.ids)
                except NTSTATUSError:
                    pass
    out = []
    for rid in rids:
        try:
            uh = conn.OpenUser(dh, security.SEC_FLAG_MAXIMUM_ALLOWED, rid)
            i = conn.QueryUserInfo(uh, 21)
            conn.Close(uh)
        except NTSTATUSError as err:
            if err.args and err.args[0] & 0xFFFFFFFF == 0xC0000064:
                continue
            raise
        out += [i.account_name.string or "", i.description.string or "", i.comment.string or "",
                i.full_name.string or ""]
    return out


def users_with_details(lp, host, creds, args):
    listed = directory_users(lp, host, creds)
    if listed is not None:
        return listed
    # The names come from keldar-smb's own list: a new connection's lists
    # can lag behind the adds and deletes made on another.  The records are
    # read over a few connections at once (the server serves them in
    # parallel); each worker writes its part to a pipe of its own.
    domain, names = args[0], args[1:]
    workers = max(1, min(4, len(names) // 100))
    size = (len(names) + workers - 1) // workers
    parts = []
    for w in range(workers):
        r, wfd = os.pipe()
        pid = os.fork()
        if pid == 0:
            os.close(r)
            try:
                fields = [0] + account_records(lp, host, creds, domain, names[w * size:(w + 1) * size])
            except Exception as err:  # NTSTATUSError, RuntimeError
                fields = [nt_code(err)]
            with os.fdopen(wfd, "wb") as f:
                f.write(encode(fields))
            os._exit(0)
        os.close(wfd)
        parts.append((pid, r))
    out, code = [], 0
    for pid, r in parts:
        with os.fdopen(r, "rb") as f:
            data = f.read()
        os.waitpid(pid, 0)
        try:
            fields = read_message(data)
        except (ValueError, IndexError):
            fields = ["2140"]
        if int(fields[0]) != 0:
            code = code or int(fields[0])
            continue
        out += fields[1:]
        write_message(["P", len(out) // 4])
    if code:
        return [code]
    return [0, len(out) // 4] + out


def logon(lp, host, creds, args):
    # The SMB client needs the file server's own view of the settings.
    from samba.samba3 import libsmb_samba_internal as libsmb
    from samba.samba3 import param as s3param
    s3 = s3param.get_context()
    s3.load(CONFIG[0])
    user_creds = credentials(s3, args[0], args[1], args[2])
    libsmb.Conn(host, "IPC$", s3, user_creds)
    return [0]


def user_expire(lp, host, creds, args):
    # The library's own write of the flag is ignored by the servers now and
    # then; the account service's "expired" field is not.
    from samba.dcerpc import samr, security
    conn = samr.samr("ncacn_np:%s[\\pipe\\samr]" % host, lp, creds)
    handle = conn.Connect2(None, security.SEC_FLAG_MAXIMUM_ALLOWED)
    _, domains, _ = conn.EnumDomains(handle, 0, 0xFFFFFFFF)
    name = [d.name.string for d in domains.entries if d.name.string.upper() != "BUILTIN"][0]
    sid = conn.LookupDomain(handle, lsa_string(name))
    dom = conn.OpenDomain(handle, security.SEC_FLAG_MAXIMUM_ALLOWED, sid)
    rids, _ = conn.LookupNames(dom, [lsa_string(args[0])])
    user = conn.OpenUser(dom, security.SEC_FLAG_MAXIMUM_ALLOWED, rids.ids[0])
    info = samr.UserInfo21()
    info.fields_present = samr.SAMR_FIELD_EXPIRED_FLAG
    info.password_expired = 1 if args[1] == "1" else 0
    conn.SetUserInfo2(user, 21, info)
    return [0]


def lsa_string(text):
    from samba.dcerpc import lsa
    s = lsa.String()
    s.string = text
    return s


def lsa_conn(lp, host, creds):
    from samba.dcerpc import lsa, security
    conn = lsa.lsarpc("ncacn_np:%s[\\pipe\\lsarpc]" % host, lp, creds)
    attr = lsa.ObjectAttribute()
    attr.sec_qos = lsa.QosInfo()
    return conn, conn.OpenPolicy2("", attr, security.SEC_FLAG_MAXIMUM_ALLOWED)


# Account types of the server's name service; 2 group, 4 alias and 5 a
# well-known name (Everyone) are groups to the console.
SID_GROUP_TYPES = (2, 4, 5)


def share_descriptor(conn, host, share):
    # The server's share service may not know a share added a moment ago
    # until it has listed its shares: list them, then ask once more.
    from samba.dcerpc import srvsvc
    try:
        return conn.NetShareGetInfo("\\\\" + host, share, 502).sd_buf.sd
    except Exception:
        ctr = srvsvc.NetShareInfoCtr()
        ctr.level = 0
        ctr.ctr = srvsvc.NetShareCtr0()
        conn.NetShareEnumAll("\\\\" + host, ctr, 0xFFFFFFFF, 0)
        return conn.NetShareGetInfo("\\\\" + host, share, 502).sd_buf.sd


def sid_names(lp, host, creds, sids):
    # (name, group flag) of each SID as the server's name service tells
    # them; a SID it cannot name stays the SID.
    from samba.dcerpc import lsa
    if not sids:
        return []
    lconn, handle = lsa_conn(lp, host, creds)
    ptrs = []
    for sid in sids:
        p = lsa.SidPtr()
        p.sid = sid
        ptrs.append(p)
    array = lsa.SidArray()
    array.sids = ptrs
    array.num_sids = len(ptrs)
    def lookup(array):
        _, names, _ = lconn.LookupSids(handle, array, lsa.TransNameArray(), lsa.LSA_LOOKUP_NAMES_ALL, 0)
        return [(n.name.string, n.sid_type) for n in names.names]

    try:
        named = lookup(array)
    except Exception:  # STATUS_SOME_NOT_MAPPED and the like: one by one
        named = []
        for p in ptrs:
            one = lsa.SidArray()
            one.sids = [p]
            one.num_sids = 1
            try:
                named += lookup(one)
            except Exception:
                named.append((None, 0))
    return [(name or str(sid), 1 if kind in SID_GROUP_TYPES else 0) for sid, (name, kind) in zip(sids, named)]


def name_sids(lp, host, creds, names):
    # The SID text of each name (a SID given as "S-1-..." stays itself);
    # None when the server does not know one of them.
    from samba.dcerpc import lsa
    lookup = [n for n in names if not n.upper().startswith("S-1-")]
    found = {}
    if lookup:
        lconn, handle = lsa_conn(lp, host, creds)
        wanted = []
        for n in lookup:
            s = lsa.String()
            s.string = n
            wanted.append(s)
        try:
            doms, tsids, _ = lconn.LookupNames(handle, wanted, lsa.TransSidArray(), lsa.LSA_LOOKUP_NAMES_ALL, 0)
        except Exception:
            return None
        for n, t in zip(lookup, tsids.sids):
            if t.sid_type in (0, 8) or t.sid_index >= len(doms.domains):   # unknown name
                return None
            dom = str(doms.domains[t.sid_index].sid)
            found[n] = dom if t.sid_type == 3 else "%s-%d" % (dom, t.rid)
    return [found.get(n, n) for n in names]


def share_security_get(lp, host, creds, args):
    # The allowing entries of the share's descriptor, as name, group flag
    # and NT mask.
    from samba.dcerpc import security
    conn = srvsvc_conn(lp, host, creds)
    sd = share_descriptor(conn, host, args[0])
    aces = [a for a in (sd.dacl.aces if sd and sd.dacl else []) if a.type == security.SEC_ACE_TYPE_ACCESS_ALLOWED]
    out = [0, len(aces)]
    for a, (name, group) in zip(aces, sid_names(lp, host, creds, [a.trustee for a in aces])):
        out += [name, group, a.access_mask]
    return out


def share_security_set(lp, host, creds, args):
    # args: share, count, then name and NT mask of each allowing entry.
    # The descriptor's denying entries stay as they are.
    from samba.dcerpc import security
    share, count = args[0], int(args[1])
    entries = [(args[2 + 2 * i], int(args[3 + 2 * i])) for i in range(count)]
    sids = name_sids(lp, host, creds, [n for n, _ in entries])
    if sids is None:
        return [2221]
    conn = srvsvc_conn(lp, host, creds)
    old = share_descriptor(conn, host, share)
    deny = [a for a in (old.dacl.aces if old and old.dacl else []) if a.type == security.SEC_ACE_TYPE_ACCESS_DENIED]
    sddl = "D:" + "".join("(D;;0x%08x;;;%s)" % (a.access_mask, a.trustee) for a in deny)
    sddl += "".join("(A;;0x%08x;;;%s)" % (mask, sid) for sid, (_, mask) in zip(sids, entries))
    buf = security.sec_desc_buf()
    buf.sd = security.descriptor.from_sddl(sddl, security.dom_sid("S-1-0-0"))
    conn.NetShareSetInfo("\\\\" + host, share, 1501, buf, 0)
    return [0]


# ---- descriptors of files and directories inside a share ----
# A file's own entries are the explicit (not inherited) allowing ones that
# apply to it; inherit-only entries are for what is made inside a
# directory.
ACE_OI, ACE_CI, ACE_NP, ACE_IO, ACE_ID = 0x01, 0x02, 0x04, 0x08, 0x10
CREATOR_OWNER, CREATOR_GROUP, EVERYONE = "S-1-3-0", "S-1-3-1", "S-1-1-0"


def file_place(args):
    # The share and the path inside it; None for a path that could leave
    # the share (keldar-smb's caller refuses those already).
    share, path = args[0], args[1]
    parts = path.split("\\")
    if not path or any(p in ("", ".", "..") or ":" in p or "/" in p or any(ord(ch) < 32 for ch in p) for p in parts):
        return None
    return share, path


def file_conn(host, share, creds):
    from samba.samba3 import libsmb_samba_internal as libsmb
    from samba.samba3 import param as s3param
    s3 = s3param.get_context()
    s3.load(CONFIG[0])
    return libsmb.Conn(host, share, s3, creds)


def unix_entries(sd):
    # Where a share keeps no NT descriptors, the server makes one from the
    # file's Unix permissions: protected, nothing inherited, and an entry
    # each for the owner, the group and Everyone (the three permission
    # sets, also when one allows nothing).  Those entries are the file's
    # permission bits, not entries of its own; the set of their SIDs, or
    # an empty set for a descriptor the share keeps as written.
    from samba.dcerpc import security
    aces = list(sd.dacl.aces if sd.dacl else [])
    if not sd.type & security.SEC_DESC_DACL_PROTECTED or any(a.flags & ACE_ID for a in aces):
        return set()
    base = {str(sd.owner_sid), str(sd.group_sid), EVERYONE}
    allowed = {str(a.trustee) for a in aces if a.type == security.SEC_ACE_TYPE_ACCESS_ALLOWED}
    return base if base <= allowed else set()


def read_descriptor(conn, path):
    from samba.dcerpc import security
    return conn.get_acl(path, security.SECINFO_DACL | security.SECINFO_OWNER | security.SECINFO_GROUP)


def file_security_get(lp, host, creds, args):
    # args: share, path.  The allowing entries that apply to the file or
    # directory itself: name, group flag, NT mask, and 0 for an entry of
    # its own, 1 for one it inherits or that stands for its Unix
    # permissions.
    from samba.dcerpc import security
    place = file_place(args)
    if place is None:
        return [87]
    sd = read_descriptor(file_conn(host, place[0], creds), place[1])
    base = unix_entries(sd)
    aces = [a for a in (sd.dacl.aces if sd.dacl else [])
            if a.type == security.SEC_ACE_TYPE_ACCESS_ALLOWED and not a.flags & ACE_IO and a.access_mask]
    out = [0, len(aces)]
    for a, (name, group) in zip(aces, sid_names(lp, host, creds, [a.trustee for a in aces])):
        out += [name, group, a.access_mask, 1 if a.flags & ACE_ID or str(a.trustee) in base else 0]
    return out


def new_ace(kind, flags, mask, sid):
    from samba.dcerpc import security
    a = security.ace()
    a.type = kind
    a.flags = flags
    a.access_mask = mask
    a.trustee = security.dom_sid(str(sid))
    return a


def parent_entries(conn, path, directory, owner, group):
    # What the directory holding path passes on to it, marked inherited:
    # what a file or directory made there would get.
    from samba.dcerpc import security
    parent = path.rsplit("\\", 1)[0] if "\\" in path else ""
    sd = conn.get_acl(parent, security.SECINFO_DACL)
    out = []
    for a in (sd.dacl.aces if sd.dacl else []):
        if a.type not in (security.SEC_ACE_TYPE_ACCESS_ALLOWED, security.SEC_ACE_TYPE_ACCESS_DENIED):
            continue
        sid = str(a.trustee)
        own = str(owner) if sid == CREATOR_OWNER else str(group) if sid == CREATOR_GROUP else sid
        passes = not a.flags & ACE_NP
        if not directory:
            if a.flags & ACE_OI:
                out.append(new_ace(a.type, ACE_ID, a.access_mask, own))
        elif a.flags & ACE_CI:
            on = a.flags & (ACE_OI | ACE_CI) if passes else 0
            if own != sid:   # the creator's entry: the owner here, the creator again below
                out.append(new_ace(a.type, ACE_ID, a.access_mask, own))
                if on:
                    out.append(new_ace(a.type, ACE_ID | ACE_IO | on, a.access_mask, sid))
            else:
                out.append(new_ace(a.type, ACE_ID | on, a.access_mask, sid))
        elif a.flags & ACE_OI and passes:
            out.append(new_ace(a.type, ACE_ID | ACE_IO | ACE_OI, a.access_mask, sid))
    return out


def file_security_set(lp, host, creds, args):
    # args: share, path, "set" or "del", count, then name and NT mask of
    # each allowing entry.  The explicit allowing entries that apply to the
    # object are replaced (on a directory the new ones pass on to what is
    # made inside it); denying, inherit-only and inherited entries, the
    # entries of Unix permissions and the protection from inheritance
    # stay.  "del" writes no new entries, and an object of a share that
    # keeps NT descriptors left with nothing inherited gets what its
    # directory passes on.
    from samba.dcerpc import security
    place = file_place(args)
    if place is None or args[2] not in ("set", "del"):
        return [87]
    count = int(args[3])
    entries = [(args[4 + 2 * i], int(args[5 + 2 * i])) for i in range(count)]
    sids = name_sids(lp, host, creds, [n for n, _ in entries])
    if sids is None:
        return [2221]
    conn = file_conn(host, place[0], creds)
    path = place[1]
    directory = conn.chkpath(path)
    old = read_descriptor(conn, path)
    base = unix_entries(old)
    allow = security.SEC_ACE_TYPE_ACCESS_ALLOWED
    aces = list(old.dacl.aces if old.dacl else [])
    inherited = [a for a in aces if a.flags & ACE_ID]
    explicit = [a for a in aces if not a.flags & ACE_ID]
    deny = [a for a in explicit if a.type == security.SEC_ACE_TYPE_ACCESS_DENIED]
    rest = [a for a in explicit if a.type != security.SEC_ACE_TYPE_ACCESS_DENIED and
            (a.type != allow or a.flags & ACE_IO or str(a.trustee) in base)]
    flags = ACE_OI | ACE_CI if directory else 0
    new = [new_ace(allow, flags, mask, sid) for sid, (_, mask) in zip(sids, entries)]
    if args[2] == "del" and not inherited and not base:
        inherited = parent_entries(conn, path, directory, old.owner_sid, old.group_sid)
    sd = security.descriptor()
    sd.type = security.SEC_DESC_SELF_RELATIVE | security.SEC_DESC_DACL_PRESENT | (
        old.type & security.SEC_DESC_DACL_PROTECTED)
    for a in deny + rest + new + inherited:
        sd.dacl_add(a)
    conn.set_acl(path, sd, security.SECINFO_DACL)
    return [0]


CONFIG = [""]
OPERATIONS = {"USERENUM10": users_with_details, "SESSENUM": sessions, "SESSDEL": session_del, "DISKENUM": disks, "LOGON": logon,
              "SHARESECGET": share_security_get, "SHARESECSET": share_security_set,
              "FILESECGET": file_security_get, "FILESECSET": file_security_set, "USEREXPIRE": user_expire}


def main():
    try:
        req = read_message(sys.stdin.buffer.read())
    except (ValueError, IndexError):
        write_message([87])
        return
    if len(req) < 6 or req[5] not in OPERATIONS:
        write_message([87])
        return
    config, host, domain, account, password, op = req[:6]
    try:
        from samba import param
        lp = param.LoadParm()
        lp.load(config)
        CONFIG[0] = config
        creds = credentials(lp, domain, account, password)
        write_message(OPERATIONS[op](lp, host, creds, req[6:]))
    except Exception as err:  # NTSTATUSError, WERRORError, RuntimeError
        if os.environ.get("KELDAR_SMB_DEBUG"):
            print(repr(err), file=sys.stderr)
        write_message([nt_code(err)])


main()
