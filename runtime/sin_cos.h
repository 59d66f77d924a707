// Sine and cosine in extended precision; an argument of magnitude 2^63 or more gives 0.
#pragma once

#include <cstddef>

namespace axo {

inline constexpr long double kTrigLimit = 9223372036854775808.0L;  // 2^63

// Bit for bit sinl and cosl below that. A drawing asks for the sine and cosine of the same few
// parameter values again and again (a curve keeps one parameter fixed), so recent results
// are kept in a small cache per thread.
long double SinExt(long double x);
long double CosExt(long double x);

// The cache's slots, and the slot that an argument takes in it. A slot holds the two arguments
// that took it most recently; a third one displaces the older of them.
inline constexpr int kSinCosCacheBits = 12;
inline constexpr size_t kSinCosCacheSlots = size_t{1} << kSinCosCacheBits;
size_t SinCosCacheSlot(long double x);

// Makes the calling thread's cache memory present in one step: a drawing's few hundred arguments
// land on most of its pages, and a fault for each costs more than the evaluation of a small
// picture. Does nothing where the system cannot.
void PrefaultSinCosCache();

}  // namespace axo
