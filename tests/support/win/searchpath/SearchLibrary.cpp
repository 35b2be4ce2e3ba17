// A stand-in optional library that imports the helper library: which build
// of the helper it answers shows where the loader looked for its imports.
extern "C" __declspec(dllimport) int TessarySearchHelperBuild();
extern "C" __declspec(dllexport) int TessarySearchLibraryHelperBuild() { return TessarySearchHelperBuild(); }
