// An append-only store of texts: references stay valid until the pool is
// released.  List screens keep the texts of their entries in one.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

struct StringPoolChunk {
  std::unique_ptr<StringPoolChunk> next;
  std::unique_ptr<char[]> block;
  size_t size = 0;  // bytes in block
  size_t free = 0;  // offset of the free position
};

struct StringPool {
  std::unique_ptr<StringPoolChunk> first;
  StringPoolChunk* current = nullptr;
  size_t chunkSize = 0;
};

StringPool* StringPoolCreate(size_t chunkSize);
// n bytes (zero-filled the first time they are handed out).
char* StringPoolTake(StringPool* pool, size_t n);
// A zero-terminated copy of text.
const char* StringPoolCopy(StringPool* pool, std::string_view text);
// Hands the chunks out again from the start; earlier texts become invalid.
void StringPoolRewind(StringPool* pool);
void StringPoolDestroy(StringPool* pool);
