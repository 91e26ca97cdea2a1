/* latedep.dll: what a library that the VM loads late (latelib.dll) needs. The
   genuine copy lies in the runtime's bin folder and answers 1; the planted
   copy (TANDEM_PLANTED) is put in the current folder and answers 2, so that
   a test sees which one the loader took. */
#ifdef TANDEM_PLANTED
__declspec(dllexport) int tandem_latedep_probe(void) { return 2; }
#else
__declspec(dllexport) int tandem_latedep_probe(void) { return 1; }
#endif
