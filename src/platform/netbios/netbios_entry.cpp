// The NetBIOS entry point: requests go to the adapters of this
// workstation, which the LAN backend keeps.
#include "platform/netbios/netbios.h"

#include "platform/lan/lan.h"

uint16_t NETBIOS(NCB* ncb) {
  if (ncb == nullptr) return NRC_ILLCMD;
  std::shared_ptr<NetBackend> b = LanBackendFor("");
  NetbiosBackend* a = b ? b->Netbios() : nullptr;
  if (a == nullptr) {
    ncb->ncb_retcode = NRC_SYSTEM;
  } else {
    a->NetbiosRequest(*ncb);
  }
  ncb->ncb_cmd_cplt = ncb->ncb_retcode;
  return ncb->ncb_retcode;
}
