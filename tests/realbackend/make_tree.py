# Makes a directory with a file and a subdirectory on a share of a real
# server through SMB, as the server's own clients would, so that they get
# the descriptors the server gives new objects.  The password is the first
# line of standard input; the exit status tells success.
#   make_tree.py CONFIG HOST DOMAIN USER SHARE DIR
import sys

sys.dont_write_bytecode = True   # nothing is left beside the scripts
from smb_client import connect  # noqa: E402

try:
    conn, (name,) = connect()
    conn.mkdir(name)
    conn.mkdir(name + "\\SUB")
    conn.savefile(name + "\\f.txt", b"data")
except Exception as err:
    print("failed %r" % (err,), file=sys.stderr)
    sys.exit(1)
