// The modules and entries the program finds by name at run time: the
// size-limit functions of "NETAPI" and the NetBIOS entry of "ACSNETB".
// "NETAPI" is loaded with the program; "ACSNETB" is loaded on request.
#include <mutex>
#include <set>

#include "platform/netbios/modules.h"

#include "platform/lan/lan_access.h"
#include "platform/lan/lan_util.h"
#include "platform/netbios/netbios.h"

namespace {

// Resolves module and entry names to function pointers from a fixed table, in the manner of a
// loader. A caller gets a handle from DosQueryModuleHandle or DosLoadModule and passes it to
// DosQueryProcAddr, then casts the result back to the real function type. Two sets overlay the
// table, one of loaded modules and one of names switched off for tests, and each public function
// takes the same lock before touching them.
struct Entry {
  const char* name;
  PFN fn;
};
struct Module {
  const char* name;
  bool loadedAtStart;
  std::vector<Entry> entries;
};

const std::vector<Module>& Modules() {
  // Order matters: a module's position gives its handle and an entry's position its ordinal, so
  // inserting in the middle renumbers those behind it.
  static const std::vector<Module> modules = {
      {"NETAPI",
       true,
       {{"NETDASDGETINFO", reinterpret_cast<PFN>(static_cast<NetDASDGetInfoFn>(&NetDASDGetInfo))},
        {"NETDASDSETINFO", reinterpret_cast<PFN>(static_cast<NetDASDSetInfoFn>(&NetDASDSetInfo))},
        {"NETDASDADD", reinterpret_cast<PFN>(static_cast<NetDASDAddFn>(&NetDASDAdd))},
        {"NETDASDDEL", reinterpret_cast<PFN>(static_cast<NetDASDDelFn>(&NetDASDDel))},
        {"NETDASDCHECK", reinterpret_cast<PFN>(static_cast<NetDASDCheckFn>(&NetDASDCheck))},
        {"NETDASDENUM", reinterpret_cast<PFN>(static_cast<NetDASDEnumFn>(&NetDASDEnum))}}},
      {"ACSNETB", false, {{"NETBIOS", reinterpret_cast<PFN>(static_cast<NetbiosFn>(&NETBIOS))}}},
  };
  return modules;
}

// The modules loaded on request and the test switch of missing ones.
// Any thread may look an entry up; the lock guards both sets.
std::mutex lock;
std::set<std::string> absent;   // test switch: "MODULE" or "MODULE\NAME"
std::set<std::string> loaded;

// Only the module is upper-cased; the entry name has to match the table's case. "netapi" with
// "NETDASDADD" gives "NETAPI\NETDASDADD".
std::string Key(std::string_view module, std::string_view name) {
  std::string k = NetUpper(module);
  if (!name.empty()) k += "\\" + std::string(name);
  return k;
}

// The caller holds the lock, which is not recursive, so it must not be taken here. Null means
// unknown or switched off; other results point into the static table and stay valid.
const Module* Find(std::string_view module) {
  std::string m = NetUpper(module);
  if (absent.count(m)) return nullptr;
  for (const Module& mod : Modules())
    if (m == mod.name) return &mod;
  return nullptr;
}

}  // namespace

APIRET DosQueryModuleHandle(std::string_view module, HMODULE& h) {
  std::lock_guard<std::mutex> g(lock);
  h = 0;
  const Module* m = Find(module);
  if (!m || (!m->loadedAtStart && !loaded.count(m->name))) return ERROR_MOD_NOT_FOUND;
  // The handle is the index plus one, NETAPI 1 and ACSNETB 2, which leaves 0 for failure.
  h = static_cast<HMODULE>(m - Modules().data() + 1);
  return NO_ERROR;
}

APIRET DosLoadModule(std::string& failName, std::string_view module, HMODULE& h) {
  std::lock_guard<std::mutex> g(lock);
  h = 0;
  const Module* m = Find(module);
  if (!m) {
    failName = NetUpper(module);
    return ERROR_MOD_NOT_FOUND;
  }
  // Loading twice is harmless: the set keeps one name and the handle is the same.
  loaded.insert(m->name);
  h = static_cast<HMODULE>(m - Modules().data() + 1);
  return NO_ERROR;
}

APIRET DosQueryProcAddr(HMODULE h, uint32_t ordinal, std::string_view name, PFN& fn) {
  std::lock_guard<std::mutex> g(lock);
  fn = nullptr;
  if (h == 0 || h > Modules().size()) return ERROR_INVALID_HANDLE;
  const Module& m = Modules()[h - 1];
  // A handle obtained before its module was switched off is refused from then on.
  if (absent.count(m.name)) return ERROR_INVALID_HANDLE;
  if (name.empty() && ordinal == 0) return ERROR_PROC_NOT_FOUND;
  for (size_t i = 0; i < m.entries.size(); ++i) {
    const Entry& e = m.entries[i];
    // A name wins over an ordinal. Ordinals count from 1, so 3 in NETAPI is NETDASDADD.
    bool hit = name.empty() ? ordinal == i + 1 : name == e.name;
    if (!hit) continue;
    if (absent.count(Key(m.name, e.name))) return ERROR_PROC_NOT_FOUND;
    fn = e.fn;
    return NO_ERROR;
  }
  return ERROR_PROC_NOT_FOUND;
}

void DosSetEntryAbsent(std::string_view module, std::string_view name, bool absentNow) {
  std::lock_guard<std::mutex> g(lock);
  std::string k = Key(module, name);
  if (absentNow) absent.insert(k);
  else absent.erase(k);
  // Switching a whole module off also forgets its load; once present again, a module not loaded at
  // start has to be loaded anew.
  if (name.empty() && absentNow) loaded.erase(NetUpper(module));
}

void DosResetEntrySwitches() {
  std::lock_guard<std::mutex> g(lock);
  absent.clear();
}
