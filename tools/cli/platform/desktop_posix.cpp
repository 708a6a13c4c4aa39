/*
 * Picks and makes the folder for reviews from the environment, and opens a page by running browser
 * commands directly as child processes. Opening goes in three steps: the commands are listed from
 * BROWSER with xdg-open last, each is split into words with the path put in, and then it is
 * spawned and waited for. The result of that wait decides whether the search stops or the next
 * command is tried. Failures come back as text in the reason argument.
 */
#include "desktop.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

extern char** environ;

namespace lx::cli {
namespace {

// Makes each missing folder on the way, private to its owner.
bool MakeFolders(const std::string& path, std::string& reason) {
  // Starting the search at 1 skips the leading slash, so /home/u/x tries /home, then /home/u, then
  // the whole path, where find gives npos.
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string folder = path.substr(0, end);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      reason = "cannot make " + folder + ": " + std::strerror(errno);
      return false;
    }
    if (end == std::string::npos) break;
  }
  // mkdir also gives EEXIST when a plain file has the name, so the end of the path is looked at
  // once more.
  struct stat facts {};
  if (::stat(path.c_str(), &facts) != 0 || !S_ISDIR(facts.st_mode)) {
    reason = path + " is not a folder";
    return false;
  }
  return true;
}

// Splits before it replaces, so a path with spaces stays in one word: "firefox --new-tab %s" gives
// three words, and plain "lynx" gives lynx and the path. A command of spaces alone gives no words.
std::vector<std::string> Words(std::string_view command, const std::string& path) {
  std::vector<std::string> words;
  bool placed = false;
  size_t start = 0;
  while (start < command.size()) {
    const size_t end = std::min(command.find(' ', start), command.size());
    if (end > start) {
      std::string word(command.substr(start, end - start));
      if (const size_t at = word.find("%s"); at != std::string::npos) {
        word.replace(at, 2, path);
        placed = true;
      }
      words.push_back(std::move(word));
    }
    start = end + 1;
  }
  if (!words.empty() && !placed) words.push_back(path);
  return words;
}

enum class Run : uint8_t { kNotStarted, kFailed, kOpened };

// Needs at least one word, as words[0] names the program. argv points into the strings of words,
// so they must stay unchanged until the spawn returns.
Run RunCommand(std::vector<std::string> words, std::string& reason) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  // posix_spawnp returns the error number itself instead of leaving it in errno.
  if (spawned != 0) {
    reason = words[0] + ": " + std::strerror(spawned);
    return Run::kNotStarted;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      reason = words[0] + ": " + std::strerror(errno);
      return Run::kFailed;
    }
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return Run::kOpened;
  // 127: the way a command says that what it should run is not there.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
    reason = words[0] + " could not run it";
    return Run::kNotStarted;
  }
  reason = words[0] + (WIFEXITED(status) ? " ended with status " + std::to_string(WEXITSTATUS(status))
                                         : std::string(" was ended by a signal"));
  return Run::kFailed;
}

}  // namespace

std::string MakeReviewsFolder(std::string& reason) {
  std::string base;
  if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
    base = data;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    base = std::string(home) + "/.local/share";
  } else {
    reason = "neither XDG_DATA_HOME nor HOME names a folder for the reviews";
    return {};
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  const std::string folder = base + "/lximport/reviews";
  if (!MakeFolders(folder, reason)) return {};
  return folder;
}

bool OpenInBrowser(const std::string& path, std::string& reason) {
  std::vector<std::string> commands;
  if (const char* browser = std::getenv("BROWSER"); browser != nullptr) {
    std::string_view list(browser);
    for (size_t start = 0; start <= list.size();) {
      const size_t end = std::min(list.find(':', start), list.size());
      if (end > start) commands.emplace_back(list.substr(start, end - start));
      start = end + 1;
    }
  }
  commands.emplace_back("xdg-open");
  std::string reasons;
  for (const std::string& command : commands) {
    std::vector<std::string> words = Words(command, path);
    if (words.empty()) continue;
    std::string why;
    switch (RunCommand(std::move(words), why)) {
      case Run::kOpened:
        return true;
      // A command that started and then failed ends the search; only kNotStarted moves on to the
      // next one.
      case Run::kFailed:
        reason = why;
        return false;
      case Run::kNotStarted:
        reasons += (reasons.empty() ? "" : "; ") + why;
        break;
    }
  }
  reason = "no browser could be started (" + reasons + ")";
  return false;
}

// A terminal outlives the processes run in it.
void HoldOwnWindow(std::string_view) {}

}  // namespace lx::cli
