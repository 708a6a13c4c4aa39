// The DLL that the fake host built with LXFAKE_NEEDS_HELPER imports from: it
// only has to be found beside the host.
extern "C" __declspec(dllexport) int lxFakeHelperReady(void) { return 1; }
