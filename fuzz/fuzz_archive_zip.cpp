// libFuzzer entry: the ZIP reader over the input as an archive in memory.
#include "fuzz_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzArchiveReader(ARCHIVE_ZIP, data, size);
}
