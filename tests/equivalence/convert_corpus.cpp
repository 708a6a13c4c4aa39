// lx_equivalence_convert: converts every return of an equivalence corpus with
// TTaxToLedgix of the given conversion library and the given form-writing
// library, the way the host does (loaded by path). Built natively and for
// Windows, so the same files go through liblximport.so and, under Wine,
// through lximport.dll.
//
//   lx_equivalence_convert CORPUS_FOLDER MANIFEST LIBRARY HOST_LIBRARY OUT_FOLDER
//
// Writes OUT_FOLDER/<name>.json (as the form-writing library writes it) and
// OUT_FOLDER/results.txt, one "<name><TAB><result code in hex>" line a case.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "lximport/lximport.h"
#include "manifest.h"
#include "platform/dynamic_library.h"

namespace {

using ConvertFn = uint16_t(LXIMPORT_CALL*)(const char*, const char*, const char*, const char*);

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s CORPUS MANIFEST LIBRARY HOST_LIBRARY OUT\n", argv[0]);
    return 2;
  }
  const std::string corpus = argv[1];
  const std::string out = argv[5];
  const std::vector<lx::equivalence::ManifestEntry> entries =
      lx::equivalence::ReadManifest(argv[2]);
  if (entries.empty()) {
    std::fprintf(stderr, "cannot read the manifest %s\n", argv[2]);
    return 1;
  }
  lx::DynamicLibrary library;
  if (!library.Load(argv[3])) {
    std::fprintf(stderr, "cannot load %s\n", argv[3]);
    return 1;
  }
  const auto convert = reinterpret_cast<ConvertFn>(library.Find("TTaxToLedgix"));
  if (convert == nullptr) {
    std::fprintf(stderr, "%s lacks TTaxToLedgix\n", argv[3]);
    return 1;
  }
  std::ofstream results(out + "/results.txt", std::ios::binary | std::ios::trunc);
  for (const lx::equivalence::ManifestEntry& entry : entries) {
    const std::string input = corpus + "/" + entry.name;
    const std::string output = out + "/" + entry.name + ".json";
    std::remove(output.c_str());
    const uint16_t code = convert(input.c_str(), output.c_str(),
                                  entry.password ? entry.password->c_str() : nullptr, argv[4]);
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04x", static_cast<unsigned>(code));
    results << entry.name << '\t' << hex << '\n';
  }
  results.flush();
  return results ? 0 : 1;
}
