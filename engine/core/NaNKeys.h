// NaNKeys - where keys that are not numbers go when values are sorted.
//
// The sort's partition compares keys with < and >, which a NaN answers false
// either way: left among the numbers, a NaN splits them wrongly and numbers
// come out unsorted. So before sorting, the keys that are NaN are moved behind
// the others (both in the order they had, their index values with them) and
// only the numbers in front are sorted: NaN sorts last, and a sort without
// NaN is unchanged.
#pragma once

#include <utility>
#include <vector>

namespace NaNKeys {

// Moves the n keys (and index values) for which isNaN holds behind the others,
// keeping the order within both groups; answers how many keys are numbers.
template <class Key, class IsNaN>
int moveLast(Key* keys, double* index, int n, IsNaN isNaN) {
    std::vector<std::pair<Key, double>> last;
    int kept = 0;
    for (int k = 0; k < n; ++k) {
        if (isNaN(keys[k])) {
            last.emplace_back(keys[k], index[k]);
        } else {
            keys[kept] = keys[k];
            index[kept] = index[k];
            ++kept;
        }
    }
    for (size_t k = 0; k < last.size(); ++k) {
        keys[kept + int(k)] = last[k].first;
        index[kept + int(k)] = last[k].second;
    }
    return kept;
}

}  // namespace NaNKeys
