/*
 * Writes the fixed no-relations line and then a separator line.
 */
#include "engine/library/RelationListing.h"

#include "engine/core/QalixProgram.h"

void printRelationListing(QalixProgram& engine) {
    engine.printText("No relations defined !\r\n");
    engine.printText(" \r\n");
}
