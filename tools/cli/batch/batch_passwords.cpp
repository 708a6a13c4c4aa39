#include "batch_passwords.h"

#include <algorithm>
#include <iterator>
#include <tuple>
#include <nlohmann/json.hpp>

#include "atomic_file.h"
#include "base/secure_wipe.h"
#include "files.h"
#include "json_error_place.h"
#include "password_text.h"
#include "paths.h"
#include "secret_text.h"

namespace lx::cli {
namespace {

using Json = nlohmann::json;

// Thousands of returns with a password each: well below this.
constexpr uint64_t kMaxPasswordsFileBytes = 64u << 20;

// A passwords file is one flat object with keys of paths. Deeper input is
// refused before it is parsed (the parser's stacks grow with the nesting
// even where it builds nothing), longer keys as they are read: the tree's
// nodes and the parser's stack are bounded by these, not by the file's 64 MiB.
constexpr int kMaxDepth = 64;
constexpr std::size_t kMaxKeyBytes = 4096;

constexpr std::string_view kDefaultKey = "*";

void WipeString(std::string& text) {
  SecureWipe(text.data(), text.size());
  text.clear();
}

// Wipes every string the parsed document holds before it is freed.
void WipeDocument(Json& document) {
  if (!document.is_object()) return;
  for (auto& item : document.items()) {
    if (item.value().is_string()) WipeString(item.value().get_ref<std::string&>());
  }
}

// Wipes every string of a value the parser drops; its depth is bounded by
// kMaxDepth, as nothing deeper is ever built.
void WipeDropped(Json& value) {
  if (value.is_string()) {
    WipeString(value.get_ref<std::string&>());
  } else if (value.is_structured()) {
    for (auto& item : value) WipeDropped(item);
  }
}

// Whether the JSON text opens more than `most` arrays or objects inside one
// another, counted over its brackets outside strings, without parsing it.
bool NestsDeeperThan(std::string_view text, int most) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > most) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

// Calls visit with each key that could name the file, the closest first:
// its whole path (as given, then relative to its INPUT), then each of its
// folders from the deepest up, ending in "/", in the same two forms; then
// the default. visit returns true to stop.
template <class Visit>
void EachCandidate(std::string_view path, size_t relativeStart, const Visit& visit) {
  for (size_t end = path.size(); end > 0;) {
    if (visit(path.substr(0, end), end == path.size())) return;
    if (end > relativeStart && visit(path.substr(relativeStart, end - relativeStart), end == path.size())) {
      return;
    }
    // The folder before this part, its "/" included.
    const size_t slash = end >= 2 ? path.rfind('/', end - 2) : std::string_view::npos;
    end = slash == std::string_view::npos ? 0 : slash + 1;
  }
  visit(kDefaultKey, false);
}

// The path as this system compares paths, and where in it the part relative
// to the INPUT starts (the given path ends with that part).
struct ComparedPath {
  std::string text;
  size_t relativeStart;
};
ComparedPath Compared(std::string_view path, size_t relativeStart) {
  ComparedPath compared{ComparedPathText(std::string(path)), 0};
  const std::string relative = ComparedPathText(std::string(path.substr(relativeStart)));
  compared.relativeStart =
      compared.text.ends_with(relative) ? compared.text.size() - relative.size() : compared.text.size();
  return compared;
}
ComparedPath Compared(const BatchFile& file, std::string_view path) {
  return Compared(path, path.size() - file.relative.size());
}

}  // namespace

PasswordBook::~PasswordBook() { SecureWipe(secrets_.data(), secrets_.size()); }

bool PasswordBook::Load(const std::string& path, std::string& error) {
  std::string reason;
  const std::optional<FilePermissions> permissions = PermissionsOf(path, reason);
  if (!permissions) {
    error = "cannot read the passwords file " + path + ": " + reason;
    return false;
  }
  if (permissions->othersMay) {
    error = "the passwords file " + path + " can be read or changed by others (" + permissions->shown +
            "); make it private with " + permissions->remedy + " and try again";
    return false;
  }
  std::string text;
  if (!ReadWholeFile(path, kMaxPasswordsFileBytes, text, error)) {
    WipeString(text);
    return false;
  }
  return LoadText(text, path, error);
}

bool PasswordBook::LoadText(std::string& text, const std::string& name, std::string& error) {
  std::string problem;
  if (!TextFileAsUtf8(text, problem)) {
    error = "the passwords file " + name + " " + problem;
    return false;
  }
  if (NestsDeeperThan(text, kMaxDepth)) {
    WipeString(text);
    error = "the passwords file " + name + " nests JSON deeper than " + std::to_string(kMaxDepth) + " levels";
    return false;
  }
  // Past a bound, the parser is told to drop every value from there on, each
  // wiped first, so that no password of a refused file stays in memory. (A
  // callback that threw would leave the half-built tree to be freed unwiped.)
  std::string beyond;
  const auto bounds = [&beyond](int, Json::parse_event_t event, Json& parsed) {
    if (beyond.empty()) {
      if (event == Json::parse_event_t::key && parsed.get_ref<const std::string&>().size() > kMaxKeyBytes) {
        beyond = "has a key longer than " + std::to_string(kMaxKeyBytes) + " bytes";
      } else {
        return true;
      }
    }
    WipeDropped(parsed);
    return false;
  };
  const size_t textSize = text.size();
  Json document = Json::parse(text, bounds, false);
  const std::optional<JsonPlace> broken =
      document.is_discarded() && beyond.empty() ? JsonErrorPlace(text) : std::nullopt;
  WipeString(text);
  const auto refuse = [&](std::string why) {
    WipeDocument(document);
    error = "the passwords file " + name + " " + why;
    return false;
  };
  if (!beyond.empty()) return refuse(beyond);
  if (broken) return refuse("is not valid JSON at " + PlaceText(*broken) + "; nothing was converted");
  if (!document.is_object()) {
    return refuse("is not a JSON object from return paths, folders or \"*\" to passwords");
  }

  // No password encodes to more bytes than its JSON text has: reserving the
  // text's size keeps the buffer from ever moving.
  secrets_.reserve(textSize);
  std::string password;
  password.reserve(textSize);
  for (auto& item : document.items()) {
    // As a JSON string: a key may hold a line end or a control character.
    const std::string entry = Json(item.key()).dump();
    if (!item.value().is_string()) return refuse("gives no text as the password of " + entry);
    password.assign(item.value().get_ref<const std::string&>());
    const std::optional<size_t> size = MakePasswordBytes(password.data(), password.size(), PasswordForm::kText, problem);
    const bool fits = size && *size <= SecretText::kMaxBytes;
    if (fits) {
      entries_.push_back({item.key(), ComparedPathText(item.key()), secrets_.size(), *size});
      secrets_.insert(secrets_.end(), password.begin(), password.begin() + static_cast<std::ptrdiff_t>(*size));
    }
    SecureWipe(password.data(), password.size());
    if (!size) return refuse("gives a password for " + entry + " that " + problem);
    if (!fits) {
      return refuse("gives a password longer than " + std::to_string(SecretText::kMaxBytes) + " bytes for " +
                    entry);
    }
  }
  WipeDocument(document);
  std::sort(entries_.begin(), entries_.end(),
            [](const Entry& a, const Entry& b) { return std::tie(a.compared, a.key) < std::tie(b.compared, b.key); });
  // Two keys that name one path as this system compares names ("a\\" and
  // "A/" on Windows) would leave the choice of password to chance.
  const auto same = std::adjacent_find(entries_.begin(), entries_.end(),
                                       [](const Entry& a, const Entry& b) { return a.compared == b.compared; });
  if (same != entries_.end()) {
    error = "the passwords file " + name + " gives passwords for both " + Json(same->key).dump() + " and " +
            Json(std::next(same)->key).dump() + ", which name the same path; keep one of them";
    return false;
  }
  return true;
}

const PasswordBook::Entry* PasswordBook::Lookup(std::string_view key) const {
  const auto found = std::lower_bound(entries_.begin(), entries_.end(), key,
                                      [](const Entry& entry, std::string_view k) { return entry.compared < k; });
  return found != entries_.end() && found->compared == key ? &*found : nullptr;
}

std::optional<PasswordBook::Match> PasswordBook::Find(std::string_view path, size_t relativeStart) const {
  std::optional<Match> match;
  const ComparedPath compared = Compared(path, relativeStart);
  EachCandidate(compared.text, compared.relativeStart, [&](std::string_view key, bool whole) {
    const Entry* entry = Lookup(key);
    if (entry == nullptr) return false;
    match = Match{std::string_view(secrets_.data() + entry->offset, entry->size), entry->key, !whole};
    return true;
  });
  return match;
}

std::optional<PasswordBook::Match> PasswordBook::Find(const BatchTree& tree, const BatchFile& file) const {
  const std::string path = tree.PathOf(file);
  return Find(path, path.size() - file.relative.size());
}

std::vector<std::string> PasswordBook::Unmatched(const BatchTree& tree) const {
  std::vector<bool> used(entries_.size(), false);
  for (const BatchFile& file : tree.files) {
    if (!file.isReturn()) continue;
    const ComparedPath compared = Compared(file, tree.PathOf(file));
    EachCandidate(compared.text, compared.relativeStart, [&](std::string_view key, bool) {
      if (const Entry* entry = Lookup(key)) used[static_cast<size_t>(entry - entries_.data())] = true;
      return false;
    });
  }
  std::vector<std::string> unmatched;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (!used[i]) unmatched.push_back(entries_[i].key);
  }
  return unmatched;
}

}  // namespace lx::cli
