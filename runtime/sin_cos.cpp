#include "runtime/sin_cos.h"

#include <sys/mman.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "runtime/numbers.h"

namespace axo {
namespace {

// The bytes of an extended value that hold it: 64 bits of significand, then sign and exponent.
constexpr size_t kExtendedBytes = 10;

// The 80 significant bits of an extended value: the key of the cache, so that +0 and -0
// (whose sines differ in sign) are told apart.
struct ExtendedBits {
  uint64_t Mantissa;
  uint16_t SignExponent;
};

ExtendedBits BitsOf(long double x) {
  ExtendedBits bits;
  std::memcpy(&bits.Mantissa, &x, sizeof bits.Mantissa);
  std::memcpy(&bits.SignExponent, reinterpret_cast<const char*>(&x) + sizeof bits.Mantissa,
              sizeof bits.SignExponent);
  return bits;
}

constexpr uint8_t kHasSin = 1;
constexpr uint8_t kHasCos = 2;

// One argument with whichever of its sine and cosine has been asked for, in 32 bytes, so that
// the two entries of a slot share one 64-byte cache line: the ten bytes of the sine, of the
// cosine and of the argument. A value is read as the sixteen bytes of a long double from its
// start (the six after it fall in the long double's padding), so a hit takes one load.
struct CacheEntry {
  static constexpr size_t kValueAt[2] = {0, kExtendedBytes};  // sine, cosine
  static constexpr size_t kKeyAt = 2 * kExtendedBytes;

  unsigned char Bytes[3 * kExtendedBytes];
  uint8_t Has;
  uint8_t Unused;  // the second entry of a slot starts at its half

  bool Holds(const ExtendedBits& key) const {
    ExtendedBits held;
    std::memcpy(&held.Mantissa, Bytes + kKeyAt, sizeof held.Mantissa);
    std::memcpy(&held.SignExponent, Bytes + kKeyAt + sizeof held.Mantissa, sizeof held.SignExponent);
    return held.Mantissa == key.Mantissa && held.SignExponent == key.SignExponent;
  }
  void Take(long double x) {
    std::memcpy(Bytes + kKeyAt, &x, kExtendedBytes);
    Has = 0;
  }
  template <int Which>
  long double Value() const {
    static_assert(kValueAt[Which] + sizeof(long double) <= sizeof Bytes);
    long double value;
    std::memcpy(&value, Bytes + kValueAt[Which], sizeof value);
    return value;
  }
  template <int Which>
  void SetValue(long double value) {
    std::memcpy(Bytes + kValueAt[Which], &value, kExtendedBytes);
  }
};
static_assert(sizeof(CacheEntry) == 32);

// Two arguments, the one used last first.
struct alignas(64) CacheSlot {
  std::array<CacheEntry, 2> Entries;
};

// A drawing's curves run through the same values of r and s in both sweeps: at 800 curves 1,602
// of them, with a sine and a cosine each. Four thousand slots of two keep nearly all of them, in
// 256 KB per thread; a hash that maps three of them to one slot still keeps the two used last.
// All-zero entries (the argument +0, nothing computed yet) need no initialisation: each thread's
// table starts zeroed, with no copy and no guard.
thread_local constinit std::array<CacheSlot, kSinCosCacheSlots> cache{};

}  // namespace

void PrefaultSinCosCache() {
#if defined(MADV_POPULATE_WRITE)
  constexpr uintptr_t kPage = 4096;
  const auto start = reinterpret_cast<uintptr_t>(cache.data());
  const uintptr_t from = start & ~(kPage - 1), to = (start + sizeof cache + kPage - 1) & ~(kPage - 1);
  // Writing zero pages changes nothing the cache holds; a refusal leaves the faults to come.
  madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#endif
}

size_t SinCosCacheSlot(long double x) {
  const ExtendedBits key = BitsOf(x);
  const uint64_t hash = (key.Mantissa ^ (uint64_t{key.SignExponent} << 48)) * UINT64_C(0x9E3779B97F4A7C15);
  return static_cast<size_t>(hash >> (64 - kSinCosCacheBits));
}

namespace {

// The cached value of one of the two functions (0 sine, 1 cosine), computed on first demand.
// Arguments of magnitude 2^63 or more give 0.
template <int Which, typename F>
long double Cached(long double x, F compute) {
  if (std::fabs(x) >= kTrigLimit) return 0.0L;
  const ExtendedBits key = BitsOf(x);
  std::array<CacheEntry, 2>& entries = cache[SinCosCacheSlot(x)].Entries;
  if (!entries[0].Holds(key)) {
    if (entries[1].Holds(key)) {
      std::swap(entries[0], entries[1]);
    } else {
      entries[1] = entries[0];
      entries[0].Take(x);
    }
  }
  CacheEntry& entry = entries[0];
  constexpr uint8_t kHas = Which == 0 ? kHasSin : kHasCos;
  if (entry.Has & kHas) return entry.Value<Which>();
  const long double value = compute(x);
  entry.SetValue<Which>(value);
  entry.Has |= kHas;
  return value;
}

}  // namespace

long double SinExt(long double x) {
  return Cached<0>(x, [](long double v) { return std::sin(v); });
}

long double CosExt(long double x) {
  return Cached<1>(x, [](long double v) { return std::cos(v); });
}

}  // namespace axo
