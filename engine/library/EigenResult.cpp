#include "engine/library/EigenResult.h"

#include <algorithm>

EigenResult::~EigenResult() = default;

void EigenResult::fail(const char* text) {
    failure = text;
}

std::optional<std::vector<std::complex<double>>> EigenResult::generalizedEigenvalues() {
    if (!beta.empty() && *std::min_element(beta.begin(), beta.end()) == 0.0) {
        fail("Divide by zero. Eigenvalues not computed.");
        return std::nullopt;
    }
    std::vector<std::complex<double>> out(values.size());
    for (size_t k = 0; k < values.size(); ++k) out[k] = values[k] / beta[k];
    return out;
}
