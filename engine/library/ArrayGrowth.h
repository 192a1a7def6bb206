// ArrayGrowth - matrices that grow where they stand. Element assignment past
// the end (w(k) = x, w(k, :) = r) and the joining [w x] / [w; x] whose
// result goes back into w would otherwise make a new array one element larger
// each time, a copy of the whole array per element added. Here the array's own
// block grows instead, into spare room kept beyond its elements (see
// KitMatrix::growTo), so adding n elements one at a time costs time in
// proportion to n. Callers make sure that no other cell shares the array.
#pragma once

class NumericArray;

namespace arraygrowth {

// a (a real or a complex array) becomes rows x cols, neither smaller than now, every element
// at its place and the new ones 0. False, nothing changed, for another class of array or a
// size not allowed; throws std::bad_alloc (a unchanged) when memory runs out.
bool growInPlace(NumericArray* a, int rows, int cols);

// a becomes [a x] (horizontal) or [a; x] in place; the caller has checked that the shared
// side agrees. False, nothing changed, when it cannot: a real a with a complex x (the result
// is complex), x the very array a, another class of array, or a size not allowed. Throws
// std::bad_alloc (a unchanged) when memory runs out.
bool appendInPlace(NumericArray* a, const NumericArray* x, bool horizontal);

}  // namespace arraygrowth
