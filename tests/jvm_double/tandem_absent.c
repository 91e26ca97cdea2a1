/* tandem_absent.dll: built only so that jvm_missingdep.dll can be linked
   against it. It never lies beside any test program, so loading
   jvm_missingdep.dll fails for want of it. */
__declspec(dllexport) int tandem_absent_probe(void) { return 1; }
