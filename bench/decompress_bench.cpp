// Block decompression against zlib's inflate on the same output bytes: the
// value tables and the text pools of a generated return, each form's table a
// block, compressed by our compressor for us and by zlib (raw deflate, so
// that neither side checks a header or a checksum) for zlib. Both outputs are
// checked against the tables before timing. Only the expansion is timed: each
// side's destinations are ready before its clock starts.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "bench_returns.h"
#include "decode/byte_buffer.h"
#include "decode/decompress.h"
#include "writer/compress.h"

namespace {

using Block = std::vector<uint8_t>;

// Forms of the generated return whose tables make the blocks.
constexpr uint32_t kForms = 4000;
constexpr int kRawDeflate = -15;  // window bits: raw deflate, 32 KiB window

struct Dataset {
  std::vector<Block> plain;
  std::vector<Block> ours;  // as our compressor writes them
  std::vector<Block> zlib;  // as deflate writes them
  uint64_t bytes = 0;
};

std::optional<Block> Deflate(const Block& plain) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, kRawDeflate, 9, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    return std::nullopt;
  Block out(deflateBound(&stream, static_cast<uLong>(plain.size())));
  stream.next_in = const_cast<Bytef*>(plain.data());
  stream.avail_in = static_cast<uInt>(plain.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) return std::nullopt;
  return out;
}

Dataset Make(const std::vector<Block>& tables) {
  Dataset set;
  for (const Block& table : tables) {
    const auto size = static_cast<uint32_t>(table.size());
    std::optional<Block> ours = lx::CompressBlock(table.data(), size);
    std::optional<Block> zlib = Deflate(table);
    if (!ours || !zlib) continue;  // such a table travels stored
    set.plain.push_back(table);
    set.ours.push_back(std::move(*ours));
    set.zlib.push_back(std::move(*zlib));
    set.bytes += size;
  }
  return set;
}

// The text pools joined into blocks of up to this many bytes: the largest
// tables a block carries.
constexpr size_t kJoinedBlock = 60000;

std::vector<Block> Joined(const std::vector<Block>& tables) {
  std::vector<Block> joined(1);
  for (const Block& table : tables) {
    if (joined.back().size() + table.size() > kJoinedBlock) joined.emplace_back();
    joined.back().insert(joined.back().end(), table.begin(), table.end());
  }
  return joined;
}

// 0: the value tables; 1: the text pools; 2: the text pools joined.
const Dataset& Tables(int kind) {
  static const lx::bench::TableBlocks blocks =
      lx::bench::DecodedTables(lx::bench::GeneratedReturn(kForms));
  static const Dataset values = Make(blocks.values);
  static const Dataset texts = Make(blocks.texts);
  static const Dataset joined = Make(Joined(blocks.texts));
  return kind == 0 ? values : kind == 1 ? texts : joined;
}

// The blob reader's shape: capacity = bytes + 1 spare byte.
std::vector<lx::ByteBuffer> Sources(const std::vector<Block>& blocks) {
  std::vector<lx::ByteBuffer> sources(blocks.size());
  for (size_t i = 0; i < blocks.size(); ++i) {
    sources[i].Allocate(static_cast<uint32_t>(blocks[i].size()) + 1);
    sources[i].Append(blocks[i].data(), static_cast<uint32_t>(blocks[i].size()));
  }
  return sources;
}

// Empty destinations of the tables' sizes, as the parser hands them over.
void Destinations(const Dataset& set, std::vector<lx::ByteBuffer>& out) {
  out.resize(set.plain.size());
  for (size_t i = 0; i < set.plain.size(); ++i)
    out[i].Allocate(static_cast<uint32_t>(set.plain[i].size()));
}

bool OursExpands(const Dataset& set) {
  std::vector<lx::ByteBuffer> sources = Sources(set.ours);
  std::vector<lx::ByteBuffer> out;
  Destinations(set, out);
  for (size_t i = 0; i < set.plain.size(); ++i) {
    const auto size = static_cast<uint32_t>(set.plain[i].size());
    if (lx::DecompressBlock(sources[i], out[i], size) != static_cast<int32_t>(size)) return false;
    if (Block(out[i].data(), out[i].data() + size) != set.plain[i]) return false;
  }
  return true;
}

// One block through a reset stream; Z_STREAM_END and every byte, or false.
bool Inflate(z_stream& stream, const Block& compressed, uint8_t* out, size_t size) {
  if (inflateReset(&stream) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(compressed.data());
  stream.avail_in = static_cast<uInt>(compressed.size());
  stream.next_out = out;
  stream.avail_out = static_cast<uInt>(size);
  return inflate(&stream, Z_FINISH) == Z_STREAM_END && stream.avail_out == 0;
}

void BM_ExpandOurs(benchmark::State& state) {
  const Dataset& set = Tables(static_cast<int>(state.range(0)));
  if (set.plain.empty() || !OursExpands(set)) {
    state.SkipWithError("our expansion differs from the tables");
    return;
  }
  std::vector<lx::ByteBuffer> sources = Sources(set.ours);
  std::vector<lx::ByteBuffer> out;
  for (auto _ : state) {
    Destinations(set, out);
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < set.plain.size(); ++i)
      lx::DecompressBlock(sources[i], out[i], static_cast<uint32_t>(set.plain[i].size()));
    benchmark::ClobberMemory();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * set.bytes));
  state.counters["blocks"] = static_cast<double>(set.plain.size());
}

void BM_ExpandZlib(benchmark::State& state) {
  const Dataset& set = Tables(static_cast<int>(state.range(0)));
  z_stream stream{};
  if (set.plain.empty() || inflateInit2(&stream, kRawDeflate) != Z_OK) {
    state.SkipWithError("no inflate");
    return;
  }
  Block out(65536);
  for (size_t i = 0; i < set.plain.size(); ++i) {
    if (!Inflate(stream, set.zlib[i], out.data(), set.plain[i].size()) ||
        Block(out.begin(), out.begin() + static_cast<ptrdiff_t>(set.plain[i].size())) !=
            set.plain[i]) {
      state.SkipWithError("inflate differs from the tables");
      inflateEnd(&stream);
      return;
    }
  }
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < set.plain.size(); ++i)
      Inflate(stream, set.zlib[i], out.data(), set.plain[i].size());
    benchmark::ClobberMemory();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  inflateEnd(&stream);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * set.bytes));
  state.counters["blocks"] = static_cast<double>(set.plain.size());
}

BENCHMARK(BM_ExpandOurs)->ArgName("tables")->Arg(0)->Arg(1)->Arg(2)->UseManualTime();
BENCHMARK(BM_ExpandZlib)->ArgName("tables")->Arg(0)->Arg(1)->Arg(2)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
