// The length and distance alphabets of deflate (RFC 1951, 3.2.5), shared by the compressor and
// the decompressor: lengths 3-258 are symbols 257-285 with 0-5 extra bits, distances 1-32768
// are symbols 0-29 with 0-13 extra bits.
#pragma once
#include <array>
#include <cstdint>

namespace zel::deflate_symbols {

struct Range {
  std::uint16_t base;
  std::uint8_t extra_bits;
};

// Lengths of symbols 257-285, indexed by symbol - 257.
inline constexpr std::array<Range, 29> kLengths{{
    {3, 0},   {4, 0},   {5, 0},   {6, 0},   {7, 0},   {8, 0},   {9, 0},   {10, 0},
    {11, 1},  {13, 1},  {15, 1},  {17, 1},  {19, 2},  {23, 2},  {27, 2},  {31, 2},
    {35, 3},  {43, 3},  {51, 3},  {59, 3},  {67, 4},  {83, 4},  {99, 4},  {115, 4},
    {131, 5}, {163, 5}, {195, 5}, {227, 5}, {258, 0},
}};

// Distances of symbols 0-29.
inline constexpr std::array<Range, 30> kDistances{{
    {1, 0},      {2, 0},      {3, 0},      {4, 0},     {5, 1},     {7, 1},
    {9, 2},      {13, 2},     {17, 3},     {25, 3},    {33, 4},    {49, 4},
    {65, 5},     {97, 5},     {129, 6},    {193, 6},   {257, 7},   {385, 7},
    {513, 8},    {769, 8},    {1025, 9},   {1537, 9},  {2049, 10}, {3073, 10},
    {4097, 11},  {6145, 11},  {8193, 12},  {12289, 12}, {16385, 13}, {24577, 13},
}};

inline constexpr int kEndOfBlock = 256;
inline constexpr int kFirstLengthSymbol = 257;
inline constexpr int kMaxMatch = 258;
inline constexpr int kMinMatch = 3;

}  // namespace zel::deflate_symbols
