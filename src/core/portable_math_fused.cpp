// The library's 10^x, sine and cosine with exact products by fused
// multiply-add.  The build compiles this file for processors with the
// instruction (and without contraction of any other expression);
// portable_math.cpp calls it only where the processor has it.
#define PULLFILE_FUSED_PRODUCTS 1
#define PULLFILE_MATH_VARIANT fused
#include "core/portable_math_body.h"
