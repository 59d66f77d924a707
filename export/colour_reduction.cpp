#include "export/colour_reduction.h"

#include <algorithm>
#include <array>

#include "export/colour_keys.h"

namespace axo {
namespace {

constexpr size_t kPaletteSize = 256;
// The most frequent colours kept as they are: the background and the curves' colours.
constexpr size_t kKeptExactly = 16;

int Channel(uint32_t colour, int c) {
  return static_cast<int>(colour >> (16 - 8 * c) & 0xFF);
}

struct Counted {
  uint32_t Colour;
  uint64_t Count;
};

// A box of colours for the median cut: a range of the list.
struct Box {
  size_t First, Last;  // [First, Last)
  uint64_t Weight;
  int Widest;  // the channel with the widest range
  int Range;
};

Box MakeBox(const std::vector<Counted>& colours, size_t first, size_t last) {
  std::array<int, 3> low{255, 255, 255}, high{0, 0, 0};
  uint64_t weight = 0;
  for (size_t k = first; k < last; ++k) {
    for (int c = 0; c < 3; ++c) {
      low[c] = std::min(low[c], Channel(colours[k].Colour, c));
      high[c] = std::max(high[c], Channel(colours[k].Colour, c));
    }
    weight += colours[k].Count;
  }
  Box box{first, last, weight, 0, -1};
  for (int c = 0; c < 3; ++c) {
    if (high[c] - low[c] > box.Range) box.Range = high[c] - low[c], box.Widest = c;
  }
  return box;
}

// The weighted mean colour of a box, each channel rounded to nearest.
uint32_t MeanOf(const std::vector<Counted>& colours, const Box& box) {
  std::array<uint64_t, 3> sum{};
  for (size_t k = box.First; k < box.Last; ++k) {
    for (int c = 0; c < 3; ++c)
      sum[c] += static_cast<uint64_t>(Channel(colours[k].Colour, c)) * colours[k].Count;
  }
  uint32_t mean = 0;
  for (int c = 0; c < 3; ++c)
    mean = mean << 8 | static_cast<uint32_t>((sum[c] + box.Weight / 2) / box.Weight);
  return mean;
}

}  // namespace

ColourReduction::ColourReduction(const TDraw3D& reference) {
  std::unordered_map<uint32_t, uint64_t> counts;
  for (int32_t y = 0; y < reference.ImageHeight(); ++y) {
    const uint8_t* row = reference.ScanLine(y);
    for (int32_t x = 0; x < reference.ImageWidth(); ++x) ++counts[ColourKey(row + 3 * x)];
  }
  std::vector<Counted> colours;
  colours.reserve(counts.size());
  for (const auto& [colour, count] : counts) colours.push_back({colour, count});
  // By count, then by colour: the order of the map is not the same everywhere.
  std::sort(colours.begin(), colours.end(), [](const Counted& a, const Counted& b) {
    return a.Count != b.Count ? a.Count > b.Count : a.Colour < b.Colour;
  });
  if (colours.size() <= kPaletteSize) {
    for (const Counted& c : colours) palette_.push_back(c.Colour);
    return;
  }
  for (size_t k = 0; k < kKeptExactly; ++k) palette_.push_back(colours[k].Colour);
  std::vector<Box> boxes{MakeBox(colours, kKeptExactly, colours.size())};
  while (boxes.size() < kPaletteSize - kKeptExactly) {
    // The heaviest box that can still be split, split at the weighted median of its widest
    // channel.
    auto it = std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
      const bool splitA = a.Last - a.First > 1, splitB = b.Last - b.First > 1;
      if (splitA != splitB) return !splitA;
      return a.Weight * static_cast<uint64_t>(a.Range) < b.Weight * static_cast<uint64_t>(b.Range);
    });
    if (it->Last - it->First < 2) break;
    const Box box = *it;
    const int c = box.Widest;
    std::sort(colours.begin() + static_cast<std::ptrdiff_t>(box.First),
              colours.begin() + static_cast<std::ptrdiff_t>(box.Last),
              [c](const Counted& a, const Counted& b) {
                const int ca = Channel(a.Colour, c), cb = Channel(b.Colour, c);
                return ca != cb ? ca < cb : a.Colour < b.Colour;
              });
    size_t cut = box.First + 1;
    for (uint64_t seen = colours[box.First].Count; cut + 1 < box.Last && 2 * seen < box.Weight; ++cut) {
      seen += colours[cut].Count;
    }
    *it = MakeBox(colours, box.First, cut);
    boxes.push_back(MakeBox(colours, cut, box.Last));
  }
  // In the order of the boxes' places in the list, so that the palette does not depend on the
  // order of the splits' ties.
  std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.First < b.First; });
  for (const Box& box : boxes) palette_.push_back(MeanOf(colours, box));
}

uint32_t ColourReduction::Nearest(uint32_t colour) const {
  uint32_t best = palette_.front();
  int bestDistance = -1;
  for (const uint32_t candidate : palette_) {
    int distance = 0;
    for (int c = 0; c < 3; ++c) {
      const int d = Channel(colour, c) - Channel(candidate, c);
      distance += d * d;
    }
    if (bestDistance < 0 || distance < bestDistance) bestDistance = distance, best = candidate;
  }
  return best;
}

void ColourReduction::Apply(TDraw3D& picture) const {
  std::unordered_map<uint32_t, uint32_t> nearest;
  for (int32_t y = 0; y < picture.ImageHeight(); ++y) {
    uint8_t* row = picture.ScanLine(y);
    for (int32_t x = 0; x < picture.ImageWidth(); ++x) {
      uint8_t* p = row + 3 * x;
      const uint32_t key = ColourKey(p);
      auto [it, fresh] = nearest.try_emplace(key, 0);
      if (fresh) it->second = Nearest(key);
      StoreColourKey(it->second, p);
    }
  }
}

}  // namespace axo
