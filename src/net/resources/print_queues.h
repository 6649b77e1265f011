// The print queues of a server or of the configured print servers, and the
// jobs of one queue, over the spooler seam (platform/spl).  Both lists
// refresh themselves; the job list keeps its marks across a refresh.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"

// The order of the queue lists, program-wide for the run.
constexpr int QUEUE_SORT_JOBS = 0, QUEUE_SORT_SERVER = 1, QUEUE_SORT_STATUS = 2, QUEUE_SORT_NAME = 3;
extern int QueueSortMode;
void ResetQueueSortMode();

// "Active", "Paused", "Error occurred", "Deletion pend." of a queue's status word.
std::string QueueStatusText(uint16_t status);
// What holds a job up (the printer's state wins), else its own state;
// empty when only the completion or intervention bits are set.
std::string JobStatusText(uint16_t status);

// The defined queues of server ("\\NAME" or ""), or with summary the
// queues of every server of [PrintServers].  0, or the code that ended it.
APIRET QueueList(const std::string& server, bool summary);
// The jobs of one queue: 0, or 78 / 27 when a reading error was answered
// with No or Esc.
int JobList(const std::string& server, const std::string& queue);

// Registers Print Queues and the Queue Summary with the Net menu.
void RegisterQueueScreens();
