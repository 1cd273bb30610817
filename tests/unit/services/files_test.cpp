// File reads and writes: parts and offsets, sizes beyond 32 bits, content that no series could
// hold, files without a reported size (pipes, procfs), lines, append, seek and standard output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/output_channel.h"
#include "services/directories.h"
#include "services/file_read.h"
#include "services/file_write.h"
#include "tests/unit/platform/temp_folder.h"

namespace zel {
namespace {

using simple_io::IoStatus;

// Copies the bytes into a string so that expectations and failure messages compare as text.
std::string text(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

class FilesTest : public testing::TempFolder {};

TEST_F(FilesTest, ReadPartsAndOffsets) {
  put("digits", "0123456789");
  struct Case {
    std::int64_t part, seek;
    const char* expected;
  } cases[] = {
      {-1, -1, "0123456789"}, {0, -1, ""},  {2, 3, "34"}, {-1, 8, "89"},
      {5, 8, "89"},           {-1, 10, ""}, {-1, 50, ""}, {100, -1, "0123456789"},
      {3, 0, "012"},
  };
  // part is a byte count and seek a starting offset, each -1 when absent. For example {2, 3} reads
  // bytes 3 and 4, giving "34". A seek at or past the end gives an ok result with no bytes, and a
  // part longer than what remains is cut to it.
  for (const Case& c : cases) {
    const simple_io::ReadResult result = simple_io::read_file(at("digits"), c.part, c.seek);
    EXPECT_EQ(result.status, IoStatus::ok);
    EXPECT_EQ(text(result.bytes), c.expected) << "part " << c.part << " seek " << c.seek;
  }
  put("empty", "");
  // An empty file is read as ok with no bytes, not as a failure.
  EXPECT_EQ(simple_io::read_file(at("empty"), -1, -1).status, IoStatus::ok);
  EXPECT_TRUE(simple_io::read_file(at("empty"), -1, -1).bytes.empty());
}

TEST_F(FilesTest, WhatCannotBeRead) {
  ASSERT_EQ(mkdir(at("dir").c_str(), 0700), 0);
  // A directory cannot be opened for reading with or without its final slash, and no size is
  // reported for it.
  for (const std::string& path : {at("missing"), at("dir"), at("dir/")}) {
    EXPECT_EQ(simple_io::read_file(path, -1, -1).status, IoStatus::cannot_open) << path;
    EXPECT_FALSE(simple_io::size_q(path).has_value()) << path;
  }
  // The 5-byte name holds a NUL byte, which no system path can carry, so the open fails.
  EXPECT_EQ(simple_io::read_file(std::string("na\0me", 5), -1, -1).status, IoStatus::cannot_open);
}

TEST_F(FilesTest, SizesBeyondThirtyTwoBits) {
  // 3 << 30 is 3221225472 bytes, past the range of a signed 32-bit size.
  const std::int64_t size = 3LL << 30;  // sparse: no disk space is used
  const int fd = open(at("big").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, size), 0);
  ASSERT_EQ(pwrite(fd, "tail", 4, size - 4), 4);
  close(fd);
  EXPECT_EQ(simple_io::size_q(at("big")), size);
  // The whole file is refused as too large. A 10-byte part read from offset size - 4 still reaches
  // the 4 tail bytes, clipped to what remains.
  EXPECT_EQ(simple_io::read_file(at("big"), -1, -1).status, IoStatus::too_large);
  const simple_io::ReadResult end = simple_io::read_file(at("big"), 10, size - 4);
  EXPECT_EQ(end.status, IoStatus::ok);
  EXPECT_EQ(text(end.bytes), "tail");
}

TEST_F(FilesTest, PipeIsReadToItsEnd) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::string sent;
  for (int i = 0; sent.size() < 300000; ++i) sent += std::to_string(i) + ",";
  const std::string head = sent.substr(0, 30000);  // fits in the pipe: the reader stops early
  std::thread writer([&] {
    EXPECT_TRUE(platform::write_all(ends[1], head.data(), head.size()));
    close(ends[1]);
  });
  // The /proc/self/fd path lets read_file open the pipe's read end by name, so it meets a source
  // with no reported size.
  const std::string path = "/proc/self/fd/" + std::to_string(ends[0]);
  // With part 7 and seek 2 the read stops after 9 bytes of the stream and returns the 7 bytes from
  // offset 2.
  const simple_io::ReadResult result = simple_io::read_file(path, 7, 2);
  writer.join();
  close(ends[0]);
  EXPECT_EQ(result.status, IoStatus::ok);
  EXPECT_EQ(text(result.bytes), sent.substr(2, 7));

  ASSERT_EQ(pipe(ends), 0);
  std::thread whole([&] {
    EXPECT_TRUE(platform::write_all(ends[1], sent.data(), sent.size()));
    close(ends[1]);
  });
  // The 300000 bytes exceed what the pipe can hold, so the writer only finishes as this read
  // drains it. That is why the join comes after the read.
  const simple_io::ReadResult all = simple_io::read_file(path, -1, -1);
  whole.join();
  close(ends[0]);
  EXPECT_EQ(all.status, IoStatus::ok);
  EXPECT_TRUE(text(all.bytes) == sent);
}

TEST_F(FilesTest, AnEndlessSourceIsRefusedPastTheLimitOrCutAtIt) {
  const int zero = open("/dev/zero", O_RDONLY);
  ASSERT_GE(zero, 0);
  // The third argument chooses refusal. Past the 300000-byte limit the whole result is dropped,
  // leaving no parts and a total of 0.
  const simple_io::Chunks refused = simple_io::read_chunks(zero, 300000, true);
  EXPECT_EQ(refused.status, IoStatus::too_large);
  EXPECT_TRUE(refused.parts.empty());
  EXPECT_EQ(refused.total, 0u);
  // Without refusal the chunks are cut so that their sizes add up to exactly the limit.
  const simple_io::Chunks cut = simple_io::read_chunks(zero, 300000, false);
  EXPECT_EQ(cut.status, IoStatus::ok);
  EXPECT_EQ(cut.total, 300000u);
  std::uint64_t held = 0;
  for (const auto& c : cut.parts) held += c.size();
  EXPECT_EQ(held, 300000u);
  close(zero);
  // A read with /part stops at the part; one without it would run to the refusal above.
  const simple_io::ReadResult part = simple_io::read_file("/dev/zero", 300000, 5);
  EXPECT_EQ(part.status, IoStatus::ok);
  EXPECT_EQ(part.bytes, std::vector<std::uint8_t>(300000, 0));
}

TEST_F(FilesTest, ProcFileWithoutSizeHasContent) {
  // procfs reports a size of 0 for this file, yet the read finds content starting with "Name:". A
  // zero size therefore does not mean empty.
  EXPECT_EQ(simple_io::size_q("/proc/self/status"), 0);
  const simple_io::ReadResult status = simple_io::read_file("/proc/self/status", -1, -1);
  EXPECT_EQ(status.status, IoStatus::ok);
  EXPECT_EQ(text(status.bytes).rfind("Name:", 0), 0u);
}

// A destination that records what it was asked for, then runs `meanwhile` (between the size
// check and the read, as a file changing under the reader would).
struct Recorder {
  // Each size the reader asked for, in order; the tests expect exactly one request.
  std::vector<std::size_t> asked;
  // The buffer handed back to the reader. It is refilled with '?' at each request, so bytes the
  // reader did not write stay visible.
  std::string room;
  // Runs after the buffer is handed out, which is where a test changes the file.
  std::function<void()> meanwhile = [] {};

  simple_io::Destination destination() {
    return [this](std::size_t n) {
      asked.push_back(n);
      room.assign(n, '?');
      meanwhile();
      return reinterpret_cast<std::uint8_t*>(room.data());
    };
  }
  // The first count bytes of the buffer, count being what the reader reports as stored.
  std::string kept(const simple_io::ReadCount& r) const { return room.substr(0, r.count); }
};

TEST_F(FilesTest, ReadIntoADestinationAsksOnceForTheBytesKept) {
  put("digits", "0123456789");
  put("empty", "");
  struct Case {
    const char* name;
    std::int64_t part, seek;
    std::size_t asked;
    const char* expected;
  } cases[] = {
      {"digits", -1, -1, 10, "0123456789"},
      {"digits", 3, 2, 3, "234"},
      {"digits", -1, 9, 1, "9"},
      {"digits", 0, -1, 0, ""},
      {"digits", -1, 10, 0, ""},
      {"digits", 4, 40, 0, ""},
      {"empty", -1, -1, 0, ""},
  };
  // Every case asks once, for exactly the bytes kept. The request is zero when part is 0, when the
  // seek is at or past the end, or when the file is empty.
  for (const Case& c : cases) {
    Recorder to;
    const simple_io::ReadCount r =
        simple_io::read_file_into(at(c.name), c.part, c.seek, to.destination());
    EXPECT_EQ(r.status, IoStatus::ok);
    EXPECT_EQ(to.asked, std::vector<std::size_t>{c.asked}) << c.part << ' ' << c.seek;
    EXPECT_EQ(to.kept(r), c.expected) << c.part << ' ' << c.seek;
  }
  Recorder none;
  EXPECT_EQ(simple_io::read_file_into(at("missing"), -1, -1, none.destination()).status,
            IoStatus::cannot_open);
  // A file that cannot be opened never asks for room.
  EXPECT_TRUE(none.asked.empty());
}

TEST_F(FilesTest, AFileChangingBetweenItsSizeAndItsReadGivesWhatIsThere) {
  put("f", "0123456789");
  Recorder grows;
  grows.meanwhile = [&] { put("f", "0123456789ABCDEF"); };
  const simple_io::ReadCount longer =
      simple_io::read_file_into(at("f"), -1, 2, grows.destination());
  EXPECT_EQ(longer.status, IoStatus::ok);
  EXPECT_EQ(grows.kept(longer), "23456789") << "the size taken first bounds the read";

  Recorder shrinks;
  shrinks.meanwhile = [&] { put("f", "0123"); };
  const simple_io::ReadCount shorter =
      simple_io::read_file_into(at("f"), -1, 1, shrinks.destination());
  EXPECT_EQ(shorter.status, IoStatus::ok);
  // The file is 16 bytes when its size is taken, so with seek 1 the reader asks for 15. After it
  // shrinks to 4 bytes only "123" is read, and the count reports 3.
  EXPECT_EQ(shrinks.asked, std::vector<std::size_t>{15});
  EXPECT_EQ(shrinks.kept(shorter), "123");
}

// Without a reported size the source is read in chunks (the first of 64 KiB, then doubling);
// /seek and /part ranges across their seams are joined into the destination.
TEST_F(FilesTest, PipeRangesAcrossChunkSeams) {
  std::string sent;
  // At least 250000 bytes, enough to cross the chunk seams at 65536 and 196608.
  for (int i = 0; sent.size() < 250000; ++i) sent += std::to_string(i) + ",";
  struct Case {
    std::int64_t part, seek;
  } cases[] = {{-1, -1},     {20, 65530}, {1, 65535},   {1, 65536},    {131072, 65536},
               {-1, 196607}, {5, 196606}, {10, 249990}, {-1, 1000000}, {300000, 0}};
  // The cases sit on and across the seams. {20, 65530} spans the first seam, and {1, 65535} and
  // {1, 65536} take the bytes on either side of it. {5, 196606} spans the second seam, while a
  // seek or a part past the end is clipped.
  for (const Case& c : cases) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::thread writer([&] {
      platform::write_all(ends[1], sent.data(), sent.size());
      close(ends[1]);
    });
    Recorder to;
    const std::string path = "/proc/self/fd/" + std::to_string(ends[0]);
    const simple_io::ReadCount r =
        simple_io::read_file_into(path, c.part, c.seek, to.destination());
    char drain[4096];  // what a read with /part left, so that the writer ends
    while (read(ends[0], drain, sizeof drain) > 0) {}
    writer.join();
    close(ends[0]);
    // The seek is clamped into 0..size of the data, and a negative part keeps everything after it,
    // matching how the reader clips ranges.
    const std::size_t from = std::min<std::size_t>(std::max<std::int64_t>(c.seek, 0), sent.size());
    const std::string expected = sent.substr(from, c.part < 0 ? std::string::npos : c.part);
    EXPECT_EQ(r.status, IoStatus::ok);
    // Even across chunks the reader asks the destination once, for the joined size.
    EXPECT_EQ(to.asked, std::vector<std::size_t>{expected.size()}) << c.part << ' ' << c.seek;
    EXPECT_TRUE(to.kept(r) == expected) << c.part << ' ' << c.seek;
  }
}

TEST_F(FilesTest, ADestinationThatThrowsLeavesNoFileOpen) {
  put("f", "abc");
  // The lowest free descriptor number is recorded here, so a leaked descriptor would shift the
  // number of the next open.
  const int before = open("/dev/null", O_RDONLY);
  close(before);
  // One source without a reported size and one plain file, covering both read paths.
  for (const std::string& path : {std::string("/proc/self/status"), at("f")}) {
    const simple_io::Destination refuse = [](std::size_t) -> std::uint8_t* {
      throw std::runtime_error("no room");
    };
    EXPECT_THROW(simple_io::read_file_into(path, -1, -1, refuse), std::runtime_error) << path;
    const int after = open("/dev/null", O_RDONLY);
    close(after);
    // Reopening gives the same number only if the throwing read closed its descriptor.
    EXPECT_EQ(after, before) << path;
  }
}

TEST_F(FilesTest, WriteReplaceAppendSeekAndLines) {
  // WriteTarget holds the path, the seek offset (-1 for none) and whether to append. The last
  // write_file argument adds a line end.
  const simple_io::WriteTarget plain{at("f"), -1, false};
  EXPECT_EQ(simple_io::write_file(plain, "first", false), IoStatus::ok);
  EXPECT_EQ(simple_io::write_file(plain, "x\ny", true), IoStatus::ok);
  EXPECT_EQ(get("f"), "x\ny\n") << "a plain write replaces; line ends are LF";

  EXPECT_EQ(simple_io::write_file({at("f"), -1, true}, "z", false), IoStatus::ok);
  EXPECT_EQ(get("f"), "x\ny\nz");
  EXPECT_EQ(simple_io::write_file({at("f"), 1, false}, "AB", false), IoStatus::ok);
  EXPECT_EQ(get("f"), "xAB\nz") << "seek overwrites without truncating";
  // Seeking to 7 in a 5-byte file leaves a gap that reads back as two NUL bytes.
  EXPECT_EQ(simple_io::write_file({at("f"), 7, false}, "!", false), IoStatus::ok);
  EXPECT_EQ(get("f"), std::string("xAB\nz\0\0!", 8));

  EXPECT_EQ(simple_io::write_lines(plain, {"1", "a", "[b]"}), IoStatus::ok);
  EXPECT_EQ(get("f"), "1\na\n[b]\n");
  // Appending no lines leaves the file as it was.
  EXPECT_EQ(simple_io::write_lines({at("f"), -1, true}, {}), IoStatus::ok);
  EXPECT_EQ(get("f"), "1\na\n[b]\n");

  // A missing parent directory is reported as cannot_open.
  EXPECT_EQ(simple_io::write_file({at("no/such/dir"), -1, false}, "x", false),
            IoStatus::cannot_open);
}

TEST_F(FilesTest, WriteToStandardOutput) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  platform::init_console_output(ends[1]);
  platform::out_bytes("buffered ", 9);
  // An empty path writes to standard output. Its bytes land after those already buffered by
  // out_bytes.
  const IoStatus status = simple_io::write_file({std::nullopt, -1, false}, "direct", true);
  platform::init_console_output(1);
  close(ends[1]);
  char got[64] = {};
  // The 9 buffered bytes, 6 direct ones and the line end make 16.
  ASSERT_EQ(read(ends[0], got, sizeof got), 16);
  close(ends[0]);
  EXPECT_EQ(status, IoStatus::ok);
  EXPECT_EQ(std::string(got), "buffered direct\n");
}

TEST(SplitLines, Cases) {
  using Lines = std::vector<std::string>;
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"a\r\nb\n", {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"", {}},
      {"\n", {""}},
      {"x\ry", {"x\ry"}},
      {"\r\n\n", {"", ""}},
      {"é\nß", {"é", "ß"}},
  };
  // Both LF and CRLF end a line, while a lone CR stays inside the line. A final line end adds no
  // empty line, and empty input gives no lines.
  for (const Case& c : cases) EXPECT_EQ(simple_io::split_lines(c.bytes), c.lines) << c.bytes;
}

}  // namespace
}  // namespace zel
