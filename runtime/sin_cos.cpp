#include <cmath>
#include <cstdint>
#include <cstring>

#include "runtime/numbers.h"

extern "C" void sincosl(long double x, long double* sin, long double* cos);

namespace axo {
namespace {

// The 80 significant bits of an extended value: the key of the cache, so that +0 and -0
// (whose sines differ in sign) are told apart.
struct ExtendedBits {
  uint64_t Mantissa;
  uint16_t SignExponent;
  bool operator==(const ExtendedBits&) const = default;
};

ExtendedBits BitsOf(long double x) {
  ExtendedBits bits;
  std::memcpy(&bits.Mantissa, &x, sizeof bits.Mantissa);
  std::memcpy(&bits.SignExponent, reinterpret_cast<const char*>(&x) + sizeof bits.Mantissa,
              sizeof bits.SignExponent);
  return bits;
}

struct CacheEntry {
  ExtendedBits Key;
  SinCosPair Value;
};

// Direct-mapped by a hash of the argument, so two parameters alternating (the fixed one of a
// curve and the running one) rarely evict each other. Every entry starts as the exact
// values at +0.
constexpr int kCacheSlots = 8;
thread_local CacheEntry cache[kCacheSlots] = {
    {{0, 0}, {0.0L, 1.0L}}, {{0, 0}, {0.0L, 1.0L}}, {{0, 0}, {0.0L, 1.0L}}, {{0, 0}, {0.0L, 1.0L}},
    {{0, 0}, {0.0L, 1.0L}}, {{0, 0}, {0.0L, 1.0L}}, {{0, 0}, {0.0L, 1.0L}}, {{0, 0}, {0.0L, 1.0L}},
};

}  // namespace

SinCosPair SinCosExt(long double x) {
  const ExtendedBits key = BitsOf(x);
  const uint64_t hash = (key.Mantissa ^ (uint64_t{key.SignExponent} << 48)) * UINT64_C(0x9E3779B97F4A7C15);
  CacheEntry& entry = cache[hash >> 61];
  if (entry.Key == key) return entry.Value;
  entry.Key = key;
  sincosl(x, &entry.Value.Sin, &entry.Value.Cos);
  return entry.Value;
}

}  // namespace axo
