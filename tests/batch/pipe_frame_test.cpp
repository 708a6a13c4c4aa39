// The frames between lximport batch and its workers, over a real pipe: whole
// frames are read back field for field, and a stream that is not whole frames
// is refused without a field taken from it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "batch_pipe.h"

namespace lx::cli {
namespace {

// A pipe holding the bytes, its writing end closed: reads end where they do.
class FilledPipe {
 public:
  explicit FilledPipe(const std::string& bytes) {
    EXPECT_EQ(::pipe(ends_), 0);
    EXPECT_EQ(::write(ends_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(ends_[1]);
  }
  ~FilledPipe() { ::close(ends_[0]); }
  FilledPipe(const FilledPipe&) = delete;
  FilledPipe& operator=(const FilledPipe&) = delete;
  int fd() const { return ends_[0]; }

 private:
  int ends_[2] = {-1, -1};
};

std::string Le32(uint32_t n) {
  return {static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16), static_cast<char>(n >> 24)};
}

// A frame of this body: its size, then the body as given.
std::string Framed(const std::string& body) { return Le32(static_cast<uint32_t>(body.size())) + body; }

std::string Field(const std::string& bytes) { return Le32(static_cast<uint32_t>(bytes.size())) + bytes + '\0'; }

TEST(PipeFrameTest, FieldsComeBackAsWrittenFrameByFrame) {
  const std::vector<std::vector<std::string_view>> frames = {
      {"returns/a.ret", "", std::string_view("pass\0word", 9), "\xFF\x01"},
      {},
      {"0", "0", "converted"},
  };
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  for (const auto& fields : frames) {
    PipeFrame frame;
    frame.Set(fields);
    EXPECT_EQ(frame.fields(), fields);
    ASSERT_TRUE(frame.Write(ByteStream::Borrowed(ends[1])));
  }
  ::close(ends[1]);
  for (const auto& fields : frames) {
    PipeFrame frame;
    ASSERT_TRUE(frame.Read(ByteStream::Borrowed(ends[0])));
    EXPECT_EQ(frame.fields(), fields);
    // Each field can be passed on as a C string.
    for (const std::string_view field : frame.fields()) EXPECT_EQ(field.data()[field.size()], '\0');
  }
  PipeFrame end;
  EXPECT_FALSE(end.Read(ByteStream::Borrowed(ends[0])));
  ::close(ends[0]);
}

TEST(PipeFrameTest, AStreamThatIsNotWholeFramesIsRefused) {
  struct Case {
    const char* what;
    std::string stream;
  };
  const Case cases[] = {
      {"nothing", ""},
      {"a size cut short", std::string("\x05\x00", 2)},
      {"a body shorter than its size", Le32(10) + Field("abc")},
      {"a field cut inside its size", Framed(std::string("\xFF", 1))},
      {"a field longer than the frame", Framed(Le32(5) + "ab")},
      {"a field without its zero byte", Framed(Le32(2) + "abc")},
      {"a field's size running to the frame's end", Framed(Le32(0))},
      {"bytes after the last field", Framed(Field("ab") + "xy")},
      {"a frame over a mebibyte", Le32((1u << 20) + 1) + Field("ab")},
  };
  for (const Case& c : cases) {
    FilledPipe pipe(c.stream);
    PipeFrame frame;
    frame.Set({"left over"});
    EXPECT_FALSE(frame.Read(ByteStream::Borrowed(pipe.fd()))) << c.what;
    EXPECT_TRUE(frame.fields().empty()) << c.what;
  }
}

}  // namespace
}  // namespace lx::cli
