# Makes a directory with a file and a subdirectory on a share of a real
# server through SMB, as the server's own clients would, so that they get
# the descriptors the server gives new objects.  The password is the first
# line of standard input; the exit status tells success.
#   make_tree.py CONFIG HOST DOMAIN USER SHARE DIR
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
    conn.mkdir(name)
    conn.mkdir(name + "\\SUB")
    conn.savefile(name + "\\f.txt", b"data")
except Exception as err:
    print("failed %r" % (err,), file=sys.stderr)
    sys.exit(1)
