// Compiled with AVX2 (see ledger/CMakeLists.txt), and called only where the processor has it.
#define XXH_VECTOR XXH_AVX2
#include "ledger/base/xxh3_kernels_body.h"

namespace lumbrel::xxh3 {

kernels avx2Kernels() {
    return compiled;
}

}  // namespace lumbrel::xxh3
