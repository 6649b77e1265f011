# A second workstation for the conformance suite: logs on to a share of a
# real server as a user and holds one file open there until its standard
# input ends.  The password is the first line of standard input.
#   hold_open.py CONFIG HOST DOMAIN USER SHARE FILE
import sys

sys.dont_write_bytecode = True   # nothing is left beside the scripts
from smb_client import connect  # noqa: E402

try:
    conn, (name,) = connect()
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
