// Memory for the program: blocks of the heap and system memory, both
// stopping the program when the request is refused.
#include <algorithm>
#include <new>
#include <stdexcept>

#include "core/runtime/messages.h"
#include "ui/boxes.h"

namespace {
constexpr size_t GETMEM_MINIMUM = 512;
constexpr int SYSALLOC_CODE = 1303;
constexpr int SYSFREE_CODE = 1311;
constexpr APIRET ERROR_INVALID_ADDRESS = 487;

// Both exceptions, no memory and a size beyond what a vector can hold, are swallowed and fall
// through to OutOfMemory, which does not return. Callers therefore never have to check the result.
std::vector<uint8_t> Block(size_t size) {
  try {
    return std::vector<uint8_t>(size);
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  OutOfMemory("GetMem()");
}
}  // namespace

std::vector<uint8_t> GetMem(size_t size) { return Block(std::max(size, GETMEM_MINIMUM)); }

std::vector<uint8_t> GetMemExact(size_t size) { return Block(size); }

SysMemory SysAlloc(size_t size) {
  SysMemory block;
  // A request for 0 bytes still allocates one, so data is non-null and SysFree accepts the block,
  // while size stays 0.
  block.data.reset(new (std::nothrow) uint8_t[size == 0 ? 1 : size]());
  if (!block.data) ErrorBox(ERROR_NOT_ENOUGH_MEMORY, "DosAllocMem()", ERR_FATAL, SYSALLOC_CODE);
  block.size = size;
  return block;
}

void SysFree(SysMemory& block) {
  if (!block.data) ErrorBox(ERROR_INVALID_ADDRESS, "DosFreeMem()", ERR_FATAL, SYSFREE_CODE);
  // Clearing the pointer is what lets a second SysFree of the same record be noticed.
  block.data.reset();
  block.size = 0;
}
