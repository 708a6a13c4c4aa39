// Return files for the entry tests, made by our own writers: an empty return
// (no forms) in any flag combination, protected or not, and a container
// around any body.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/data_flags.h"
#include "returnfile/temp_files.h"
#include "support/return_builder.h"
#include "writer/container_writer.h"
#include "writer/return_description.h"

namespace lx::test {

// The container of the body, written as a file of the folder; its path.
inline std::string WriteReturn(const TempFolder& folder, const std::string& name,
                               const std::vector<uint8_t>& body, bool swapped,
                               std::optional<std::string> password = std::nullopt) {
  ContainerOptions options;
  options.swapped = swapped;
  options.password = std::move(password);
  options.seed = 11;
  const std::vector<uint8_t> file = WriteReturnContainer(body, options);
  EXPECT_FALSE(file.empty()) << name;
  return folder.Write(name, file);
}

// A return without forms: it passes every check and converts to the
// carryover form alone.
inline std::string WriteEmptyReturn(const TempFolder& folder, const std::string& name,
                                    DataFlags flags = {},
                                    std::optional<std::string> password = std::nullopt) {
  return WriteReturn(folder, name, ReturnBuilder(flags).Body(), flags.swapped,
                     std::move(password));
}

// The host calls of that conversion, in the fake host's log format.
inline std::vector<std::string> EmptyReturnCalls() {
  return {
      R"({"f":"lxOpen"})",
      R"({"f":"lxBeginForm","form":152,"arg":0})",
      R"({"f":"lxEndForm"})",
      R"({"f":"lxClose"})",
  };
}

}  // namespace lx::test
