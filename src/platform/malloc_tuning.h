#pragma once

namespace tovantra::platform {

// Opening a large project builds hundreds of megabytes of table values, and on virtual machines
// the first touch of each fresh 4 KiB page costs more than decoding what goes into it. glibc can
// back its heap with transparent huge pages instead, but only through GLIBC_TUNABLES, which it
// reads at start: so the program starts itself again once with the tunable set. Call first thing
// in main(); returns (doing nothing) when the tunable is already chosen, when TOVANTRA_PLAIN_MALLOC
// is set, or when the restart cannot be made.
void preferHugePageMalloc(char** argv);

// Whether this process runs with the huge-page heap (for benchmark reports).
bool hugePageMallocActive();

}  // namespace tovantra::platform
