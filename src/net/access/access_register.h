// The access control screens with the Net menu: Alt-F9 (the ACL screen of
// the entry under the cursor) and the "ACLs for Drives,Pipes,Print,Comm"
// item of the More Options popup.
#pragma once

void RegisterAccessScreens();
