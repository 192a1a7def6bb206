/*
 * Registers the ordered collection's class record, naming VOrdCollect as its only base.
 */
#include "common/NumoOrdCollect.h"

const VClass NumoOrdCollect::classInfo("NumoOrdCollect", vclassFactory<NumoOrdCollect>(), sizeof(NumoOrdCollect),
                                       {&VOrdCollect::classInfo});
