# The calls of keldar-smb that have no public C client: the server
# service's sessions and disks, and an SMB logon as a user.  keldar-smb runs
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


def share_security_get(lp, host, creds, args):
    # The allowing entries of the share's descriptor, as name, group flag
    # and NT mask; a name the server cannot tell is its SID.
    from samba.dcerpc import lsa, security
    conn = srvsvc_conn(lp, host, creds)
    sd = share_descriptor(conn, host, args[0])
    aces = [a for a in (sd.dacl.aces if sd and sd.dacl else []) if a.type == security.SEC_ACE_TYPE_ACCESS_ALLOWED]
    if not aces:
        return [0, 0]
    lconn, handle = lsa_conn(lp, host, creds)
    ptrs = []
    for a in aces:
        p = lsa.SidPtr()
        p.sid = a.trustee
        ptrs.append(p)
    sids = lsa.SidArray()
    sids.sids = ptrs
    sids.num_sids = len(ptrs)
    try:
        _, names, _ = lconn.LookupSids(handle, sids, lsa.TransNameArray(), lsa.LSA_LOOKUP_NAMES_ALL, 0)
        named = [(n.name.string, n.sid_type) for n in names.names]
    except Exception:  # STATUS_SOME_NOT_MAPPED and the like: SIDs as they are
        named = [(None, 0)] * len(aces)
    out = [0, len(aces)]
    for a, (name, kind) in zip(aces, named):
        out += [name or str(a.trustee), 1 if kind in SID_GROUP_TYPES else 0, a.access_mask]
    return out


def share_security_set(lp, host, creds, args):
    # args: share, count, then name and NT mask of each allowing entry.
    # The descriptor's denying entries stay as they are.
    from samba.dcerpc import lsa, security
    share, count = args[0], int(args[1])
    entries = [(args[2 + 2 * i], int(args[3 + 2 * i])) for i in range(count)]
    lconn, handle = lsa_conn(lp, host, creds)
    sids = []
    lookup = [n for n, _ in entries if not n.upper().startswith("S-1-")]
    found = {}
    if lookup:
        names = []
        for n in lookup:
            s = lsa.String()
            s.string = n
            names.append(s)
        try:
            doms, tsids, _ = lconn.LookupNames(handle, names, lsa.TransSidArray(), lsa.LSA_LOOKUP_NAMES_ALL, 0)
        except Exception:
            return [2221]
        for n, t in zip(lookup, tsids.sids):
            if t.sid_type in (0, 8) or t.sid_index >= len(doms.domains):   # unknown name
                return [2221]
            found[n] = "%s-%d" % (doms.domains[t.sid_index].sid, t.rid) if t.sid_type != 3 else str(doms.domains[t.sid_index].sid)
    for n, mask in entries:
        sids.append((found.get(n, n), mask))
    conn = srvsvc_conn(lp, host, creds)
    old = share_descriptor(conn, host, share)
    deny = [a for a in (old.dacl.aces if old and old.dacl else []) if a.type == security.SEC_ACE_TYPE_ACCESS_DENIED]
    sddl = "D:" + "".join("(D;;0x%08x;;;%s)" % (a.access_mask, a.trustee) for a in deny)
    sddl += "".join("(A;;0x%08x;;;%s)" % (mask, sid) for sid, mask in sids)
    buf = security.sec_desc_buf()
    buf.sd = security.descriptor.from_sddl(sddl, security.dom_sid("S-1-0-0"))
    conn.NetShareSetInfo("\\\\" + host, share, 1501, buf, 0)
    return [0]


CONFIG = [""]
OPERATIONS = {"USERENUM10": users_with_details, "SESSENUM": sessions, "SESSDEL": session_del, "DISKENUM": disks, "LOGON": logon,
              "SHARESECGET": share_security_get, "SHARESECSET": share_security_set, "USEREXPIRE": user_expire}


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
