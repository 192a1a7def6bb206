/*
 * Registers the real-matrix pool's class information, with VObject as its base.
 */
#include "engine/core/DoubleArrayStack.h"

const VClass DoubleArrayStack::classInfo("DoubleArrayStack", vclassFactory<DoubleArrayStack>(),
                                         sizeof(DoubleArrayStack), {&VObject::classInfo});
