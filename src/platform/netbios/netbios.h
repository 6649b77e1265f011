// NetBIOS of the platform: control blocks submitted to the entry point
// "NETBIOS" of module "ACSNETB" (found with DosQueryProcAddr).
//
// The adapters are those of this workstation in the LAN domain.  The
// adapter status answer is laid out in the caller's buffer byte for byte
// as the old protocol driver wrote it.
#pragma once

#include <cstdint>
#include <vector>

// Commands.
constexpr uint8_t NCBRESET = 0x32;
constexpr uint8_t NCBASTAT = 0x33;

// Return codes of a control block.
constexpr uint8_t NRC_GOODRET = 0x00;
constexpr uint8_t NRC_BUFLEN = 0x01;      // the buffer length is not valid
constexpr uint8_t NRC_ILLCMD = 0x03;      // the command is not valid
constexpr uint8_t NRC_CMDTMO = 0x05;
constexpr uint8_t NRC_INCOMP = 0x06;      // the buffer was too small: part of the answer
constexpr uint8_t NRC_NOWILD = 0x15;      // the name is not valid
constexpr uint8_t NRC_NAMERR = 0x14;      // the name was not found
constexpr uint8_t NRC_ENVNOTDEF = 0x22;   // the adapter was not reset
constexpr uint8_t NRC_BRIDGE = 0x23;      // the adapter number is not valid
constexpr uint8_t NRC_SYSTEM = 0x40;

constexpr uint32_t NCB_SIZE = 68;
constexpr uint16_t NCB_STATUS_MIN = 60;   // the fixed part of an adapter status
constexpr uint16_t NCB_NAME_ENTRY = 18;   // name 16, number, status
constexpr uint8_t NCB_GROUP_NAME = 0x80;
constexpr uint8_t NCB_REGISTERED = 0x04;
constexpr uint8_t NCB_ADAPTERS = 2;       // adapters 0 and 1

// A control block.  For a reset, callname[0..2] carry the sessions,
// commands and names asked for.  buffer holds the answer of a status
// request; length is how many of its bytes the driver may fill.
struct NCB {
  uint8_t ncb_command = 0;
  uint8_t ncb_retcode = 0;
  uint8_t ncb_lsn = 0;
  uint8_t ncb_num = 0;
  std::vector<uint8_t>* ncb_buffer = nullptr;
  uint16_t ncb_length = 0;
  uint8_t ncb_callname[16] = {};
  uint8_t ncb_name[16] = {};
  uint8_t ncb_rto = 0;
  uint8_t ncb_sto = 0;
  uint8_t ncb_lana_num = 0;
  uint8_t ncb_cmd_cplt = 0;
};

// The entry point: runs the request to its end and returns its return
// code (also in ncb_retcode).
using NetbiosFn = uint16_t (*)(NCB* ncb);
uint16_t NETBIOS(NCB* ncb);

// What a NetBackend answers through Netbios(): runs a request of this
// workstation's adapters, setting ncb_retcode.
class NetbiosBackend {
 public:
  virtual ~NetbiosBackend() = default;
  virtual void NetbiosRequest(NCB& ncb) = 0;
};
