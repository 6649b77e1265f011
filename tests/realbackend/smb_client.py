# The SMB connection of the suite's client scripts: CONFIG HOST DOMAIN USER
# SHARE come first on their command line, the password is the first line
# of standard input.
import sys

from samba import credentials as c
from samba.samba3 import libsmb_samba_internal as libsmb
from samba.samba3 import param as s3param


def connect():
    # The connection and the script's further arguments.
    config, host, domain, user, share = sys.argv[1:6]
    password = sys.stdin.readline().rstrip("\n")
    lp = s3param.get_context()
    lp.load(config)
    creds = c.Credentials()
    creds.guess(lp)
    creds.set_domain(domain)
    creds.set_username(user)
    creds.set_password(password)
    creds.set_kerberos_state(c.DONT_USE_KERBEROS)
    return libsmb.Conn(host, share, lp, creds), sys.argv[6:]
