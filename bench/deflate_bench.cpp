// Deflate against zlib at level 6 on the same data: speed (bytes of input per second) and ratio
// (compressed size / input size, the "ratio" counter). Inflate speed of each side's own stream
// is measured too, and Zel's inflate on zlib's stream. Data: word-like text, CSV-like log
// records, and random bytes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <string>
#include <string_view>

#include "services/deflate.h"
#include "services/inflate.h"

namespace {

using zel::Bytes;

// Every data set is cut to exactly this size, so speed and ratio compare equal inputs across the
// three.
constexpr std::size_t kSize = 8u << 20;

// Words are picked with a skew: the product of two draws in 0..26 is divided by 27, so any product
// under 27 picks "the"; for example, 3 and 9 give 27 / 27 = 1, which is "series". About one word
// in 13 is followed by a newline and the rest by a space.
Bytes text_data() {
  static constexpr std::string_view kWords[] = {
      "the", "series", "of", "block", "value", "and", "word", "context", "to", "a",
      "function", "binary", "string", "integer", "error", "native", "path", "object",
      "compress", "stream", "header", "symbol", "table", "length", "distance", "when", "is"};
  // The fixed seed gives the same bytes on every run, so results can be compared between builds.
  std::mt19937 gen(1);
  Bytes out;
  while (out.size() < kSize) {
    const std::uint32_t r = gen();
    const std::size_t w = (r % 27) * ((r >> 8) % 27) / 27;
    out.insert(out.end(), kWords[w].begin(), kWords[w].end());
    out.push_back((r >> 20) % 13 == 0 ? '\n' : ' ');
  }
  // The last word or line may be cut short so the size is exactly kSize; log_data does the same.
  out.resize(kSize);
  return out;
}

Bytes log_data() {
  static constexpr std::string_view kLevels[] = {"INFO", "WARN", "DEBUG", "ERROR"};
  std::mt19937 gen(2);
  Bytes out;
  std::uint64_t t = 1700000000000;
  while (out.size() < kSize) {
    const std::uint32_t r = gen();
    // The timestamp grows by 0 to 4999 on each line, so neighbouring lines share long digit
    // prefixes.
    t += r % 5000;
    // Each field takes a different shift of the same draw: 4 levels, 16 workers, request numbers
    // below 100000 and durations below 900.
    const std::string line = std::to_string(t) + "," + std::string(kLevels[r % 4]) + ",worker-" +
                             std::to_string((r >> 4) % 16) + ",request " +
                             std::to_string((r >> 8) % 100000) + " took " +
                             std::to_string((r >> 12) % 900) + " ms\n";
    out.insert(out.end(), line.begin(), line.end());
  }
  out.resize(kSize);
  return out;
}

// These bytes give deflate no repeats to find, which is the case where it gains the least.
Bytes random_data() {
  std::mt19937 gen(3);
  Bytes out(kSize);
  for (auto& b : out) b = static_cast<std::uint8_t>(gen());
  return out;
}

const Bytes& data_set(std::int64_t which) {
  // The sets are built on the first call and kept, so the 24 MB are made once, before any timing
  // loop. The index matches data_name and the DenseRange(0, 2) registrations.
  static const Bytes sets[] = {text_data(), log_data(), random_data()};
  return sets[which];
}

const char* data_name(std::int64_t which) {
  static const char* names[] = {"text", "log", "random"};
  return names[which];
}

Bytes zlib_raw(const Bytes& in, int level) {
  z_stream s{};
  // With windowBits -15, zlib writes a raw deflate stream with no zlib header or trailer.
  deflateInit2(&s, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // deflateBound sizes the output for the worst case, so a single deflate call with Z_FINISH
  // completes the stream and total_out is its length.
  Bytes out(deflateBound(&s, in.size()));
  s.next_in = const_cast<Bytef*>(in.data());
  s.avail_in = static_cast<uInt>(in.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  ::deflate(&s, Z_FINISH);
  out.resize(s.total_out);
  deflateEnd(&s);
  return out;
}

// Decodes into the caller's presized buffer and returns the number of bytes written, which the
// caller compares with the data set's size.
std::size_t zlib_raw_inflate(const Bytes& in, Bytes& out) {
  z_stream s{};
  inflateInit2(&s, -15);
  s.next_in = const_cast<Bytef*>(in.data());
  s.avail_in = static_cast<uInt>(in.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  ::inflate(&s, Z_FINISH);
  const std::size_t n = s.total_out;
  inflateEnd(&s);
  return n;
}

void finish(benchmark::State& state, std::size_t input, std::size_t compressed) {
  // Throughput counts uncompressed input bytes for inflate too, so deflate and inflate rates are
  // on one scale.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input));
  // For example, 8 MB compressed to 2 MB gives a ratio of 0.25.
  state.counters["ratio"] = static_cast<double>(compressed) / static_cast<double>(input);
  state.SetLabel(data_name(state.range(0)));
}

void BM_ZelDeflate(benchmark::State& state) {
  const Bytes& in = data_set(state.range(0));
  std::size_t size = 0;
  for (auto _ : state) {
    const Bytes out = zel::deflate::compress(in);
    size = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  finish(state, in.size(), size);
}

void BM_ZlibDeflateLevel6(benchmark::State& state) {
  const Bytes& in = data_set(state.range(0));
  std::size_t size = 0;
  for (auto _ : state) {
    const Bytes out = zlib_raw(in, 6);
    size = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  finish(state, in.size(), size);
}

// Zel's inflate of the stream, which must give back the data set's size.
void zel_inflate(benchmark::State& state, const Bytes& in, const Bytes& stream) {
  Bytes out;
  for (auto _ : state) {
    // A failed or short decode is reported rather than timed as if it had worked.
    if (zel::inflate::decompress(stream, out) != zel::inflate::Status::ok || out.size() != in.size())
      state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  finish(state, in.size(), stream.size());
}

void BM_ZelInflate(benchmark::State& state) {
  const Bytes& in = data_set(state.range(0));
  zel_inflate(state, in, zel::deflate::compress(in));
}

// Zel's decoder on zlib's level-6 stream: the two inflaters side by side on the same input.
void BM_ZelInflateZlibStream(benchmark::State& state) {
  const Bytes& in = data_set(state.range(0));
  zel_inflate(state, in, zlib_raw(in, 6));
}

void BM_ZlibInflate(benchmark::State& state) {
  const Bytes& in = data_set(state.range(0));
  const Bytes stream = zlib_raw(in, 6);
  // The buffer is allocated once, so the loop times decoding and not allocation.
  Bytes out(in.size());
  for (auto _ : state) {
    if (zlib_raw_inflate(stream, out) != in.size()) state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(out.data());
  }
  finish(state, in.size(), stream.size());
}

// Each benchmark runs with the arguments 0, 1 and 2: text, log and random.
BENCHMARK(BM_ZelDeflate)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibDeflateLevel6)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZelInflate)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZelInflateZlibStream)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
