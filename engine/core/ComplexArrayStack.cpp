/*
 * Defines ComplexArrayStack's class record: its name, factory, object size, and VObject's record.
 */
#include "engine/core/ComplexArrayStack.h"

const VClass ComplexArrayStack::classInfo("ComplexArrayStack", vclassFactory<ComplexArrayStack>(),
                                          sizeof(ComplexArrayStack), {&VObject::classInfo});
