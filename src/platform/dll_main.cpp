// The load notification of our DLLs (lximport.dll and the reference library's
// lxform.dll). Loading has nothing to set up; but a host may load and free a
// DLL for every import, and the C++ runtime linked into it keeps what it
// allocated at start-up (the exception emergency pool among it) unless told
// to give it back: memory lost at every free.
#include <windows.h>

// libstdc++'s own release of its start-up allocations (no public header
// declares it).
namespace __gnu_cxx {
void __freeres() noexcept;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD reason, LPVOID reserved) {
  // A null `reserved` means FreeLibrary: the process goes on. At process exit
  // the memory goes with the process, and other threads may be gone mid-call.
  if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    __gnu_cxx::__freeres();
  }
  return TRUE;
}
