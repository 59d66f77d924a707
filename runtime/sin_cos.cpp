#include "runtime/sin_cos.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "runtime/numbers.h"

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

// One argument with whichever of its sine and cosine has been asked for.
struct CacheEntry {
  ExtendedBits Key;
  bool HasSin, HasCos;
  long double Sin, Cos;
};

// Direct-mapped by a hash of the argument. A drawing's curves run through the same few dozen
// values of r and s in both sweeps, so with room for a thousand arguments nearly every call
// after the first curves is a hit. All-zero entries (the argument +0, nothing computed yet)
// need no initialisation: each thread's table starts zeroed, with no copy and no guard.
thread_local constinit std::array<CacheEntry, kSinCosCacheSlots> cache{};

}  // namespace

size_t SinCosCacheSlot(long double x) {
  const ExtendedBits key = BitsOf(x);
  const uint64_t hash = (key.Mantissa ^ (uint64_t{key.SignExponent} << 48)) * UINT64_C(0x9E3779B97F4A7C15);
  return static_cast<size_t>(hash >> (64 - kSinCosCacheBits));
}

namespace {

// The cached value of one of the two functions, computed on first demand. Arguments of
// magnitude 2^63 or more give 0.
template <bool CacheEntry::*Has, long double CacheEntry::*Value, typename F>
long double Cached(long double x, F compute) {
  if (std::fabs(x) >= kTrigLimit) return 0.0L;
  const ExtendedBits key = BitsOf(x);
  CacheEntry& entry = cache[SinCosCacheSlot(x)];
  if (!(entry.Key == key)) {
    entry.Key = key;
    entry.HasSin = entry.HasCos = false;
  }
  if (!(entry.*Has)) {
    entry.*Value = compute(x);
    entry.*Has = true;
  }
  return entry.*Value;
}

}  // namespace

long double SinExt(long double x) {
  return Cached<&CacheEntry::HasSin, &CacheEntry::Sin>(x, [](long double v) { return std::sin(v); });
}

long double CosExt(long double x) {
  return Cached<&CacheEntry::HasCos, &CacheEntry::Cos>(x, [](long double v) { return std::cos(v); });
}

}  // namespace axo
