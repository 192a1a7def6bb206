// DComplexFFTServer: the kit's Fourier transform service for complex vectors
// of any length. It keeps the plan of the last length it was given, so
// repeated transforms of one length prepare nothing again. Results are
// unscaled: ifourier(fourier(x)) = n·x. Copies share the (immutable) plan.
#pragma once

#include <memory>

#include "platform/numerics/DComplexVec.h"
#include "platform/numerics/FftPlan.h"

class DComplexFFTServer {
public:
    DComplexFFTServer();
    explicit DComplexFFTServer(KitIndex n);

    // Prepares the plan for length n (nothing to do when it is already n).
    void setOrder(KitIndex n);
    KitIndex order() const;

    // Forward Σ x_j e^(−2πi·jk/n) and inverse Σ x_j e^(+2πi·jk/n) of all of x;
    // the plan follows x's length. An empty x gives an empty result.
    DComplexVec fourier(const DComplexVec& x);
    DComplexVec ifourier(const DComplexVec& x);
    // The same on n elements in place.
    void transform(DComplex* data, KitIndex n, bool inverse);

private:
    std::shared_ptr<const FftPlan> plan_;
    FftPlan::Workspace workspace_;  // scratch kept between calls
};
