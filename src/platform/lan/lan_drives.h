// The requester of this workstation as the file service sees it: drive
// letters attached to shares, and the files open through network paths.
#pragma once

// Registers the requester with the file service (DosFSAttach, the paths
// of attached drives, the open-file records).  LanInitialise does it.
void LanRegisterRequester();
