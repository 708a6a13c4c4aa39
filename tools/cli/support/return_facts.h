// What the tool learns of a return file before it converts it, read once:
// what its path names, whether the tool may open it, and what its container
// shows of itself, which must be known before a password is asked for. The
// conversion, its review and its messages all read this one record; the
// words for a path that names no readable return are made from it only once
// the library has failed to read the file.
#pragma once

#include <optional>
#include <string>

#include "files.h"
#include "returnfile/container_info.h"

namespace lx::cli {

struct ReturnFacts {
  std::string path;
  FileFacts file;              // what the path names, through its links
  bool opened = false;         // the tool could open it for reading
  ContainerInfo container;     // as far as its container could be read
  bool containerRead = false;  // the whole container, as the library checks it before decrypting

  // Whether the return is one a password opens: its container could be read
  // and says so.
  bool isProtected() const { return containerRead && container.isProtected; }
};

// Looks at the path and reads the container through one opening of the file.
ReturnFacts LookAtReturn(const std::string& path);

// Why the return cannot be read, with its path: missing, a folder, not
// readable, or empty; none when it looked readable.
std::optional<std::string> ReturnPathProblem(const ReturnFacts& facts);

}  // namespace lx::cli
