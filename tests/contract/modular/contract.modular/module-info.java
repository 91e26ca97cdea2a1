// A named module, for the modular application cases: started from a module
// path, and linked into a runtime image of its own.
module contract.modular {
    exports contract.modular;
}
