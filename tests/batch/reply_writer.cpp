// A stand-in for a batch worker, for the tests of the batch's wait for its
// workers' replies:
//   reply_writer SEED DELAY_MS BYTES ENDING
// After DELAY_MS it writes BYTES bytes of its seed's pattern to the stream a
// worker replies on, then ends as ENDING says: "wait" for the end of its
// input and exit 0, as a worker does; "die" at once with status 3, as a
// worker that crashes in the middle of a reply; "hang" without an end.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "reply_pattern.h"
#include "worker_process.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const auto seed = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
  const auto delay = std::chrono::milliseconds(std::strtol(argv[2], nullptr, 10));
  const auto bytes = static_cast<size_t>(std::strtoul(argv[3], nullptr, 10));
  const std::string ending = argv[4];
  const lx::cli::ByteStream replies = lx::cli::TakeStandardOutput();
  if (!replies.valid()) return 2;
  std::this_thread::sleep_for(delay);
  std::string reply(bytes, '\0');
  for (size_t at = 0; at < bytes; ++at) reply[at] = lx::test::ReplyByte(seed, at);
  if (!replies.WriteAll(reply.data(), reply.size())) return 2;
  if (ending == "die") std::_Exit(3);
  if (ending == "hang") {
    std::this_thread::sleep_for(std::chrono::minutes(2));
    return 0;
  }
  const lx::cli::ByteStream input = lx::cli::ByteStream::StandardInput();
  char ignored[64];
  std::string error;
  while (input.ReadSome(ignored, sizeof ignored, error) > 0) {
  }
  return 0;
}
