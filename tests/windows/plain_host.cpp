// The least a host does: load lximport.dll and call its entry with 8-bit
// names, in a process that declares no code page of its own.
//   plain_host <lximport.dll> <return> <output> <host library>
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  using ConvertFn = unsigned short(__stdcall*)(const char*, const char*, const char*, const char*);
  HMODULE library = LoadLibraryA(argv[1]);
  const auto convert = library == nullptr ? nullptr
                                          : reinterpret_cast<ConvertFn>(reinterpret_cast<void (*)()>(
                                                GetProcAddress(library, "TTaxToLedgix")));
  if (convert == nullptr) return 1;
  const unsigned short code = convert(argv[2], argv[3], "", argv[4]);
  std::printf("0x%04X\n", code);
  return code == 0 ? 0 : 1;
}
