// A small helper library in two builds of one name, told apart by the
// number they answer: one lies beside an optional library, the other in the
// host program's folder.
extern "C" __declspec(dllexport) int TessarySearchHelperBuild() { return TESSARY_HELPER_BUILD; }
