// String pools: chunks of texts, reused after a rewind.
#include "ui/string_pool.h"

#include <algorithm>
#include <cstring>

namespace {
std::unique_ptr<StringPoolChunk> NewChunk(size_t size) {
  auto c = std::make_unique<StringPoolChunk>();
  c->block = std::make_unique<char[]>(size);
  c->size = size;
  return c;
}
}  // namespace

StringPool* StringPoolCreate(size_t chunkSize) {
  auto* pool = new StringPool;
  pool->chunkSize = std::max<size_t>(chunkSize, 16);
  pool->first = NewChunk(pool->chunkSize);
  pool->current = pool->first.get();
  return pool;
}

char* StringPoolTake(StringPool* pool, size_t n) {
  StringPoolChunk* c = pool->current;
  if (c->free + n >= c->size) {
    // A request larger than a chunk gets a chunk of its own size.
    size_t need = std::max(pool->chunkSize, n + 1);
    while (c->next && c->next->size < need) c = c->next.get();  // skip chunks too small
    if (!c->next) c->next = NewChunk(need);
    c = c->next.get();
    c->free = 0;
    pool->current = c;
  }
  char* p = c->block.get() + c->free;
  c->free += n;
  return p;
}

const char* StringPoolCopy(StringPool* pool, std::string_view text) {
  char* p = StringPoolTake(pool, text.size() + 1);
  std::memcpy(p, text.data(), text.size());
  p[text.size()] = '\0';
  return p;
}

void StringPoolRewind(StringPool* pool) {
  pool->current = pool->first.get();
  pool->current->free = 0;
}

void StringPoolDestroy(StringPool* pool) {
  if (pool == nullptr) return;
  // Unlink iteratively so a long chain does not recurse deeply.
  std::unique_ptr<StringPoolChunk> c = std::move(pool->first);
  while (c) c = std::move(c->next);
  delete pool;
}
