// The 16-bit numbers of a print server's jobs (cups_spooler.h).
#include <set>

#include "platform/cups/cups_spooler.h"
#include "platform/lan/lan_util.h"

namespace {

constexpr uint32_t SMALL_MAX = 0xFFFF;

}  // namespace

bool CupsJobNumbers::NeedsServerNumbers(const std::vector<uint32_t>& serverIds) const {
  for (uint32_t id : serverIds)
    if (id > SMALL_MAX && byServer_.count(id) == 0) return true;
  return false;
}

std::vector<uint16_t> CupsJobNumbers::Assign(std::string_view queue, const std::vector<uint32_t>& serverIds,
                                             const std::vector<uint32_t>& otherSmallIds) {
  const std::string q = NetUpper(queue);
  std::set<uint32_t> listed(serverIds.begin(), serverIds.end());
  std::set<uint32_t> small;
  for (uint32_t id : serverIds)
    if (id <= SMALL_MAX) small.insert(id);
  for (uint32_t id : otherSmallIds)
    if (id <= SMALL_MAX) small.insert(id);

  // A number goes when its job left the queue, or when a job that really
  // has that number is known: the real number wins.
  for (auto it = given_.begin(); it != given_.end();) {
    bool gone = it->second.queue == q && listed.count(it->second.serverId) == 0;
    if (gone || small.count(it->first) != 0) {
      byServer_.erase(it->second.serverId);
      it = given_.erase(it);
    } else {
      ++it;
    }
  }

  std::vector<uint16_t> out;
  out.reserve(serverIds.size());
  uint32_t next = 1;   // the lowest number that may be free
  for (uint32_t id : serverIds) {
    if (id <= SMALL_MAX) {
      out.push_back(static_cast<uint16_t>(id));
      continue;
    }
    auto known = byServer_.find(id);
    if (known != byServer_.end()) {
      // A job moved to another queue keeps its number.
      given_[known->second].queue = q;
      out.push_back(known->second);
      continue;
    }
    auto isFree = [&](uint32_t k) { return small.count(k) == 0 && given_.count(static_cast<uint16_t>(k)) == 0; };
    // The first choice depends on the server's number alone, so that
    // every process numbers a job alike; only where it is taken does the
    // lowest free number stand in.
    uint32_t choice = (id - 1) % SMALL_MAX + 1;
    if (!isFree(choice)) {
      while (next <= SMALL_MAX && !isFree(next)) ++next;
      choice = next;
    }
    if (choice > SMALL_MAX) {
      out.push_back(0);
      continue;
    }
    uint16_t n = static_cast<uint16_t>(choice);
    given_[n] = Given{q, id};
    byServer_[id] = n;
    out.push_back(n);
  }
  return out;
}

uint32_t CupsJobNumbers::ServerId(std::string_view queue, uint16_t number) const {
  auto it = given_.find(number);
  if (it != given_.end() && it->second.queue == NetUpper(queue)) return it->second.serverId;
  return number;
}

uint16_t CupsJobNumbers::NumberOf(uint32_t serverId) const {
  auto it = byServer_.find(serverId);
  return it == byServer_.end() ? 0 : it->second;
}
