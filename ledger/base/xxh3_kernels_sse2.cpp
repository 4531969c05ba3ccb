// The library's own choice for the compiler's target: SSE2 on every x86-64 processor.
#include "ledger/base/xxh3_kernels_body.h"

namespace lumbrel::xxh3 {

kernels sse2Kernels() {
    return compiled;
}

}  // namespace lumbrel::xxh3
