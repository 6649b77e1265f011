# A second workstation for the conformance suite: logs on to a share of a
# real server as a user and holds one file open there until its standard
# input ends.  The password is the first line of standard input.
#   hold_open.py CONFIG HOST DOMAIN USER SHARE FILE
import sys

from samba import credentials as c
from samba.samba3 import libsmb_samba_internal as libsmb
from samba.samba3 import param as s3param

config, host, domain, user, share, name = sys.argv[1:7]
password = sys.stdin.readline().rstrip("\n")
lp = s3param.get_context()
lp.load(config)
creds = c.Credentials()
creds.guess(lp)
creds.set_domain(domain)
creds.set_username(user)
creds.set_password(password)
creds.set_kerberos_state(c.DONT_USE_KERBEROS)
try:
    conn = libsmb.Conn(host, share, lp, creds)
    fnum = conn.create(name, DesiredAccess=0x12019F, CreateDisposition=5)  # read/write, overwrite-if
except Exception as err:
    print("failed %r" % (err,), flush=True)
    sys.exit(1)
print("ready", flush=True)
sys.stdin.read()
try:
    conn.close(fnum)
except Exception:
    pass  # closed from the server's side
