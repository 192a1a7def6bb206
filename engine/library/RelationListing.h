// RelationListing - the listing of relations that _list shows for kind 0.
//
// The relations themselves belong to the relation manager; this is the one place the
// listing command reaches them through, so the command does not depend on how they are
// kept. Until relations are kept, none is ever defined and the listing says so.
#pragma once

class QalixProgram;

// Prints the relations by level, or "No relations defined !", then " \r\n".
void printRelationListing(QalixProgram& engine);
