// The domain-database file readers: assignment lists, application lists
// and USER.S.  What a reader accepts is written back and read again to the
// same records.
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "platform/lan/lan_alias.h"

namespace {
// Records are compared position by position, so a writer that changed their order fails the check
// just as one that lost a record.
bool SameAsn(const std::vector<LOGON_ASN>& a, const std::vector<LOGON_ASN>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].la_alias != b[i].la_alias || a[i].la_type != b[i].la_type || a[i].la_device != b[i].la_device)
      return false;
  return true;
}
bool SameApp(const std::vector<USER_APP>& a, const std::vector<USER_APP>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].ua_id != b[i].ua_id || a[i].ua_type != b[i].ua_type) return false;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  // The first byte picks the reader and the rest is the file: 7 % 3 = 1 reads an application list.
  const uint8_t which = in.Byte() % 3;
  const std::string bytes(in.Rest());
  if (which == 0) {
    std::vector<LOGON_ASN> list, again;
    if (NetAsnListParse(bytes, list) == NO_ERROR) {
      // Only bytes the reader accepted must survive the round trip; a refusal is a valid outcome.
      FUZZ_CHECK(NetAsnListParse(NetAsnListBytes(list), again) == NO_ERROR);
      FUZZ_CHECK(SameAsn(list, again));
    }
    // Runs after a refusal too, on whatever the reader left in the list.
    DcdbListUText(list);
  } else if (which == 1) {
    std::vector<USER_APP> list, again;
    if (NetAppListParse(bytes, list) == NO_ERROR) {
      FUZZ_CHECK(NetAppListParse(NetAppListBytes(list), again) == NO_ERROR);
      FUZZ_CHECK(SameApp(list, again));
    }
  } else {
    std::vector<std::string> names;
    if (DcdbUserSParse(bytes, names) == NO_ERROR) {
      // USER.S is not written back here; only the bounds of its names are checked.
      for (const std::string& n : names) FUZZ_CHECK(!n.empty() && n.size() <= ALIASLEN);
    }
  }
  return 0;
}
