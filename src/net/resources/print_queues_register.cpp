/*
 * Connects the queue list to the Net menu twice: for the target handed over, and as a summary
 * without one.
 */
#include <string>

#include "core/runtime/keys.h"
#include "net/net_context.h"
#include "net/resources/print_queues.h"

namespace {

void Queues(const std::string& target, const std::string&) { QueueList(target, false); }
void Summary(const std::string&) { QueueList("", true); }

}  // namespace

void RegisterQueueScreens() {
  NetRegisterManageScreen(KEY_ALT_F11, &Queues);
  NetRegisterCommand(NET_QUEUE_SUMMARY, &Summary);
}
