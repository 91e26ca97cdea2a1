/* jvmdep.dll: a DLL that jvm_bindep.dll imports from. The tests put it only in
   the runtime's bin folder, where the launcher must let the loader find it. */
__declspec(dllexport) int tandem_jvmdep_probe(void) { return 1; }
