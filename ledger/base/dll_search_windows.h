#pragma once
// Where the process may load DLLs from.

namespace lumbrel {

// Every later load of a DLL by name, the system's own delayed loads included, looks in System32
// alone, never in the program's folder: a portable copy unpacked into Downloads sits beside
// whatever a web page saved there, under any name. Called first thing in both entry points. The
// DLLs the executables import at load time are all KnownDLLs, which Windows takes from System32
// before this call can run (the import tables are checked by a test).
void searchDllsInSystem32Only();

}  // namespace lumbrel
