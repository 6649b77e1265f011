// Reading a directory tree from the disk into DirTree nodes.
//
// The walk holds directories open and opens each subdirectory relative to
// its parent: it never follows a symbolic link (a link counts as a file of
// its own size), never leaves the file system it started on and never
// enters the host's process, system and device trees (those stay empty
// nodes).  A directory that cannot be read for lack of rights is left
// empty and the walk goes on.  Large trees are read by several threads;
// each node's children keep the order of the directory listing either way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"
#include "tree/dir_tree.h"

// What the walk asks of its caller.  Every callback runs on the thread that
// called ScanDirTree, between steps of the walk.
struct ScanCallbacks {
  void* context = nullptr;
  // The number of directories read so far (the start included).
  void (*progress)(void* context, uint32_t directories) = nullptr;
  // True when the user asked to stop.
  bool (*cancelRequested)(void* context) = nullptr;
  // A directory that could not be read (other than for lack of rights):
  // true to go on with the rest of the tree.
  bool (*readFailed)(void* context, APIRET rc, std::string_view path) = nullptr;
};

// Worker threads of a scan: 0 chooses by the machine (one when it has a
// single processor).
extern int ScanThreads;

// Reads the directory `path` ("X:\DIR") into node: its files are counted
// into node (which must be empty), its subdirectories become node's
// children, read in turn.  Returns 0, the code of a failure the caller
// chose to stop at, or CANCELLED; on CANCELLED or a failure node's new
// children are partial (the caller frees them).
int ScanDirTree(DirNode* node, std::string_view path, const ScanCallbacks& callbacks);
