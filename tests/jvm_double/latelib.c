/* latelib.dll: stands in for a library that the VM loads by its full path
   long after it started, such as the font library that needs freetype.dll
   from the runtime's bin folder. Its dependency latedep.dll is found only
   through the search the launcher set up. */
__declspec(dllimport) int tandem_latedep_probe(void);
__declspec(dllexport) int tandem_late_probe(void) { return tandem_latedep_probe(); }
