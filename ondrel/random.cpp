// Park-Miller generator in 16-bit halves, per record so that engines on several threads never share state.
#include "random.h"

#include <atomic>
#include <ctime>

namespace {
constexpr uint32_t kModulus = 0x7FFFFFFFu;
constexpr uint32_t kZeroSeedReplacement = 123459876u;
std::atomic<uint32_t> seedCount{0};
}  // namespace

int32_t random_int(RandomSt *r) {
  uint32_t hi = (r->state >> 16) * 16807u;
  uint32_t lo = (r->state & 0xFFFFu) * 16807u;
  // The low 15 bits of hi weigh 2^16 and fit below bit 31; the sum stays under 2^32, so nothing
  // wraps.
  lo += (hi & 0x7FFFu) << 16;
  // Subtracts kModulus: clearing bit 31 takes off 2^31, and the 1 is added back.
  if (lo > kModulus) lo = (lo & kModulus) + 1;
  // The rest of hi counts multiples of 2^31, each worth 1 modulo kModulus.
  lo += hi >> 15;
  if (lo > kModulus) lo = (lo & kModulus) + 1;
  r->state = lo;
  return static_cast<int32_t>(lo);
}

float random_float(RandomSt *r) {
  const uint32_t v = static_cast<uint32_t>(random_int(r));
  return static_cast<float>(2.0 * v / 2147483647.0 - 1.0);
}

void random_setSeed(RandomSt *r, uint32_t seed) {
  seed %= kModulus;
  r->state = seed == 0 ? kZeroSeedReplacement : seed;
}

void random_init(RandomSt *r) {
  const uint32_t t = static_cast<uint32_t>(std::time(nullptr));
  // The multiplier is odd, so different counts within one second give different sums before the
  // modulus.
  random_setSeed(r, t + seedCount.fetch_add(1, std::memory_order_relaxed) * 2654435761u);
}
